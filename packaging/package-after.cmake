# Run by CPack after it packed: the umask shows in the modes of the .deb's ar
# members, and CPack stores a zip's members in the order the file system lists
# them, with the builder's user id and the local time. fixed-form.py puts both
# in one form.
if(NOT CPACK_DZ_PYTHON)
  message(FATAL_ERROR "python3 is needed to pack (scripts/deps.sh installs it)")
endif()
execute_process(COMMAND ${CPACK_DZ_PYTHON} ${CPACK_DZ_SOURCE_DIR}/packaging/fixed-form.py
                        ${CPACK_PACKAGE_FILES}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fixed-form.py ${CPACK_PACKAGE_FILES} failed")
endif()
