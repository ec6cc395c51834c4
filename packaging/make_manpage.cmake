# Writes the manual page from the program's own --help text, so the two
# never say different things:  cmake -DORB=path/to/orb -DOUT=orb.6 -DVERSION=x -P make_manpage.cmake
execute_process(COMMAND ${ORB} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${ORB} --help failed")
endif()
# roff: a backslash is \e, and a line may not begin with a dot or a quote.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
string(REGEX REPLACE "^usage: orb \\[options\\]\n\n" "" body "${help}")
file(WRITE ${OUT} ".TH ORB 6 \"\" \"orb ${VERSION}\" \"Games\"
.SH NAME
orb \\- a 1990s PC intro, live on an emulated VGA
.SH SYNOPSIS
.B orb
[\\fIoptions\\fR]
.SH DESCRIPTION
.nf
${body}.fi
")
