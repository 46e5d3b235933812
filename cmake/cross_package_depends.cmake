# Read by cpack as it makes a cross build's Debian package (cmake/linux_cross_package.cmake):
# sets the package's dependency on the C library to the newest GLIBC_ symbol version that the
# programs ask for, as dpkg-shlibdeps would from libc6's symbols file.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(veldir_glibc_versions)
foreach(program IN LISTS CPACK_VELDIR_PROGRAMS)
  execute_process(COMMAND ${CPACK_VELDIR_READELF} --version-info --wide ${program}
                  OUTPUT_VARIABLE info RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_VELDIR_READELF} cannot read ${program}: ${result}")
  endif()
  string(REGEX MATCHALL "Name: GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" found "${info}")
  list(APPEND veldir_glibc_versions ${found})
endforeach()
list(TRANSFORM veldir_glibc_versions REPLACE "Name: GLIBC_" "")
if(NOT veldir_glibc_versions)
  message(FATAL_ERROR "No GLIBC_ version in ${CPACK_VELDIR_PROGRAMS}")
endif()
list(SORT veldir_glibc_versions COMPARE NATURAL ORDER DESCENDING)
list(GET veldir_glibc_versions 0 veldir_glibc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${veldir_glibc})")
