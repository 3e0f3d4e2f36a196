# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers (posix
# threads).  The libraries built for Windows by scripts/windows-libraries are
# named with -DTALLOMAR_WINDOWS_LIBRARIES=<folder>; pkg-config and find_package
# then see those alone, never the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLOMAR_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLOMAR_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLOMAR_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLOMAR_MINGW_TARGET}-windres)

# Try-compiles read this file again: they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALLOMAR_WINDOWS_LIBRARIES)
set(CMAKE_FIND_ROOT_PATH /usr/${TALLOMAR_MINGW_TARGET} ${TALLOMAR_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(TALLOMAR_WINDOWS_LIBRARIES)
  set(ENV{PKG_CONFIG_LIBDIR} "${TALLOMAR_WINDOWS_LIBRARIES}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Everything linked in: the programs need no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
