# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix), the
# programs statically linked so that a .exe runs on its own. Tests run under Wine (wine64):
#   cmake -G Ninja -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(veldir_mingw x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex, which GoogleTest uses, need it.
set(CMAKE_C_COMPILER ${veldir_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${veldir_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${veldir_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${veldir_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW DLL beside the programs: the C++ and GCC runtimes and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 has no wrapper in PATH unless the wine package is installed too.
find_program(VELDIR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELDIR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELDIR_WINE})
endif()
