#!/usr/bin/env bash
# Builds the browser build (tools/web/build.sh) and checks it in Debian's headless Chromium: the
# first frame drawn, close to the desktop's headless shot, and the page played as a phone through
# its automation entry. Screenshots in build-web/test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
site=$(bash "$root/tools/web/build.sh" | tail -1)
# Debian's python, which has python3-websocket.
/usr/bin/python3 "$root/tests/web/first_frame.py" "$site" "${QUOBS_HOST_BUILD:-$root/build}/bin/quobs" \
  "${QUOBS_WEB_BUILD:-$root/build-web}/test"
# The tests that drive the page through its automation entry (tests/e2e/browser_driver.py), the
# scenes' shots beside the desktop's in build-web/test/scenes/; the player's input, device, sound
# and canvas beside the desktop's game after the same input.
(cd "$root/tests/web" && QUOBS_WEB_SITE="$site" QUOBS_BINARY="${QUOBS_HOST_BUILD:-$root/build}/bin/quobs" \
   QUOBS_WEB_TEST_OUT="${QUOBS_WEB_BUILD:-$root/build-web}/test" PYTHONDONTWRITEBYTECODE=1 \
   /usr/bin/python3 -m unittest test_page_automation test_phone test_page_input)
