# Validates the build-time settings and writes them into a generated header.
# What cannot give a program that starts is refused here, not at run time.
include(${CMAKE_CURRENT_LIST_DIR}/service_settings.cmake)
quillora_service_origin("${QUILLORA_SERVICE_ORIGIN}" "${CMAKE_BUILD_TYPE}"
                        _origin QUILLORA_SERVICE_HOST _error)
if(_error)
  message(FATAL_ERROR "${_error}")
endif()
# The normalised origin stands for the cached setting from here on.
set(QUILLORA_SERVICE_ORIGIN "${_origin}")
get_property(_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(_multi_config)
  set(_build_type "")
else()
  set(_build_type "${CMAKE_BUILD_TYPE}")
endif()
quillora_test_only_error("${_build_type}" "${QUILLORA_DEV_TRUST_CERT}" "${QUILLORA_TEST_HOOKS}" _error)
if(_error)
  message(FATAL_ERROR "${_error}")
endif()
# Only a Debug build (the benchmarks' own) may poll faster than the product.
string(TOLOWER "${_build_type}" _build_type_lower)
if(QUILLORA_BENCH_POLL_PAUSE_MS AND NOT _build_type_lower STREQUAL "debug")
  message(FATAL_ERROR "only a Debug build may set QUILLORA_BENCH_POLL_PAUSE_MS; the product polls every 20 s")
endif()
if(QUILLORA_BENCH_POLL_PAUSE_MS)
  if(NOT QUILLORA_BENCH_POLL_PAUSE_MS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "QUILLORA_BENCH_POLL_PAUSE_MS must be a whole number of milliseconds")
  endif()
  set(QUILLORA_POLL_PAUSE_MS_RESOLVED "${QUILLORA_BENCH_POLL_PAUSE_MS}")
else()
  set(QUILLORA_POLL_PAUSE_MS_RESOLVED 0)
endif()

if(QUILLORA_APP_ID)
  set(QUILLORA_APP_ID_RESOLVED "${QUILLORA_APP_ID}")
else()
  quillora_app_id_from_host("${QUILLORA_SERVICE_HOST}" QUILLORA_APP_ID_RESOLVED)
endif()
quillora_app_id_error("${QUILLORA_APP_ID_RESOLVED}" _error)
if(_error)
  message(FATAL_ERROR "${_error}")
endif()

set(QUILLORA_TRUST_CERT_PEM "")
if(QUILLORA_DEV_TRUST_CERT)
  if(NOT EXISTS "${QUILLORA_DEV_TRUST_CERT}")
    message(FATAL_ERROR "QUILLORA_DEV_TRUST_CERT names a missing file: ${QUILLORA_DEV_TRUST_CERT}")
  endif()
  file(READ "${QUILLORA_DEV_TRUST_CERT}" QUILLORA_TRUST_CERT_PEM)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLORA_DEV_TRUST_CERT}")
endif()

# The outside parties of the navigation policy: WhatsApp's two hosts (short
# link first) and the pop-up domains that follow the service host.
set(QUILLORA_WHATSAPP_HOSTS "wa.me;whatsapp.com" CACHE STRING "WhatsApp's short-link host and main domain")
set(QUILLORA_POPUP_DOMAINS "facebook.com;meta.com;stripe.com;mercadopago.com;mercadopago.com.mx;mercadolibre.com;paypal.com"
    CACHE STRING "domains whose new windows open as pop-ups, after the service host")
list(LENGTH QUILLORA_WHATSAPP_HOSTS _whatsapp_count)
if(NOT _whatsapp_count EQUAL 2)
  message(FATAL_ERROR "QUILLORA_WHATSAPP_HOSTS needs exactly two hosts, got '${QUILLORA_WHATSAPP_HOSTS}'")
endif()
if(NOT QUILLORA_POPUP_DOMAINS)
  message(FATAL_ERROR "QUILLORA_POPUP_DOMAINS needs at least one domain")
endif()
foreach(_domain IN LISTS QUILLORA_WHATSAPP_HOSTS QUILLORA_POPUP_DOMAINS)
  if(NOT _domain MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$")
    message(FATAL_ERROR "'${_domain}' is not a lower-case domain name")
  endif()
endforeach()
# As C++ initializer lists: "a", "b"
foreach(_list WHATSAPP_HOSTS POPUP_DOMAINS)
  set(_items ${QUILLORA_${_list}})
  list(TRANSFORM _items PREPEND "\"")
  list(TRANSFORM _items APPEND "\"")
  list(JOIN _items ", " QUILLORA_${_list}_INIT)
endforeach()

# The local asset origin that serves the start page. Its host must differ from
# the service host: pages and the poll tell the service apart by host alone.
set(QUILLORA_ASSET_SCHEME "quillora")
set(QUILLORA_ASSET_HOST "app")
if(QUILLORA_SERVICE_HOST STREQUAL QUILLORA_ASSET_HOST)
  message(FATAL_ERROR "the service host must differ from the local asset host '${QUILLORA_ASSET_HOST}'")
endif()

set(QUILLORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_SOURCE_DIR}/config/build_config.h.in ${QUILLORA_GENERATED_DIR}/build_config.h @ONLY)
message(STATUS "Quillora: service ${QUILLORA_SERVICE_ORIGIN}, application id ${QUILLORA_APP_ID_RESOLVED}")

# The command grant, embedded as text and resolved at start-up.
file(READ ${CMAKE_SOURCE_DIR}/config/permissions.json QUILLORA_PERMISSIONS_JSON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/permissions.json)
configure_file(${CMAKE_SOURCE_DIR}/config/permissions_grant.h.in ${QUILLORA_GENERATED_DIR}/permissions_grant.h @ONLY)
