# Version information (VERSIONINFO) and an application manifest for a Windows
# program, compiled by windres from cmake/windows/version.rc.in and the
# program's manifest cmake/windows/<name>.manifest.in.
#   pelvaro_windows_resources(<target> "<file description>")
function(pelvaro_windows_resources target description)
  set(PELVARO_RC_NAME ${target})
  set(PELVARO_RC_DESCRIPTION "${description}")
  set(major ${PROJECT_VERSION_MAJOR})
  set(minor ${PROJECT_VERSION_MINOR})
  set(patch ${PROJECT_VERSION_PATCH})
  set(tweak ${PROJECT_VERSION_TWEAK})
  foreach(part minor patch tweak)
    if("${${part}}" STREQUAL "")
      set(${part} 0)
    endif()
  endforeach()
  set(PELVARO_RC_VERSION_COMMAS "${major},${minor},${patch},${tweak}")
  set(PELVARO_RC_VERSION_DOTS "${major}.${minor}.${patch}.${tweak}")
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(PELVARO_RC_MANIFEST ${folder}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/${target}.manifest.in ${PELVARO_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${folder}/version.rc @ONLY)
  # windres reads the manifest when the .rc is compiled: a changed manifest
  # rebuilds it.
  set_source_files_properties(${folder}/version.rc TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS ${PELVARO_RC_MANIFEST})
  target_sources(${target} PRIVATE ${folder}/version.rc)
endfunction()
