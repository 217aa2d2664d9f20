# Configures the consumer project in BINARY_DIR, builds its probe and runs it.
# Run with cmake -P; every step must succeed. SANITIZE separates its entries
# with "|" (a ";" would split the test's command line).
string(REPLACE "|" ";" sanitize "${SANITIZE}")
file(WRITE ${BINARY_DIR}-settings.cmake
     "set(GIZMOL_SOURCE_DIR [[${GIZMOL_SOURCE_DIR}]] CACHE PATH \"\")\n"
     "set(CMAKE_BUILD_TYPE [[${BUILD_TYPE}]] CACHE STRING \"\")\n"
     "set(CMAKE_CXX_FLAGS [[${CXX_FLAGS}]] CACHE STRING \"\")\n"
     "set(GIZMOL_SANITIZE [[${sanitize}]] CACHE STRING \"\")\n"
     "set(CMAKE_C_COMPILER [[${C_COMPILER}]] CACHE FILEPATH \"\")\n"
     "set(CMAKE_CXX_COMPILER [[${CXX_COMPILER}]] CACHE FILEPATH \"\")\n"
     "set(CMAKE_C_COMPILER_LAUNCHER [[${LAUNCHER}]] CACHE STRING \"\")\n"
     "set(CMAKE_CXX_COMPILER_LAUNCHER [[${LAUNCHER}]] CACHE STRING \"\")\n")

# Without a compiler cache, linking would build the whole core a second time:
# then only the probe's object is built (which still needs gizmol_core's
# include folders and definitions), and nothing runs.
if(LAUNCHER)
  set(steps configure build run)
  set(buildTarget gizmol_consumer_probe)
else()
  set(steps configure build)
  set(buildTarget CMakeFiles/gizmol_consumer_probe.dir/probe.cpp.o)
endif()

foreach(step IN LISTS steps)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -C ${BINARY_DIR}-settings.cmake -S ${CONSUMER_DIR} -B ${BINARY_DIR} -G Ninja)
  elseif(step STREQUAL "build")
    set(command ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${buildTarget})
  else()
    set(command ${BINARY_DIR}/gizmol_consumer_probe)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The consumer project failed to ${step} (${result}):\n${output}")
  endif()
endforeach()
message(STATUS "gizmol_core is usable through add_subdirectory (${buildTarget})")
