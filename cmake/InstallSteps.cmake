# The steps of an installation that depend on where it goes, run by
# cmake --install (and by CPack) from the install rules of
# cmake/Install.cmake, which set the variables each step names.
#
#   tabrix_install_desktop_entry()  the desktop entry, with the installed
#                                   program in Exec: "tabrix" where /usr/bin or
#                                   /usr/local/bin has it, else its full path
#   tabrix_after_install()          an installation onto this machine (not a
#                                   staged one for a package: DESTDIR) adds its
#                                   files to the build's record for the
#                                   uninstall target, and refreshes the MIME
#                                   and desktop databases of its prefix, as the
#                                   package's triggers do
#
# The uninstall target runs this file as a script (cmake
# -DTABRIX_UNINSTALL_RECORD=... -P):
# it removes the files of the record, then the program's own folders that are
# left empty, and refreshes the databases again.

# A path as one argument of a desktop entry's Exec key: as it is when it
# holds nothing special, else quoted with the entry's escapes.
function(tabrix_exec_argument out path)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  # Inside the quotes \ " ` $ take a backslash; the value's own escapes
  # double every backslash once more. % is doubled (not a field code).
  string(REPLACE "\\" "\\\\\\\\" path "${path}")
  string(REPLACE "\"" "\\\\\"" path "${path}")
  string(REPLACE "`" "\\\\`" path "${path}")
  string(REPLACE "$" "\\\\$" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

# Needs TABRIX_DESKTOP_TEMPLATE, TABRIX_DESKTOP_STAGING (a folder of the
# build), TABRIX_APP_ID, TABRIX_WM_CLASS, TABRIX_BINDIR, TABRIX_DATADIR. A
# macro: file(INSTALL) adds the entry to the install script's list of
# installed files, which a function's scope would lose.
macro(tabrix_install_desktop_entry)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(TABRIX_EXEC tabrix)
  else()
    tabrix_exec_argument(TABRIX_EXEC "${prefix}/${TABRIX_BINDIR}/tabrix")
  endif()
  # The icon by its name where the desktop looks for icons, else by its path.
  set(data_home "$ENV{XDG_DATA_HOME}")
  if(NOT data_home)
    set(data_home "$ENV{HOME}/.local/share")
  endif()
  set(data "${prefix}/${TABRIX_DATADIR}")
  if(data STREQUAL "/usr/share" OR data STREQUAL "/usr/local/share" OR data STREQUAL data_home)
    set(TABRIX_ICON tabrix)
  else()
    set(TABRIX_ICON "${data}/icons/hicolor/scalable/apps/tabrix.svg")
  endif()
  # One staging file per prefix: a package and an installation may be made
  # at the same time.
  string(MD5 key "${prefix}")
  set(staged "${TABRIX_DESKTOP_STAGING}/${key}/${TABRIX_APP_ID}.desktop")
  configure_file("${TABRIX_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
  file(INSTALL DESTINATION "${data}/applications" TYPE FILE FILES "${staged}")
endmacro()

# Refreshes what the desktop reads from a prefix's share folder.
function(tabrix_refresh_databases data)
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  if(update_mime AND EXISTS "${data}/mime/packages")
    execute_process(COMMAND "${update_mime}" "${data}/mime" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(WARNING "update-mime-database ${data}/mime failed (${result})")
    endif()
  endif()
  if(update_desktop AND EXISTS "${data}/applications")
    execute_process(COMMAND "${update_desktop}" -q "${data}/applications" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(WARNING "update-desktop-database ${data}/applications failed (${result})")
    endif()
  endif()
endfunction()

# Needs TABRIX_INSTALL_RECORD (may be set on the command line of an install
# script run by hand) and TABRIX_DATADIR.
function(tabrix_after_install)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()  # staged for a package: its triggers refresh, dpkg removes
  endif()
  # The record: "prefix P" lines and "file F" lines, the files of every
  # installation since the last uninstall.
  set(lines)
  if(EXISTS "${TABRIX_INSTALL_RECORD}")
    file(STRINGS "${TABRIX_INSTALL_RECORD}" lines)
  endif()
  list(APPEND lines "prefix ${CMAKE_INSTALL_PREFIX}")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND lines "file ${file}")
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(WRITE "${TABRIX_INSTALL_RECORD}" "${text}\n")
  tabrix_refresh_databases("${CMAKE_INSTALL_PREFIX}/${TABRIX_DATADIR}")
  message(STATUS "Installed into ${CMAKE_INSTALL_PREFIX}; "
                 "cmake --build BUILD --target uninstall removes it again")
endfunction()

# The uninstall script: -DTABRIX_UNINSTALL_RECORD=FILE -DDATADIR=share
# -DPROGRAMDIR=libexec/tabrix -DDOCDIR=share/doc/tabrix.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TABRIX_UNINSTALL_RECORD)
  set(RECORD "${TABRIX_UNINSTALL_RECORD}")
  if(NOT EXISTS "${RECORD}")
    message(STATUS "Nothing to uninstall: ${RECORD} does not exist (no cmake --install "
                   "since the last uninstall)")
    return()
  endif()
  file(STRINGS "${RECORD}" lines)
  set(prefixes)
  set(left)
  foreach(line IN LISTS lines)
    if(line MATCHES "^prefix (.*)$")
      list(APPEND prefixes "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^file (.*)$")
      set(file "${CMAKE_MATCH_1}")
      if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        file(REMOVE "${file}")
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
          list(APPEND left "${file}")
        else()
          message(STATUS "Removed ${file}")
        endif()
      endif()
    endif()
  endforeach()
  foreach(prefix IN LISTS prefixes)
    # The folders that only the program's files went into.
    foreach(folder "${PROGRAMDIR}" "${DATADIR}/tabrix/screenshots" "${DATADIR}/tabrix" "${DOCDIR}")
      if(IS_DIRECTORY "${prefix}/${folder}")
        # rmdir leaves a folder that holds anything else.
        execute_process(COMMAND rmdir "${prefix}/${folder}" ERROR_QUIET)
      endif()
    endforeach()
    tabrix_refresh_databases("${prefix}/${DATADIR}")
  endforeach()
  if(left)
    list(JOIN left "\n  " shown)
    message(FATAL_ERROR "These files could not be removed:\n  ${shown}")
  endif()
  file(REMOVE "${RECORD}")
endif()
