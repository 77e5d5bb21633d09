# The configurator's windows in the Windows build need a Qt 6 kit for Windows built with
# MinGW-w64, which Debian does not have: it is named by QM_QT_WINDOWS_KIT (the folder holding
# lib/cmake/Qt6), and Qt's tools of this system (moc, uic, rcc of Debian's Qt 6, the same
# version as the kit) run during the build. Without the kit the configure stops here and says
# what is missing.

set(QM_QT_WINDOWS_KIT "" CACHE PATH "Qt 6 kit for Windows (MinGW-w64): the folder holding lib/cmake/Qt6")
set(qm_qt_kit_help "Install a Qt 6 kit for Windows built with MinGW-w64 (the version of Debian's own Qt 6, whose \
tools the build runs) and set QM_QT_WINDOWS_KIT to its folder, the one holding lib/cmake/Qt6; or build the Windows \
programs without the windows (the windows preset, QM_BUILD_UI=OFF).")
if(QM_QT_WINDOWS_KIT STREQUAL "")
  message(FATAL_ERROR "The configurator for Windows needs a Qt 6 kit for Windows, which Debian does not have, and "
                      "QM_QT_WINDOWS_KIT names none. ${qm_qt_kit_help}")
endif()
if(NOT EXISTS "${QM_QT_WINDOWS_KIT}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt 6 kit for Windows in QM_QT_WINDOWS_KIT (${QM_QT_WINDOWS_KIT}): "
                      "lib/cmake/Qt6/Qt6Config.cmake is missing. ${qm_qt_kit_help}")
endif()
list(APPEND CMAKE_PREFIX_PATH ${QM_QT_WINDOWS_KIT})
