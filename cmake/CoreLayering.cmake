# The layering of the core, checked on every build: a file of a core part may include
# (as "core/<folder>/<header>") only headers of its own part and of the parts named
# in its own DEPS. Ties are not inherited: a part that includes a header of another
# names that part itself, even when one of its dependencies already depends on it.
#
# Which part a header belongs to: in a folder of one part, every header of the folder;
# in a folder of several parts, the part that lists the header in its SOURCES or lists
# the .cpp of the same name. A header there that no part claims stops the configure.
#
# The parts are read from the qm_core_part() declarations once all of them are made;
# the table of parts, files and ties goes into the build folder, and the include lines
# are read at build time (check_core_includes.cmake), whenever a core file changes.

set(QM_CORE_INCLUDE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_core_includes.cmake)

# Appends "<file>" to the files owned by `part` and records the part as the owner of
# the header "core/..." when the file is a header.
function(_qm_claim_file part file)
  set_property(GLOBAL APPEND PROPERTY QM_LAYERING_FILES_${part} ${file})
  if(file MATCHES "\\.h$")
    file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR}/src ${file})
    _qm_owner_of(${header} owner)
    if(owner AND NOT owner STREQUAL part)
      message(FATAL_ERROR "${header} is claimed by both ${owner} and ${part}: list it in the SOURCES of one.")
    endif()
    set_property(GLOBAL PROPERTY QM_LAYERING_OWNER_${header} ${part})
  endif()
endfunction()

function(_qm_owner_of header out)
  get_property(owner GLOBAL PROPERTY QM_LAYERING_OWNER_${header})
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The header and source files of `part`, absolute.
function(_qm_part_sources part out)
  get_target_property(dir ${part} SOURCE_DIR)
  get_target_property(sources ${part} SOURCES)
  set(files "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE file)
    list(APPEND files ${file})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(_qm_claim_listed_files part)
  _qm_part_sources(${part} files)
  foreach(file IN LISTS files)
    _qm_claim_file(${part} ${file})
    string(REGEX REPLACE "\\.cpp$" ".h" header ${file})
    if(NOT header STREQUAL file AND EXISTS ${header} AND NOT header IN_LIST files)
      _qm_claim_file(${part} ${header})
    endif()
  endforeach()
endfunction()

# Every header of a folder: claimed by the folder's only part, or by none.
function(_qm_claim_folder_headers dir parts_of_dir)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  list(LENGTH parts_of_dir part_count)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${header})
    _qm_owner_of(${name} owner)
    if(owner)
      continue()
    endif()
    if(part_count EQUAL 1)
      _qm_claim_file(${parts_of_dir} ${header})
    else()
      string(REPLACE ";" ", " names "${parts_of_dir}")
      message(SEND_ERROR "${name} belongs to no core part: the folder holds ${names}; "
                          "list the header in the SOURCES of the one it belongs to.")
    endif()
  endforeach()
endfunction()

# The core parts among the DEPS of `part`.
function(_qm_core_deps part parts out)
  get_target_property(links ${part} LINK_LIBRARIES)
  set(deps "")
  foreach(link IN LISTS links)
    if(link IN_LIST parts)
      list(APPEND deps ${link})
    endif()
  endforeach()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

function(_qm_check_core_layering)
  get_property(parts GLOBAL PROPERTY QM_CORE_PARTS)
  set(dirs "")
  foreach(part IN LISTS parts)
    _qm_claim_listed_files(${part})
    get_target_property(dir ${part} SOURCE_DIR)
    list(APPEND dirs ${dir})
    list(APPEND parts_in_${dir} ${part})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    _qm_claim_folder_headers(${dir} "${parts_in_${dir}}")
  endforeach()

  set(table "set(QM_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")\nset(QM_PARTS \"${parts}\")\n")
  set(all_files "")
  foreach(part IN LISTS parts)
    get_property(files GLOBAL PROPERTY QM_LAYERING_FILES_${part})
    list(REMOVE_DUPLICATES files)
    _qm_core_deps(${part} "${parts}" deps)
    get_target_property(dir ${part} SOURCE_DIR)
    file(RELATIVE_PATH lists_file ${PROJECT_SOURCE_DIR} ${dir}/CMakeLists.txt)
    string(APPEND table "set(QM_FILES_${part} \"${files}\")\nset(QM_DEPS_${part} \"${deps}\")\n"
                        "set(QM_LISTS_${part} \"${lists_file}\")\n")
    foreach(file IN LISTS files)
      file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR}/src ${file})
      if(file MATCHES "\\.h$")
        string(APPEND table "set(QM_OWNER_${header} ${part})\n")
      endif()
    endforeach()
    list(APPEND all_files ${files})
  endforeach()

  set(table_file ${CMAKE_BINARY_DIR}/core_layering.cmake)
  file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}")
  set(stamp ${CMAKE_BINARY_DIR}/core_layering.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DQM_LAYERING_TABLE=${table_file} -P ${QM_CORE_INCLUDE_CHECK_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${all_files} ${table_file} ${QM_CORE_INCLUDE_CHECK_SCRIPT}
    COMMENT "Checking the includes of the core parts against their DEPS"
    VERBATIM)
  add_custom_target(qm_core_layering DEPENDS ${stamp})
  # Before any part compiles, so that a forbidden include is reported as such.
  foreach(part IN LISTS parts)
    add_dependencies(${part} qm_core_layering)
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _qm_check_core_layering)
