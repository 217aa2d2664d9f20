# gizmol_gui (application shell, patchbay, editors) and the gizmol executable.
# Included by the top CMakeLists when app/, patchbay/ or editors/ hold sources;
# it receives their list in gizmolGuiSources.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS propgrid gl core base)
find_package(OpenGL REQUIRED)
# Texture fonts for the patchbay's labels.
pkg_check_modules(GIZMOL_FTGL REQUIRED IMPORTED_TARGET ftgl)
# GTK's X11 side: the X window a plug-in's editor is placed in, and the state the
# window manager gave the main window.
pkg_check_modules(GIZMOL_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 gdk-x11-3.0)

if(NOT TARGET gizmol::wxgui)
  add_library(gizmol::wxgui INTERFACE IMPORTED)
  target_include_directories(gizmol::wxgui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(gizmol::wxgui INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(gizmol::wxgui INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(gizmol::wxgui INTERFACE ${wxWidgets_LIBRARIES} OpenGL::GL OpenGL::GLU)
endif()

# The entry point belongs to the executable only: test programs bring their own.
set(gizmolGuiLibrarySources ${gizmolGuiSources})
list(FILTER gizmolGuiLibrarySources EXCLUDE REGEX "/app/main\\.cpp$")

add_library(gizmol_gui STATIC ${gizmolGuiLibrarySources})
target_include_directories(gizmol_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(gizmol_gui PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(GIZMOL_UNITY_BUILD)
  set_target_properties(gizmol_gui PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # The X11 headers' macros (None, Status, Bool) would reach the sources batched after these,
  # and GLib's (MIN, MAX, TRUE) after the last.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app/WindowManagerState.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/editors/VstNativeParent.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/editors/TextFieldWidth.cpp
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
target_link_libraries(gizmol_gui PUBLIC gizmol_core gizmol::wxgui PkgConfig::GIZMOL_FTGL)
target_link_libraries(gizmol_gui PRIVATE PkgConfig::GIZMOL_GTK)
# The main window asks the display for its window-manager state.
find_package(X11 REQUIRED)
target_link_libraries(gizmol_gui PRIVATE X11::X11)

add_executable(gizmol ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
# The entry point asks the X display whether it answers before the toolkit starts.
target_link_libraries(gizmol PRIVATE gizmol_gui X11::X11)
# The plug-in scan runs the query program found next to the executable (the
# threading-only build has none).
if(TARGET gizmol_plugin_query)
  add_dependencies(gizmol gizmol_plugin_query)
endif()

# What the GUI test programs (tests/*/*GuiTest.cpp) add to their suite: the
# shell's own test main, the executable under test and the X test extension
# by which the black-box test types keys.
if(GIZMOL_BUILD_TESTS)
  find_package(X11 REQUIRED COMPONENTS Xtst)
  add_library(gizmol_gui_testing INTERFACE)
  target_compile_definitions(gizmol_gui_testing INTERFACE
      GIZMOL_GUI_TEST_MAIN GIZMOL_EXECUTABLE="$<TARGET_FILE:gizmol>")
  target_link_libraries(gizmol_gui_testing INTERFACE gizmol_gui X11::X11 X11::Xtst)
endif()
