# A header-only library of Debian's /usr/include for the core, reached through
# a folder of the build tree that holds only a link to the library's own
# header folder, so that the Windows cross-build takes no other host header.
#   pelvaro_host_headers(VARIABLE FOLDER PROBE PACKAGE)
# VARIABLE is the cache entry that finds /usr/include/FOLDER/PROBE; PACKAGE
# is the Debian package to install when it is missing.
function(pelvaro_host_headers variable folder probe package)
  find_path(${variable} ${folder}/${probe} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder holding ${folder}/${probe} (Debian's ${package})")
  if(NOT ${variable})
    message(FATAL_ERROR "${folder}/${probe} not found: install ${package} (scripts/install-deps.sh)")
  endif()
  set(links ${CMAKE_BINARY_DIR}/host-headers/${folder})
  file(MAKE_DIRECTORY ${links})
  file(CREATE_LINK ${${variable}}/${folder} ${links}/${folder} SYMBOLIC)
  target_include_directories(pelvaro_core SYSTEM PRIVATE ${links})
endfunction()
