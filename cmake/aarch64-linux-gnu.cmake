# Cross build for 64-bit ARM Linux, Debian's arm64: a Raspberry Pi 3, 4 or 5 (or Zero 2 W) with
# a 64-bit system, and any other arm64 Debian machine. Needs g++-aarch64-linux-gnu, and
# qemu-user to run the tests:
#   cmake -G Ninja -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(veldir_triplet aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELDIR_DEBIAN_ARCHITECTURE arm64)
set(veldir_qemu qemu-aarch64)
set(veldir_loader ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
