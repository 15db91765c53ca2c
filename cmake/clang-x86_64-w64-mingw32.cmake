# Cross build for 64-bit Windows (x64) with Debian's Clang, on MinGW-w64's
# headers, C++ library (GCC's libstdc++) and import libraries, linked by
# binutils' ld for the target.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_SYSROOT /usr/${TOOLCHAIN_PREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)

# Clang looks for libstdc++ under a numbered GCC version; Debian's MinGW-w64
# GCC keeps it under one named by its thread model (12-win32), so GCC is
# asked where its own library is, and its headers sit beside it.
execute_process(COMMAND ${TOOLCHAIN_PREFIX}-gcc -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(gcc_dir ${libgcc} DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${TOOLCHAIN_PREFIX}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir}")
