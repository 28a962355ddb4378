# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers. The
# POSIX-thread flavour is the one whose C++ runtime has std::thread and
# std::mutex, which Qt itself relies on.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_kel_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kel_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kel_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_kel_triplet}-windres)

# Headers and libraries for the target come from the MinGW tree (and the Qt
# built for it, added by the caller); programs run at build time come from
# the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_kel_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
