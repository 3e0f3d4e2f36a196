# The Windows programs, cross-built with cmake/mingw-w64-x86_64.cmake: their
# Windows entry points, version resources and manifest, tallomar.exe as a
# GUI-subsystem program, and Tcl/Tk's scripts in lib/ beside the programs of the
# build folder, as in the packaged folder.
enable_language(RC)

add_library(tallomar_windows STATIC src/app/windows_console.cpp)
target_include_directories(tallomar_windows PUBLIC src)
# CommandLineToArgvW: the arguments from the wide command line.
target_link_libraries(tallomar_windows PUBLIC shell32)

# Each program: its Windows entry point and its resources.
function(tallomar_windows_program target entry)
  set_property(TARGET ${target} PROPERTY SOURCES ${entry} packaging/windows/program.rc)
  target_link_libraries(${target} PRIVATE tallomar_windows)
  set_property(SOURCE packaging/windows/program.rc APPEND PROPERTY OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/program.manifest)
  target_compile_definitions(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    VERSION_MINOR=${PROJECT_VERSION_MINOR} VERSION_PATCH=${PROJECT_VERSION_PATCH}>)
endfunction()
tallomar_windows_program(tallomar src/app/windows_main.cpp)
set_target_properties(tallomar PROPERTIES WIN32_EXECUTABLE ON)
tallomar_windows_program(tallomar-website src/app/windows_website.cpp)
target_compile_definitions(tallomar-website PRIVATE $<$<COMPILE_LANGUAGE:RC>:WEBSITE_PROGRAM>)

# Tcl/Tk's scripts, found beside the programs (gui/tk/bundled_scripts_windows.cpp).
foreach(folder tcl8.6 tcl8 tk8.6)
  file(COPY ${TALLOMAR_WINDOWS_LIBRARIES}/lib/${folder} DESTINATION ${CMAKE_BINARY_DIR}/lib)
endforeach()
