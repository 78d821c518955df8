# Installation layout and the Debian package.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/orvanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/orvanel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/orvanel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvanel.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/man/orvanel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VENDOR "Orvanel developers")
set(CPACK_PACKAGE_CONTACT "Orvanel developers <orvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PLC relay monitor for wiring and commissioning machines")
set(CPACK_PACKAGE_DESCRIPTION "Watches 160 relays of a KV-series PLC every 250 ms, shows the ON relays \
in a grid and the latest edge in very large type with its comment, speaks it in Japanese, inverts a \
chosen relay, keeps a device-comment table and answers a text protocol on a serial line.")
set(CPACK_PACKAGE_FILE_NAME "orvanel_${PROJECT_VERSION}_amd64")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_STRIP_FILES ON)
# Shared libraries are found by dpkg-shlibdeps; what the program loads or reads at run time
# (the window system plug-in, the voice data, the dictionary, the Japanese font) is listed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, espeak-ng-data, mecab-ipadic-utf8, fonts-noto-cjk")
include(CPack)
