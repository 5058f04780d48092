# Writes a help2man include file with one section per subcommand of the tool, each its own
# --help as preformatted text:
#   cmake -DTOOL=path/to/vecfont -DOUTPUT=file -P vecfont-man-commands.cmake
set(text "[COMMANDS]\n")
foreach(command draw render text check sheet compile import export)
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
