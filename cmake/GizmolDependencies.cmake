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

# Linked: muParser. Xerces-C comes from its static archive (the
# shared library drags in a second libcurl with its whole TLS stack and ICU at
# every start): its ICU part is linked, its curl part reaches our delay-loaded
# definitions (platform/CurlFunctions.cpp).
foreach(dep muparser)
  string(TOUPPER ${dep} depUpper)
  if(NOT TARGET gizmol::${dep})
    add_library(gizmol::${dep} INTERFACE IMPORTED)
    target_link_libraries(gizmol::${dep} INTERFACE PkgConfig::GIZMOL_${depUpper})
  endif()
endforeach()
if(NOT TARGET gizmol::xerces)
  find_library(GIZMOL_XERCES_ARCHIVE NAMES libxerces-c.a HINTS ${GIZMOL_XERCES_LIBRARY_DIRS} REQUIRED)
  pkg_check_modules(GIZMOL_ICUUC REQUIRED IMPORTED_TARGET icu-uc)
  add_library(gizmol::xerces INTERFACE IMPORTED)
  target_include_directories(gizmol::xerces SYSTEM INTERFACE ${GIZMOL_XERCES_INCLUDE_DIRS})
  target_link_libraries(gizmol::xerces INTERFACE ${GIZMOL_XERCES_ARCHIVE} PkgConfig::GIZMOL_ICUUC Threads::Threads)
endif()

# Delay-loaded (platform/DelayLoadedLibrary.h): headers only. The program defines the
# functions it calls and loads the library by its run-time name on the first call, so
# that a start maps none of them (nor JACK, ALSA, TLS, the audio codecs and the rest
# they drag in).
foreach(dep portaudio curl rtmidi jackclient fontconfig sndfile)
  string(TOUPPER ${dep} depUpper)
  if(NOT TARGET gizmol::${dep})
    add_library(gizmol::${dep} INTERFACE IMPORTED)
    target_include_directories(gizmol::${dep} SYSTEM INTERFACE ${GIZMOL_${depUpper}_INCLUDE_DIRS})
    target_compile_options(gizmol::${dep} INTERFACE ${GIZMOL_${depUpper}_CFLAGS_OTHER})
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
