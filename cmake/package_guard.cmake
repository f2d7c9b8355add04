# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE of
# cmake/package.cmake): a build for tests never becomes a package.
if(NOT CPACK_QUILLORA_TRUST_CERT STREQUAL "")
  message(FATAL_ERROR "this build trusts the test certificate ${CPACK_QUILLORA_TRUST_CERT}: it is no release and is not packaged")
endif()
if(CPACK_QUILLORA_TEST_HOOKS)
  message(FATAL_ERROR "this build carries the test hooks (a control socket): it is no release and is not packaged")
endif()
