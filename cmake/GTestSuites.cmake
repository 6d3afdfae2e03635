# Run by CTest when it starts: registers one test per GoogleTest suite of a test executable, so
# that each suite runs in a process of its own (a sanitizer build spends most of a short test's
# time starting the process). The list is read from the executable and kept until it is rebuilt;
# the environment is the caller's of each run.
# Set by the caller: SUITE_EXECUTABLE, SUITE_WORKING_DIRECTORY, SUITE_ENVIRONMENT, SUITE_TIMEOUT,
# SUITE_LIST (the file that keeps the registrations), SUITE_SECONDS (SUITE=SECONDS entries: the
# suites known to run long).

if(NOT EXISTS "${SUITE_EXECUTABLE}")
  add_test("${SUITE_EXECUTABLE}_NOT_BUILT" "${SUITE_EXECUTABLE}")
  return()
endif()

if(NOT EXISTS "${SUITE_LIST}" OR "${SUITE_EXECUTABLE}" IS_NEWER_THAN "${SUITE_LIST}")
  execute_process(
    COMMAND "${SUITE_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${SUITE_WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # The listing failed: one test that runs the executable shows why.
    add_test("${SUITE_EXECUTABLE}_LISTING" "${SUITE_EXECUTABLE}" --gtest_list_tests)
    return()
  endif()
  # A suite line is "Suite." (typed and parameterized suites carry a comment after it); its test
  # lines follow, indented. The suites known to run long start first, then those with more tests:
  # a run without the times of an earlier one (a fresh build folder) keeps every core busy to the
  # end.
  set(suites "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endforeach()
  foreach(entry IN LISTS SUITE_SECONDS)
    if(entry MATCHES "^(.+)=([0-9]+)$")
      set(known ${CMAKE_MATCH_1})
      if(DEFINED count_${known})
        set(count_${known} ${CMAKE_MATCH_2})
      endif()
    endif()
  endforeach()
  set(registrations "")
  foreach(suite IN LISTS suites)
    string(APPEND registrations
      "add_test([==[${suite}]==] [==[${SUITE_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITE_WORKING_DIRECTORY}]==]"
      " TIMEOUT ${SUITE_TIMEOUT} COST ${count_${suite}} ENVIRONMENT \"\${SUITE_ENVIRONMENT}\")\n")
  endforeach()
  file(WRITE "${SUITE_LIST}" "${registrations}")
endif()
include("${SUITE_LIST}")
