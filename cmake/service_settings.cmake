# The rules for the build-time identity settings, kept apart from config.cmake
# so that a test can run them on their own (tests/unit/build_settings_test.cmake).

set(QUILLORA_DEV_SERVICE_ORIGIN "https://localhost:8443")
set(_quillora_label "[a-z0-9]([a-z0-9-]*[a-z0-9])?")

# The origin as the program compares it: "https://host" or
# "https://host:port", the default port 443 dropped and leading zeros of a
# port removed. Sets <out_origin>, <out_host> and <out_error> (empty on
# success).
function(quillora_service_origin origin build_type out_origin out_host out_error)
  set(${out_origin} "" PARENT_SCOPE)
  set(${out_host} "" PARENT_SCOPE)
  set(${out_error} "" PARENT_SCOPE)
  if(origin STREQUAL "")
    if(build_type STREQUAL "Release")
      set(${out_error} "a release build needs QUILLORA_SERVICE_ORIGIN, the https origin of the service" PARENT_SCOPE)
      return()
    endif()
    set(origin "${QUILLORA_DEV_SERVICE_ORIGIN}")
  endif()
  if(NOT origin MATCHES "^(https?)://([^:/]+)(:([0-9]+))?$")
    set(${out_error} "QUILLORA_SERVICE_ORIGIN must be an origin such as https://host[:port], got '${origin}'" PARENT_SCOPE)
    return()
  endif()
  set(scheme "${CMAKE_MATCH_1}")
  set(host "${CMAKE_MATCH_2}")
  set(port "${CMAKE_MATCH_4}")
  if(NOT host MATCHES "^${_quillora_label}(\\.${_quillora_label})*$")
    set(${out_error} "the host of QUILLORA_SERVICE_ORIGIN must be a lower-case host name or IPv4 address, got '${host}'" PARENT_SCOPE)
    return()
  endif()
  # The session cookie and every page of the inbox travel to this origin: no
  # build of the program speaks plain http to it.
  if(NOT scheme STREQUAL "https")
    set(${out_error} "the service origin must be https, got '${origin}'" PARENT_SCOPE)
    return()
  endif()
  set(normalised "${scheme}://${host}")
  if(NOT port STREQUAL "")
    string(REGEX REPLACE "^0+" "" digits "${port}")
    string(LENGTH "${digits}" length)
    if(length EQUAL 0 OR length GREATER 5)
      set(${out_error} "the port of QUILLORA_SERVICE_ORIGIN must be 1 to 65535, got '${port}'" PARENT_SCOPE)
      return()
    endif()
    math(EXPR port "${digits}")
    if(port GREATER 65535)
      set(${out_error} "the port of QUILLORA_SERVICE_ORIGIN must be 1 to 65535, got '${port}'" PARENT_SCOPE)
      return()
    endif()
    if(NOT port EQUAL 443)
      string(APPEND normalised ":${port}")
    endif()
  endif()
  set(${out_origin} "${normalised}" PARENT_SCOPE)
  set(${out_host} "${host}" PARENT_SCOPE)
endfunction()

# Why `id` cannot name the application on the session bus, or "" when it can:
# at least two elements separated by ".", each of A-Z a-z 0-9 _ - and not
# beginning with a digit, 255 characters at most.
function(quillora_app_id_error id out_error)
  set(${out_error} "" PARENT_SCOPE)
  string(LENGTH "${id}" length)
  if(length GREATER 255)
    set(${out_error} "the application identifier '${id}' is longer than 255 characters" PARENT_SCOPE)
  elseif(NOT id MATCHES "^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$")
    set(${out_error} "the application identifier '${id}' is not valid: it needs at least two elements separated by '.', each of letters, digits, '_' and '-', none beginning with a digit" PARENT_SCOPE)
  endif()
endfunction()

# The default identifier: the host's labels reversed, then "desktop"
# (app.example.com -> com.example.app.desktop); a label that begins with a
# digit gets a leading "_" (10.0.0.7 -> _7._0._0._10.desktop). A single-label
# host (an intranet name, localhost) names the program after it
# (recruiting -> recruiting.quillora.desktop): AppStream refuses a desktop
# application id of fewer than three elements as not reverse-DNS.
function(quillora_app_id_from_host host out_id)
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  list(LENGTH labels count)
  if(count EQUAL 1)
    list(APPEND labels quillora)
  endif()
  set(elements "")
  foreach(label IN LISTS labels)
    if(label MATCHES "^[0-9]")
      string(PREPEND label "_")
    endif()
    list(APPEND elements "${label}")
  endforeach()
  list(APPEND elements desktop)
  list(JOIN elements "." id)
  set(${out_id} "${id}" PARENT_SCOPE)
endfunction()

# Why a build of `build_type` may not carry the test certificate
# (`trust_cert`, a path or empty) or the test hooks (`test_hooks`, a boolean),
# or "" when it may. Only a Debug build may: every other build type, however
# it is named, could be mistaken for a release. `build_type` is "" for a
# multi-configuration generator, whose configurations a configure step cannot
# tell apart.
function(quillora_test_only_error build_type trust_cert test_hooks out_error)
  set(${out_error} "" PARENT_SCOPE)
  string(TOUPPER "${build_type}" type)
  if(type STREQUAL "DEBUG")
    return()
  endif()
  if(NOT trust_cert STREQUAL "")
    set(${out_error} "only a Debug build may trust a test certificate (this is '${build_type}'); unset QUILLORA_DEV_TRUST_CERT" PARENT_SCOPE)
  elseif(test_hooks)
    set(${out_error} "only a Debug build may carry the test hooks (this is '${build_type}'); set QUILLORA_TEST_HOOKS=OFF" PARENT_SCOPE)
  endif()
endfunction()
