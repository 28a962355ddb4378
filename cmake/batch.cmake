# The batch's tests: the engine, the files, the command line and the files
# in a real spreadsheet program.
if(KELVORA_BUILD_TESTS)
  foreach(name engine files reasons readers)
    set(target batch_tst_${name})
    add_executable(${target} tests/batch/tst_${name}.cpp)
    target_link_libraries(${target} PRIVATE kelvora_batch kelvora_modeltestsupport)
    target_compile_definitions(${target} PRIVATE
      "KELVORA_BATCH_FIXTURES=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/fixtures\"")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
    kelvora_forbid_gui(${target})
  endforeach()
  if(NOT WIN32)
    # The command line and the files in a real spreadsheet program.
    add_test(NAME batch_cli COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/cli.sh $<TARGET_FILE:kelvora-davka>)
    add_test(NAME batch_libreoffice
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/libreoffice.sh $<TARGET_FILE:kelvora-davka>)
    add_test(NAME batch_clients
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/clients.sh $<TARGET_FILE:kelvora-davka>)
    set_tests_properties(batch_cli batch_libreoffice batch_clients PROPERTIES
      ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 600 SKIP_RETURN_CODE 77)
    # Interrupted saves and a full temporary folder, in the sandbox. Not in
    # the sanitizers' build: its signals go through their handlers first,
    # and a save slowed tenfold makes the kills a matter of minutes.
    if(NOT KELVORA_SANITIZE)
      add_test(NAME batch_interrupts
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/interrupts.sh $<TARGET_FILE:kelvora-davka>)
      set_tests_properties(batch_interrupts PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 600 SKIP_RETURN_CODE 77)
    endif()
  endif()
endif()
include(cmake/batchwindow.cmake)
