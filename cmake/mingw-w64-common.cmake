# The "-posix" compilers use the winpthread thread model, so std::thread and std::mutex work.
set(CMAKE_C_COMPILER   ${FB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${FB_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${FB_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only -static drops libwinpthread-1.dll; with it every exe imports Windows' own DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
