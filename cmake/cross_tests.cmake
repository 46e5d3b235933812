# The unit suites of a Linux cross build (cmake/linux-cross.cmake: ARM), run under QEMU's
# user-mode emulation, the tree's CMAKE_CROSSCOMPILING_EMULATOR.
include(${PROJECT_SOURCE_DIR}/cmake/googletest_source.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The cross build's tests run under QEMU: install qemu-user.")
endif()

# Left out: the end-to-end tests, which run the programs as child processes and in tmux (QEMU
# runs the one program it is given, not the programs that one starts; the cross-check runs the
# programs instead). The unit suites and their helpers are built as on the native system.
set(VELDIR_CROSS_LEFT_OUT "/tests/[^/]*_test\\.cc$")

# One test per binary, as for Windows: each start of QEMU costs a fraction of a second, a
# thousand of them more than the cases. GoogleTest's own output names the case that failed.
function(veldir_add_cross_test name)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
