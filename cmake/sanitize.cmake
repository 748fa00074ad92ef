# QUOBS_SANITIZE=address,undefined builds every target with those sanitizers. Every program also
# gets tools/sanitize/default_options.cpp, which makes the first report end it with an abort (and
# so fail whatever test ran it) without any environment to set; ASAN_OPTIONS and the like still
# override it when given.
if(QUOBS_SANITIZE)
  # UB is made fatal at compile time too, so a report can never scroll past as a warning.
  add_compile_options(-fsanitize=${QUOBS_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUOBS_SANITIZE})
  # gcc leaves float-to-integer overflow out of "undefined"; a NaN or huge double cast to int is
  # still undefined, and game code turns doubles into ints everywhere.
  if(QUOBS_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fsanitize=float-cast-overflow)
  endif()
endif()

# Adds the default sanitizer options to every program defined under dir and its subfolders.
function(quobs_sanitize_programs dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/sanitize/default_options.cpp)
      target_compile_definitions(${target} PRIVATE
        QUOBS_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tools/sanitize/lsan.supp")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    quobs_sanitize_programs(${subdir})
  endforeach()
endfunction()
