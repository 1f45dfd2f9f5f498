# Cross build for 32-bit Windows with mingw-w64 (i686): the shipped SETUP.EXE.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CX_MINGW_TRIPLET i686-w64-mingw32)
set(CX_WINE_NAME wine)
# Code for the 486, the oldest processor of the systems SETUP.EXE runs on (Windows NT 4.0
# needs a 486; Debian's compiler would default to the Pentium Pro, whose cmov a 486 and a
# Pentium lack), tuned for today's processors. The CRC routine for newer processors is
# built for them on its own, behind its check (unzip/crc32.cpp); the form test
# setup_exe_instructions reads the built SETUP.EXE for anything newer.
# Given to every target (cmake/WindowsFlags.cmake) rather than as the compilers' initial
# flags, which a tree configured before would never take.
set(CX_MACHINE_OPTIONS -march=i486 -mtune=generic)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
