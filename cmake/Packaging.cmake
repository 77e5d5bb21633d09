# Install rules and packages.
#
# Two layouts of the same programs:
# - component "debian" (the default install and the Debian package): the programs and the
#   shipped languages in libexec/quillmere, and a launcher in bin that gives each user a
#   workspace of their own (packaging/quillmere-launcher), with the menu entry, icon,
#   AppStream metainfo, manual pages and bash completion under share;
# - component "portable" (the tarball): the programs and LANGUAGE at the top of the folder,
#   which is the workspace itself: unpack it and start the programs from there.
# The Windows build makes a zip of the portable layout instead (WindowsPackaging.cmake).

set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "The Quillmere developers")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <quillmere@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the DALI / Serial - Converter")
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()

set(QM_APP_ID org.quillmere.Quillmere)
set(QM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QM_PROGRAM_DIR libexec/quillmere)

set(qm_installed_programs quillmere-cli ethernet_update converter-sim)
if(QM_BUILD_UI)
  list(PREPEND qm_installed_programs quillmere)
endif()

foreach(layout IN ITEMS debian portable)
  if(layout STREQUAL "debian")
    set(destination ${QM_PROGRAM_DIR})
    set(exclude "")
  else()
    set(destination .)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  install(TARGETS ${qm_installed_programs} RUNTIME DESTINATION ${destination} COMPONENT ${layout} ${exclude})
  if(QM_BUILD_UI)
    install(TARGETS quillmere_http ethernet_update_window LIBRARY DESTINATION ${destination}
      COMPONENT ${layout} ${exclude})
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/languages/ DESTINATION ${destination}/LANGUAGE
    COMPONENT ${layout} ${exclude})
endforeach()

# The launcher, started by the names of the programs it runs.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
install(PROGRAMS ${QM_PACKAGING_DIR}/quillmere-launcher DESTINATION ${QM_PROGRAM_DIR} COMPONENT debian)
foreach(name IN ITEMS quillmere quillmere-cli)
  file(CREATE_LINK ../${QM_PROGRAM_DIR}/quillmere-launcher ${CMAKE_BINARY_DIR}/packaging/${name} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${name} DESTINATION bin COMPONENT debian)
endforeach()

install(FILES ${QM_PACKAGING_DIR}/${QM_APP_ID}.desktop DESTINATION share/applications COMPONENT debian)
install(FILES ${QM_PACKAGING_DIR}/${QM_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT debian)
install(FILES ${QM_PACKAGING_DIR}/${QM_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT debian)
install(FILES ${QM_PACKAGING_DIR}/quillmere-cli.bash-completion DESTINATION share/bash-completion/completions
  RENAME quillmere-cli COMPONENT debian)
install(FILES ${QM_PACKAGING_DIR}/copyright DESTINATION share/doc/quillmere COMPONENT debian)

# Debian wants the changelog and the manual pages compressed without a time stamp.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${QM_PACKAGING_DIR}/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${QM_PACKAGING_DIR}/changelog)
set(qm_packaging_outputs ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/quillmere COMPONENT debian)

# One manual page per program, made from its --help at build time.
set(qm_man_summary_quillmere "configurator of the DALI / Serial - Converter")
set(qm_man_summary_quillmere-cli "the configurator's steps without windows")
set(qm_man_summary_ethernet_update "writes a converter's flash as Ethernet_Update.xml describes")
set(qm_man_summary_converter-sim "plays a converter's boot loader on UDP")
foreach(program IN LISTS qm_installed_programs)
  set(page ${CMAKE_BINARY_DIR}/man/$<TARGET_FILE_NAME:${program}>.1.gz)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${program}.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=$<TARGET_FILE_NAME:${program}>
      "-DSUMMARY=${qm_man_summary_${program}}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page}
      -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/man/${program}.stamp
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page of ${program}" VERBATIM)
  list(APPEND qm_packaging_outputs ${CMAKE_BINARY_DIR}/man/${program}.stamp)
  install(FILES ${page} DESTINATION share/man/man1 COMPONENT debian)
endforeach()
add_custom_target(qm_packaging_files ALL DEPENDS ${qm_packaging_outputs})

set(CPACK_PACKAGE_FILE_NAME quillmere-${PROJECT_VERSION}-Linux)
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations (standard buttons, file dialogs in Italiano and Deutsch) are data
# files that no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Starts the maker's Windows Ethernet_Update.exe; the stand-in updater needs no Wine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS wine)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The lines after the summary; cpack indents them and writes an empty line as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmere configures the DALI / Serial - Converter (RX40516): its communication
parameters, the 64 DALI devices, the DALI-2 input rules and the function rules.
It compiles a project into the converter's bank files and updates the converter
over the network; quillmere-cli runs the same steps from scripts.

Each user gets a workspace of their own in ~/.local/share/quillmere.")
# Each generator packs its own layout (see CPackLayouts.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackLayouts.cmake)
include(CPack)
