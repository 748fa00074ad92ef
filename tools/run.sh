#!/usr/bin/env bash
# Installs what is missing, builds, starts a local ranking server on loopback and plays in a window.
# Extra arguments go to the game (for example --device-language es).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
build=${QUOBS_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target quobs quobs-rankd quobs_resources

data=${XDG_DATA_HOME:-$HOME/.local/share}/quobs
mkdir -p "$data"
port=${QUOBS_RANKD_PORT:-8765}
"$build/bin/quobs-rankd" --listen "127.0.0.1:$port" --db "$data/rankd.db" 2>>"$data/rankd.log" &
rankd=$!
trap 'kill "$rankd" 2>/dev/null || true; wait "$rankd" 2>/dev/null || true' EXIT

"$build/bin/quobs" --service-url "http://127.0.0.1:$port" --listing-url "http://127.0.0.1:$port" "$@"
