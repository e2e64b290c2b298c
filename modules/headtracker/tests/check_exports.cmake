# Checks that the library's dynamic symbol table defines exactly its 13 entry
# points: cmake -DLIBRARY=... -DNM=... -P check_exports.cmake
set(expected
  kw_freespace_attachDevice kw_freespace_attachedDeviceCount kw_freespace_attachedDeviceId
  kw_freespace_detachDevice kw_freespace_getHeadTrackingState kw_freespace_headTrackingRecenter
  kw_freespace_isDeviceAttached kw_freespace_queryDeviceIdsList kw_freespace_queryDeviceInfo
  kw_freespace_queryDevicesList kw_freespace_setHeadTrackingState kw_freespace_startEngine
  kw_freespace_stopEngine)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ ]+)$")
    list(APPEND found ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "defined dynamic symbols differ:\n  found:    ${found}\n  expected: ${expected}")
endif()
list(LENGTH found n)
message(STATUS "${n} entry points, nothing else")
