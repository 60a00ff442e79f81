# Installing and packaging the game.
#
#   cmake --install build --prefix DIR   # DIR/bin/sniper, DIR/share/sniper (content + nav)
#   (cd build && cpack)                  # build/sniper_<version>_<arch>.deb
#
# The installed binary finds its content as ../share/sniper from its own folder, and the
# navigation meshes baked at build time in share/sniper/nav. The .deb's library dependencies
# come from dpkg-shlibdeps; the ones it cannot see (the font the captions use, the GL driver
# SDL opens at run time) are listed here.
include(GNUInstallDirs)

install(TARGETS sniper RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${SNIPER_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sniper)
install(DIRECTORY ${SNIPER_NAV_PACK_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sniper/nav
        FILES_MATCHING PATTERN "*.navpack" PATTERN ".bake-cache" EXCLUDE)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/sniper.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SNIPER_CONTENT_DIR}/pictures/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME sniper.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sniper)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person sniper game")
set(CPACK_PACKAGE_DESCRIPTION
    "Stand at a firing point, raise the scope and pick off waves of soldiers, humvees and helicopters.")
set(CPACK_PACKAGE_CONTACT "Sniper developers <sniper-dev@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
