# End-to-end test of the real program in a private X server (Xvfb), driven by
# X input events (xdotool). Included at the end of the top-level
# CMakeLists.txt; added only when the tests are built and the X tools are
# installed (bash scripts/deps.sh installs them).
if(KELVORA_BUILD_TESTS)
  find_program(KELVORA_XVFB Xvfb)
  find_program(KELVORA_XDOTOOL xdotool)
  find_program(KELVORA_XWININFO xwininfo)
  if(KELVORA_XVFB AND KELVORA_XDOTOOL AND KELVORA_XWININFO)
    add_test(NAME e2e_real_program
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_e2e.sh $<TARGET_FILE:kelvora>)
    # Serial: the run moves the one pointer of its X server and waits on
    # timing; a machine loaded by parallel test programs slows it down.
    set_tests_properties(e2e_real_program PROPERTIES
      TIMEOUT 180
      RUN_SERIAL TRUE
      LABELS e2e)
    # The same program framed by a window manager, and at twice the scale.
    find_program(KELVORA_OPENBOX openbox)
    find_program(KELVORA_XPROP xprop)
    if(KELVORA_OPENBOX AND KELVORA_XPROP)
      add_test(NAME e2e_window_manager
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_wm.sh $<TARGET_FILE:kelvora>)
      set_tests_properties(e2e_window_manager PROPERTIES
        TIMEOUT 180
        RUN_SERIAL TRUE
        LABELS e2e)
    else()
      message(STATUS "openbox or xprop not found: the window manager test is not added")
    endif()
  else()
    message(STATUS "Xvfb, xdotool or xwininfo not found: the end-to-end test is not added")
  endif()
endif()
