# Writes the zarvon-cli manual page from the program's own --help texts: the overview,
# then each command's help, so the page never drifts from the program.
#
#   cmake -DCLI=<zarvon-cli> -DVERSION=<x.y.z> -DOUT=<zarvon-cli.1.gz> -P man_page.cmake

function(run_help out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CLI} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${rc})")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Help text as a no-fill block: backslashes escaped, and no line may start a request.
function(troff_block out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_help(overview)
string(REGEX MATCH "^[^\n]*" summary "${overview}")
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(TOLOWER "${summary}" summary)

# The commands are the lines of the "Subcommands:" section, "  name  description".
string(REGEX MATCH "Subcommands:\n(  [^\n]*\n)+" section "${overview}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${section}")
if(NOT names)
  message(FATAL_ERROR "no commands found in the help text of ${CLI}")
endif()

troff_block(body "${overview}")
set(page ".TH ZARVON-CLI 1 \"\" \"zarvon-cli ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nzarvon-cli \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n.B zarvon-cli\n.I COMMAND\n[\\fIOPTIONS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n${body}")
string(APPEND page ".SH COMMANDS\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  run_help(help ${name})
  troff_block(body "${help}")
  string(APPEND page ".SS ${name}\n${body}")
endforeach()

get_filename_component(dir "${OUT}" DIRECTORY)
get_filename_component(base "${OUT}" NAME_WLE)
file(WRITE "${dir}/${base}" "${page}")
# gzip -9n: the compression Debian asks for, with no name or time in the header.
execute_process(COMMAND gzip -9nc "${dir}/${base}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed (${rc})")
endif()
