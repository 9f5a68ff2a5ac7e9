# `cpack -G DEB` (or `cmake --build build --target package`) builds a Debian package of what
# `cmake --install` puts in place.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME soundalike)
set(CPACK_PACKAGE_VENDOR "Soundalike developers")
set(CPACK_PACKAGE_CONTACT "Soundalike developers <soundalike@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Party game: imitate the sound, the game scores how close you came")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-noto-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
