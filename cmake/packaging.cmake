# The Debian package of the game: `cpack -G DEB` in the build directory writes
# quobs_<version>_<arch>.deb holding what `cmake --install` puts under /usr.
set(CPACK_PACKAGE_NAME quobs)
set(CPACK_PACKAGE_VENDOR "The Quobs studio")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait puzzle game: clear groups of hats in four colours")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A six by six board of hats in four colours: touch a group to select it, release to remove it. "
    "Two modes (against the clock with bombs, or against a budget of moves), power-ups, upgrades, "
    "a gift box, 45 achievements and an online top ten, in seven languages.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quobs studio <support@quobs.games>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build keeps its debugging symbols; the package does not need them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries are found by dpkg-shlibdeps; the fonts and the opener the game asks for by
# name are not libraries, so they are listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-comfortaa, fonts-wqy-microhei, xdg-utils")
include(CPack)
