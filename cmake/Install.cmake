# How Tabrix reaches a user's machine, included by the root CMakeLists.txt
# after every module:
#
#   cmake --install BUILD [--prefix P]   the programs, the help file, the
#                                        desktop entry, the icons, the
#                                        AppStream metainfo with its
#                                        screenshots, the MIME type, the man
#                                        pages, the copyright and changelog;
#                                        then the MIME and desktop databases
#                                        of P are refreshed
#   cmake --build BUILD --target uninstall  removes what cmake --install put
#                                        there (cmake/InstallSteps.cmake)
#   cmake --build BUILD --target package the same as a Debian package
#   cmake --build BUILD --target dist    the install set for tabrix-install
#                                        (cmake/InstallSet.cmake)
#
# Installed layout (under the prefix):
#   libexec/tabrix/          tabrix with the modules it loads from its own
#                            folder, tabrix.hlp (a link into share/tabrix) and
#                            tabrix-print (which tabrix-tool print runs)
#   bin/tabrix               a link to libexec/tabrix/tabrix; bin/tabrix-tool
#   share/applications, share/icons/hicolor, share/metainfo,
#   share/mime/packages, share/man/man1, share/tabrix/tabrix.hlp,
#   share/tabrix/screenshots, share/doc/tabrix/{copyright,changelog.gz}
include(GNUInstallDirs)

set(TABRIX_APP_ID org.tabrix.Tabrix)
# The X11 window class of the program's windows (Qt takes it from the
# application name), for the desktop entry's StartupWMClass.
set(TABRIX_WM_CLASS Tabrix)
# The release: its date as the metainfo and the changelog write it.
set(TABRIX_RELEASE_DATE 2026-12-20)
set(TABRIX_RELEASE_DATE_RFC2822 "Sun, 20 Dec 2026 12:00:00 +0000")
string(SUBSTRING ${TABRIX_RELEASE_DATE} 0 4 TABRIX_RELEASE_YEAR)
set(TABRIX_MAINTAINER "The Tabrix developers <dev@tabrix.invalid>")
# Where the project publishes the screenshots that the metainfo names (it
# names each by a web address; the package ships the same files in
# share/tabrix/screenshots). The project has no web site yet.
set(TABRIX_SCREENSHOT_URL "https://tabrix.invalid/screenshots" CACHE STRING
    "Web folder that holds the screenshots named in the AppStream metainfo")
# The screenshots: a file of docs/ and its caption; the first is the default.
set(TABRIX_SCREENSHOTS
  "years-windows-1903-to-2024.png|A catalogue's articles, keywords and locations"
  "dialogs-editor-edit.png|Editing an article and its keywords"
  "dialogs-search-location-result.png|The articles of one magazine's issues")
set(TABRIX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tabrix)

