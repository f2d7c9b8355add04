# What `cmake --install` puts on a desktop (GNU install dirs): the program,
# its desktop entry, its AppStream metainfo and its icon, scalable and as
# PNGs rendered from the same SVG at build time. The entry, the metainfo
# and the icon are all named after the application identifier, which is how
# desktops find one from the other.
include(GNUInstallDirs)

# The window class GTK gives our windows: the program name, capitalised.
set(QUILLORA_WM_CLASS "Quillora")
set(QUILLORA_RELEASE_DATE "2026-12-15" CACHE STRING "date of this version's release (YYYY-MM-DD)")
if(NOT QUILLORA_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "QUILLORA_RELEASE_DATE must be YYYY-MM-DD, got '${QUILLORA_RELEASE_DATE}'")
endif()

set(_data_out "${CMAKE_BINARY_DIR}/data")
set(_id "${QUILLORA_APP_ID_RESOLVED}")
configure_file(${CMAKE_SOURCE_DIR}/data/quillora.desktop.in ${_data_out}/${_id}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/quillora.metainfo.xml.in ${_data_out}/${_id}.metainfo.xml @ONLY)

find_program(QUILLORA_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUILLORA_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icon.svg)
set(QUILLORA_ICON_SIZES 16 24 32 48 64 128 256)
set(_pngs "")
foreach(_size IN LISTS QUILLORA_ICON_SIZES)
  set(_png ${_data_out}/icons/${_size}x${_size}/${_id}.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_data_out}/icons/${_size}x${_size}
    COMMAND ${QUILLORA_RSVG_CONVERT} --width=${_size} --height=${_size} --keep-aspect-ratio
            --output=${_png} ${QUILLORA_ICON_SVG}
    DEPENDS ${QUILLORA_ICON_SVG}
    COMMENT "Rendering the ${_size}x${_size} icon"
    VERBATIM)
  list(APPEND _pngs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
add_custom_target(quillora_icons ALL DEPENDS ${_pngs})
# Building the program builds what installs beside it.
add_dependencies(quillora quillora_icons)

install(TARGETS quillora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_data_out}/${_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_data_out}/${_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUILLORA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${_id}.svg)

# The manual page and the documents a Debian package carries, compressed as
# Debian wants them (gzip -9, no name or time stamp, so builds repeat).
set(QUILLORA_PACKAGE_MAINTAINER "Quillora <desktop@${QUILLORA_SERVICE_HOST}>"
    CACHE STRING "maintainer named in the package and its changelog")
configure_file(${CMAKE_SOURCE_DIR}/data/quillora.1.in ${_data_out}/quillora.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${_data_out}/changelog @ONLY)
find_program(QUILLORA_GZIP gzip REQUIRED)
set(_gzipped "")
foreach(_doc quillora.1 changelog)
  add_custom_command(
    OUTPUT ${_data_out}/${_doc}.gz
    COMMAND ${QUILLORA_GZIP} -9n -c ${_data_out}/${_doc} > ${_data_out}/${_doc}.gz
    DEPENDS ${_data_out}/${_doc}
    COMMENT "Compressing ${_doc}")
  list(APPEND _gzipped ${_data_out}/${_doc}.gz)
endforeach()
add_custom_target(quillora_docs ALL DEPENDS ${_gzipped})
add_dependencies(quillora quillora_docs)
install(FILES ${_data_out}/quillora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_data_out}/changelog.gz ${CMAKE_SOURCE_DIR}/data/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
