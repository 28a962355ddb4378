# The batch window kelvora-davka-okno: the table of municipalities to see,
# fix and compute, the scenarios' summary and chart, and the report as PDF.
# Its own program, so that kelvora-davka stays free of any GUI; that one
# starts this one when run without arguments, and hands it a .pdf output.

if(KELVORA_BUILD_TESTS)
  set(KELVORA_REGION_FIXTURE ${CMAKE_CURRENT_BINARY_DIR}/tests/batch/kraj.csv)
  find_package(Python3 COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${KELVORA_REGION_FIXTURE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/tests/batch
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/make_region.py ${KELVORA_REGION_FIXTURE}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/make_region.py)
  add_custom_target(batch_region_fixture ALL DEPENDS ${KELVORA_REGION_FIXTURE})

  add_executable(batch_tst_window tests/batch/tst_window.cpp)
  target_link_libraries(batch_tst_window PRIVATE kelvora_batchwindow kelvora_testsupport)
  add_dependencies(batch_tst_window batch_region_fixture)
  target_compile_definitions(batch_tst_window PRIVATE
    "KELVORA_REGION_FIXTURE=\"${KELVORA_REGION_FIXTURE}\""
    "KELVORA_BATCH_FIXTURES=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/fixtures\"")
  add_test(NAME batch_tst_window COMMAND batch_tst_window)
  set_tests_properties(batch_tst_window PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/tests/xdg-runtime;LC_ALL=C.UTF-8"
    TIMEOUT 300)

  # The window's Souhrn tab, its chart, the CSV, the workbook and the report
  # against one another on the small region, for two baselines.
  add_executable(batch_tst_agreement tests/batch/tst_agreement.cpp)
  target_link_libraries(batch_tst_agreement PRIVATE kelvora_batchwindow kelvora_testsupport)
  target_compile_definitions(batch_tst_agreement PRIVATE
    "KELVORA_BATCH_FIXTURES=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/fixtures\"")
  add_test(NAME batch_tst_agreement COMMAND batch_tst_agreement)
  set_tests_properties(batch_tst_agreement PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/tests/xdg-runtime;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endif()

if(KELVORA_BUILD_TESTS AND NOT WIN32)
  # The window's program holds none of the desktop program's windows: the
  # configuration refuses the link, and this reads what was linked.
  add_test(NAME batch_window_holds_no_desktop_windows
    COMMAND ${CMAKE_COMMAND} -DFILES=$<TARGET_FILE:kelvora-davka-okno> -DREAD=symbols
            -DPRESENT=kel::batch::BatchWindow "-DFORBIDDEN=kel::(TForm[0-9]|WindowSet)"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/check_program.cmake)
endif()

if(KELVORA_BUILD_TESTS AND NOT WIN32)
  # The real window in a private X server, driven by the keyboard.
  find_program(KELVORA_XVFB Xvfb)
  find_program(KELVORA_XDOTOOL xdotool)
  if(KELVORA_XVFB AND KELVORA_XDOTOOL)
    add_test(NAME batch_window_e2e
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/window_e2e.sh
        $<TARGET_FILE:kelvora-davka-okno> ${KELVORA_REGION_FIXTURE})
    set_tests_properties(batch_window_e2e PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS e2e)
    # The keyboard alone, with a window manager: Ctrl+O, a duplicate row
    # deleted, a spreadsheet's block pasted, the report and the chart.
    find_program(KELVORA_OPENBOX openbox)
    find_program(KELVORA_XCLIP xclip)
    if(KELVORA_OPENBOX AND KELVORA_XCLIP)
      add_test(NAME batch_window_keyboard
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/window_keyboard.sh
          $<TARGET_FILE:kelvora-davka-okno> ${KELVORA_REGION_FIXTURE})
      set_tests_properties(batch_window_keyboard PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS e2e)
    endif()
  endif()
endif()

if(KELVORA_BUILD_TESTS AND NOT WIN32)
  # The command line's .pdf output, drawn by the window's program.
  add_test(NAME batch_window_cli
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/window_cli.sh
      $<TARGET_FILE:kelvora-davka> ${KELVORA_REGION_FIXTURE})
  set_tests_properties(batch_window_cli PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 120)
endif()

if(NOT WIN32)
  # The window's own menu entry, metainfo and icon, under its own id.
  set(_kel_davka_id cz.kelvora.Davka)
  set(_kel_davka_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
  install(FILES ${_kel_davka_data}/${_kel_davka_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_kel_davka_data}/${_kel_davka_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${_kel_davka_data}/${_kel_davka_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(_kel_size 16 32 48 64 128 256)
    install(FILES ${_kel_davka_data}/icons/${_kel_size}/${_kel_davka_id}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_kel_size}x${_kel_size}/apps)
  endforeach()
  if(KELVORA_BUILD_TESTS)
    find_program(KELVORA_DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(KELVORA_APPSTREAMCLI appstreamcli)
    if(KELVORA_DESKTOP_FILE_VALIDATE)
      add_test(NAME batch_desktop_validate
        COMMAND ${KELVORA_DESKTOP_FILE_VALIDATE} ${_kel_davka_data}/${_kel_davka_id}.desktop)
      set_tests_properties(batch_desktop_validate PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:|hint:")
    endif()
    if(KELVORA_APPSTREAMCLI)
      add_test(NAME batch_metainfo_validate
        COMMAND ${KELVORA_APPSTREAMCLI} validate --no-net --strict ${_kel_davka_data}/${_kel_davka_id}.metainfo.xml)
    endif()
  endif()
endif()

if(KELVORA_BUILD_TESTS AND NOT WIN32)
  # What a screen reader reads of the window, through AT-SPI.
  if(KELVORA_XVFB AND KELVORA_XDOTOOL AND EXISTS /usr/libexec/at-spi-bus-launcher)
    add_test(NAME batch_window_a11y
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/a11y_window.sh
        $<TARGET_FILE:kelvora-davka-okno> ${KELVORA_REGION_FIXTURE})
    set_tests_properties(batch_window_a11y PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS e2e)
  endif()
endif()
