# The bench's ten-year mode on a tiny file: the first run makes the file and
# times every part, the second reuses it without making it again.
#   cmake -DBENCH=<tavk-bench> -DFILE=<data file> -P this file
foreach(_f "${FILE}" "${FILE}.part" "${FILE}-wal" "${FILE}-shm")
  file(REMOVE "${_f}")
endforeach()

function(_run_bench out)
  execute_process(COMMAND "${BENCH}" --ten-year "${FILE}" --products 300 --bills 60 --lines 600
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "tavk-bench --ten-year ended with ${_rc}:\n${_out}\n${_err}")
  endif()
  # A part that did not do its work says so on its line.
  foreach(_bad "NOT SAVED" "MISSING" "failed")
    string(FIND "${_out}" "${_bad}" _at)
    if(NOT _at EQUAL -1)
      message(FATAL_ERROR "tavk-bench --ten-year: ${_bad}:\n${_out}")
    endif()
  endforeach()
  # Every part printed its figures.
  foreach(_part "open document screen TSell_frm" "open document screen TPur_DJfrm" "sales bill: save 100 lines"
                "line report Tkfspxsmxfrm over every date" "product summary all bills"
                "receivables ledger TMLoanfrm" "report TYxswskfrm")
    string(FIND "${_out}" "${_part}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "tavk-bench --ten-year printed no \"${_part}\":\n${_out}")
    endif()
  endforeach()
  set(${out} "${_out}" PARENT_SCOPE)
endfunction()

_run_bench(_first)
string(FIND "${_first}" "make: the file" _made)
if(_made EQUAL -1 OR NOT EXISTS "${FILE}" OR EXISTS "${FILE}.part")
  message(FATAL_ERROR "the first run did not make ${FILE}:\n${_first}")
endif()
_run_bench(_second)
string(FIND "${_second}" "make:" _remade)
if(NOT _remade EQUAL -1)
  message(FATAL_ERROR "the second run made the file again:\n${_second}")
endif()
foreach(_f "${FILE}" "${FILE}-wal" "${FILE}-shm")
  file(REMOVE "${_f}")
endforeach()
