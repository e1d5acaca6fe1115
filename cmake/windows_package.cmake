# The Windows release: a zip of both programs with the README and the example
# (cpack -G ZIP in the Windows build folder, or scripts/build-windows.sh
# --package).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/faults.txt ${PROJECT_SOURCE_DIR}/examples/faults.kfl
  DESTINATION examples)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pelvaro)
set(CPACK_PACKAGE_VENDOR Pelvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME Pelvaro-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Focal mechanisms to KFL fault-slip data")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
