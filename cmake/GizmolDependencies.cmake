# Imported targets for the Debian packages Gizmol calls into.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(GIZMOL_PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(GIZMOL_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(GIZMOL_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GIZMOL_XERCES REQUIRED IMPORTED_TARGET xerces-c)
pkg_check_modules(GIZMOL_MUPARSER REQUIRED IMPORTED_TARGET muparser)
pkg_check_modules(GIZMOL_RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
# RtMidi's JACK side is used through the JACK client library as well (is a server there).
pkg_check_modules(GIZMOL_JACKCLIENT REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(GIZMOL_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

foreach(dep portaudio sndfile curl xerces muparser rtmidi jackclient fontconfig)
  string(TOUPPER ${dep} depUpper)
  if(NOT TARGET gizmol::${dep})
    add_library(gizmol::${dep} INTERFACE IMPORTED)
    target_link_libraries(gizmol::${dep} INTERFACE PkgConfig::GIZMOL_${depUpper})
  endif()
endforeach()

# wxBase only: the core must build and run without a display.
if(NOT TARGET gizmol::wxbase)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
  add_library(gizmol::wxbase INTERFACE IMPORTED)
  target_include_directories(gizmol::wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(gizmol::wxbase INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(gizmol::wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(gizmol::wxbase INTERFACE ${wxWidgets_LIBRARIES})
endif()
