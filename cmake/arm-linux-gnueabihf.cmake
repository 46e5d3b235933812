# Cross build for 32-bit ARM Linux, Debian's armhf (ARMv7 with hardware floating point): a
# Raspberry Pi 2 or later with a 32-bit system, and any other armhf Debian machine. Its code is
# ARMv7, so it does not run on the ARMv6 of the first Raspberry Pi and the Zero (W). Needs
# g++-arm-linux-gnueabihf, and qemu-user to run the tests:
#   cmake -G Ninja -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(veldir_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELDIR_DEBIAN_ARCHITECTURE armhf)
set(veldir_qemu qemu-arm)
set(veldir_loader ld-linux-armhf.so.3)
# GCC notes at every std::vector of a 64-bit-aligned type passed by value that the ABI of GCC 7.1
# changed how it is passed: news for code linked with objects of GCC 6 and before, not here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
