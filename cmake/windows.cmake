# The Windows build: kelvora.exe as a window program (no console) with its
# icon and version information. Included by the top-level CMakeLists.txt
# when building for Windows; scripts/windows.sh deploys and packages it.

enable_language(RC)
set(KELVORA_ICO ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/kelvora.ico)
# windres reads the script as UTF-8 (the Czech description) when told so.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/kelvora.rc.in
  ${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc @ONLY)
target_sources(kelvora PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc PROPERTIES
  OBJECT_DEPENDS ${KELVORA_ICO})
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
set_target_properties(kelvora PROPERTIES WIN32_EXECUTABLE ON)
