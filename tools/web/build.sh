#!/usr/bin/env bash
# Builds the game for the browser into build-web/bin (index.html, quobs.js, quobs.wasm,
# quobs.data): the libraries from Debian's sources (cached, tools/web/build_libs.sh), the resources
# from the desktop build in ${QUOBS_HOST_BUILD:-build} (its tools make them), then the program with
# Debian's Emscripten.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tools/web"
source "$here/env.sh"
host="${QUOBS_HOST_BUILD:-$root/build}"
out="${QUOBS_WEB_BUILD:-$root/build-web}"
jobs="${QUOBS_WEB_JOBS:-6}"

# The libraries' progress goes to standard error; standard output is their prefix alone.
prefix=$(bash "$here/build_libs.sh")

[ -f "$host/CMakeCache.txt" ] || cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$host" -j "$jobs" --target quobs_resources >/dev/null

# What the page packs: the desktop's resources and the fonts the game's names lead to here.
package="$out/package"
rm -rf "$package"
mkdir -p "$package"
cp -r "$host/bin/resources" "$package/resources"
bash "$here/fonts.sh" "$package/resources"

export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DQUOBS_WEB_RESOURCES="$package/resources" >/dev/null
cmake --build "$out" -j "$jobs" --target quobs
echo "$out/bin"
