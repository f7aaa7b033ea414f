# Writes the man page of tabrix-tool: the template with the COMMANDS and
# OPTIONS sections that the tool makes from its command table (tabrix-tool
# --man-commands, --man-options), so that the page describes the commands
# and options that --help does.
#
#   cmake -DTOOL=tabrix-tool -DTEMPLATE=tabrix-tool.1.in -DOUTPUT=tabrix-tool.1
#         -DPROJECT_VERSION=1.3 -P ToolManPage.cmake
foreach(variable TOOL TEMPLATE OUTPUT PROJECT_VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ToolManPage.cmake needs -D${variable}=...")
  endif()
endforeach()
foreach(section COMMANDS OPTIONS)
  string(TOLOWER ${section} option)
  execute_process(COMMAND ${TOOL} --man-${option}
                  OUTPUT_VARIABLE TOOL_${section}
                  RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR TOOL_${section} STREQUAL "")
    message(FATAL_ERROR "${TOOL} --man-${option} failed (${result})")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
