# The common half of the Linux cross builds (cmake/<triplet>.cmake sets veldir_triplet, the
# processor, the Debian architecture, the QEMU program and the dynamic loader's name, then
# includes this): Debian's cross compiler for that triplet (g++-<triplet>), its programs run
# under QEMU's user-mode emulation (qemu-user or qemu-user-static), which is how ctest runs the
# unit suites and the cross-check runs the programs.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${veldir_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${veldir_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${veldir_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ and GCC runtimes go in statically, so the package needs nothing of the target machine
# but its C library: the Debian version of libstdc++ there does not matter, and the package's
# one dependency, libc6, is read off the programs (cmake/linux_cross_package.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")

# QEMU runs the cross compiler's dynamic loader, which loads the program with the libraries of
# /usr/<triplet>/lib. (QEMU's -L /usr/<triplet> would find them too, but it also serves every
# absolute name from that folder where one exists there, "/" included, so that a name resolved
# from the root, as the board's names are, would walk the wrong folders.)
find_program(VELDIR_QEMU NAMES ${veldir_qemu} ${veldir_qemu}-static NO_CMAKE_FIND_ROOT_PATH)
if(VELDIR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELDIR_QEMU} /usr/${veldir_triplet}/lib/${veldir_loader}
      --library-path /usr/${veldir_triplet}/lib)
endif()
