# The test suites of the Windows cross build (cmake/mingw-w64-x86_64.cmake), run under Wine.

include(${PROJECT_SOURCE_DIR}/cmake/googletest_source.cmake)

if(NOT VELDIR_WINE)
  message(FATAL_ERROR "The Windows tests run under Wine: install wine64, or set VELDIR_WINE.")
endif()

# Wine's own files go in the build folder, so a run touches nothing in the user's home; its debug
# channels stay quiet, and with no display it needs no X server (the tests are console programs).
set(veldir_wine_environment "WINEPREFIX=${PROJECT_BINARY_DIR}/wine;WINEDEBUG=-all")

# The prefix is made (or brought up to date) before any test, within a time limit: on a fresh
# machine that takes some seconds, and a hung Wine must fail the run, not stall it.
add_test(NAME wine_prefix COMMAND ${VELDIR_WINE} wineboot --init)
set_tests_properties(wine_prefix PROPERTIES TIMEOUT 300 FIXTURES_SETUP wine_prefix
                     ENVIRONMENT "${veldir_wine_environment}"
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# Cases that hold only where letter case tells names apart: the board builder's rename from
# data/GENERAL.dir to DATA/general.DIR is one name on Windows.
set(veldir_case_sensitive_cases BuildBoardFiles.RemoveAndRenameMoveFilesInOrder)

# One test per binary: each Wine process costs a start-up, a few hundred of them would cost
# more than the tests. GoogleTest's own output names the case that failed.
function(veldir_add_windows_test name)
  list(JOIN veldir_case_sensitive_cases ":" left_out)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 --gtest_filter=-${left_out})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_prefix
                       ENVIRONMENT "${veldir_wine_environment}"
                       ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()

# What the Windows build does not build yet: the tests and helpers that need the file system's
# half, the terminal, POSIX signals, child processes or the programs themselves. Each comes in with its Windows halves.
set(veldir_left_out
    "/src/names/board_names_test\\.cc$"
    "/src/platform/(byte_sink|failing_file_system|file_system)_test\\.cc$"
    "/src/files/record_file_test\\.cc$"
    "/src/listing/scan_test\\.cc$"
    "/src/driver/(banner|command_line)_test\\.cc$"
    "/src/explain/(access_trace|explain_program|explain_history)_test\\.cc$"
    "/tests/[^/]*_test\\.cc$"
    "/tests/support/board_folder\\.cc$"
    "/tests/support/(process_setup|program_process|terminal_process|tmux_session)\\.cc$"
    "/tests/support/list_schema_check\\.cc$")
list(JOIN veldir_left_out "|" VELDIR_WINDOWS_LEFT_OUT)

# The cross-check (tests/windows/cross_check.sh): veldir.exe and veldir-explain.exe under Wine
# against the Linux build's programs in VELDIR_LINUX_BUILD (`make test-windows` passes its
# build folder, built first), on the same boards, byte for byte.
set(VELDIR_LINUX_BUILD "" CACHE PATH "The Linux build whose programs the cross-check compares")
# It has a Wine prefix (and so a wineserver) of its own: one server shared with the unit tests,
# which make and remove many files at once, has run out of handles under that load.
# A script of tests/windows/ run as NAME against the Linux build, with a Wine prefix of its own,
# build-windows/wine-PREFIX, made first: SCRIPT LINUX_BUILD WINDOWS_BUILD WINE. A script may exit
# 77 to say it was skipped.
function(veldir_add_wine_script_test name prefix script)
  set(environment "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-${prefix};WINEDEBUG=-all")
  add_test(NAME wine_prefix_${prefix} COMMAND ${VELDIR_WINE} wineboot --init)
  set_tests_properties(wine_prefix_${prefix} PROPERTIES TIMEOUT 300
                       FIXTURES_SETUP wine_prefix_${prefix} ENVIRONMENT "${environment}"
                       ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  add_test(NAME ${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/${script} ${VELDIR_LINUX_BUILD}
                   ${PROJECT_BINARY_DIR} ${VELDIR_WINE})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_prefix_${prefix}
                       SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}"
                       ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()

if(VELDIR_LINUX_BUILD)
  veldir_add_wine_script_test(cross_check cross cross_check.sh)
  # The list file through veldir.exe (tests/windows/list_file_check.sh): the guard, the temporary
  # files of runs ended from outside, and lists written in place.
  veldir_add_wine_script_test(list_file_check listfile list_file_check.sh)
  # A hard-linked list copied over in place on a full disk (tests/windows/
  # list_file_full_disk_check.sh; root and a loop device, else skipped).
  veldir_add_wine_script_test(list_file_full_disk_check fulldisk list_file_full_disk_check.sh)
  # The history kept with --history through veldir.exe (tests/windows/history_check.sh): nights,
  # CR LF and LF, histories refused, a killed run's leftover, runs at once on one history.
  veldir_add_wine_script_test(history_check history history_check.sh)
endif()

# The zip of `make package-windows` (cmake/windows_package.cmake), made afresh in a scratch folder
# and unpacked; its programs are run under Wine from there.
add_test(NAME windows_package
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/package_test.sh ${CMAKE_CPACK_COMMAND}
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${VELDIR_WINE})
set_tests_properties(windows_package PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine_prefix
                     ENVIRONMENT "${veldir_wine_environment}"
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# The console's events and the screen on a console (tests/windows/console_check.sh): veldir.exe
# in a tmux pane, whose pseudo-terminal Wine makes a console, against the Linux programs in an
# identical pane; the console's own half in console_pane_tests.exe, run in a pane as well (it
# needs a console, which ctest's runs lack); console_event.exe sends the events no key can.
add_executable(console_pane_tests ${PROJECT_SOURCE_DIR}/tests/windows/console_pane_test.cc)
target_link_libraries(console_pane_tests PRIVATE veldir_screen veldir_warnings GTest::gtest
                      GTest::gtest_main)
add_executable(console_event ${PROJECT_SOURCE_DIR}/tests/windows/console_event.cc)
target_link_options(console_event PRIVATE -municode)
target_link_libraries(console_event PRIVATE veldir_warnings)
if(VELDIR_LINUX_BUILD)
  veldir_add_wine_script_test(console_check console console_check.sh)
endif()
