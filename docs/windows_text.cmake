# Writes a text file for the Windows package: a manual page rendered by groff to plain text, or a
# text file (README, LICENSE) as it is; either way with CR LF line ends, Windows' own.
#   cmake -DINPUT=... -DOUTPUT=... [-DGROFF=<groff>] -P this
# groff renders a page's Windows text (-rwindows=1: the page's .if \n[windows] parts in place of
# the .if !\n[windows] ones) for a plain ASCII terminal: -Tascii, and grotty told to draw no
# bold, underline or other overstrike (-b -u -o) and to use no SGR escape sequences (-c), so no
# backspace or escape byte is left in the text.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "windows_text.cmake needs -DINPUT=<file> and -DOUTPUT=<file>")
endif()
if(GROFF)
  execute_process(COMMAND "${GROFF}" -ww -man -Tascii -rwindows=1 -P-c -P-b -P-u -P-o "${INPUT}"
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE result)
  # A warning is a fault of the Windows text (a character ASCII lacks, a request groff cannot
  # follow), which the Linux page's check (tests/install_test.sh) does not see.
  if(NOT result EQUAL 0 OR warnings)
    message(FATAL_ERROR "groff failed on ${INPUT}: ${result}\n${warnings}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
