# Read by CTest for each test program gizmol_add_test_suites named (see
# GizmolTestSuites.cmake): lists the program's suites, once per build of the
# program, and adds one test per suite.

if(NOT EXISTS "${gizmolSuiteProgram}")
  add_test("${gizmolSuiteTarget}_NOT_BUILT" "${gizmolSuiteProgram}")
  return()
endif()

set(command "")
if(gizmolSuiteEmulator)
  list(APPEND command "${gizmolSuiteEmulator}")
endif()
list(APPEND command "${gizmolSuiteProgram}")

if(NOT EXISTS "${gizmolSuiteList}" OR "${gizmolSuiteProgram}" IS_NEWER_THAN "${gizmolSuiteList}")
  # The listing is not a test: no leak check for it. This script runs inside
  # CTest, whose environment every test inherits, so the setting goes back.
  if(DEFINED ENV{ASAN_OPTIONS})
    set(asanOptions "$ENV{ASAN_OPTIONS}")
  endif()
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
  execute_process(COMMAND ${command} --gtest_list_tests
                  WORKING_DIRECTORY "${gizmolSuiteWorkingDirectory}"
                  OUTPUT_VARIABLE listing ERROR_QUIET
                  RESULT_VARIABLE listingResult TIMEOUT 120)
  if(DEFINED asanOptions)
    set(ENV{ASAN_OPTIONS} "${asanOptions}")
  else()
    unset(ENV{ASAN_OPTIONS})
  endif()
  if(NOT listingResult EQUAL 0)
    # A test that fails as the listing did, with the program's own words.
    add_test("${gizmolSuiteTarget}_NOT_LISTED" ${command} --gtest_list_tests)
    set_tests_properties("${gizmolSuiteTarget}_NOT_LISTED" PROPERTIES
                         WORKING_DIRECTORY "${gizmolSuiteWorkingDirectory}")
    return()
  endif()
  file(WRITE "${gizmolSuiteList}" "${listing}")
endif()

file(STRINGS "${gizmolSuiteList}" lines)
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  # "Suite.", possibly followed by "  # TypeParam = ...", then "  Case" lines.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(plain_${suite} FALSE)
    set(realMouse_${suite} FALSE)
  elseif(suite AND line MATCHES "^  ([^ ]+)( +#.*)?$")
    if(CMAKE_MATCH_1 MATCHES "RealMouse")
      set(realMouse_${suite} TRUE)
    else()
      set(plain_${suite} TRUE)
    endif()
  endif()
endforeach()

foreach(suite IN LISTS suites)
  set(entries "")
  if(plain_${suite})
    list(APPEND entries "${suite}|${suite}.*:-${suite}.*RealMouse*")
  endif()
  if(realMouse_${suite})
    list(APPEND entries "${suite}.RealMouse|${suite}.*RealMouse*")
  endif()
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 filter)
    add_test("${name}" ${command} "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES
                         WORKING_DIRECTORY "${gizmolSuiteWorkingDirectory}"
                         ${gizmolSuiteProperties})
  endforeach()
endforeach()
