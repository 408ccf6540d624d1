# One run of the leak probe (leak_probe.cpp) with the tree's own sanitizer defaults and the
# program's ARGUMENT (as the program's runs with it), its suppressions being the tree's list plus
# one line for the probe's stand-in system library (LIBRARY, its file name). KEEPER "system"
# passes when the library's leak is found and forgiven; any other passes when the leak is
# reported and fails the probe.
#   cmake -DPROBE=... -DKEEPER=system|ours|ours-glib -DARGUMENT=--headless -DSUPPRESSIONS=lsan.supp
#         -DLIBRARY=name -DWORK=dir -P run_leak_probe.cmake
foreach(var PROBE KEEPER SUPPRESSIONS LIBRARY WORK)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "run_leak_probe.cmake: ${var} is not given")
  endif()
endforeach()
file(READ ${SUPPRESSIONS} listed)
file(MAKE_DIRECTORY ${WORK})
set(suppressions ${WORK}/${KEEPER}.supp)
file(WRITE ${suppressions} "${listed}\nleak:${LIBRARY}\n")
# The built-in options are what is checked: none from the caller's environment.
unset(ENV{ASAN_OPTIONS})
set(ENV{LSAN_OPTIONS} "suppressions=${suppressions}:print_suppressions=1")
execute_process(COMMAND ${PROBE} ${KEEPER} ${ARGUMENT} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT output MATCHES "kept 2 blocks of 1024 bytes")
  message(FATAL_ERROR "the probe did not keep its blocks (exit ${status}):\n${output}")
endif()
string(REPLACE "." "\\." library ${LIBRARY})
if(KEEPER STREQUAL "system")
  if(NOT status EQUAL 0 OR NOT output MATCHES "Suppressions used:.*\n +2 +2048 ${library}\n")
    message(FATAL_ERROR "the leak kept by ${LIBRARY} was not forgiven (exit ${status}):\n${output}")
  endif()
elseif(status EQUAL 0 OR NOT output MATCHES "SUMMARY: AddressSanitizer: 2048 byte\\(s\\) leaked in 2 allocation\\(s\\)")
  message(FATAL_ERROR "our own leak (${KEEPER}) did not fail the probe (exit ${status}):\n${output}")
endif()
