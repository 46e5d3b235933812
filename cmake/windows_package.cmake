# `make package-windows`: the zip a Windows sysop unpacks, made by CPack from the cross build.
#   build-windows/veldir-<version>-windows-x86_64.zip
# What a Windows user expects of it:
# - one top folder named as the zip (veldir-<version>-windows-x86_64\), so unpacking it puts
#   nothing loose beside other files and two versions unpack side by side;
# - the three programs stripped (with their debug sections they are many times larger), and
#   no DLL: they are linked statically (cmake/mingw-w64-x86_64.cmake);
# - texts of its own for a Windows sysop: README.txt (docs/windows/README.txt: installing from
#   the zip, running veldir in the board's folder, drive letters, a scheduled task that keeps a
#   log, exit codes, what the list file guarantees on Windows), the manual pages rendered with
#   their Windows text (groff -rwindows=1: no cron, no signals, Windows paths) as
#   veldir-manual.txt, veldir-explain-manual.txt and veldir-board-manual.txt, LICENSE.txt, the
#   sample board's description sample-board.txt (tools/demo_board.txt) for veldir-board.exe,
#   veldir-nightly.cmd, the batch file of the scheduled task, and veldir-list.schema.json, the
#   JSON Schema of the list's JSON form (--json). All plain text, the .txt
#   files opened by a double click in Notepad, with CR LF line ends, Windows' own (the Notepad
#   of older Windows shows a file of bare LFs as one long line; cmd.exe wants them in a batch
#   file). The texts are UTF-8 without a byte order mark, as the Notepad of Windows 10 and
#   later reads and writes by default (README.txt holds a few letters beyond ASCII; the rendered
#   pages are ASCII).
# The version is the project's (project() in CMakeLists.txt), as in the programs' --version.

# Each text is written into build-windows/package/ when the programs are built.
find_program(VELDIR_GROFF groff)
mark_as_advanced(VELDIR_GROFF)
set(veldir_package_texts)
function(veldir_windows_text input output)
  cmake_parse_arguments(T "MANUAL_PAGE" "" "" ${ARGN})
  set(output ${PROJECT_BINARY_DIR}/package/${output})
  set(render)
  if(T_MANUAL_PAGE)
    set(render -DGROFF=${VELDIR_GROFF})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} ${render}
            -P ${PROJECT_SOURCE_DIR}/docs/windows_text.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/docs/windows_text.cmake
    COMMENT "Writing ${output}"
    VERBATIM)
  list(APPEND veldir_package_texts ${output})
  set(veldir_package_texts ${veldir_package_texts} PARENT_SCOPE)
endfunction()

veldir_windows_text(${PROJECT_SOURCE_DIR}/docs/windows/README.txt README.txt)
veldir_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
veldir_windows_text(${PROJECT_SOURCE_DIR}/tools/demo_board.txt sample-board.txt)
veldir_windows_text(${PROJECT_SOURCE_DIR}/docs/windows/veldir-nightly.cmd veldir-nightly.cmd)
veldir_windows_text(${PROJECT_SOURCE_DIR}/docs/veldir-list.schema.json veldir-list.schema.json)
foreach(name veldir veldir-explain veldir-board)
  set(page ${PROJECT_BINARY_DIR}/docs/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.1.in ${page} @ONLY)
  veldir_windows_text(${page} ${name}-manual.txt MANUAL_PAGE)
endforeach()
# Without groff the programs still build; only the package cannot be made, and says why.
if(VELDIR_GROFF)
  add_custom_target(veldir_package_texts ALL DEPENDS ${veldir_package_texts})
  add_dependencies(veldir_programs veldir_package_texts)
else()
  install(CODE "message(FATAL_ERROR \"groff is not installed (groff-base): the package's \
manual pages cannot be rendered\")")
endif()

install(TARGETS veldir veldir-explain veldir-board RUNTIME DESTINATION .)
install(FILES ${veldir_package_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME veldir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME veldir-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
