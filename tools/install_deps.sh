#!/usr/bin/env bash
# Installs every package the game, the ranking service, the tools and the tests need.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ninja-build
  # engine
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev nlohmann-json3-dev
  libfontconfig-dev xdg-utils
  # the window asks the X server whether a window manager does full screen
  libx11-dev
  # fonts the language files name, and the fallbacks of nicknames in any script: DejaVu Sans has
  # Latin, Greek, Cyrillic, Arabic and Hebrew; Noto CJK has Chinese, Japanese and Korean
  fonts-dejavu-core fonts-wqy-microhei fonts-comfortaa
  # the serif stand-in for the display font of the language names and the share images, and the
  # sans-serif fallback of CJK nicknames
  fonts-noto-cjk
  # asset tools: SVG rasterising and Ogg Vorbis encoding
  librsvg2-dev libcairo2-dev libvorbis-dev libogg-dev libpng-dev
  # ranking service
  libhiredis-dev redis-server
  # the proxy in front of the service's instances, and the test certificate it is tried with
  nginx openssl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth python3
  # desktop checks: the session-bus launcher a desktop has (the game must not start one),
  # the validators of the .desktop entry and the AppStream metainfo
  dbus-x11 desktop-file-utils appstream
  # the window tests: real key presses and focus changes, the window's geometry, its pixels as
  # the X server holds them (read with libx11-dev, above)
  xdotool x11-utils
  # the browser build: Debian's Emscripten, the tools that unpack Debian's source packages of the
  # libraries it links (tools/web/), and a headless Chromium driven over its DevTools protocol
  emscripten dpkg-dev chromium python3-websocket
  # the page's files kept precompressed beside themselves (.br; .gz by gzip)
  brotli
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: everything is installed"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
