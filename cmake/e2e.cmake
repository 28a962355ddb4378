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
  else()
    message(STATUS "Xvfb, xdotool or xwininfo not found: the end-to-end test is not added")
  endif()
endif()
