# Run by CPack on the staged tree of the .deb, before it is packed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc ${CPACK_TEMPORARY_DIRECTORY}/usr/share/doc/diriduzede)
set(man ${CPACK_TEMPORARY_DIRECTORY}/usr/share/man)
foreach(f ${man}/man1/diriduzede.1 ${man}/man1/diriduzede-sim.1 ${man}/man5/diriduzede-station.5
          ${man}/man5/diriduzede-rules.5 ${doc}/changelog)
  execute_process(COMMAND gzip -9n ${f} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${f} failed")
  endif()
endforeach()
