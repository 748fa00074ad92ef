#!/usr/bin/env bash
# Builds the libraries the game links, for the browser, from Debian's source packages with Debian's
# Emscripten: static libraries, headers and pkg-config files in a prefix cached outside the clone.
# The prefix is keyed by the source packages' versions and the compiler's version, so a change of
# either builds a fresh one; a library already built there with the same recipe is skipped.
# Prints the prefix, alone, on standard output; everything else goes to standard error.
set -euo pipefail
exec 3>&1 1>&2

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/web/env.sh
source "$here/env.sh"

# Debian source package, and the library it gives.
packages=(libsdl2 libsdl2-image freetype harfbuzz libsdl2-ttf libogg libvorbis box2d sqlite3)

bash "$here/deb_src.sh"
mkdir -p "$QUOBS_WEB_CACHE/src"
cd "$QUOBS_WEB_CACHE/src"
# The version apt would install is the version the desktop build links.
for p in "${packages[@]}"; do
  version=$(apt-cache showsrc --only-source "$p" | awk '/^Version:/ { print $2 }' | sort -V | tail -1)
  dir="$p-${version%-*}"
  dir="${dir#*:}"
  ls "${p}_${version#*:}.dsc" >/dev/null 2>&1 || apt-get source -q --download-only "$p=$version" >/dev/null
  [ -d "$dir" ] || dpkg-source -q -x "${p}_${version#*:}.dsc" "$dir" >/dev/null
  eval "src_${p//-/_}=\$QUOBS_WEB_CACHE/src/\$dir"
  echo "${p}_${version}"
done > versions.txt

dpkg-query -W -f='nlohmann-json3-dev_${Version}\n' nlohmann-json3-dev >> versions.txt
# What every library is compiled with, and what is changed of Debian's sources, are part of the
# key with the versions: a library built otherwise is another prefix, never mixed into this one.
lib_flags=""
sdl2_surface_format=SDL_PIXELFORMAT_ARGB8888
recipe="flags $lib_flags; SDL2 window surface $sdl2_surface_format"
# awk reads the whole answer: a reader that stops at the first line breaks emcc's pipe, and it fails.
emscripten=$(emcc --version | awk 'NR == 1 { print $NF == "()" ? $(NF-1) : $NF }')
key=emscripten-$emscripten-$( { cat versions.txt; echo "$recipe"; } | sha256sum | cut -c1-12)
prefix="$QUOBS_WEB_CACHE/$key"
work="$prefix/build"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$work"
cp versions.txt "$prefix/versions.txt"

# The prefix is searched before Emscripten's sysroot, by CMake and by pkg-config (which emcmake
# points at the sysroot and EM_PKG_CONFIG_PATH).
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_C_FLAGS="$lib_flags" -DCMAKE_CXX_FLAGS="$lib_flags"
              -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# Runs a library's build once: a stamp in the prefix, named after the recipe, marks it done.
build() {
  local name=$1; shift
  local stamp
  stamp="$prefix/.built-$name-$(printf '%s\n' "$@" | sha256sum | cut -c1-12)"
  if [ -f "$stamp" ]; then echo "web libs: $name already built"; return; fi
  local start=$SECONDS
  echo "web libs: building $name"
  rm -rf "${work:?}/$name"; mkdir -p "$work/$name"
  ( cd "$work/$name" && "$@" ) > "$work/$name.log" 2>&1 || {
    echo "web libs: $name failed; the end of $work/$name.log:" >&2
    tail -30 "$work/$name.log" >&2
    exit 1
  }
  touch "$stamp"
  echo "web libs: $name built in $((SECONDS - start)) s"
}

# A pkg-config file for a library whose build writes none for a static library.
write_pc() {  # name, version, libs, include dir
  printf 'Name: %s\nDescription: %s\nVersion: %s\nLibs: -L%s/lib %s\nCflags: -I%s\n' \
    "$1" "$1" "$2" "$prefix" "$3" "$4" > "$prefix/lib/pkgconfig/$1.pc"
}

