# cmake -DQM_REPO_DIR=<repository> -DQM_WORK_DIR=<scratch folder> -P core_layering_test.cmake
#
# Builds the small core in tests/data/core_layering and expects the layering check to
# stop the build with one line naming the file, the include and the missing dependency,
# one naming the dependency that is declared but not used, one naming the include of a
# header above the core, and nothing about the include that the DEPS allow.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${QM_WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${QM_REPO_DIR}/tests/data/core_layering -B ${QM_WORK_DIR}
                        -DQM_REPO_DIR=${QM_REPO_DIR}
                RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The fixture does not configure:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${QM_WORK_DIR}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${QM_WORK_DIR})

set(expected
  "src/core/high/high.cpp: #include \"core/pair/top.h\" is a header of qm_top, which qm_high does not depend on: \
add qm_top to the DEPS of qm_high in src/core/high/CMakeLists.txt, or drop the include."
  "src/core/pair/CMakeLists.txt: qm_top names qm_low in its DEPS but includes none of its headers: drop it from the DEPS."
  "src/core/pair/low.cpp: #include \"tool/tool.h\" is a header of src/tool/, above the core: \
a core part includes only headers of the core.")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND missing "${line}\n")
  endif()
endforeach()
string(FIND "${output}" "core/pair/low.h\" is a header" allowed_reported)
if(built EQUAL 0 OR missing OR NOT allowed_reported EQUAL -1)
  message(FATAL_ERROR "Expected a failed build reporting only\n${missing}got (exit ${built}):\n${output}")
endif()
