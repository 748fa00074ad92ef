#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
build=${QUOBS_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
# The browser build and its test in Chromium first, so ctest's summary is the run's last word.
QUOBS_HOST_BUILD="$(cd "$build" && pwd)" bash tools/web/test.sh
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