cmake_lib() {  # source dir, then cache entries
  local src=$1; shift
  emcmake cmake -S "$src" -B . "${cmake_common[@]}" "$@" &&
    cmake --build . -j "${QUOBS_WEB_JOBS:-6}" && cmake --install .
}

# One source file with its flags, archived as one static library.
amalgam_lib() {  # library name, source file, compiler flags
  local lib=$1 file=$2; shift 2
  emcc -O2 $lib_flags "$@" -c "$file" -o "$lib.o" && emar rcs "$prefix/lib/lib$lib.a" "$lib.o"
}

# The browser window's surface, which SDL's software renderer draws into, in the order the game's
# own blends draw (src/engine/display/software_blend.h): Debian's SDL makes it R, G, B, X, the
# canvas's bytes, for its own copy to the canvas, which the game does not use
# (web/canvas_present.js copies what a frame painted, swapping red and blue on the way). Built
# from a copy, so the extracted sources stay Debian's.
sdl2_lib() {
  local file=src/video/emscripten/SDL_emscriptenframebuffer.c
  cp -r "$src_libsdl2" source &&
    sed -i "s/surface_format = SDL_PIXELFORMAT_BGR888;/surface_format = $sdl2_surface_format;/" "source/$file" &&
    grep -q "surface_format = $sdl2_surface_format;" "source/$file" &&
    cmake_lib source "$@"
}
build sdl2 sdl2_lib -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

build sdl2_image cmake_lib "$src_libsdl2_image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
write_pc SDL2_image "$(v=${src_libsdl2_image##*-}; echo "${v%%+*}")" -lSDL2_image "$prefix/include/SDL2"

build freetype cmake_lib "$src_freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON

build harfbuzz cmake_lib "$src_harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF \
  -DHB_BUILD_TESTS=OFF

build sdl2_ttf cmake_lib "$src_libsdl2_ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=ON
write_pc SDL2_ttf "$(v=${src_libsdl2_ttf##*-}; echo "${v%%+*}")" -lSDL2_ttf "$prefix/include/SDL2"

# CMake cannot read type sizes out of Emscripten's output: they are given (wasm32).
build ogg cmake_lib "$src_libogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
  -DHAVE_INT16_SIZE=TRUE -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=TRUE -DUINT16_SIZE=2 \
  -DHAVE_INT32_SIZE=TRUE -DINT32_SIZE=4 -DHAVE_UINT32_SIZE=TRUE -DUINT32_SIZE=4 \
  -DHAVE_INT64_SIZE=TRUE -DINT64_SIZE=8 -DHAVE_SHORT_SIZE=TRUE -DSHORT_SIZE=2 \
  -DHAVE_INT_SIZE=TRUE -DINT_SIZE=4 -DHAVE_LONG_SIZE=TRUE -DLONG_SIZE=4 \
  -DHAVE_LONG_LONG_SIZE=TRUE -DLONG_LONG_SIZE=8 -DHAVE_U_INT16_SIZE=TRUE -DU_INT16_SIZE=2 \
  -DHAVE_U_INT32_SIZE=TRUE -DU_INT32_SIZE=4
build vorbis cmake_lib "$src_libvorbis" -DBUILD_TESTING=OFF

build box2d cmake_lib "$src_box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
write_pc box2d "${src_box2d##*-}" -lbox2d "$prefix/include"

# SQLite's one-file form is generated from its sources by their own tools, on this machine.
sqlite_lib() {
  "$src_sqlite3/configure" --disable-tcl --disable-readline >/dev/null && make sqlite3.c >/dev/null &&
    amalgam_lib sqlite3 sqlite3.c -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      -DSQLITE_DEFAULT_FOREIGN_KEYS=0 &&
    cp sqlite3.h "$prefix/include/" &&
    write_pc sqlite3 "$(cat "$src_sqlite3/VERSION")" -lsqlite3 "$prefix/include"
}
build sqlite3 sqlite_lib

# nlohmann-json is headers only: the installed package's, with its CMake package files.
json_headers() {
  cp -r /usr/include/nlohmann "$prefix/include/" &&
    mkdir -p "$prefix/share/cmake" && cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}
build json json_headers

echo "$prefix" >&3
