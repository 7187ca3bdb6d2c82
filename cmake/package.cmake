# The Debian package that `make package` builds with CPack: everything the install rules put in
# place, below /usr, with the dependencies on shared libraries found by dpkg-shlibdeps. Only
# what no library link shows is named here: the default font and the speech service.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zanto)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ZANTO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A fog lies over Zanto harbour, and you keep the night switchboard. Steer a\n"
    "receiver across the Aether, intercept the callers' signals and choose whom\n"
    "to connect each one with, then hear the conversation you made.\n"
    "\n"
    "Every screen speaks with recorded voices, two positional tones guide you onto\n"
    "the nearest signal, and longer texts go to your screen reader, so the game\n"
    "can be finished by ear alone.\n"
    "\n"
    "The package also holds zanto-story, which plays, checks and maps a story in\n"
    "the terminal for its authors.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zanto)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries that the game opens while it runs, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-image-2.0-0 (>= 2.6.0), libsdl2-mixer-2.0-0 (>= 2.6.0), libspeechd2 (>= 0.11)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
