# Desktop integration: the menu entry, the AppStream metainfo and the icons,
# all under one reverse-DNS id, and the Debian package built by CPack.

set(KELVORA_DESKTOP_ID "cz.kelvora.Kelvora" CACHE STRING
  "Reverse-DNS id of the .desktop file, the metainfo file and the icon")

set(_kel_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(_kel_desktop ${_kel_data}/${KELVORA_DESKTOP_ID}.desktop)
set(_kel_metainfo ${_kel_data}/${KELVORA_DESKTOP_ID}.metainfo.xml)
set(_kel_svg ${_kel_data}/${KELVORA_DESKTOP_ID}.svg)
# The sizes an icon theme looks for first, rendered from the SVG by
# scripts/icons.sh.
set(KELVORA_ICON_SIZES 16 32 48 64 128 256)
set(_kel_pngs)
foreach(_kel_size IN LISTS KELVORA_ICON_SIZES)
  list(APPEND _kel_pngs ${_kel_data}/icons/${_kel_size}/${KELVORA_DESKTOP_ID}.png)
endforeach()
# The id is written inside the files as well (Icon=, <id>, <launchable>), so a
# different id needs its own set of files rather than a rename at install.
foreach(_kel_file IN ITEMS ${_kel_desktop} ${_kel_metainfo} ${_kel_svg} ${_kel_pngs})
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
foreach(_kel_size IN LISTS KELVORA_ICON_SIZES)
  install(FILES ${_kel_data}/icons/${_kel_size}/${KELVORA_DESKTOP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_kel_size}x${_kel_size}/apps)
endforeach()

# What Debian asks of every package's documentation folder: the copyright
# and the package's changelog, compressed without a name or time stamp so
# that the same changelog gives the same bytes.
set(_kel_debian ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian)
set(_kel_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kel_debian}/changelog)
find_program(KELVORA_GZIP gzip REQUIRED)
execute_process(COMMAND ${KELVORA_GZIP} -9nc INPUT_FILE ${_kel_debian}/changelog
  OUTPUT_FILE ${_kel_changelog_gz} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${_kel_debian}/copyright ${_kel_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
        ${CMAKE_CURRENT_SOURCE_DIR}/docs/screenshots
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kelvora.cz/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
