# GoogleTest from Debian's source package (googletest), built with the tree's own compiler: a
# cross build (Windows, ARM) cannot link the host's libgtest. It names its libraries GTest::gtest
# and GTest::gtest_main, as find_package(GTest) does.
set(VELDIR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${VELDIR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VELDIR_GOOGLETEST_SOURCE}: install googletest.")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELDIR_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
