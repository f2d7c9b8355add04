# cpack refuses to package a build that trusts the test certificate or
# carries the test hooks, and packages one without either. Run with
# `cmake -DWORK=<folder> -DCPACK=<cpack> -P`.
cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/package_fixture)
file(REMOVE_RECURSE "${WORK}")

set(failures 0)
# test certificate | test hooks | refused
set(cases
  "/certs/localhost.pem|OFF|1"
  "|ON|1"
  "/certs/localhost.pem|ON|1"
  "|OFF|0"
)
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 cert)
  list(GET fields 1 hooks)
  list(GET fields 2 refused)
  set(build "${WORK}/${number}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${build}
                          -DQUILLORA_DEV_TRUST_CERT=${cert} -DQUILLORA_TEST_HOOKS=${hooks}
                  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_errors)
  if(NOT configured EQUAL 0)
    message(SEND_ERROR "fixture (cert '${cert}', hooks ${hooks}) did not configure: ${configure_errors}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  execute_process(COMMAND ${CPACK} -G DEB -B ${build}/packages WORKING_DIRECTORY ${build}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB packages "${build}/packages/*.deb")
  string(FIND "${output}" "is not packaged" said)
  if(refused AND (status EQUAL 0 OR packages OR said EQUAL -1))
    message(SEND_ERROR "cert '${cert}', hooks ${hooks}: expected a refusal, got status ${status}, packages '${packages}':\n${output}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT refused AND (NOT status EQUAL 0 OR NOT packages))
    message(SEND_ERROR "cert '${cert}', hooks ${hooks}: expected a package, got status ${status}:\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} packaging case(s) failed")
endif()
