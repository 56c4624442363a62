# TagLib, which reads the music tags: the target vellorin_taglib.
#
# Linux links Debian's libtag1-dev. MinGW has no TagLib package, so Windows
# builds compile Debian's source package (scripts/fetch-taglib-source.sh puts
# it into .cache/taglib) as a static library, with this build's toolchain;
# so does the fuzz build, with VELLORIN_TAGLIB_CXX_FLAGS instrumenting it.
# Without TagLib (VELLORIN_WITH_TAGLIB=OFF) files read as having no tags.
option(VELLORIN_WITH_TAGLIB "Read music tags with TagLib" ON)
option(VELLORIN_TAGLIB_FROM_SOURCE "Compile TagLib from VELLORIN_TAGLIB_SOURCE_DIR" ${WIN32})
set(VELLORIN_TAGLIB_SOURCE_DIR "${PROJECT_SOURCE_DIR}/.cache/taglib"
    CACHE PATH "TagLib's sources, for the builds that compile it")
set(VELLORIN_TAGLIB_CXX_FLAGS "" CACHE STRING "Extra compiler flags for a TagLib compiled here")

if(NOT VELLORIN_WITH_TAGLIB)
  return()
endif()

if(VELLORIN_TAGLIB_FROM_SOURCE)
  if(NOT EXISTS "${VELLORIN_TAGLIB_SOURCE_DIR}/taglib/fileref.h")
    message(FATAL_ERROR "No TagLib sources in ${VELLORIN_TAGLIB_SOURCE_DIR}: run "
                        "scripts/fetch-taglib-source.sh, or configure with -DVELLORIN_WITH_TAGLIB=OFF")
  endif()
  include(ExternalProject)
  set(_taglib_root "${CMAKE_BINARY_DIR}/taglib")
  set(_taglib_library "${_taglib_root}/install/lib/libtag.a")
  # Debian's sources take utf8cpp from libutfcpp-dev (headers only). No zlib:
  # MinGW has none packaged, so compressed ID3v2 frames read as empty in the
  # builds that compile TagLib here.
  if(CMAKE_TOOLCHAIN_FILE)
    # A toolchain named relative to the source tree (as scripts/ci.d/wine.sh
    # names it) must still be found from TagLib's own build folder.
    get_filename_component(_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    set(_taglib_compiler "-DCMAKE_TOOLCHAIN_FILE=${_toolchain}")
  else()
    set(_taglib_compiler "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}")
  endif()
  ExternalProject_Add(taglib_build
    SOURCE_DIR "${VELLORIN_TAGLIB_SOURCE_DIR}"
    PREFIX "${_taglib_root}"
    INSTALL_DIR "${_taglib_root}/install"
    CMAKE_ARGS
      "${_taglib_compiler}"
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DBUILD_SHARED_LIBS=OFF
      -DBUILD_TESTING=OFF
      -DBUILD_EXAMPLES=OFF
      -DBUILD_BINDINGS=OFF
      -DWITH_ZLIB=OFF
      "-DCMAKE_CXX_FLAGS=-isystem /usr/include/utf8cpp ${VELLORIN_TAGLIB_CXX_FLAGS}"
    BUILD_BYPRODUCTS "${_taglib_library}")
  file(MAKE_DIRECTORY "${_taglib_root}/install/include")
  add_library(vellorin_taglib STATIC IMPORTED GLOBAL)
  set_target_properties(vellorin_taglib PROPERTIES
    IMPORTED_LOCATION "${_taglib_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${_taglib_root}/install/include"
    INTERFACE_COMPILE_DEFINITIONS TAGLIB_STATIC)
  add_dependencies(vellorin_taglib taglib_build)
else()
  find_path(VELLORIN_TAGLIB_INCLUDE_DIR taglib/fileref.h)
  find_library(VELLORIN_TAGLIB_LIBRARY tag)
  if(NOT VELLORIN_TAGLIB_INCLUDE_DIR OR NOT VELLORIN_TAGLIB_LIBRARY)
    message(FATAL_ERROR "TagLib not found: install libtag1-dev (scripts/install-deps.sh), "
                        "or configure with -DVELLORIN_WITH_TAGLIB=OFF")
  endif()
  add_library(vellorin_taglib UNKNOWN IMPORTED GLOBAL)
  set_target_properties(vellorin_taglib PROPERTIES
    IMPORTED_LOCATION "${VELLORIN_TAGLIB_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VELLORIN_TAGLIB_INCLUDE_DIR}")
endif()
