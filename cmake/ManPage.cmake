# cmake -DPROGRAM=<path> -DNAME=<name> -DSUMMARY=<text> -DVERSION=<v> -DOUTPUT=<file.1.gz> -P ManPage.cmake
#
# Writes the manual page of a program from its own --help, so the page never disagrees
# with the program: NAME, SYNOPSIS (the usage line), DESCRIPTION (the rest of the help,
# preformatted) and, for a program whose help lists "Commands:", one section per command
# with that command's --help. The page is compressed as Debian wants it (gzip -9n).

function(qm_help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Plain text as roff: backslashes, hyphens and leading dots or quotes escaped.
function(qm_roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The usage line as SYNOPSIS, everything after it as a preformatted block.
function(qm_help_sections out heading help)
  string(REGEX MATCH "^usage: ([^\n]*)\n" usage "${help}")
  set(usage "${CMAKE_MATCH_1}")
  string(LENGTH "${CMAKE_MATCH_0}" usage_length)
  string(SUBSTRING "${help}" ${usage_length} -1 body)
  string(STRIP "${body}" body)
  qm_roff_text(usage "${usage}")
  qm_roff_text(body "${body}")
  set(${out} "${heading}\n.nf\n${usage}\n.fi\n.PP\n.nf\n${body}\n.fi\n" PARENT_SCOPE)
endfunction()

qm_help_of(help)
string(TOUPPER "${NAME}" title)
qm_roff_text(name_line "${NAME} - ${SUMMARY}")
qm_help_sections(main_sections ".SH SYNOPSIS" "${help}")
string(REPLACE ".PP\n" ".SH DESCRIPTION\n" main_sections "${main_sections}")
set(page ".TH \"${title}\" 1 \"\" \"Quillmere ${VERSION}\" \"User Commands\"\n.SH NAME\n${name_line}\n${main_sections}")

string(REGEX MATCH "Commands:\n(  [a-z][^\n]*\n)+" listing "${help}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" commands "${listing}")
if(commands)
  string(APPEND page ".SH COMMANDS\n")
endif()
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  qm_help_of(command_help ${command})
  qm_help_sections(command_sections ".SS ${command}" "${command_help}")
  string(APPEND page "${command_sections}")
endforeach()

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot compress ${plain}")
endif()
