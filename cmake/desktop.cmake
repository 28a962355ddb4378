# Desktop integration: the menu entry, the AppStream metainfo and the icons,
# all under one reverse-DNS id, and the Debian package built by CPack.

set(KELVORA_DESKTOP_ID "cz.kelvora.Kelvora" CACHE STRING
  "Reverse-DNS id of the .desktop file, the metainfo file and the icon")

set(_kel_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(_kel_desktop ${_kel_data}/${KELVORA_DESKTOP_ID}.desktop)
set(_kel_metainfo ${_kel_data}/${KELVORA_DESKTOP_ID}.metainfo.xml)
set(_kel_svg ${_kel_data}/${KELVORA_DESKTOP_ID}.svg)
set(_kel_png ${_kel_data}/${KELVORA_DESKTOP_ID}.png)
# The id is written inside the files as well (Icon=, <id>, <launchable>), so a
# different id needs its own set of files rather than a rename at install.
foreach(_kel_file IN ITEMS ${_kel_desktop} ${_kel_metainfo} ${_kel_svg} ${_kel_png})
  if(NOT EXISTS ${_kel_file})
    message(FATAL_ERROR "Desktop file missing for id ${KELVORA_DESKTOP_ID}: ${_kel_file}")
  endif()
endforeach()

# The window system matches the program's windows to its menu entry (and its
# icon) by this name.
target_compile_definitions(kelvora PRIVATE "KELVORA_DESKTOP_ID=\"${KELVORA_DESKTOP_ID}\"")

install(FILES ${_kel_desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_kel_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_kel_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_kel_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

if(KELVORA_BUILD_TESTS)
  enable_testing()
  find_program(KELVORA_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(KELVORA_APPSTREAMCLI appstreamcli)
  find_program(KELVORA_SH sh)

  if(KELVORA_DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_validate COMMAND ${KELVORA_DESKTOP_FILE_VALIDATE} ${_kel_desktop})
    # It exits 0 on warnings and hints; a menu entry should have none.
    set_tests_properties(desktop_validate PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:|hint:")
  else()
    message(WARNING "desktop-file-validate not found (desktop-file-utils): the .desktop file is not checked")
  endif()

  if(KELVORA_APPSTREAMCLI)
    # --strict fails on infos too; the pedantic note on the id's capital
    # letter is left out, since the id is fixed.
    add_test(NAME metainfo_validate
      COMMAND ${KELVORA_APPSTREAMCLI} validate --no-net --strict ${_kel_metainfo})
  else()
    message(WARNING "appstreamcli not found (appstream): the metainfo file is not checked")
  endif()

  if(KELVORA_SH)
    add_test(NAME desktop_install
      COMMAND ${KELVORA_SH} ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/check_install.sh
        ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-test
        ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${KELVORA_DESKTOP_ID}
        "$<$<BOOL:${KELVORA_APPSTREAMCLI}>:${KELVORA_APPSTREAMCLI}>")
    set_tests_properties(desktop_install PROPERTIES TIMEOUT 120)
  endif()
endif()

# The Debian package: cpack -G DEB in a Release build (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR Kelvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvora <dev@kelvora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Planning the handling of a municipality's biodegradable waste")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvora is a small desktop tool, in Czech, with which a municipal planner
sizes the handling of biodegradable waste: the amounts from inhabitants
(BRKO) and from green areas (BRO), advice on the collection system, the
number of containers and bins, and the costs. Every result goes into a log
that can be saved as a text file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvora <dev@kelvora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
