# The browser build's program: quobs.js and quobs.wasm, with the resources the first screen needs
# packed into quobs.data (fetched by quobs.js before main runs) and served by our own page
# (web/index.html).
set(QUOBS_WEB_RESOURCES "" CACHE PATH "The resources folder to pack: the part of a desktop build's the first screen needs, with the fonts listed")
if(NOT IS_DIRECTORY "${QUOBS_WEB_RESOURCES}")
  message(FATAL_ERROR "QUOBS_WEB_RESOURCES must name the resources to pack (tools/web/build.sh sets it)")
endif()

target_link_options(quobs PRIVATE
  # The frame loop is the browser's; memory grows with what the game loads.
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The page reads the exit code and errors; nothing else of the runtime.
  -sEXIT_RUNTIME=0
  # What SDL's own JavaScript calls of Emscripten's runtime.
  # (SHELL: keeps each --js-library with its file: CMake folds repeated options into one.)
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/sdl_runtime.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/web_input.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/canvas_fit.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/canvas_present.js"
  # The documents directory kept in IndexedDB.
  -lidbfs.js
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/documents_store.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/web_native.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=quobs_sdl_runtime
  # The HTTP client's transport: the page's fetch.
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/http_fetch.js"
  # The page's automation entry calls the program through ccall.
  -sEXPORTED_RUNTIME_METHODS=ccall
  --preload-file "${QUOBS_WEB_RESOURCES}@/resources")
set_property(TARGET quobs APPEND PROPERTY LINK_DEPENDS "${QUOBS_WEB_RESOURCES}" ${PROJECT_SOURCE_DIR}/web/sdl_runtime.js
             ${PROJECT_SOURCE_DIR}/web/web_input.js ${PROJECT_SOURCE_DIR}/web/canvas_fit.js
             ${PROJECT_SOURCE_DIR}/web/canvas_present.js
             ${PROJECT_SOURCE_DIR}/web/web_native.js
             ${PROJECT_SOURCE_DIR}/web/http_fetch.js
             ${PROJECT_SOURCE_DIR}/web/documents_store.js)

# The page beside the program (copied again whenever it changes); tools/web/build.sh adds the later
# package, the icons, the files' list and the service worker.
foreach(file index.html loader.js manifest.webmanifest)
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file} COPYONLY)
endforeach()
