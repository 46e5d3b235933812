# Cross build for IBM Z Linux, Debian's s390x: a big-endian machine, where the cross-check shows
# that no decoder of the board's little-endian records depends on the host's byte order. Needs
# g++-s390x-linux-gnu, and qemu-user to run it:
#   cmake -G Ninja -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(veldir_triplet s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VELDIR_DEBIAN_ARCHITECTURE s390x)
set(veldir_qemu qemu-s390x)
set(veldir_loader ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
