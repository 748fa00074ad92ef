#!/usr/bin/env bash
# Builds the browser build (tools/web/build.sh) and checks it in Debian's headless Chromium: the
# first frame drawn, close to the desktop's headless shot, the page played as a phone through its
# automation entry, its ranking over fetch across origins, the save kept in IndexedDB, and the
# installable page (manifest, loading bar, later package, offline start). Screenshots in
# build-web/test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
site=$(bash "$root/tools/web/build.sh" | tail -1)
host="${QUOBS_HOST_BUILD:-$root/build}"
# The ranking tests serve the page and the ranking from the desktop build's quobs-rankd.
cmake --build "$host" -j "${QUOBS_WEB_JOBS:-6}" --target quobs-rankd >/dev/null
# Debian's python, which has python3-websocket.
/usr/bin/python3 "$root/tests/web/first_frame.py" "$site" "$host/bin/quobs" \
  "${QUOBS_WEB_BUILD:-$root/build-web}/test"
# The tests that drive the page through its automation entry (tests/e2e/browser_driver.py), the
# scenes' shots beside the desktop's in build-web/test/scenes/; the player's input, device, sound
# and canvas beside the desktop's game after the same input; the canvas's pixels shown one to one
# in phone, tablet, turned and desktop viewports; the ranking across origins; what the
# page hands to the browser.
(cd "$root/tests/web" && QUOBS_WEB_SITE="$site" QUOBS_BINARY="$host/bin/quobs" QUOBS_RANKD="$host/bin/quobs-rankd" \
   QUOBS_WEB_TEST_OUT="${QUOBS_WEB_BUILD:-$root/build-web}/test" PYTHONDONTWRITEBYTECODE=1 \
   /usr/bin/python3 -m unittest test_page_automation test_phone test_page_input test_page_pixels test_ranking_across_origins \
   test_page_handover)
/usr/bin/python3 "$root/tests/web/page.py" "$site" "$host/bin/quobs" "${QUOBS_WEB_BUILD:-$root/build-web}/test"
# The save in IndexedDB, by touch: kept across a reload and a closed tab; refused storage told; a
# purchase kept across a reload, a closed tab and a killed browser.
/usr/bin/python3 "$root/tests/web/storage.py" "$site" "$host/bin/quobs" "${QUOBS_WEB_BUILD:-$root/build-web}/test"
(cd "$root/tests/web" && QUOBS_WEB_SITE="$site" QUOBS_BINARY="$host/bin/quobs" PYTHONDONTWRITEBYTECODE=1 \
   /usr/bin/python3 -m unittest test_purchase_kept)
