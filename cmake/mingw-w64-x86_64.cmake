# Cross build for 64-bit Windows (x64) with MinGW-w64's GCC.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)
