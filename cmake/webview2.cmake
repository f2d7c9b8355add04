# The web view's SDK for the Windows program: the package that
# scripts/windows-deps fetches and checks (header and loader DLL). Its header
# is written for another compiler, so it is a SYSTEM include (its pragmas and
# casts stay out of our warnings) beside a shim folder for the one header
# name that mingw-w64 spells differently.
set(QUILLORA_WEBVIEW2_SDK "" CACHE PATH "the Microsoft.Web.WebView2 package folder that scripts/windows-deps fills")
set(_header "${QUILLORA_WEBVIEW2_SDK}/build/native/include/WebView2.h")
if(NOT QUILLORA_WEBVIEW2_SDK OR NOT EXISTS "${_header}")
  message(FATAL_ERROR "the web view's SDK is missing ('${QUILLORA_WEBVIEW2_SDK}'): run bash scripts/windows-deps")
endif()
add_library(quillora_webview2_sdk INTERFACE)
target_include_directories(quillora_webview2_sdk SYSTEM INTERFACE
                           "${QUILLORA_WEBVIEW2_SDK}/build/native/include"
                           "${CMAKE_SOURCE_DIR}/src/shell/windows/sdk_shim")
# What ships beside quillora.exe: the loader, loaded at run time by full
# path, and the package's licence.
set(QUILLORA_WEBVIEW2_LOADER_DLL "${QUILLORA_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll")
set(QUILLORA_WEBVIEW2_LICENSE "${QUILLORA_WEBVIEW2_SDK}/LICENSE.txt")
