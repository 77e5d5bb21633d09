# The libraries of the Windows cross build, built from Debian's own sources (see
# scripts/install-windows-deps.sh): pugixml from `apt-get source pugixml`, GoogleTest from
# the googletest package's /usr/src tree. Both static, like the programs.

file(GLOB qm_pugixml_sources ${PROJECT_SOURCE_DIR}/build-windows-deps/pugixml-*/src/pugixml.cpp)
set(QM_PUGIXML_SOURCE "${qm_pugixml_sources}" CACHE FILEPATH "pugixml.cpp of Debian's pugixml source package")
if(NOT EXISTS "${QM_PUGIXML_SOURCE}")
  message(FATAL_ERROR "No pugixml source: run scripts/install-windows-deps.sh, or set QM_PUGIXML_SOURCE")
endif()
get_filename_component(qm_pugixml_dir ${QM_PUGIXML_SOURCE} DIRECTORY)
add_library(qm_pugixml STATIC ${QM_PUGIXML_SOURCE})
target_include_directories(qm_pugixml SYSTEM PUBLIC ${qm_pugixml_dir})
add_library(pugixml::pugixml ALIAS qm_pugixml)

if(QM_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest names its targets GTest::* itself.
endif()
