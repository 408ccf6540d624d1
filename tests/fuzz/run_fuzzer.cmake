# One short, repeatable libFuzzer run (CTest's Fuzz.<name>): from the checked-in seeds and an
# emptied work corpus, RUNS inputs with a fixed seed, one process. New inputs go to WORK and
# crashes, leaks and timeouts to FINDINGS (both in the build tree); any of them fails the test.
#   cmake -DFUZZER=... -DSEEDS=dir -DWORK=dir -DFINDINGS=dir -DRUNS=n -DMAX_LEN=n -P run_fuzzer.cmake
foreach(var FUZZER SEEDS WORK FINDINGS RUNS MAX_LEN)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "run_fuzzer.cmake: ${var} is not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${FINDINGS})
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=60
                        -artifact_prefix=${FINDINGS}/ ${WORK} ${SEEDS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${status}); its input is in ${FINDINGS}")
endif()
