# One short fuzz run in the test suite: the seeds, then RUNS mutated inputs from a fixed seed,
# with a fresh working corpus so that every run tries the same inputs.
#   cmake -DFUZZER=<executable> -DSEEDS=<seed folder> -DWORK=<folder> -DRUNS=<n>
#         [-DDICT=<dictionary file, used when it exists>] -P smoke.cmake
set(dict_option)
if(DICT AND EXISTS ${DICT})
    set(dict_option -dict=${DICT})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
    COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=4096 -timeout=30 -rss_limit_mb=4096
        -print_final_stats=1 ${dict_option} -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" executed "${output}")
if(NOT status EQUAL 0)
    message("${output}")
    message(FATAL_ERROR "${FUZZER} failed (exit status ${status}); the input that failed is "
        "in ${WORK}/artifacts/")
endif()
message(STATUS "${executed}")
