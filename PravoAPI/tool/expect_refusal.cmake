# Runs pravoctl with ARGS (comma-separated) and expects it to refuse them before it
# touches a card: exit status 2, the usage on stderr, nothing connected.
#   cmake -DPRAVOCTL=path -DARGS=--move,nan -P expect_refusal.cmake
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${PRAVOCTL} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "pravoctl ${ARGS}: exit status ${status}, expected 2\n${out}${err}")
endif()
if(NOT err MATCHES "usage: pravoctl")
  message(FATAL_ERROR "pravoctl ${ARGS}: no usage on stderr\n${err}")
endif()
if(out MATCHES "Connected")
  message(FATAL_ERROR "pravoctl ${ARGS}: connected a card before refusing\n${out}")
endif()
