# Checks that includes point down only: cmake -DROOT=<source dir> -P this file.
# Each folder below has a rank; a file may include its own folder and folders
# of a lower rank, never one of its own rank or above. The business areas
# know the core and the platform but no other area.
set(_layers
  "platform=0"
  "core/services=1"
  "core/shell=2"
  "core/dialogs=3"
  "core/screens=4"
  "core/admin=4"
  "core=5"
  "stock=6" "sales=6" "finance=6" "service=6" "production=6" "reports=6")

function(_rank_of path out_rank out_room)
  set(_best_len -1)
  set(_rank "")
  set(_room "")
  foreach(_l IN LISTS _layers)
    string(REPLACE "=" ";" _pair "${_l}")
    list(GET _pair 0 _dir)
    list(GET _pair 1 _r)
    string(LENGTH "${_dir}" _len)
    string(FIND "${path}" "${_dir}/" _at)
    if(_at EQUAL 0 AND _len GREATER _best_len)
      set(_best_len ${_len})
      set(_rank ${_r})
      set(_room ${_dir})
    endif()
  endforeach()
  set(${out_rank} "${_rank}" PARENT_SCOPE)
  set(${out_room} "${_room}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${ROOT}
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/core/*.h ${ROOT}/core/*.cpp
  ${ROOT}/stock/*.h ${ROOT}/stock/*.cpp ${ROOT}/sales/*.h ${ROOT}/sales/*.cpp
  ${ROOT}/finance/*.h ${ROOT}/finance/*.cpp ${ROOT}/service/*.h ${ROOT}/service/*.cpp
  ${ROOT}/production/*.h ${ROOT}/production/*.cpp ${ROOT}/reports/*.h ${ROOT}/reports/*.cpp)
set(_bad "")
foreach(_f IN LISTS _files)
  _rank_of("${_f}" _from _from_room)
  file(STRINGS ${ROOT}/${_f} _incs REGEX "^#include \"[a-z_/]+\\.h\"")
  foreach(_i IN LISTS _incs)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _target "${_i}")
    _rank_of("${_target}" _to _to_room)
    if(_to STREQUAL "" OR _to_room STREQUAL _from_room)
      continue()
    endif()
    if(NOT _to LESS _from)
      string(APPEND _bad "  ${_f} includes ${_target}\n")
    endif()
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "Includes that point up or sideways:\n${_bad}")
endif()
message(STATUS "include layers: every include points down")
