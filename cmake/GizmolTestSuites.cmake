# One CTest entry per GoogleTest suite of a test program.
#
# Under the sanitizers a test program's start-up (loading it, the sanitizer
# runtime, the GUI toolkit and an X server of its own for GUI programs) costs
# far more than most single tests, so the cases of one suite share a process
# and suites run side by side. The suites of a program are listed when CTest
# reads its test files, and the list is kept until the program is rebuilt.
#
# Cases with "RealMouse" in their names move the real pointer: they get an
# entry of their own, "<Suite>.RealMouse", so that a run can leave them out and
# take them one at a time afterwards.
#
#   gizmol_add_test_suites(<target>
#                          [EMULATOR <launcher>]      # e.g. the own-display wrapper
#                          [PROPERTIES <name> <value>...])

set(gizmolTestSuitesDir "${CMAKE_CURRENT_LIST_DIR}")

function(gizmol_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EMULATOR" "PROPERTIES")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(listFile "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")
  file(GENERATE OUTPUT "${script}" CONTENT
"set(gizmolSuiteProgram \"$<TARGET_FILE:${target}>\")
set(gizmolSuiteEmulator \"${arg_EMULATOR}\")
set(gizmolSuiteList \"${listFile}\")
set(gizmolSuiteWorkingDirectory \"${CMAKE_CURRENT_BINARY_DIR}\")
set(gizmolSuiteProperties \"${arg_PROPERTIES}\")
set(gizmolSuiteTarget \"${target}\")
include(\"${gizmolTestSuitesDir}/GizmolTestSuitesList.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
