# The Debian package: `cpack -G DEB` in a build folder (scripts/ci.d/deb.sh
# builds and checks it). Its dependencies come from the linked libraries
# (dpkg-shlibdeps); the copyright file and the changelog sit where Debian
# keeps them, in usr/share/doc/vellorin.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(VELLORIN_PACKAGE_MAINTAINER "${VELLORIN_MAKER_NAME} <maintainers@vellorin.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellorin)
set(CPACK_PACKAGE_VENDOR "${VELLORIN_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${VELLORIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELLORIN_MAKER_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-text index of a folder")
set(CPACK_PACKAGE_DESCRIPTION [=[
Vellorin writes a plain-text index of one folder into that folder: either
the files that match a wildcard mask, with their total size and count, or
the subfolders, optionally for the whole tree below. The index is laid out by
a template the user edits, with parameters for the entry, the folder's name,
the date and time, the total size and the count.

The windowed program, vellorin, has a Russian interface and adds its own
entry to the folder context menu of the common file managers. The command
vellorin-cli does the same run without a window, for scripts.]=])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET vellorin)
  # The window's icons are SVG, drawn by Qt's SVG plugins, which no program
  # links (so dpkg-shlibdeps cannot see them).
  # Qt's Russian texts are built into the program (ui/qt/), so no translations
  # package is needed.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
endif()

# Stripped as Debian strips its programs: also without the compiler's notes,
# which CPack's plain strip leaves.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program vellorin vellorin-cli)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        if(EXISTS \"\${file}\")
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                  \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()")
endif()

# The Debian documents: the copyright in machine-readable form, with the text
# of LICENSE, and the changelog, compressed reproducibly.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${_license}")
set(VELLORIN_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" _license "${_license}")
string(STRIP "${_license}" _license)
string(REGEX REPLACE "\n\n" "\n.\n" _license "${_license}")
string(REPLACE "\n" "\n " _license "${_license}")
set(VELLORIN_LICENSE_PARAGRAPH " ${_license}")
set(CPACK_DEBIAN_PACKAGE_VERSION ${CPACK_PACKAGE_VERSION})
set(_debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${_debian_docs}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${_debian_docs}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${_debian_docs}/changelog.Debian.gz
  COMMAND ${VELLORIN_GZIP} -9 -n -k -f ${_debian_docs}/changelog.Debian
  DEPENDS ${_debian_docs}/changelog.Debian
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(vellorin_debian_docs ALL DEPENDS ${_debian_docs}/changelog.Debian.gz)
install(FILES ${_debian_docs}/copyright ${_debian_docs}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellorin)

include(CPack)
