# cmake -DLUPDATE=... -DCATALOGUE=... -DWORK=... "-DARGUMENTS=..." -P CheckCatalogue.cmake
#
# Fails when refreshing the catalogue from the sources would change it (a
# text without its entry, or an entry that no source has any more), or when
# an entry has no translation.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${CATALOGUE}" NAME)
set(copy "${WORK}/${name}")
file(COPY_FILE "${CATALOGUE}" "${copy}")
execute_process(COMMAND "${LUPDATE}" ${ARGUMENTS} -ts "${copy}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${result}")
endif()
file(READ "${CATALOGUE}" before)
file(READ "${copy}" after)
if(NOT before STREQUAL after)
  execute_process(COMMAND diff -u "${CATALOGUE}" "${copy}")
  message(FATAL_ERROR "${name} is not up to date with the sources: build the target lupdate")
endif()
foreach(mark "type=\"unfinished\"" "type=\"vanished\"" "type=\"obsolete\"")
  string(FIND "${after}" "${mark}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${name} has an entry marked ${mark}")
  endif()
endforeach()
