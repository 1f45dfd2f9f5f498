# Cross build for 64-bit Windows with mingw-w64 (x86_64): the same sources as the 32-bit
# tree, for machines that run 64-bit Wine only (see scripts/wine-env.sh).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CX_WINE_NAME /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
