# quobs_add_test: the one way a GoogleTest program joins the suite.
#
#   quobs_add_test(NAME engine_input_tests
#     SOURCES touch_test.cpp listeners_test.cpp
#     LIBS quobs_engine test_support
#     [DEPENDS target...]              # built before the test program (resources, helper programs)
#     [DEFINES NAME="value"...]        # compile definitions
#     [INCLUDES dir...]                # extra include directories
#     [ENVIRONMENT VAR=value...]       # set while the tests run
#     [TIMEOUT seconds])               # per test case, 300 when not given
#
# Every source must exist and every library must be a known target or an imported library:
# a missing one stops the configure or the link with an error, never drops out quietly.
#
# Every test of the suite requires the fixture `port_guard` (tests/e2e/CMakeLists.txt): a listener on
# the player's ranking port for the whole run, failing it when a test connects there.
include(GoogleTest)

function(quobs_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT"
                        "SOURCES;LIBS;DEPENDS;DEFINES;INCLUDES;ENVIRONMENT")
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "quobs_add_test needs NAME and SOURCES")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quobs_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} GTest::gtest_main)
  if(arg_INCLUDES)
    target_include_directories(${arg_NAME} PRIVATE ${arg_INCLUDES})
  endif()
  if(arg_DEFINES)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(arg_ENVIRONMENT)
    gtest_discover_tests(${arg_NAME} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT ${arg_TIMEOUT} FIXTURES_REQUIRED port_guard
                                    ENVIRONMENT "${arg_ENVIRONMENT}")
  else()
    gtest_discover_tests(${arg_NAME} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT ${arg_TIMEOUT} FIXTURES_REQUIRED port_guard)
  endif()
endfunction()

# Makes tests declared with add_test part of the guarded run too.
function(quobs_guarded_tests)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED port_guard)
endfunction()
