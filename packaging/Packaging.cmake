# Installation layout and the Debian package.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/orvanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Software centres list the program from its AppStream metadata.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.example.orvanel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence of the program and of what it links, in Debian's machine-readable form.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual in both languages and its pictures, laid out as in docs/ so that its links hold.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual ${PROJECT_SOURCE_DIR}/docs/images
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/orvanel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/orvanel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvanel.png)
endforeach()

# Man pages are installed compressed, as Debian's tools expect; -n keeps the archive reproducible.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(ORVANEL_MAN_PAGES)
foreach(page orvanel.1 orvanel-plcsim.1)
  set(source ${CMAKE_CURRENT_LIST_DIR}/man/${page})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
  set(compressed ${copy}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  list(APPEND ORVANEL_MAN_PAGES ${compressed})
endforeach()
add_custom_target(orvanel_man_pages ALL DEPENDS ${ORVANEL_MAN_PAGES})
install(FILES ${ORVANEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VENDOR "Orvanel developers")
set(CPACK_PACKAGE_CONTACT "Orvanel developers <orvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PLC relay monitor for wiring and commissioning machines")
set(CPACK_PACKAGE_DESCRIPTION "Watches 160 relays of a KV-series PLC every 250 ms, shows the ON relays \
in a grid and the latest edge in very large type with its comment, speaks it in Japanese, inverts a \
chosen relay, keeps a device-comment table and answers a text protocol on a serial line.")
# orvanel_<version>_<architecture>.deb, the architecture taken from dpkg.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps finds the shared libraries (the Qt libraries bring the X11 platform plug-in
# along). Listed here is what the program loads or reads at run time: the Japanese voice data,
# the IPA dictionary in UTF-8 (which the program opens by its path, whatever /etc/mecabrc
# points MeCab to, and for which the package's shop-floor dictionary is compiled), the per-kanji readings of KANJIDIC, the window
# font the program asks for, the check sheet PDF's font and Qt's Japanese texts for its
# standard buttons and dialogs. libxlsxwriter, which writes the check sheet's workbook,
# libzip, which reads an imported I/O list's xlsx and ods, and Qt's print support come
# through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "espeak-ng-data, mecab-ipadic-utf8, kanjidic, fonts-noto-cjk, fonts-ipaexfont-gothic, qt6-translations-l10n")
include(CPack)
