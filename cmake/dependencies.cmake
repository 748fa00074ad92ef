# Every third-party library, found once, as an imported target named deps::<name>.
# All of them come from Debian's packages (tools/install_deps.sh; for the browser, their sources).
find_package(PkgConfig REQUIRED)

function(quobs_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(deps::${name} ALIAS PkgConfig::${name})
endfunction()

quobs_pkg(sdl2 sdl2)
quobs_pkg(box2d box2d)
quobs_pkg(sqlite3 sqlite3)
if(EMSCRIPTEN)
  # The browser's libraries, built from Debian's sources (tools/web/build_libs.sh), are static:
  # each comes with what it needs.
  quobs_pkg(sdl2_image "SDL2_image;sdl2")
  quobs_pkg(sdl2_ttf "SDL2_ttf;freetype2;harfbuzz;sdl2")
  quobs_pkg(vorbisfile "vorbisfile;vorbis;ogg")
else()
  quobs_pkg(sdl2_image SDL2_image)
  quobs_pkg(sdl2_mixer SDL2_mixer)
  quobs_pkg(sdl2_ttf SDL2_ttf)
  quobs_pkg(curl libcurl)
  quobs_pkg(fontconfig fontconfig)
  quobs_pkg(hiredis hiredis)
  quobs_pkg(vorbisenc vorbisenc)
  quobs_pkg(vorbisfile vorbisfile)
  quobs_pkg(rsvg librsvg-2.0)
  quobs_pkg(cairo cairo)
  # The window asks the X server whether a window manager does full screen.
  quobs_pkg(x11 x11)
endif()

find_package(nlohmann_json 3 REQUIRED)
add_library(deps::json ALIAS nlohmann_json::nlohmann_json)

if(QUOBS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUOBS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
