# Installation in the standard places, and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

if(SONDEUR_GUI)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/sondeur.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sondeur.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sondeur-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sondeur.png)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME sondeur)
set(CPACK_PACKAGE_VENDOR "Sondeur")
set(CPACK_PACKAGE_CONTACT "Sondeur <sondeur@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Visualiseur des étiquettes et des en-têtes des fichiers MP3 et WMA/WMV")
set(CPACK_PACKAGE_DESCRIPTION "Sondeur affiche, en français, les balises ID3v2, ID3v1 et APE, le premier
en-tête de trame MPEG et la chaîne des objets ASF d'un fichier MP1, MP2,
MP3, WMA ou WMV, ainsi que sa pochette. sondeur-dump imprime le même
rapport en texte ou en JSON.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY sondeur)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, libpng, libjpeg, the C++ runtime) come
# from dpkg-shlibdeps; what Qt loads at run time is named by hand: the
# platform plugins that draw the window, and its French texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
if(SONDEUR_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
endif()
include(CPack)
