# Compresses a manual page or the changelog for installation:
#   cmake -DINPUT=... -DOUTPUT=... [-DGZIP=...] -P this
# gzip -n keeps the name and the time out of the header, so the package's bytes do not change from
# one build to the next; without gzip, CMake's own archiver writes the same format.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "compress_page.cmake needs -DINPUT=<page> and -DOUTPUT=<page>.gz")
endif()
if(GZIP)
  execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip failed on ${INPUT}: ${result}")
  endif()
else()
  file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip
       COMPRESSION_LEVEL 9)
endif()
