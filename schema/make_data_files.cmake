# Makes the starter data files that are missing. Files that exist hold the
# shop's data and are never replaced by a build; remake them by hand with
# "tavk-initdb --force" (which empties them).
foreach(kind main local)
  if(kind STREQUAL "main")
    set(file ${DATA_DIR}/tavk.db)
  else()
    set(file ${DATA_DIR}/local.db)
  endif()
  if(NOT EXISTS ${file})
    file(MAKE_DIRECTORY ${DATA_DIR})
    execute_process(COMMAND ${INITDB} --${kind} ${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "tavk-initdb could not make ${file}")
    endif()
    message(STATUS "Made the starter data file ${file}")
  endif()
endforeach()