set(packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
# The desktop entry as the package installs it (the checks validate it); an
# installation elsewhere writes its own at install time.
set(TABRIX_EXEC tabrix)
set(TABRIX_ICON tabrix)
configure_file(${packaging_src}/${TABRIX_APP_ID}.desktop ${packaging_out}/${TABRIX_APP_ID}.desktop
               @ONLY)
set(TABRIX_SCREENSHOT_ELEMENTS "")
set(screenshot_files)
foreach(entry IN LISTS TABRIX_SCREENSHOTS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 caption)
  if(TABRIX_SCREENSHOT_ELEMENTS STREQUAL "")
    set(kind " type=\"default\"")
  else()
    set(kind "")
  endif()
  string(APPEND TABRIX_SCREENSHOT_ELEMENTS
         "    <screenshot${kind}>\n      <caption>${caption}</caption>\n"
         "      <image>${TABRIX_SCREENSHOT_URL}/${file}</image>\n    </screenshot>\n")
  list(APPEND screenshot_files ${CMAKE_SOURCE_DIR}/docs/${file})
endforeach()
configure_file(${packaging_src}/${TABRIX_APP_ID}.metainfo.xml
               ${packaging_out}/${TABRIX_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging_src}/copyright ${packaging_out}/copyright @ONLY)
configure_file(${packaging_src}/changelog ${packaging_out}/changelog @ONLY)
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
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND gzip -9 -n -c ${packaging_out}/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${packaging_out}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(tabrix_changelog ALL DEPENDS ${packaging_out}/changelog.gz)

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
  install(TARGETS tabrix RUNTIME DESTINATION ${TABRIX_INSTALL_LIBEXECDIR})
  install(TARGETS tabrixshelldrop tabrixcommdlg LIBRARY DESTINATION ${TABRIX_INSTALL_LIBEXECDIR})
  install(FILES ${CMAKE_BINARY_DIR}/app/tabrix.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/tabrix)
  tabrix_relative_path(to_program ${CMAKE_INSTALL_BINDIR} ${TABRIX_INSTALL_LIBEXECDIR}/tabrix)
  tabrix_install_link(tabrix ${to_program} ${CMAKE_INSTALL_BINDIR})
  tabrix_relative_path(to_help ${TABRIX_INSTALL_LIBEXECDIR} ${CMAKE_INSTALL_DATADIR}/tabrix/tabrix.hlp)
  tabrix_install_link(tabrix.hlp ${to_help} ${TABRIX_INSTALL_LIBEXECDIR})

  # The desktop entry names the installed program (InstallSteps.cmake).
  install(CODE "set(TABRIX_DESKTOP_TEMPLATE \"${packaging_src}/${TABRIX_APP_ID}.desktop\")
    set(TABRIX_DESKTOP_STAGING \"${packaging_out}/installed\")
    set(TABRIX_APP_ID ${TABRIX_APP_ID})
    set(TABRIX_WM_CLASS ${TABRIX_WM_CLASS})
    set(TABRIX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(TABRIX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake\")
    tabrix_install_desktop_entry()")
  install(FILES ${packaging_out}/${TABRIX_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${screenshot_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tabrix/screenshots)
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
    install(TARGETS tabrix-print RUNTIME DESTINATION ${TABRIX_INSTALL_LIBEXECDIR})
  endif()
  install(FILES ${packaging_out}/tabrix-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz DESTINATION ${TABRIX_DOCDIR})

# The Debian package: the same install rules under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tabrix developers")
set(CPACK_PACKAGE_CONTACT "${TABRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogues of magazine articles")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tabrix keeps catalogues of magazine articles: each article records the
magazine and the issue it appeared in, a page, up to 100 keywords and a
description. Articles are searched by location, issue and keywords,
printed, and exchanged as tab-separated text. tabrix-tool works on
catalogues from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# With it Qt follows a GTK desktop's light or dark palette and its fonts (KDE's
# own platform theme does that on Plasma).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package has no maintainer scripts: the desktop, MIME and icon
# databases follow from dpkg's triggers, and the modules are the program's
# own (no ldconfig), so that a removed package leaves nothing behind.
include(CPack)

include(${CMAKE_CURRENT_LIST_DIR}/InstallSet.cmake)

# Last of the install rules: the record of what was installed and the
# databases of the prefix. The record is the build's own, apart from
# install_manifest.txt (which CPack writes over with the package's files).
set(install_record ${CMAKE_BINARY_DIR}/installed-files.txt)
install(CODE "if(NOT DEFINED TABRIX_INSTALL_RECORD)
      set(TABRIX_INSTALL_RECORD \"${install_record}\")
    endif()
    set(TABRIX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake\")
    tabrix_after_install()")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DTABRIX_UNINSTALL_RECORD=${install_record}
          -DDATADIR=${CMAKE_INSTALL_DATADIR} -DPROGRAMDIR=${TABRIX_INSTALL_LIBEXECDIR}
          -DDOCDIR=${TABRIX_DOCDIR} -P ${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake
  COMMENT "Removing what cmake --install put into its prefix"
  VERBATIM)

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
# The hardening of what ships: the sanitizer and debug builds do without
# _FORTIFY_SOURCE (TabrixOptions.cmake).
if(TARGET tabrix AND TARGET tabrix-install AND TARGET tabrix-print AND NOT TABRIX_SANITIZE
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_test(NAME packaging_programs_hardened
           COMMAND ${check_script} hardening $<TARGET_FILE:tabrix> $<TARGET_FILE:tabrix-tool>
                   $<TARGET_FILE:tabrix-print> $<TARGET_FILE:tabrix-install>
                   $<TARGET_FILE:tabrix-progman> -- $<TARGET_FILE:tabrixshelldrop>
                   $<TARGET_FILE:tabrixcommdlg>)
endif()
if(TARGET tabrix AND TARGET tabrix-install AND TARGET tabrix-print)
  # Builds the package anew (a few seconds) and runs lintian on it; the
  # sanitizer build makes no package to ship.
  if(NOT TABRIX_SANITIZE)
    add_test(NAME packaging_deb_lintian
             COMMAND ${check_script} deb ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
    set_tests_properties(packaging_deb_lintian PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  endif()
  add_test(NAME packaging_install_and_uninstall
           COMMAND ${check_script} install ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND}
                   ${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake ${CMAKE_INSTALL_DATADIR}
                   ${TABRIX_INSTALL_LIBEXECDIR} ${TABRIX_DOCDIR})
  set_tests_properties(packaging_install_and_uninstall PROPERTIES TIMEOUT 300
                       SKIP_RETURN_CODE 77)
endif()
set_tests_properties(packaging_desktop_entry packaging_metainfo packaging_man_pages
                     packaging_mime_type PROPERTIES SKIP_RETURN_CODE 77)
