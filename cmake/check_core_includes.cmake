# cmake -DQM_LAYERING_TABLE=<table> -P check_core_includes.cmake
#
# Reads the "core/..." include lines of every file of every core part and fails, with
# one line per fault, when a file includes a header of a part that its own part does
# not name in DEPS, or when a part names in DEPS a core part none of whose headers it
# includes, or when a file includes a header of a folder of src/ above the core (the
# programs and their shared pieces). The table is written at configure time by
# CoreLayering.cmake.

cmake_minimum_required(VERSION 3.25)

include(${QM_LAYERING_TABLE})

set(violation_count 0)
foreach(part IN LISTS QM_PARTS)
  set(included_parts "")
  foreach(file IN LISTS QM_FILES_${part})
    file(RELATIVE_PATH shown ${QM_SOURCE_DIR} ${file})
    file(STRINGS ${file} upward REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS upward)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(([A-Za-z0-9_]+)/[^\"]*)\".*$" "\\1;\\2" found "${line}")
      list(GET found 0 header)
      list(GET found 1 folder)
      if(NOT folder STREQUAL "core" AND IS_DIRECTORY ${QM_SOURCE_DIR}/src/${folder})
        message(NOTICE "${shown}: #include \"${header}\" is a header of src/${folder}/, above the core: "
                       "a core part includes only headers of the core.")
        math(EXPR violation_count "${violation_count} + 1")
      endif()
    endforeach()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]core/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">].*$" "\\1" header "${line}")
      set(owner "${QM_OWNER_${header}}")
      list(APPEND included_parts ${owner})
      # A header that no part owns does not exist; the compiler says so.
      if(NOT owner OR owner STREQUAL part OR owner IN_LIST QM_DEPS_${part})
        continue()
      endif()
      # One unwrapped line per include, so that it reads whole wherever the build prints it.
      message(NOTICE "${shown}: #include \"${header}\" is a header of ${owner}, which ${part} does not depend on: "
                     "add ${owner} to the DEPS of ${part} in ${QM_LISTS_${part}}, or drop the include.")
      math(EXPR violation_count "${violation_count} + 1")
    endforeach()
  endforeach()
  # DEPS name real ties only: a core part named there has a header included here.
  foreach(dep IN LISTS QM_DEPS_${part})
    if(NOT dep IN_LIST included_parts)
      message(NOTICE "${QM_LISTS_${part}}: ${part} names ${dep} in its DEPS but includes none of its headers: "
                     "drop it from the DEPS.")
      math(EXPR violation_count "${violation_count} + 1")
    endif()
  endforeach()
endforeach()

if(violation_count GREATER 0)
  message(FATAL_ERROR "${violation_count} include(s) or tie(s) of core parts against the layering (see above).")
endif()
