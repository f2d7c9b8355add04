# Cross-compiles the core (rules, URL library, asset store, unit tests) for
# 64-bit Windows with Debian's mingw-w64 toolchain. The POSIX thread model
# gives std::thread and std::mutex; everything is linked statically so the
# programs need no DLL beside them. Tests run through Wine.
#
# QUILLORA_WINDOWS_DEPS names the folder that scripts/windows-deps fills
# (ICU, Brotli, GoogleTest, nlohmann-json built or copied for Windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)

if(NOT QUILLORA_WINDOWS_DEPS AND DEFINED ENV{QUILLORA_WINDOWS_DEPS})
  set(QUILLORA_WINDOWS_DEPS "$ENV{QUILLORA_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_triplet} ${QUILLORA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config answers for the Windows libraries only.
if(QUILLORA_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${QUILLORA_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's wine64 package installs its loader outside PATH.
find_program(QUILLORA_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUILLORA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLORA_WINE64})
endif()
