# The Windows programs' resources: the icon made from data/icons, the
# version information from the project's version and, for the windowed
# programs, the manifest (Common Controls 6, per-monitor DPI, no elevation).
# Sources in data/windows; made in the build folder's data/windows.
set(_windows_source ${PROJECT_SOURCE_DIR}/data/windows)
set(_windows_build ${PROJECT_BINARY_DIR}/data/windows)
find_program(VELLORIN_ICOTOOL icotool REQUIRED)  # Debian's icoutils

set(_png ${PROJECT_SOURCE_DIR}/data/icons/hicolor)
set(VELLORIN_ICO ${_windows_build}/vellorin.ico)
# The small sizes as bitmaps, which every Windows draws; 256 as PNG.
add_custom_command(
  OUTPUT ${VELLORIN_ICO}
  COMMAND ${VELLORIN_ICOTOOL} -c -o ${VELLORIN_ICO}
          ${_png}/16x16/apps/vellorin.png ${_png}/24x24/apps/vellorin.png
          ${_png}/32x32/apps/vellorin.png ${_png}/48x48/apps/vellorin.png
          ${_png}/64x64/apps/vellorin.png ${_png}/128x128/apps/vellorin.png
          --raw=${_png}/256x256/apps/vellorin.png
  DEPENDS ${_png}/16x16/apps/vellorin.png ${_png}/24x24/apps/vellorin.png
          ${_png}/32x32/apps/vellorin.png ${_png}/48x48/apps/vellorin.png
          ${_png}/64x64/apps/vellorin.png ${_png}/128x128/apps/vellorin.png
          ${_png}/256x256/apps/vellorin.png
  COMMENT "Making the program icon vellorin.ico"
  VERBATIM)
add_custom_target(vellorin_ico DEPENDS ${VELLORIN_ICO})

string(REPLACE "." "," VELLORIN_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(VELLORIN_VERSION_QUAD "${PROJECT_VERSION}.0")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _copyright REGEX "^Copyright ")
foreach(_fact MAKER_NAME COPYRIGHT)
  if(_fact STREQUAL "COPYRIGHT")
    set(_text "${_copyright}")
  else()
    set(_text "${VELLORIN_${_fact}}")
  endif()
  string(REPLACE "\"" "\"\"" VELLORIN_${_fact}_RC "${_text}")
endforeach()
configure_file(${_windows_source}/vellorin.manifest ${_windows_build}/vellorin.manifest @ONLY)

# vellorin_windows_resources(TARGET NAME DESCRIPTION [MANIFEST] [INCLUDE RC
# [DEPENDS FILES...]]) adds the resource script of program NAME.exe to TARGET
# (a program or its tests). A further script RC, made of FILES, is included
# into it: the icons of one program must come from one script, as windres
# numbers their images per script and the linker refuses two images of one
# number.
function(vellorin_windows_resources target name description)
  cmake_parse_arguments(R "MANIFEST" "INCLUDE" "DEPENDS" ${ARGN})
  set(VELLORIN_RC_NAME ${name})
  set(VELLORIN_RC_FILE ${name}.exe)
  set(VELLORIN_RC_DESCRIPTION "${description}")
  set(VELLORIN_RC_MANIFEST "")
  if(R_MANIFEST)
    set(VELLORIN_RC_MANIFEST "1 RT_MANIFEST \"${_windows_build}/vellorin.manifest\"")
  endif()
  set(VELLORIN_RC_INCLUDE "")
  set(_depends ${VELLORIN_ICO} ${_windows_build}/vellorin.manifest)
  if(R_INCLUDE)
    set(VELLORIN_RC_INCLUDE "#include \"${R_INCLUDE}\"")
    list(APPEND _depends ${R_INCLUDE} ${R_DEPENDS})
  endif()
  set(_rc ${_windows_build}/${target}.rc)
  configure_file(${_windows_source}/vellorin.rc.in ${_rc} @ONLY)
  set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS "${_depends}")
  target_sources(${target} PRIVATE ${_rc})
  add_dependencies(${target} vellorin_ico)
endfunction()
