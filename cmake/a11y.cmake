# Kelvora through the accessibility bus: the real program in a private X
# server with its own D-Bus session and AT-SPI registry, read with pyatspi,
# listened to through Orca and driven from the keyboard alone (tests/a11y).
# Included from the top-level CMakeLists.txt; added only when the tests are
# built and the tools are installed (bash scripts/deps.sh installs them).
if(KELVORA_BUILD_TESTS AND NOT WIN32)
  find_program(KELVORA_A11Y_XVFB Xvfb)
  find_program(KELVORA_A11Y_XDOTOOL xdotool)
  find_program(KELVORA_A11Y_OPENBOX openbox)
  find_program(KELVORA_A11Y_DBUS dbus-daemon)
  find_file(KELVORA_A11Y_REGISTRYD at-spi2-registryd PATHS /usr/libexec /usr/lib/at-spi2-core NO_DEFAULT_PATH)
  if(KELVORA_A11Y_XVFB AND KELVORA_A11Y_XDOTOOL AND KELVORA_A11Y_OPENBOX AND KELVORA_A11Y_DBUS
     AND KELVORA_A11Y_REGISTRYD AND EXISTS /usr/bin/python3)
    add_test(NAME a11y_screen_reader
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/a11y/run_a11y.sh $<TARGET_FILE:kelvora>)
    # Serial, as the end-to-end runs: it types into its X server and waits
    # on timing, which parallel test programs slow down.
    set_tests_properties(a11y_screen_reader PROPERTIES
      TIMEOUT 240
      RUN_SERIAL TRUE
      LABELS "a11y;e2e")
    # What Orca itself says. Skipped, with the reason, where Orca or
    # speech-dispatcher is missing; the test above still runs there.
    add_test(NAME a11y_orca_speech
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/a11y/run_orca.sh orca_check.py $<TARGET_FILE:kelvora>)
    set_tests_properties(a11y_orca_speech PROPERTIES
      TIMEOUT 240
      RUN_SERIAL TRUE
      SKIP_RETURN_CODE 77
      LABELS "a11y;e2e")
    # What Orca says in the batch window, opened through its file dialog.
    # Skipped the same way; tests/batch/a11y_window.sh still reads the
    # window through AT-SPI.
    if(TARGET kelvora-davka-okno AND KELVORA_REGION_FIXTURE)
      add_test(NAME a11y_orca_batch_window
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/a11y/run_orca.sh orca_batch.py $<TARGET_FILE:kelvora-davka-okno>
          ${KELVORA_REGION_FIXTURE})
      set_tests_properties(a11y_orca_batch_window PROPERTIES
        TIMEOUT 180
        RUN_SERIAL TRUE
        SKIP_RETURN_CODE 77
        LABELS "a11y;e2e")
    endif()
  else()
    message(STATUS "Xvfb, xdotool, openbox, dbus-daemon or the AT-SPI registry not found: the screen reader tests are not added")
  endif()
endif()
