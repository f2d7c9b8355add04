# The Debian package of a build (scripts/package): everything `cmake --install`
# puts down, under /usr, with its dependencies read from the program's shared
# libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quillora")
set(CPACK_PACKAGE_CONTACT "${QUILLORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bandeja de mensajes de candidatos en el escritorio")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time, not linked: the Spanish dictionary of spell checking
# (without it spell checking stays off).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-es")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLORA_SERVICE_ORIGIN}")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillora muestra la bandeja de administración del servicio en ventanas
del escritorio: una ventana por conversación, la revisión de la bandeja
cada 20 segundos con avisos del escritorio y el número de conversaciones
por atender en el título de la ventana principal.")
include(CPack)
