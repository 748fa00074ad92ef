#!/usr/bin/env bash
# Builds the game for the browser into build-web/bin (index.html, quobs.js, quobs.wasm, quobs.data
# with what the first screen needs, quobs-later.js/.data with the rest, the manifest's icons, the
# files' list and the service worker, and precompressed copies): the libraries from Debian's sources
# (cached, tools/web/build_libs.sh), the resources from the desktop build in
# ${QUOBS_HOST_BUILD:-build} (its tools make them), then the program with Debian's Emscripten.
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
cmake --build "$host" -j "$jobs" --target quobs_resources artc >/dev/null

# What the page packs: the desktop's resources and the fonts the game's names lead to here, in two
# packages. The later one is fetched once the game runs, and the game looks again for what it
# found missing when it has arrived: the music, the achievements' badges and the Chinese face.
package="$out/package"
rm -rf "$package"
mkdir -p "$package/first" "$package/later/resources/sounds" "$package/later/resources/images/logros" \
  "$package/later/resources/fonts"
cp -r "$host/bin/resources" "$package/first/resources"
bash "$here/fonts.sh" "$package/first/resources"
first="$package/first/resources"
mv "$first"/sounds/gameplay*.ogg "$first/sounds/bg_huevos_cajas.ogg" "$package/later/resources/sounds/"
mv "$first"/images/logros/logro_*.png "$package/later/resources/images/logros/"
mv "$first/fonts/wqy-microhei.ttc" "$package/later/resources/fonts/"

export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# The libraries found are kept in the build's cache: a build configured against another prefix (the
# libraries' recipe changed) would go on linking the old ones, so it is configured afresh.
if [ "$(cat "$out/libraries-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$out/CMakeCache.txt"
  echo "$prefix" > "$out/libraries-prefix"
fi
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DQUOBS_WEB_RESOURCES="$first" >/dev/null
cmake --build "$out" -j "$jobs" --target quobs
site="$out/bin"
# Packed beside the site and moved in only when it differs, so an unchanged package keeps its date
# and its compressed copies are not made again.
(cd "$package/later" && "$(em-config EMSCRIPTEN_ROOT)/tools/file_packager" "$package/quobs-later.data" \
  --preload resources@/resources --js-output="$package/quobs-later.js" >/dev/null)
for name in quobs-later.data quobs-later.js; do
  cmp -s "$package/$name" "$site/$name" || mv "$package/$name" "$site/$name"
done

# The manifest's icons, from the desktop's icon source.
icons="$site/icons"
mkdir -p "$icons"
icon_source="$root/assets/icons/quobs.svg"
"$host/bin/artc" --square 192 "$icon_source" "$icons/icon-192.png"
"$host/bin/artc" --square 512 "$icon_source" "$icons/icon-512.png"
# Opaque: iOS rounds the corners itself and would fill transparent ones with black.
"$host/bin/artc" --maskable 180 "#ffd800" "$icon_source" "$icons/apple-touch-icon.png"
"$host/bin/artc" --maskable 512 "#ffd800" "$icon_source" "$icons/icon-maskable-512.png"

python3 "$here/finish_site.py" "$site" "$root/web/service_worker.js" >/dev/null
echo "$site"
