# Cross build for 32-bit Windows (x86) with MinGW-w64's GCC.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)
