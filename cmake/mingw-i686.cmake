# Cross build for 32-bit Windows with mingw-w64 (i686): the shipped SETUP.EXE.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CX_MINGW_TRIPLET i686-w64-mingw32)
set(CX_WINE_NAME wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
