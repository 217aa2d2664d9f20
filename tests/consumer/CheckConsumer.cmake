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

foreach(step configure build run)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -C ${BINARY_DIR}-settings.cmake -S ${CONSUMER_DIR} -B ${BINARY_DIR} -G Ninja)
  elseif(step STREQUAL "build")
    set(command ${CMAKE_COMMAND} --build ${BINARY_DIR} --target gizmol_consumer_probe)
  else()
    set(command ${BINARY_DIR}/gizmol_consumer_probe)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The consumer project failed to ${step} (${result}):\n${output}")
  endif()
endforeach()
message(STATUS "gizmol_core builds and links through add_subdirectory")
