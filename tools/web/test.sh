#!/usr/bin/env bash
# Builds the browser build (tools/web/build.sh) and checks it in Debian's headless Chromium: the
# first frame drawn, close to the desktop's headless shot. Screenshots in build-web/test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
site=$(bash "$root/tools/web/build.sh" | tail -1)
# Debian's python, which has python3-websocket.
/usr/bin/python3 "$root/tests/web/first_frame.py" "$site" "${QUOBS_HOST_BUILD:-$root/build}/bin/quobs" \
  "${QUOBS_WEB_BUILD:-$root/build-web}/test"
