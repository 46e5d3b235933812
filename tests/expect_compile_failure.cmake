# Compiles SOURCE twice, syntax only: as it stands it must compile; with -D${DEFINE} it must fail
# with MESSAGE among the compiler's words (so that it fails for that reason and no other).
# Arguments: -DCXX=compiler -DSOURCE=file -DDEFINE=name -DMESSAGE=text -DFLAGS=a;b;c
set(compile ${CXX} -std=c++20 -fsyntax-only ${FLAGS} ${SOURCE})
execute_process(COMMAND ${compile} RESULT_VARIABLE plain ERROR_VARIABLE plain_errors)
if(NOT plain EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile as it stands:\n${plain_errors}")
endif()
execute_process(COMMAND ${compile} -D${DEFINE} RESULT_VARIABLE refused ERROR_VARIABLE errors)
if(refused EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiles with ${DEFINE}: the check did not stop it")
endif()
string(FIND "${errors}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} with ${DEFINE} fails for another reason:\n${errors}")
endif()
message(STATUS "${SOURCE} with ${DEFINE} refused: ${MESSAGE}")
