# Installs the build into a fresh prefix below WORK and carries out the
# sample task file with the installed acrohost and its default plug-in
# folder; the protected files must need a password (asked of qpdf).
#
#   BUILD     the build folder
#   WORK      a folder of this test's own (emptied first)
#   EXAMPLES  the examples/ folder (the task file and its documents)
#   QPDF      the qpdf program
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(run "${WORK}/run")
file(MAKE_DIRECTORY "${run}/protected" "${WORK}/config")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

foreach(file bin/acrohost lib/plimopdf/PlimoPdf.so lib/plimopdf/PlimoPdf_de.qm
             lib/plimopdf/qt_de.qm lib/plimopdf/PliMoSave.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(COPY "${EXAMPLES}/Task1.vbc" "${EXAMPLES}/documents" DESTINATION "${run}")
file(WRITE "${WORK}/script.txt" "idle 7\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${WORK}/config" QT_QPA_PLATFORM=offscreen
          "${prefix}/bin/acrohost" run "${WORK}/script.txt"
  WORKING_DIRECTORY "${run}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed acrohost failed (${status}):\n${out}${err}")
endif()

file(STRINGS "${run}/Task1.vbc" state REGEX "^State=")
if(NOT state STREQUAL "State=Finished")
  file(READ "${run}/Task1.vbc" task)
  message(FATAL_ERROR "the task did not finish:\n${task}\n${out}${err}")
endif()

file(GLOB documents RELATIVE "${run}/documents" "${run}/documents/*.pdf")
if(NOT documents)
  message(FATAL_ERROR "no sample documents in ${EXAMPLES}/documents")
endif()
foreach(document ${documents})
  # Exit status 0: the file is encrypted and opens only with a password.
  execute_process(COMMAND "${QPDF}" --requires-password "${run}/protected/${document}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "protected/${document} does not need a password (qpdf: ${status})")
  endif()
endforeach()
