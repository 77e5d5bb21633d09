# cmake -DQM_REPO_DIR=<repository> -DQM_WORK_DIR=<scratch> -P windows_qt_kit_test.cmake
#
# The windows-qt preset without a Qt kit for Windows stops the configure with a message that
# names what is missing and how to give it: once with no kit named, once with a folder that
# holds none. Skipped without the MinGW-w64 cross compiler.
cmake_minimum_required(VERSION 3.25)

find_program(mingw x86_64-w64-mingw32-g++-posix)
if(NOT mingw)
  message("QM_SKIP: no MinGW-w64 cross compiler")
  return()
endif()
file(REMOVE_RECURSE ${QM_WORK_DIR})
file(MAKE_DIRECTORY ${QM_WORK_DIR}/empty-kit)

set(kit_none "")
set(said_none "needs a Qt 6 kit for Windows" "QM_QT_WINDOWS_KIT names none")
set(kit_empty ${QM_WORK_DIR}/empty-kit)
set(said_empty "No Qt 6 kit for Windows in QM_QT_WINDOWS_KIT (${QM_WORK_DIR}/empty-kit)"
               "lib/cmake/Qt6/Qt6Config.cmake is missing")
foreach(case IN ITEMS none empty)
  set(ENV{QM_QT_WINDOWS_KIT} "${kit_${case}}")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset windows-qt -B ${QM_WORK_DIR}/build --fresh
                  WORKING_DIRECTORY ${QM_REPO_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "configured without a Qt kit for Windows (QM_QT_WINDOWS_KIT='${kit_${case}}')")
  endif()
  # CMake wraps the message's lines: compare with the spaces run together.
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  foreach(part IN LISTS said_${case} ITEMS "set QM_QT_WINDOWS_KIT to its folder")
    string(FIND "${said}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the message does not say '${part}' (QM_QT_WINDOWS_KIT='${kit_${case}}'):\n${err}")
    endif()
  endforeach()
endforeach()
