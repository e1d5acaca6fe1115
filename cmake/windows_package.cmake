# The Windows release: a zip of both programs with a README.txt for Windows
# users, the licence, the picture the README names and the example (cpack -G
# ZIP in the Windows build folder, or scripts/build-windows.sh --package). The
# texts get CR LF line ends, as Windows' own editors expect.
set(pelvaro_package_texts ${CMAKE_BINARY_DIR}/package-texts)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in ${pelvaro_package_texts}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pelvaro_licence)
string(REPLACE "\n" "\r\n" pelvaro_licence "${pelvaro_licence}")
file(WRITE ${pelvaro_package_texts}/LICENSE.txt "${pelvaro_licence}")
install(FILES ${pelvaro_package_texts}/README.txt ${pelvaro_package_texts}/LICENSE.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-screenshot.png DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/examples/faults.txt ${PROJECT_SOURCE_DIR}/examples/faults.kfl
  DESTINATION examples)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pelvaro)
set(CPACK_PACKAGE_VENDOR "Pelvaro developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME Pelvaro-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Focal mechanisms to KFL fault-slip data")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# The zip as a release holds it, the converter's commands of its README.txt,
# and the version read back from both programs (the test makes its own zip in
# <build>/package-check).
if(PELVARO_BUILD_TESTS)
  find_program(PELVARO_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres REQUIRED)
  add_test(NAME release_package
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_windows_package.sh ${CMAKE_BINARY_DIR}
      ${PROJECT_VERSION} ${PELVARO_WINDRES} ${CMAKE_CROSSCOMPILING_EMULATOR})
  # Its commands write KFL, whose decimal symbol other tests change for a moment.
  set_tests_properties(release_package PROPERTIES RESOURCE_LOCK wine_regional_settings)
endif()
