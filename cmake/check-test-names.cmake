# cmake -DPROGRAM=<test program> -DFILTER=<GoogleTest filter> -P check-test-names.cmake
# Fails when a name of the filter (its patterns, split at ':') matches none of the program's tests: a test named in
# UNSANITIZED_TESTS (kx_add_gtest) and then renamed would otherwise be listed by no pass and run nowhere, silently.
string(REPLACE ":" ";" patterns "${FILTER}")
set(unmatched "")
foreach(pattern ${patterns})
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${pattern} OUTPUT_VARIABLE listing
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (status ${result})")
  endif()
  # A test is an indented line below its suite's.
  if(NOT listing MATCHES "\n  [^ \n]")
    list(APPEND unmatched ${pattern})
  endif()
endforeach()
if(unmatched)
  list(JOIN unmatched ", " said)
  message(FATAL_ERROR "${PROGRAM}: UNSANITIZED_TESTS names no test of the program: ${said} (renamed or removed?)")
endif()
list(LENGTH patterns count)
message(STATUS "every one of the ${count} names of the filter matches a test")
