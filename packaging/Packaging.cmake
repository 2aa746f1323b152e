# Installation in the standard places, and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

# Where the project is published: the software centres show its page and
# fetch the screenshots of docs/ from there.
set(SONDEUR_HOMEPAGE "https://sondeur.example.org" CACHE STRING "Home page of the project, for the AppStream file")
set(SONDEUR_APPSTREAM_ID "org.example.sondeur" CACHE STRING "AppStream identifier: the home page's domain reversed")
set(SONDEUR_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${SONDEUR_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sondeur.metainfo.xml.in ${SONDEUR_METAINFO} @ONLY)

# Man pages, compressed as Debian keeps them; gzip -n so that the package is
# the same from one build to the next.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(SONDEUR_MAN_PAGES)
foreach(page sondeur-dump sondeur)
  if(page STREQUAL "sondeur" AND NOT SONDEUR_GUI)
    continue()
  endif()
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page}.1 > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1 VERBATIM)
  list(APPEND SONDEUR_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${SONDEUR_MAN_PAGES})
install(FILES ${SONDEUR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/sondeur-dump.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sondeur-dump)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/_sondeur-dump
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

if(SONDEUR_GUI)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/sondeur.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sondeur.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${SONDEUR_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sondeur-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sondeur.png)
  endforeach()
endif()

# Free software under the GNU GPL, version 3 or later: the copyright file
# that Debian reads, which points at the licence's text every Debian system has.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sondeur)

set(CPACK_PACKAGE_NAME sondeur)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RPM_PACKAGE_LICENSE "GPL-3.0-or-later")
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
