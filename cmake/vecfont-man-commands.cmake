# Writes a help2man include file with one section per subcommand of the tool, each its own
# --help as preformatted text. The subcommands are those the tool's --help lists, so that the
# page names every command the tool has:
#   cmake -DTOOL=path/to/vecfont -DOUTPUT=file -P vecfont-man-commands.cmake
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed")
endif()
# The list: the lines "  NAME  description" after "Subcommands:", up to the next blank line.
string(FIND "${help}" "\nSubcommands:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TOOL} --help lists no subcommands")
endif()
string(SUBSTRING "${help}" ${at} -1 list)
string(REGEX REPLACE "^\nSubcommands:\n" "" list "${list}")
string(REGEX REPLACE "\n\n.*" "" list "${list}")
string(REGEX MATCHALL "(^|\n)  [a-z][a-z0-9-]*" names "${list}")
set(commands)
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  list(APPEND commands ${name})
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no subcommands found in ${TOOL} --help")
endif()

set(text "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND ${TOOL} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${command} --help failed")
  endif()
  # The table of exit codes is the tool's own, shown once on the page.
  string(FIND "${help}" "\nExit codes:" at)
  if(at GREATER -1)
    string(SUBSTRING "${help}" 0 ${at} help)
    string(APPEND help "\n")
  endif()
  # roff: a backslash is written \e; a line that begins with . or ' is guarded with \&.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"vecfont ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
