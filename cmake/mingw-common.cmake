# The part the two mingw-w64 toolchain files share; each sets CX_MINGW_TRIPLET (the
# compilers' prefix) and CX_WINE_NAME (the Wine that runs its programs) and includes this.
# The posix thread model is taken because GoogleTest needs std::mutex; programs that use
# no threads pull in nothing of it.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${CX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${CX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine is not needed to configure or build the tree: tests/CMakeLists.txt looks for it
# (CX_WINE_NAME) and runs the tests under it when it is there.
