# Sourced by the web build scripts: where the cache lives and what Debian's Emscripten needs.
QUOBS_WEB_CACHE=${QUOBS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quobs-web}
# Emscripten's optimiser loads Debian's acorn; a node installed elsewhere does not look there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
