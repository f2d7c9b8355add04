# The ICU that src/url converts domains with: the static common library that
# scripts/icu builds from ICU 76 (Unicode 16), with the UTS #46 table linked
# in. Never the system's ICU, whose tables are older. The program also loads
# WebKit, which brings the system's ICU as a shared library; ICU's versioned
# names (uidna_openUTS46_76, namespace icu_76) keep the two apart.
#
# QUILLORA_ICU_DIR names the installed build: build/icu/linux by default,
# the folder of scripts/windows-deps when cross-compiling for Windows.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(_icu_default "${QUILLORA_WINDOWS_DEPS}")
  set(_icu_script "bash scripts/windows-deps")
else()
  set(_icu_default "${CMAKE_SOURCE_DIR}/build/icu/linux")
  set(_icu_script "bash scripts/icu")
endif()
set(QUILLORA_ICU_DIR "${_icu_default}" CACHE PATH "ICU built by scripts/icu (include/, lib/libicuuc.a)")

set(_icu_version_header "${QUILLORA_ICU_DIR}/include/unicode/uvernum.h")
set(_icu_library "${QUILLORA_ICU_DIR}/lib/libicuuc.a")
if(NOT EXISTS "${_icu_version_header}" OR NOT EXISTS "${_icu_library}")
  message(FATAL_ERROR "ICU for the URL library is not built in '${QUILLORA_ICU_DIR}': "
                      "run ${_icu_script} (or set QUILLORA_ICU_DIR)")
endif()
file(STRINGS "${_icu_version_header}" _icu_major REGEX "^#define U_ICU_VERSION_MAJOR_NUM ")
string(REGEX REPLACE "[^0-9]" "" _icu_major "${_icu_major}")
if(_icu_major LESS 76)
  message(FATAL_ERROR "ICU in '${QUILLORA_ICU_DIR}' is release ${_icu_major}; the URL library "
                      "needs 76 or newer: run ${_icu_script}")
endif()

find_package(Threads REQUIRED)
add_library(quillora_icu STATIC IMPORTED)
set_target_properties(quillora_icu PROPERTIES
  IMPORTED_LOCATION "${_icu_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLORA_ICU_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
target_link_libraries(quillora_icu INTERFACE Threads::Threads)
if(WIN32)
  target_link_libraries(quillora_icu INTERFACE advapi32)
endif()
message(STATUS "ICU ${_icu_major} for the URL library: ${QUILLORA_ICU_DIR}")
