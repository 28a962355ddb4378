# libFuzzer targets for the number text conversions and for the batch's
# readers (CSV, XLSX, its zip) and run. Only clang ships libFuzzer, so the
# option is ignored (with a note) under any other compiler.
option(KELVORA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(KELVORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "KELVORA_FUZZ needs clang (CXX=clang++); the fuzz targets are not built")
  else()
    set(_kel_fuzz_sanitizers address,undefined)
    # The model library gets the coverage hooks and the sanitizers but not
    # libFuzzer's main; undefined behaviour aborts so that the fuzzer stops on
    # it instead of printing a note and going on.
    set(_kel_fuzz_flags -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(kelvora_model PRIVATE -fsanitize=fuzzer-no-link,${_kel_fuzz_sanitizers} ${_kel_fuzz_flags})
    # Everything that links the model library (the program too) needs the runtimes.
    target_link_options(kelvora_model INTERFACE -fsanitize=${_kel_fuzz_sanitizers})

    # The batch's libraries likewise, so that the coverage reaches the
    # readers and the run, not only the number rules under them.
    foreach(lib IN ITEMS kelvora_batch_engine kelvora_batch_io kelvora_files)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,${_kel_fuzz_sanitizers} ${_kel_fuzz_flags})
    endforeach()

    foreach(name IN ITEMS fuzz_strtoint fuzz_strtofloat fuzz_format fuzz_csv fuzz_xlsx fuzz_zip fuzz_engine)
      add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cpp)
      if(name MATCHES "^fuzz_(csv|xlsx|zip|engine)$")
        target_link_libraries(${name} PRIVATE kelvora_batch)
      else()
        target_link_libraries(${name} PRIVATE kelvora_model)
      endif()
      target_compile_options(${name} PRIVATE -Wall -Wextra -fsanitize=fuzzer,${_kel_fuzz_sanitizers} ${_kel_fuzz_flags})
      target_link_options(${name} PRIVATE -fsanitize=fuzzer,${_kel_fuzz_sanitizers})
    endforeach()
  endif()
endif()
