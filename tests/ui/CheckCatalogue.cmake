# cmake -DLUPDATE=... -DCATALOGUE=... -DWORK=... "-DARGUMENTS=..." -P CheckCatalogue.cmake
#
# Fails when a translation lacks a placeholder (%1 ... %9) of its text or
# adds one, or has a mnemonic mark ("&") where its text has none or none
# where its text has one; when refreshing the catalogue from the sources
# would change it (a text without its entry, or an entry that no source has
# any more); or when an entry has no translation.
#
# ENTRIES_ONLY=ON checks the entries alone (no lupdate).
file(READ "${CATALOGUE}" catalogue)
# A ";" would split the list of entries.
string(REPLACE ";" "{semicolon}" catalogue "${catalogue}")
# The texts hold no "<" (it is written "&lt;"), so a message is matched
# from its source to its translation without crossing into the next one.
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation[^>]*>[^<]*</translation>"
       entries "${catalogue}")
set(faults "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" source "${entry}")
  string(REGEX REPLACE "^.*<translation[^>]*>([^<]*)</translation>$" "\\1" translation "${entry}")
  if(translation STREQUAL "")
    continue()  # reported below as unfinished
  endif()
  string(REPLACE "{semicolon}" ";" shown "${source}")
  string(REPLACE "&quot;" "\"" shown "${shown}")
  string(REPLACE "&amp;" "&" shown "${shown}")
  foreach(text source translation)
    string(REGEX MATCHALL "%[1-9]" marks "${${text}}")
    list(SORT marks)
    list(REMOVE_DUPLICATES marks)
    set(${text}_placeholders "${marks}")
    # A "&" of a mnemonic; "&&" stands for a plain "&".
    string(REPLACE "&amp{semicolon}&amp{semicolon}" "" plain "${${text}}")
    string(REGEX MATCHALL "&amp{semicolon}" marks "${plain}")
    list(LENGTH marks ${text}_mnemonics)
  endforeach()
  if(NOT source_placeholders STREQUAL translation_placeholders)
    string(APPEND faults "  placeholders \"${source_placeholders}\" against \"${translation_placeholders}\": ${shown}\n")
  endif()
  if(source_mnemonics EQUAL 0 AND NOT translation_mnemonics EQUAL 0)
    string(APPEND faults "  a mnemonic that the text has not: ${shown}\n")
  elseif(NOT source_mnemonics EQUAL 0 AND NOT translation_mnemonics EQUAL 1)
    string(APPEND faults "  ${translation_mnemonics} mnemonics for one: ${shown}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "Translations that do not match their texts:\n${faults}")
endif()
if(ENTRIES_ONLY)
  return()
endif()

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
