# What a Windows build's release zips hold: the install rules of the
# component "release" are the one list of the regdel zip (the files go to the
# zip's top folder, in this order), and its name, regdel-<version>-win64 or
# -win32, is written beside the build for scripts/release.sh, which makes the
# zip. A build with the Windows suite also has the component "tests", the
# tests zip: the suite's programs, the exe they test, the measuring programs
# with the tables they must reproduce, and runtests.cmd, which runs them all
# on Windows; its name, regdel-<version>-tests-win64, goes beside it too.
if(NOT WIN32)
  return()
endif()

install(TARGETS regdel RUNTIME DESTINATION . COMPONENT release)
# README.md and LICENSE as the zip holds them (cmake/zip_text.cmake): CR LF
# line ends, and no link to a file that the zip lacks.
set(zip_text ${PROJECT_BINARY_DIR}/zip_text)
set(zip_text_files ${zip_text}/README.md ${zip_text}/LICENSE)
set(zip_names README.md,LICENSE,regdel.exe,selftest.cmd)
add_custom_command(OUTPUT ${zip_text_files}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${zip_text}/README.md -DKEEP=${zip_names}
          -P ${PROJECT_SOURCE_DIR}/cmake/zip_text.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${zip_text}/LICENSE -DKEEP=${zip_names}
          -P ${PROJECT_SOURCE_DIR}/cmake/zip_text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/zip_text.cmake
  COMMENT "Writing the zip's README.md and LICENSE"
  VERBATIM)
add_custom_target(zip_text ALL DEPENDS ${zip_text_files})
install(FILES ${zip_text_files} DESTINATION . COMPONENT release)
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

set(tests_programs regdel_wine_tests regdelnode_at contract_tests measure_names measure_ntstatus_map same_table)
set(tests_zip ON)
foreach(program IN LISTS tests_programs)
  if(NOT TARGET ${program})
    set(tests_zip OFF)
  endif()
endforeach()
if(tests_zip)
  install(FILES tests/zip/runtests.cmd DESTINATION . COMPONENT tests)
  install(TARGETS regdel ${tests_programs} RUNTIME DESTINATION . COMPONENT tests)
  # The LICENSE with CR LF line ends that the regdel zip holds.
  list(GET zip_text_files 1 zip_license)
  install(FILES platform/standin/names/wine_names.txt platform/standin/ntstatus_map.inc ${zip_license}
          DESTINATION . COMPONENT tests)
  # The test programs hold GoogleTest, whose licence asks for its notice.
  set(googletest_notice /usr/share/doc/googletest/copyright)
  if(EXISTS ${googletest_notice})
    install(FILES ${googletest_notice} DESTINATION . RENAME googletest-copyright.txt COMPONENT tests)
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/tests_release_name.txt "${PROJECT_NAME}-${PROJECT_VERSION}-tests-${target}\n")
else()
  file(REMOVE ${PROJECT_BINARY_DIR}/tests_release_name.txt)
endif()
