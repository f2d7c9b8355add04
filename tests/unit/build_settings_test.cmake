# The rules for the build-time identity settings, run with `cmake -P`.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/service_settings.cmake)

set(failures 0)
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: got '${actual}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

# origin | build type | normalised origin | host | error contains
set(origin_cases
  "https://app.example.com|Debug|https://app.example.com|app.example.com|"
  "https://app.example.com:443|Release|https://app.example.com|app.example.com|"
  "https://app.example.com:0443|Debug|https://app.example.com|app.example.com|"
  "https://localhost:8443|Debug|https://localhost:8443|localhost|"
  "https://localhost:08443|Debug|https://localhost:8443|localhost|"
  "https://10.0.0.7|Release|https://10.0.0.7|10.0.0.7|"
  "|Debug|https://localhost:8443|localhost|"
  "|Release|||needs QUILLORA_SERVICE_ORIGIN"
  "https://localhost:443|MinSizeRel|https://localhost|localhost|"
  "http://app.example.com|Release|||must be https"
  "http://localhost:8443|Debug|||must be https"
  "http://localhost:80|Debug|||must be https"
  "http://app.example.com|RelWithDebInfo|||must be https"
  "https://app.example.com:0|Debug|||1 to 65535"
  "https://app.example.com:65536|Debug|||1 to 65535"
  "https://app.example.com:123456|Debug|||1 to 65535"
  "https://App.example.com|Debug|||lower-case host"
  "https://app..example.com|Debug|||lower-case host"
  "https://-app.example.com|Debug|||lower-case host"
  "https://app.example.com.|Debug|||lower-case host"
  "https://app.example.com/|Debug|||an origin such as"
  "https://user@app.example.com|Debug|||lower-case host"
  "ftp://app.example.com|Debug|||an origin such as"
)
foreach(case IN LISTS origin_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(LENGTH fields count)
  while(count LESS 5)
    list(APPEND fields "")
    math(EXPR count "${count} + 1")
  endwhile()
  list(GET fields 0 origin)
  list(GET fields 1 build_type)
  list(GET fields 2 want_origin)
  list(GET fields 3 want_host)
  list(GET fields 4 want_error)
  quillora_service_origin("${origin}" "${build_type}" got_origin got_host got_error)
  expect("origin of '${origin}' (${build_type})" "${got_origin}" "${want_origin}")
  expect("host of '${origin}' (${build_type})" "${got_host}" "${want_host}")
  if(want_error STREQUAL "")
    expect("error of '${origin}' (${build_type})" "${got_error}" "")
  else()
    string(FIND "${got_error}" "${want_error}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "error of '${origin}' (${build_type}): got '${got_error}', expected '${want_error}'")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()

# build type | test certificate | test hooks | error contains (only Debug
# may carry either; no build type at all is not Debug)
set(test_only_cases
  "Debug|/certs/localhost.pem|ON|"
  "debug|/certs/localhost.pem|OFF|"
  "Debug||OFF|"
  "Release||OFF|"
  "RelWithDebInfo||OFF|"
  "Release|/certs/localhost.pem|OFF|test certificate"
  "Release||ON|test hooks"
  "RelWithDebInfo|/certs/localhost.pem|OFF|test certificate"
  "MinSizeRel||ON|test hooks"
  "Bench|/certs/localhost.pem|OFF|test certificate"
  "DebugOptimized||ON|test hooks"
  "|/certs/localhost.pem|OFF|test certificate"
  "||ON|test hooks"
)
foreach(case IN LISTS test_only_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(LENGTH fields count)
  while(count LESS 4)
    list(APPEND fields "")
    math(EXPR count "${count} + 1")
  endwhile()
  list(GET fields 0 build_type)
  list(GET fields 1 cert)
  list(GET fields 2 hooks)
  list(GET fields 3 want_error)
  quillora_test_only_error("${build_type}" "${cert}" "${hooks}" got_error)
  if(want_error STREQUAL "")
    expect("test-only settings of '${build_type}' (cert '${cert}', hooks ${hooks})" "${got_error}" "")
  else()
    string(FIND "${got_error}" "${want_error}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "test-only settings of '${build_type}' (cert '${cert}', hooks ${hooks}): got '${got_error}', expected '${want_error}'")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()

# host | derived application identifier
set(derived_cases
  "app.example.com|com.example.app.desktop"
  "localhost|localhost.quillora.desktop"
  "recruiting|recruiting.quillora.desktop"
  "7intranet|_7intranet.quillora.desktop"
  "10.0.0.7|_7._0._0._10.desktop"
  "1password.example|example._1password.desktop"
  "mi-empresa.com.mx|mx.com.mi-empresa.desktop"
)
foreach(case IN LISTS derived_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 host)
  list(GET fields 1 want)
  quillora_app_id_from_host("${host}" id)
  expect("identifier from '${host}'" "${id}" "${want}")
  quillora_app_id_error("${id}" error)
  expect("validity of '${id}'" "${error}" "")
endforeach()

# given identifiers: valid (1) or not (0)
string(REPEAT "a" 253 long)
set(given_cases
  "com.example.Quillora|1" "org.quillora_app.Desktop-2|1" "a.b|1" "_1.x|1"
  "quillora|0" "com.1example.app|0" "com..example|0" ".com.example|0" "com.example.|0"
  "com.exa mple|0" "com.example/app|0" "${long}.ab|0" "${long}.a|1"
)
foreach(case IN LISTS given_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 id)
  list(GET fields 1 valid)
  quillora_app_id_error("${id}" error)
  if(valid)
    expect("given identifier '${id}'" "${error}" "")
  elseif(error STREQUAL "")
    message(SEND_ERROR "given identifier '${id}' was accepted")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} build-settings case(s) failed")
endif()
