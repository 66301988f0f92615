# Run by CPack on the files it has staged, before it packs them: strips the programs as Debian's
# own packaging does, with the sections that only tell how they were built (.comment, .note).
file(GLOB programas "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(programa ${programas})
  execute_process(
    COMMAND ${CPACK_VALIDADOR_STRIP} --remove-section=.comment --remove-section=.note ${programa}
    RESULT_VARIABLE resultado)
  if(resultado)
    message(FATAL_ERROR "strip falhou em ${programa}: ${resultado}")
  endif()
endforeach()
