# Read by CPack before it packs: every time stamp in the packages is
# SOURCE_DATE_EPOCH, the last commit's time unless it is set.
include(${CPACK_DZ_SOURCE_DIR}/cmake/source-date-epoch.cmake)
dz_export_source_date_epoch(${CPACK_DZ_SOURCE_DIR})
