# The Windows build: kelvora.exe as a window program (no console) with its
# icon and version information. Included by the top-level CMakeLists.txt
# when building for Windows; scripts/windows.sh deploys and packages it.

set(KELVORA_ICO ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/kelvora.ico)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/kelvora.rc.in
  ${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc @ONLY)
target_sources(kelvora PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kelvora.rc TARGET_DIRECTORY kelvora PROPERTIES
  OBJECT_DEPENDS ${KELVORA_ICO})
set_target_properties(kelvora PROPERTIES WIN32_EXECUTABLE ON)
