# Cross-build for 32-bit Windows with Debian's mingw-w64 (built and linked here, not run:
# 32-bit programs cannot execute on our kernels).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(FB_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
