# The batch: a table of municipalities and scenarios through the models,
# its files (CSV, XLSX) and the command line kelvora-davka.

# minizip reads and writes the zip of an XLSX; Debian's libminizip-dev on
# Linux, the same source cross-built for Windows (scripts/windows).
if(WIN32)
  # Both static, so the program needs no DLL of either.
  find_path(KELVORA_MINIZIP_INCLUDE unzip.h PATHS $ENV{KELVORA_MINIZIP_WIN}/include/minizip
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(KELVORA_MINIZIP_LIB NAMES libminizip.a PATHS $ENV{KELVORA_MINIZIP_WIN}/lib
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(KELVORA_ZLIB_LIB NAMES libz.a REQUIRED)
  add_library(kelvora_minizip INTERFACE)
  target_include_directories(kelvora_minizip INTERFACE ${KELVORA_MINIZIP_INCLUDE})
  target_link_libraries(kelvora_minizip INTERFACE ${KELVORA_MINIZIP_LIB} ${KELVORA_ZLIB_LIB})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KELVORA_MINIZIP REQUIRED IMPORTED_TARGET minizip)
  add_library(kelvora_minizip INTERFACE)
  target_link_libraries(kelvora_minizip INTERFACE PkgConfig::KELVORA_MINIZIP)
endif()

set(KELVORA_BATCH_SOURCES
  src/batch/columns.cpp src/batch/columns.h
  src/batch/csvinput.cpp src/batch/csvinput.h
  src/batch/engine.cpp src/batch/engine.h
  src/batch/inputerror.h
  src/batch/output.cpp src/batch/output.h
  src/batch/run.cpp src/batch/run.h
  src/batch/tablesource.h
  src/batch/xlsxinput.cpp src/batch/xlsxinput.h
  src/batch/zip.cpp src/batch/zip.h)
add_library(kelvora_batch STATIC ${KELVORA_BATCH_SOURCES})
# The models and the atomic saves only: the command line has no GUI.
# The results files are formatted and deflated on threads of their own.
find_package(Threads REQUIRED)
target_link_libraries(kelvora_batch PUBLIC kelvora_model kelvora_files PRIVATE kelvora_minizip Threads::Threads)
kelvora_forbid_gui_links(kelvora_batch)
target_compile_options(kelvora_batch PRIVATE -Wall -Wextra)

set(KELVORA_BATCH_TERMINAL_POSIX src/batch/terminal_posix.cpp)
set(KELVORA_BATCH_TERMINAL_WINDOWS src/batch/terminal_windows.cpp)
set(KELVORA_BATCH_TERMINAL ${KELVORA_BATCH_TERMINAL_${KELVORA_PLATFORM}})
# How the window's program is started to draw a report with no window.
set(KELVORA_BATCH_HEADLESS_POSIX src/batch/headless_posix.cpp)
set(KELVORA_BATCH_HEADLESS_WINDOWS src/batch/headless_windows.cpp)
set(KELVORA_BATCH_HEADLESS ${KELVORA_BATCH_HEADLESS_${KELVORA_PLATFORM}})
add_executable(kelvora-davka src/batch/davka.cpp src/batch/terminal.h ${KELVORA_BATCH_TERMINAL}
  src/batch/headless.h ${KELVORA_BATCH_HEADLESS})
target_link_libraries(kelvora-davka PRIVATE kelvora_batch)
kelvora_forbid_gui_links(kelvora-davka)
target_compile_options(kelvora-davka PRIVATE -Wall -Wextra)
install(TARGETS kelvora-davka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(KELVORA_BUILD_TESTS)
  foreach(name engine files)
    set(target batch_tst_${name})
    add_executable(${target} tests/batch/tst_${name}.cpp)
    target_link_libraries(${target} PRIVATE kelvora_batch kelvora_modeltestsupport)
    target_compile_definitions(${target} PRIVATE
      "KELVORA_BATCH_FIXTURES=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/fixtures\"")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
    kelvora_forbid_gui_links(${target})
  endforeach()
  if(NOT WIN32)
    # The command line and the files in a real spreadsheet program.
    add_test(NAME batch_cli COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/cli.sh $<TARGET_FILE:kelvora-davka>)
    add_test(NAME batch_libreoffice
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/batch/libreoffice.sh $<TARGET_FILE:kelvora-davka>)
    set_tests_properties(batch_cli batch_libreoffice PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 600
      SKIP_RETURN_CODE 77)
  endif()
endif()
include(cmake/batchwindow.cmake)
