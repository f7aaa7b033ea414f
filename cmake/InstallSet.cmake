# The install set: `cmake --build BUILD --target dist` makes BUILD/dist with
# tabrix-install, tabrix-progman and the script tabrix.inf beside the disk
# folders disk1/, disk2/ ..., so that BUILD/dist/tabrix-install installs
# Tabrix. cmake/MakeInstallSet.cmake does the work; the end-to-end test of
# the installer runs it too, with smaller disks.
if(NOT TARGET tabrix OR NOT TARGET tabrix-install OR NOT TARGET tabrix-tool OR NOT TARGET tabrix-print)
  return()
endif()

# The capacity of a disk: a 1.44 MB floppy. A file larger than a disk gets a
# disk of its own.
set(TABRIX_DISK_BYTES 1457664 CACHE STRING "Bytes that fit on one disk of the install set")

# What goes on the disks, in this order: file, name on the disk, the text
# the installer shows while copying it, and whether it is a program to strip.
# tabrix.desktop and tabrix.xml beside the program give its menu entry what
# the package's entry says about catalogues, and the MIME type they have
# (tabrix-progman reads them).
set(set_list ${CMAKE_BINARY_DIR}/install-set/files.cmake)
file(GENERATE OUTPUT ${set_list} CONTENT
"# Written by the build (cmake/InstallSet.cmake): the files of the install set.
set(SET_FILES
  \"$<TARGET_FILE:tabrix>|tabrix|Tabrix program|program\"
  \"$<TARGET_FILE:tabrixshelldrop>|$<TARGET_FILE_NAME:tabrixshelldrop>|Tabrix drop module|program\"
  \"$<TARGET_FILE:tabrixcommdlg>|$<TARGET_FILE_NAME:tabrixcommdlg>|Tabrix dialog module|program\"
  \"${CMAKE_BINARY_DIR}/app/tabrix.hlp|tabrix.hlp|Tabrix help|data\"
  \"${TABRIX_ICON_DIR}/tabrix-128.png|tabrix.png|Tabrix icon|data\"
  \"${packaging_out}/${TABRIX_APP_ID}.desktop|tabrix.desktop|Tabrix desktop entry|data\"
  \"${packaging_src}/tabrix.xml|tabrix.xml|Tabrix catalogue type|data\"
  \"$<TARGET_FILE:tabrix-tool>|tabrix-tool|Tabrix catalogue tool|program\"
  \"$<TARGET_FILE:tabrix-print>|tabrix-print|Tabrix printer for tabrix-tool|program\"
  \"$<TARGET_FILE:tabrix-install>|tabrix-install|Tabrix installer|program\"
  \"$<TARGET_FILE:tabrix-progman>|tabrix-progman|Tabrix menu builder|program\")
set(SET_VERSION \"${PROJECT_VERSION}\")
set(SET_STRIP \"${CMAKE_STRIP}\")
")
set(TABRIX_INSTALL_SET_LIST ${set_list} CACHE INTERNAL "The file list of the install set")
set(TABRIX_INSTALL_SET_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MakeInstallSet.cmake CACHE INTERNAL
    "The script that makes an install set")

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DSET_LIST=${set_list} -DOUT=${CMAKE_BINARY_DIR}/dist
          -DDISK_BYTES=${TABRIX_DISK_BYTES} -P ${TABRIX_INSTALL_SET_SCRIPT}
  COMMENT "Making the install set in ${CMAKE_BINARY_DIR}/dist"
  VERBATIM)
add_dependencies(dist tabrix tabrixshelldrop tabrixcommdlg tabrix_help tabrix-tool tabrix-print
                 tabrix-install tabrix-progman)

# The installer run unattended from a set made by that script.
add_test(NAME install_set_end_to_end
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_set_test.sh ${CMAKE_COMMAND}
                 ${TABRIX_INSTALL_SET_SCRIPT} ${set_list})
set_tests_properties(install_set_end_to_end PROPERTIES TIMEOUT 300)
