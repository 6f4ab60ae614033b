# Pictures of the author's road, taken in the stand-in host: the plug-in is
# loaded by acrohost, a sample document is opened, "Save encrypted document"
# is chosen from the File menu, and each dialog is drawn as the author meets
# it (the security dialog, the permissions dialog, the permissions dialog
# after a change), in English and German. The passwords come from a test key
# written for this run; no dialog on the road shows them.
#
#   cmake -DACROHOST=... -DPLUGINS=... -DQPDF=... -DOUTPUT=... -DWORK=... [-DRUN_WITH_XVFB=...]
#         -P RoadPictures.cmake
#
# With RUN_WITH_XVFB (the path of tests/ui/RunWithXvfb.sh), where Xvfb is
# installed, the host runs on a virtual X server of its own, as on a desktop
# without a theme (Qt's own 9 pt font); else on Qt's offscreen platform,
# whose font is larger (12 pt) than a desktop's.
#
# Writes OUTPUT/road_<step>_<en|de>.png and OUTPUT/road_menus.txt (the host's
# menus and toolbar with the command, as `menus` and `toolbar` list them).
foreach(variable ACROHOST PLUGINS QPDF OUTPUT WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RoadPictures.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config/PlimoPdf" "${OUTPUT}")
file(CHMOD "${WORK}/config/PlimoPdf" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# A test key, for the pictures only.
file(WRITE "${WORK}/config/PlimoPdf/password.key"
     "726f6164207069637475726573206f6e6c792c206e6f742061207265616c210a\n")
file(CHMOD "${WORK}/config/PlimoPdf/password.key" PERMISSIONS OWNER_READ OWNER_WRITE)
file(WRITE "${WORK}/sample.raw"
     "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
     "trailer << /Root 1 0 R /Size 4 >>\n%%EOF\n")
execute_process(COMMAND "${QPDF}" "${WORK}/sample.raw" "${WORK}/sample.pdf" RESULT_VARIABLE result
                OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS "${WORK}/sample.pdf")
  message(FATAL_ERROR "qpdf could not write the sample document (${result})")
endif()

find_program(xvfb Xvfb)
if(RUN_WITH_XVFB AND xvfb)
  # The longest time that one language's road may take.
  set(server sh "${RUN_WITH_XVFB}" 120)
  set(platform xcb)
else()
  set(server)
  set(platform offscreen)
endif()

foreach(language en de)
  if(language STREQUAL "en")
    set(lang "C")
  else()
    set(lang "de_DE.UTF-8")
  endif()
  file(WRITE "${WORK}/road_${language}.txt"
       "open ${WORK}/sample.pdf\n"
       "menus\n"
       "toolbar\n"
       "dialog-picture FrmSecurity ${OUTPUT}/road_1_security_${language}.png\n"
       "dialog-click FrmSecurity viewPermissions\n"
       "dialog-picture FrmPermissions ${OUTPUT}/road_2_permissions_${language}.png\n"
       "dialog-tick FrmPermissions copying\n"
       "dialog-picture FrmPermissions ${OUTPUT}/road_3_permissions_changed_${language}.png\n"
       "dialog-click FrmPermissions ok\n"
       "dialog-click FrmSecurity ok\n"
       "answer-save ${WORK}/protected_${language}.pdf\n"
       "exec VEXA:SaveEncPDF\n")
  execute_process(
    COMMAND ${server} "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${WORK}/config" "QT_QPA_PLATFORM=${platform}"
            "LANG=${lang}" LC_ALL= LC_MESSAGES=
            "${ACROHOST}" --plugins "${PLUGINS}" --dialog-timeout 10 run "${WORK}/road_${language}.txt"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the road in ${language} failed (${result}):\n${out}\n${err}")
  endif()
  foreach(step 1_security 2_permissions 3_permissions_changed)
    if(NOT EXISTS "${OUTPUT}/road_${step}_${language}.png")
      message(FATAL_ERROR "no picture road_${step}_${language}.png:\n${out}")
    endif()
  endforeach()
  if(NOT EXISTS "${WORK}/protected_${language}.pdf")
    message(FATAL_ERROR "the road in ${language} saved nothing:\n${out}")
  endif()
  if(language STREQUAL "en")
    # The menus and the toolbar with a document open, as the host lists them.
    set(listing "")
    string(REPLACE "\n" ";" lines "${out}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^(menu |  item |button )")
        string(APPEND listing "${line}\n")
      endif()
    endforeach()
    file(WRITE "${OUTPUT}/road_menus.txt" "${listing}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "Pictures of the road in ${OUTPUT}")
