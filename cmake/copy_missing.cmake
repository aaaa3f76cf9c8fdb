# Copies the files of SRC into DST that DST does not have yet: the print
# folder holds the shop's own changes to its templates, which no build may
# overwrite.
file(GLOB _files RELATIVE ${SRC} ${SRC}/*)
file(MAKE_DIRECTORY ${DST})
foreach(_f IN LISTS _files)
  if(NOT EXISTS ${DST}/${_f})
    file(COPY ${SRC}/${_f} DESTINATION ${DST})
  endif()
endforeach()
