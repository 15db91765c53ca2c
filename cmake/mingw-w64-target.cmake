# What every Windows toolchain file here shares, once TOOLCHAIN_PREFIX names
# the MinGW-w64 target (x86_64-w64-mingw32, i686-w64-mingw32): its headers
# and libraries, binutils' own tools for it, and Wine to run what it builds.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The exe's check reads it with binutils' objdump for the target, whichever
# compiler built it: its output is the one the check parses.
set(REGDEL_TARGET_OBJDUMP ${TOOLCHAIN_PREFIX}-objdump)

# Programs built here, the tests among them, run under Wine.
find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
