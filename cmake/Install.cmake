# How Tabrix reaches a user's machine, included by the root CMakeLists.txt
# after every module:
#
#   cmake --install BUILD [--prefix P]   the programs, the help file, the
#                                        desktop entry, the icons, the
#                                        AppStream metainfo, the MIME type
#                                        and the man pages
#   cmake --build BUILD --target package the same as a Debian package
#   cmake --build BUILD --target dist    the install set for tabrix-install
#                                        (cmake/InstallSet.cmake)
#
# Installed layout (under the prefix):
#   lib/tabrix/              tabrix with the modules it loads from its own
#                            folder, tabrix.hlp (a link into share/tabrix) and
#                            tabrix-print (which tabrix-tool print runs)
#   bin/tabrix               a link to lib/tabrix/tabrix; bin/tabrix-tool
#   share/applications, share/icons/hicolor, share/metainfo,
#   share/mime/packages, share/man/man1, share/tabrix/tabrix.hlp
include(GNUInstallDirs)

set(TABRIX_APP_ID org.tabrix.Tabrix)
# The X11 window class of the program's windows (Qt takes it from the
# application name), for the desktop entry's StartupWMClass.
set(TABRIX_WM_CLASS Tabrix)
set(TABRIX_RELEASE_DATE 2026-12-20)

set(packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
configure_file(${packaging_src}/${TABRIX_APP_ID}.desktop ${packaging_out}/${TABRIX_APP_ID}.desktop
               @ONLY)
configure_file(${packaging_src}/${TABRIX_APP_ID}.metainfo.xml
               ${packaging_out}/${TABRIX_APP_ID}.metainfo.xml @ONLY)
set(man_pages)
configure_file(${packaging_src}/tabrix.1 ${packaging_out}/tabrix.1 @ONLY)
# tabrix-tool's page takes its COMMANDS section from the tool's command table.
add_custom_command(OUTPUT ${packaging_out}/tabrix-tool.1
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:tabrix-tool>
          -DTEMPLATE=${packaging_src}/tabrix-tool.1.in -DOUTPUT=${packaging_out}/tabrix-tool.1
          -DPROJECT_VERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/ToolManPage.cmake
  DEPENDS tabrix-tool ${packaging_src}/tabrix-tool.1.in ${CMAKE_CURRENT_LIST_DIR}/ToolManPage.cmake
  COMMENT "Writing the man page tabrix-tool.1 from the tool's command table")
foreach(page tabrix tabrix-tool)
  add_custom_command(OUTPUT ${packaging_out}/${page}.1.gz
    COMMAND gzip -9 -n -c ${packaging_out}/${page}.1 > ${packaging_out}/${page}.1.gz
    DEPENDS ${packaging_out}/${page}.1
    COMMENT "Compressing the man page ${page}.1")
  list(APPEND man_pages ${packaging_out}/${page}.1.gz)
endforeach()
add_custom_target(tabrix_man_pages ALL DEPENDS ${man_pages})

# Links made in the build folder and installed as links.
function(tabrix_install_link name target destination)
  file(MAKE_DIRECTORY ${packaging_out}/links/${destination})
  file(CREATE_LINK ${target} ${packaging_out}/links/${destination}/${name} SYMBOLIC)
  install(FILES ${packaging_out}/links/${destination}/${name} DESTINATION ${destination})
endfunction()
function(tabrix_relative_path out from to)
  file(RELATIVE_PATH path /prefix/${from} /prefix/${to})
  set(${out} ${path} PARENT_SCOPE)
endfunction()

if(TARGET tabrix)
  install(TARGETS tabrix RUNTIME DESTINATION ${TABRIX_INSTALL_PROGRAMDIR})
  install(TARGETS tabrixshelldrop tabrixcommdlg LIBRARY DESTINATION ${TABRIX_INSTALL_PROGRAMDIR})
  install(FILES ${CMAKE_BINARY_DIR}/app/tabrix.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/tabrix)
  tabrix_relative_path(to_program ${CMAKE_INSTALL_BINDIR} ${TABRIX_INSTALL_PROGRAMDIR}/tabrix)
  tabrix_install_link(tabrix ${to_program} ${CMAKE_INSTALL_BINDIR})
  tabrix_relative_path(to_help ${TABRIX_INSTALL_PROGRAMDIR} ${CMAKE_INSTALL_DATADIR}/tabrix/tabrix.hlp)
  tabrix_install_link(tabrix.hlp ${to_help} ${TABRIX_INSTALL_PROGRAMDIR})

  install(FILES ${packaging_out}/${TABRIX_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_out}/${TABRIX_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${packaging_src}/tabrix.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  foreach(size IN LISTS TABRIX_ICON_SIZES)
    install(FILES ${TABRIX_ICON_DIR}/tabrix-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tabrix.png)
  endforeach()
  install(FILES ${TABRIX_ICON_DIR}/tabrix.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${packaging_out}/tabrix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET tabrix-tool)
  install(TARGETS tabrix-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # tabrix-print, which tabrix-tool print runs, is a helper: it goes into
  # the program's folder, not among the users' commands.
  if(TARGET tabrix-print)
    install(TARGETS tabrix-print RUNTIME DESTINATION ${TABRIX_INSTALL_PROGRAMDIR})
  endif()
  install(FILES ${packaging_out}/tabrix-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package: the same install rules under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tabrix developers")
set(CPACK_PACKAGE_CONTACT "The Tabrix developers <dev@tabrix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogues of magazine articles")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tabrix keeps catalogues of magazine articles: each article records the
magazine and the issue it appeared in, a page, up to 100 keywords and a
description. Articles are searched by location, issue and keywords,
printed, and exchanged as tab-separated text. tabrix-tool works on
catalogues from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

include(${CMAKE_CURRENT_LIST_DIR}/InstallSet.cmake)

# Checks of what is installed, with the tools that Debian's desktop and
# AppStream packages bring (skipped when they are missing).
set(check_script ${CMAKE_SOURCE_DIR}/tests/packaging/check_packaging.sh)
add_test(NAME packaging_desktop_entry
         COMMAND ${check_script} desktop ${packaging_out}/${TABRIX_APP_ID}.desktop)
add_test(NAME packaging_metainfo
         COMMAND ${check_script} metainfo ${packaging_out}/${TABRIX_APP_ID}.metainfo.xml)
add_test(NAME packaging_man_pages
         COMMAND ${check_script} man ${packaging_out}/tabrix-tool.1 ${packaging_out}/tabrix.1
                 $<TARGET_FILE:tabrix-tool> $<$<TARGET_EXISTS:tabrix>:$<TARGET_FILE:tabrix>>)
add_test(NAME packaging_mime_type
         COMMAND ${check_script} mime ${packaging_src}/tabrix.xml $<TARGET_FILE:tabrix-tool>)
if(TARGET tabrix AND TARGET tabrix-install AND TARGET tabrix-print)
  add_test(NAME packaging_programs_answer_help_and_version
           COMMAND ${check_script} programs ${PROJECT_VERSION} $<TARGET_FILE:tabrix>
                   $<TARGET_FILE:tabrix-tool> $<TARGET_FILE:tabrix-print>
                   $<TARGET_FILE:tabrix-install> $<TARGET_FILE:tabrix-progman>)
endif()
set_tests_properties(packaging_desktop_entry packaging_metainfo packaging_man_pages
                     packaging_mime_type PROPERTIES SKIP_RETURN_CODE 77)
