# Shared build helpers of the project.

add_library(qm_warnings INTERFACE)
target_compile_options(qm_warnings INTERFACE -Wall -Wextra $<$<BOOL:${QM_WERROR}>:-Werror>
  # g++ 12 reports std::string assignments of short texts as overlapping copies in
  # optimised builds (a known false alarm); it stays a warning there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-error=restrict>)

add_library(qm_sanitizers INTERFACE)
if(QM_SANITIZE)
  target_compile_options(qm_sanitizers INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QM_FUZZ)
  # Coverage feedback for libFuzzer over all the code under test.
  target_compile_options(qm_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

# qm_core_part(<name> SOURCES ... [DEPS ...]): one subsystem of quillmere_core,
# an object library whose objects all end up in the static library quillmere_core.
function(qm_core_part name)
  cmake_parse_arguments(P "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${P_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC qm_warnings qm_sanitizers ${P_DEPS})
  target_compile_definitions(${name} PUBLIC
    QM_MAKER_WEB_SERVER="${QM_MAKER_WEB_SERVER}"
    QM_PROTECTION_CODE="${QM_PROTECTION_CODE}")
  set_property(GLOBAL APPEND PROPERTY QM_CORE_PARTS ${name})
endfunction()

# qm_ui_part(<name> SOURCES ... [DEPS ...]): one group of Qt windows; all groups
# together with src/ui/main.cpp make the program quillmere.
function(qm_ui_part name)
  cmake_parse_arguments(P "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${P_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets quillmere_core ${P_DEPS})
  set_property(GLOBAL APPEND PROPERTY QM_UI_PARTS ${name})
endfunction()

# qm_add_gtest(<name> SOURCES ... LIBS ...): a GoogleTest executable, registered with CTest.
function(qm_add_gtest name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC ${QM_BUILD_UI})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Programs with windows get their own main (see tests/support/gui_test_main.cpp).
  if("${P_LIBS}" MATCHES "qm_ui_|Qt6::")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/gui_test_main.cpp)
    target_compile_definitions(${name} PRIVATE QM_WITH_LEAK_CHECK=$<BOOL:${QM_SANITIZE}>)
    target_link_libraries(${name} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gmock qm_warnings qm_sanitizers)
  # The objects of a part come only with a direct tie: the Windows layers' shared part is one
  # that no test names.
  if(WIN32)
    target_link_libraries(${name} PRIVATE qm_platform_windows)
  endif()
  target_compile_definitions(${name} PRIVATE
    QM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QM_BIN_DIR="${QM_BIN_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # Under the emulator (Wine) a program runs all its tests in one start: a start costs more
    # than most tests. The prefix is made once per test run (tests/windows).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${QM_WINE_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${P_PROPERTIES})
  endif()
endfunction()

# qm_add_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>): with QM_FUZZ a libFuzzer
# binary; otherwise a replay program that the normal test run feeds the corpus to,
# so that every input once found stays a regression test.
function(qm_add_fuzzer name)
  cmake_parse_arguments(P "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(QM_FUZZ)
    add_executable(${name} ${P_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${P_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME ${name}.corpus COMMAND ${name} ${P_CORPUS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${P_LIBS} qm_warnings qm_sanitizers)
endfunction()

# qm_add_benchmark(<name> SOURCES ... LIBS ...): a Google Benchmark program (not a test).
function(qm_add_benchmark name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${P_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench AUTOMOC ${QM_BUILD_UI})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${P_LIBS} benchmark::benchmark qm_warnings)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/CoreLayering.cmake)
