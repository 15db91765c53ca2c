# The same source gives the same Windows exe wherever and whenever it is
# built: the PE header's link time is the last commit's time (or
# SOURCE_DATE_EPOCH, when set), and no path of the checkout or the build tree
# is written into an object.
if(NOT WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(REGDEL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE REGDEL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT REGDEL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  # Outside a git checkout: no time at all rather than the time of the build.
  add_link_options(-Wl,--no-insert-timestamp)
elseif(CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
  # LLD takes the time as an option of its COFF linker.
  add_link_options(-Wl,--Xlink=-timestamp:${REGDEL_SOURCE_DATE_EPOCH})
else()
  # Binutils' ld reads it from the environment, which the launcher sets for
  # the link alone.
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${REGDEL_SOURCE_DATE_EPOCH})
endif()

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
