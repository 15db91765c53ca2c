# What a Windows build's release zip holds: the install rules of the
# component "release" are its one list (the files go to the zip's top folder,
# in this order), and the zip's name, regdel-<version>-win64 or -win32, is
# written beside the build for scripts/release.sh, which makes the zip.
if(NOT WIN32)
  return()
endif()

install(TARGETS regdel RUNTIME DESTINATION . COMPONENT release)
install(FILES README.md LICENSE DESTINATION . COMPONENT release)
# The self-test and its cases (selftest/CMakeLists.txt), where the build
# could write them.
if(DEFINED REGDEL_SELFTEST_FILES)
  install(FILES selftest/selftest.cmd DESTINATION . COMPONENT release)
  install(FILES ${REGDEL_SELFTEST_FILES} DESTINATION selftest COMPONENT release)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(target win64)
else()
  set(target win32)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/release_name.txt "${PROJECT_NAME}-${PROJECT_VERSION}-${target}\n")
