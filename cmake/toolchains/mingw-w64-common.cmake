# Shared part of the MinGW-w64 cross toolchains. The including file sets
# VELLORIN_MINGW_TRIPLE and VELLORIN_MINGW_PROCESSOR first.
#
# The compilers are named with their "-posix" suffix on purpose: the plain
# names may point at the win32 thread model, whose GCC 12 runtime has no
# std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELLORIN_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${VELLORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLORIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELLORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A program that runs on a bare Windows: no MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-emulator.sh)
