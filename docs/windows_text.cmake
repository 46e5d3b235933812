# Writes a text file for the Windows package: a manual page rendered by groff to plain text, or a
# text file (README, LICENSE) as it is; either way with CR LF line ends, Windows' own.
#   cmake -DINPUT=... -DOUTPUT=... [-DGROFF=<groff>] -P this
# groff renders for a plain ASCII terminal: -Tascii, and grotty told to draw no bold, underline or
# other overstrike (-b -u -o) and to use no SGR escape sequences (-c), so no backspace or escape
# byte is left in the text.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "windows_text.cmake needs -DINPUT=<file> and -DOUTPUT=<file>")
endif()
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-c -P-b -P-u -P-o "${INPUT}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "groff failed on ${INPUT}: ${result}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
