# The Windows zip (`cpack --preset windows` after the Windows build): one folder that is the
# workspace, like the portable tarball on Linux. The programs lie side by side with LANGUAGE
# (the shipped languages) and MASTER (where the maker's firmware and web files go), so that
# unpacking it is the whole installation. With the windows (the windows-qt preset) the
# configurator and its modules come too; Qt's own DLLs are the kit's to add (see the README).

set(qm_windows_programs quillmere-cli ethernet_update converter-sim)
set(qm_windows_modules "")
if(QM_BUILD_UI)
  list(PREPEND qm_windows_programs quillmere)
  list(APPEND qm_windows_modules ethernet_update_window)
  if(TARGET quillmere_http)
    list(APPEND qm_windows_modules quillmere_http)
  endif()
endif()
install(TARGETS ${qm_windows_programs} RUNTIME DESTINATION .)
if(qm_windows_modules)
  install(TARGETS ${qm_windows_modules} LIBRARY DESTINATION .)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/languages/ DESTINATION LANGUAGE)
install(DIRECTORY DESTINATION MASTER)

# The zip packs the programs as the last build left them: cpack does not build the whole tree
# (the core's Windows tests included) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME quillmere-${PROJECT_VERSION}-Windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
