# dz_source_date_epoch(<var> <source-dir>): the time every date and time stamp
# of a build takes, so that two builds of one commit give the same bytes.
# SOURCE_DATE_EPOCH when set, else the time of the last commit; empty when
# neither is known (a tree without its git history).
function(dz_source_date_epoch var source_dir)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    # The source's own history only, not that of a checkout it was unpacked in.
    execute_process(COMMAND git -C "${source_dir}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    file(REAL_PATH "${source_dir}" source_dir)
    if(rc EQUAL 0 AND top STREQUAL source_dir)
      execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0)
        set(epoch "")
      endif()
    endif()
  endif()
  if(NOT epoch STREQUAL "" AND NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
  endif()
  set(${var} "${epoch}" PARENT_SCOPE)
endfunction()

# dz_export_source_date_epoch(<source-dir>): sets SOURCE_DATE_EPOCH in this
# process's environment, for the tools it runs (ld, strip, CPack's archives).
function(dz_export_source_date_epoch source_dir)
  dz_source_date_epoch(epoch "${source_dir}")
  if(epoch STREQUAL "")
    message(WARNING "No SOURCE_DATE_EPOCH and no git history in ${source_dir}: "
                    "time stamps are today's, and two builds differ. "
                    "Set SOURCE_DATE_EPOCH to build the same bytes again.")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endfunction()
