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
# Link-time optimisation drops the code nothing calls; ld's --gc-sections cannot (PE unwind data keeps it all).
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)  # googletest too: i686's ld cannot mix its code with LTO objects
# gcc 12 crashes in LTO with more partitions. Added to every link (not to the cached flags), so
# that a build folder configured before LTO gets it too.
add_link_options(-flto-partition=one)
