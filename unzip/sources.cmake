# The engine's own sources, the same in both builds; the fuzz sub-build includes this list.
set(CX_UNZIP_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/readahead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/walker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crc32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crypt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inflate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seam_memory.cpp)
# The native adapter: POSIX files, the code-page tables, and what it takes from the shared
# layer (the compiled catalogue, the bounded text helpers).
set(CX_UNZIP_POSIX_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/seam_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codepages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../base/catalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../base/text.cpp)
