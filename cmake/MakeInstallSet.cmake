# Makes an install set (cmake -P):
#
#   cmake -DSET_LIST=BUILD/install-set/files.cmake -DOUT=DIR [-DDISK_BYTES=N]
#         -P cmake/MakeInstallSet.cmake
#
# DIR gets the disk folders disk1/, disk2/ ... with the files of SET_LIST
# (programs stripped), filled in order, each disk up to DISK_BYTES; the
# script tabrix.inf that lists them; and tabrix-install with tabrix-progman
# beside it, which install from it. What was in DIR before goes.
cmake_minimum_required(VERSION 3.25)
foreach(var SET_LIST OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeInstallSet: -D${var}=... is missing")
  endif()
endforeach()
if(NOT DEFINED DISK_BYTES)
  set(DISK_BYTES 1457664)
endif()
include(${SET_LIST})

file(REMOVE_RECURSE ${OUT})
set(staging ${OUT}/.staging)
file(MAKE_DIRECTORY ${staging})

# Stage and measure.
set(names)
set(total 0)
foreach(entry IN LISTS SET_FILES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 source)
  list(GET fields 1 name)
  list(GET fields 2 description)
  list(GET fields 3 kind)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "MakeInstallSet: ${source} is not built")
  endif()
  file(COPY_FILE ${source} ${staging}/${name})
  if(kind STREQUAL "program" AND SET_STRIP)
    execute_process(COMMAND ${SET_STRIP} --strip-unneeded ${staging}/${name}
                    RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR "MakeInstallSet: cannot strip ${name}")
    endif()
  endif()
  file(SIZE ${staging}/${name} size)
  math(EXPR total "${total} + ${size}")
  set(size_${name} ${size})
  set(description_${name} "${description}")
  list(APPEND names ${name})
endforeach()

# Fill the disks in order.
set(disk 1)
set(used 0)
set(disks 1)
foreach(name IN LISTS names)
  if(used GREATER 0)
    math(EXPR after "${used} + ${size_${name}}")
    if(after GREATER DISK_BYTES)
      math(EXPR disk "${disk} + 1")
      set(used 0)
    endif()
  endif()
  if(size_${name} GREATER DISK_BYTES)
    message(WARNING "MakeInstallSet: ${name} (${size_${name}} bytes) is larger than a disk "
                    "(${DISK_BYTES} bytes); it gets disk ${disk} of its own")
  endif()
  math(EXPR used "${used} + ${size_${name}}")
  set(disk_${name} ${disk})
  set(disks ${disk})
  file(MAKE_DIRECTORY ${OUT}/disk${disk})
  file(RENAME ${staging}/${name} ${OUT}/disk${disk}/${name})
endforeach()
file(REMOVE_RECURSE ${staging})

# The installer and the menu stand-in beside the script; they are on the
# disks too, so that an installation can be uninstalled from its own folder.
foreach(program tabrix-install tabrix-progman)
  file(COPY_FILE ${OUT}/disk${disk_${program}}/${program} ${OUT}/${program})
endforeach()

# The script.
set(inf "; tabrix.inf: the install script of Tabrix ${SET_VERSION}, written by the build
; (cmake --build BUILD --target dist). tabrix-install beside it reads it.
; The text is UTF-8; the disk folders below resolve against this folder.

[dialog]
caption = \"Tabrix ${SET_VERSION} Setup\"

[data]
defdir = $HOME/tabrix

[needed.space]
minspace = ${total}

[disks]
")
foreach(n RANGE 1 ${disks})
  string(APPEND inf "${n} = ./disk${n}, \"Tabrix Disk ${n}\"\n")
endforeach()
string(APPEND inf "
[app.copy.appstuff]
#tabrix.files, 0:

[tabrix.files]
")
foreach(name IN LISTS names)
  string(APPEND inf "${disk_${name}}:${name}, \"${description_${name}}\"\n")
endforeach()
string(APPEND inf "
[progman.groups]
Tabrix, 1

[Tabrix]
Tabrix, tabrix, tabrix.png
\"Tabrix Help\", tabrix.hlp, tabrix.png
")
file(WRITE ${OUT}/tabrix.inf "${inf}")
message(STATUS "Install set in ${OUT}: ${disks} disk(s), ${total} bytes")
