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
# Read or run at run time, not linked: the Spanish dictionary of spell
# checking (without it spell checking stays off), and the sandbox of the web
# processes (bubblewrap, and xdg-dbus-proxy for their D-Bus access).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-es, bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLORA_SERVICE_ORIGIN}")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillora muestra la bandeja de administración del servicio en ventanas
del escritorio: una ventana por conversación, la revisión de la bandeja
cada 20 segundos con avisos del escritorio y el número de conversaciones
por atender en el título de la ventana principal.")
# A package goes to users: cpack refuses a build that trusts the test
# certificate or carries the test hooks (the guard runs before anything is
# installed or packed).
set(CPACK_QUILLORA_TRUST_CERT "${QUILLORA_DEV_TRUST_CERT}")
set(CPACK_QUILLORA_TEST_HOOKS "${QUILLORA_TEST_HOOKS}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/package_guard.cmake")
include(CPack)
