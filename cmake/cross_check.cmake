# The cross-check of a Linux cross build: the Windows cross-check's script
# (tests/windows/cross_check.sh), which takes a Linux cross build too, runs its veldir and
# veldir-explain under QEMU against the native build's programs in VELDIR_LINUX_BUILD (`make
# test-ARCH` passes its build folder, built first), on the same boards, byte for byte. Registered whether or not
# the tree builds the unit suites: the s390x tree builds the two programs and this alone.
set(VELDIR_LINUX_BUILD "" CACHE PATH "The native build whose programs the cross-check compares")
if(NOT VELDIR_LINUX_BUILD)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The cross-check runs the programs under QEMU: install qemu-user.")
endif()
enable_testing()
add_test(NAME cross_check
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/cross_check.sh ${VELDIR_LINUX_BUILD}
                 ${PROJECT_BINARY_DIR} linux ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(cross_check PROPERTIES TIMEOUT 900)
