#!/usr/bin/env bash
# Builds the browser build (tools/web/build.sh) and serves it with its ranking from one quobs-rankd
# on loopback (--web-root: the page and the ranking on one origin); prints the address to open.
# QUOBS_WEB_PORT picks the port (default: a free one). Ctrl-C stops the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host="${QUOBS_HOST_BUILD:-$root/build}"
site=$(bash "$root/tools/web/build.sh" | tail -1)
cmake --build "$host" -j "${QUOBS_WEB_JOBS:-6}" --target quobs-rankd >/dev/null

data=${XDG_DATA_HOME:-$HOME/.local/share}/quobs
mkdir -p "$data"
coproc rankd { exec "$host/bin/quobs-rankd" --listen "127.0.0.1:${QUOBS_WEB_PORT:-0}" --db "$data/rankd-web.db" \
  --web-root "$site" 2>>"$data/rankd-web.log"; }
pid=$rankd_PID
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT INT TERM
read -r line <&"${rankd[0]}" || { echo "quobs-rankd did not start; see $data/rankd-web.log" >&2; exit 1; }
address=$(sed -E 's/.*listening on ([0-9.]+:[0-9]+).*/\1/' <<<"$line")
echo "Open http://$address/ (the page and its ranking; log in $data/rankd-web.log)"
wait "$pid"
