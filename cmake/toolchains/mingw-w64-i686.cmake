# Cross build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686-posix).
set(VELLORIN_MINGW_TRIPLE i686-w64-mingw32)
set(VELLORIN_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
