#!/usr/bin/env bash
# Builds the browser build (tools/web/build.sh) and serves it on loopback; prints the address.
# QUOBS_WEB_PORT picks the port (default: a free one). Ctrl-C stops the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(bash "$root/tools/web/build.sh" | tail -1)
exec python3 "$root/tools/web/serve.py" "$site" "${QUOBS_WEB_PORT:-0}"
