# Cross build for 32-bit Windows with mingw-w64 (i686). The posix thread model is taken
# because GoogleTest needs std::mutex; programs that use no threads pull in nothing of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# CTest runs every Windows program under Wine; the test scripts set the prefix and locale.
find_program(CX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CX_WINE})
