# Run by CPack on the staged tree of each package, before it is packed: the
# same tree gives the same bytes, whatever the umask, the clock and the order
# the files were installed in. CPack writes the members sorted, owned by root
# and stamped with SOURCE_DATE_EPOCH, which cpack-project.cmake has set.
set(tree ${CPACK_TEMPORARY_DIRECTORY})

# The manual pages carry the date of the source they were built from.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  string(TIMESTAMP month "%B" UTC)
  string(TIMESTAMP day "%d" UTC)
  string(TIMESTAMP year "%Y" UTC)
  string(TIMESTAMP iso "%Y-%m-%d" UTC)
  math(EXPR day "${day}")
  file(GLOB_RECURSE pages LIST_DIRECTORIES false ${tree}/*/share/man/man*/*)
  foreach(page IN LISTS pages)
    if(NOT IS_SYMLINK ${page} AND NOT page MATCHES "\\.gz$")
      file(READ ${page} text)
      # mdoc's .Dd line, or the third argument of man's .TH line.
      string(REGEX REPLACE "(^|\n)\\.Dd [^\n]*" "\\1.Dd ${month} ${day}, ${year}" text "${text}")
      string(REGEX REPLACE "(^|\n)(\\.TH[ ]+(\"[^\"\n]*\"|[^ \n]+)[ ]+(\"[^\"\n]*\"|[^ \n]+)[ ]+)(\"[^\"\n]*\"|[^ \n]+)"
             "\\1\\2\"${iso}\"" text "${text}")
      file(WRITE ${page} "${text}")
    endif()
  endforeach()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  # Debian wants the manual pages and the changelog compressed; -n keeps the
  # name and the time out of the gzip header.
  file(GLOB_RECURSE pages LIST_DIRECTORIES false ${tree}/usr/share/man/*)
  foreach(f IN LISTS pages ITEMS ${tree}/usr/share/doc/diriduzede/changelog)
    if(NOT IS_SYMLINK ${f} AND NOT f MATCHES "\\.gz$")
      execute_process(COMMAND gzip -9n ${f} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "gzip ${f} failed")
      endif()
    endif()
  endforeach()
endif()

# The modes: 0755 for folders and programs, 0644 for the rest.
execute_process(COMMAND chmod -R u=rwX,go=rX ${tree} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "chmod of ${tree} failed")
endif()
