# Run by CPack after it packed the zip: CPack stores the members in the order
# the file system lists them, with the builder's user id and the local time,
# so the zip is written again in a fixed form.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
if(NOT CPACK_DZ_PYTHON)
  message(FATAL_ERROR "python3 is needed to pack the zip (scripts/deps.sh installs it)")
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_DZ_PYTHON} ${CPACK_DZ_SOURCE_DIR}/packaging/repack-zip.py ${zip}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "repacking ${zip} failed")
  endif()
endforeach()
