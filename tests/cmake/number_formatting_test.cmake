# cmake -DQM_REPO_DIR=<repository> -P number_formatting_test.cmake
#
# Numbers reach files, reports, JSON and the programs' output only through
# core/base/number_text.h: printf-style conversions of numbers and std::to_string
# follow the C library's locale, which the windowed program sets from the user's.
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources ${QM_REPO_DIR}/src/*.cpp ${QM_REPO_DIR}/src/*.h)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "printf|to_string")
  foreach(line IN LISTS lines)
    if(line MATCHES "std::to_string\\(" OR line MATCHES "printf[^;]*%[-+ #0-9.*]*(hh|h|ll|l|j|z|t|L)?[diouxXeEfFgGaA]")
      file(RELATIVE_PATH name ${QM_REPO_DIR} ${source})
      string(STRIP "${line}" line)
      string(APPEND found "${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Numbers formatted by the locale-dependent C library (use core/base/number_text.h):\n${found}")
endif()
