# zk_add_test(NAME name SOURCES ... LIBS ... [WIDGETS] [DATABASE] [RUNNER command ...])
#   WIDGETS  runs on Qt's offscreen platform.
#   DATABASE marks tests that need the PostgreSQL cluster started by scripts/test.sh. Each makes
#            copies of the template of its own, which PostgreSQL lets run side by side.
#   RUNNER   starts the test program through a command that prepares its surroundings (a display).
function(zk_add_test)
  cmake_parse_arguments(ZT "WIDGETS;DATABASE" "NAME" "SOURCES;LIBS;RUNNER" ${ARGN})
  add_executable(${ZT_NAME} ${ZT_SOURCES})
  # Qt writes the build folder into every test's main(); no test looks up data through it, and
  # without it a test compiles the same in any clone, so the compiler cache serves a fresh one.
  set_target_properties(${ZT_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                              QT_TESTCASE_BUILDDIR ".")
  target_include_directories(${ZT_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${ZT_NAME} PRIVATE zk_options Qt6::Test ${ZT_LIBS})
  add_test(NAME ${ZT_NAME} COMMAND ${ZT_RUNNER} $<TARGET_FILE:${ZT_NAME}>)
  set(env "LANG=C.UTF-8" "ZK_STAGE_DIR=${ZK_STAGE_DIR}" "ZK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      ${ZK_SANITIZER_ENV})
  if(ZT_WIDGETS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${ZT_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(ZT_DATABASE)
    set_tests_properties(${ZT_NAME} PROPERTIES LABELS database)
  endif()
endfunction()
