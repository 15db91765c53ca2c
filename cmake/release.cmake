# The release zip of a Windows build: what it holds is listed here alone,
# as the install rules of the component "release"; scripts/release.sh makes
# the zip with CPack.
if(NOT WIN32)
  return()
endif()

install(TARGETS regdel RUNTIME DESTINATION . COMPONENT release)
install(FILES README.md LICENSE DESTINATION . COMPONENT release)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(REGDEL_RELEASE_TARGET win64)
else()
  set(REGDEL_RELEASE_TARGET win32)
endif()
set(CPACK_GENERATOR ZIP)
# CPack writes the summary into its own CMake script unescaped, where the
# description's backslashes would be escapes.
string(REPLACE "\\" "\\\\" CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${REGDEL_RELEASE_TARGET})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
