# Where `cmake --install` (and so the package) puts Vellorin, under any
# prefix. Nothing installed refers to the build or source tree: the programs
# link no library of ours at run time, and the context-menu command names the
# running program file.
include(GNUInstallDirs)

# Folders made along the way are world-readable whatever the umask, as a
# package's must be.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vellorin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A build without the windowed program still installs the CLI with its page.
if(TARGET vellorin)
  install(TARGETS vellorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(NOT UNIX OR APPLE)
  return()
endif()

set(_data_source ${PROJECT_SOURCE_DIR}/data)
set(_data_build ${PROJECT_BINARY_DIR}/data)
install(FILES ${_data_build}/man/vellorin-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET vellorin)
  install(FILES ${_data_build}/man/vellorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_data_source}/${VELLORIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_data_build}/${VELLORIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${_data_source}/icons/vellorin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${_data_source}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          FILES_MATCHING PATTERN "*.png")
endif()
