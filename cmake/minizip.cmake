# minizip reads and writes the zip of an XLSX; Debian's libminizip-dev on
# Linux, the same source cross-built for Windows (scripts/windows). zlib
# beside it: a long sheet is deflated in pieces by zlib itself.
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
  pkg_check_modules(KELVORA_ZLIB REQUIRED IMPORTED_TARGET zlib)
  add_library(kelvora_minizip INTERFACE)
  target_link_libraries(kelvora_minizip INTERFACE PkgConfig::KELVORA_MINIZIP PkgConfig::KELVORA_ZLIB)
endif()

