# The Debian package of a Linux cross build (`make package-arm64`, `make package-armhf`): the
# same files as the native package, for the architecture of the toolchain file
# (VELDIR_DEBIAN_ARCHITECTURE). dpkg-shlibdeps cannot read the dependencies here (it looks for
# the target's libraries among the packages of the build machine's own architecture), and the
# programs need nothing but the C library (cmake/linux-cross.cmake links the C++ runtime in), so
# the one dependency, libc6, is read off the built programs when the package is made: the
# newest GLIBC_ symbol version they ask for (cmake/cross_package_depends.cmake).
if(NOT VELDIR_DEBIAN_ARCHITECTURE)
  message(FATAL_ERROR "A cross build's toolchain file sets VELDIR_DEBIAN_ARCHITECTURE")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELDIR_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_VELDIR_READELF ${CMAKE_READELF})
set(CPACK_VELDIR_PROGRAMS ${PROJECT_BINARY_DIR}/veldir ${PROJECT_BINARY_DIR}/veldir-explain
                          ${PROJECT_BINARY_DIR}/veldir-board)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cross_package_depends.cmake)
