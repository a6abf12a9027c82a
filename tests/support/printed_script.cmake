# write_printed_script(OUTPUT FILE WHAT): the script of the first replay a
# report prints (the lines indented under "SCRIPT is:"), written to FILE as
# the tool runs it; fails the test, naming WHAT, when the report has none.
# Included by the tests that run a printed replay as printed.
function(write_printed_script output file what)
  string(FIND "${output}" "SCRIPT is:\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} printed no replay:\n${output}")
  endif()
  math(EXPR at "${at} + 11")
  string(SUBSTRING "${output}" ${at} -1 rest)
  string(REGEX MATCH "^(    [^\n]*\n)+" lines "${rest}")
  string(REGEX REPLACE "(^|\n)    " "\\1" script "${lines}")
  file(WRITE ${file} "${script}")
endfunction()
