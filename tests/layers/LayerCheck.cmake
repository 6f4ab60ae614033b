# Fails when a folder includes a header of a layer it must not see:
#   base/                  nothing of sdk/, host/, plugin/, ui/, tasks/
#   sdk/                   nothing of base/, host/, plugin/, ui/, tasks/
#   plugin/, ui/, tasks/   the host only through sdk/ (nothing of host/)
#   host/                  nothing of plugin/, ui/, tasks/
# and when any of them includes a header by a path with "..".
#
#   ROOT  the source tree to check
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(forbidden_base   sdk host plugin ui tasks)
set(forbidden_sdk    base host plugin ui tasks)
set(forbidden_plugin host)
set(forbidden_ui     host)
set(forbidden_tasks  host)
set(forbidden_host   plugin ui tasks)

set(faults "")
foreach(layer base sdk plugin ui tasks host)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}"
       "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.inc")
  foreach(source ${sources})
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      if(header MATCHES "(^|/)\\.\\.(/|$)")
        string(APPEND faults "  ${source} includes ${header} (a path with \"..\")\n")
        continue()
      endif()
      foreach(other ${forbidden_${layer}})
        if(header MATCHES "^${other}/")
          string(APPEND faults "  ${source} includes ${header} (${layer}/ must not see ${other}/)\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the dependency directions:\n${faults}")
endif()
