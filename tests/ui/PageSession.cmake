# One page's scripted session through the host, then its shots against their reviewed
# pictures (KORA_SCAN, COMPARE, ROOT, SCRIPT, SHOTS, GOLDEN and the shots' NAMES).
file(REMOVE_RECURSE "${SHOTS}")
file(MAKE_DIRECTORY "${SHOTS}")
execute_process(COMMAND "${KORA_SCAN}" --root "${ROOT}" --ui "${SCRIPT}" --shots "${SHOTS}" --out "${SHOTS}/scan.png"
  RESULT_VARIABLE session)
if(NOT session EQUAL 0)
  message(FATAL_ERROR "the session of ${SCRIPT} ended with ${session}")
endif()
execute_process(COMMAND "${COMPARE}" "${GOLDEN}" "${SHOTS}" ${NAMES} RESULT_VARIABLE compared)
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "shots of ${SCRIPT} differ from their pictures in ${GOLDEN}")
endif()
