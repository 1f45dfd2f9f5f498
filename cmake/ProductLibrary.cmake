# cx_product_library(NAME [OBJECT] SOURCES file... [LINKS library...]): a library of the
# product. Its includes name their folder from the source root; it is built with the
# product's options (the Windows build's size flags, or the native warnings and -O2), and
# LINKS are the layers below it that it uses.
function(cx_product_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OBJECT" "" "SOURCES;LINKS")
    if(arg_OBJECT)
        add_library(${name} OBJECT ${arg_SOURCES})
    else()
        add_library(${name} STATIC ${arg_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    if(WIN32)
        target_compile_options(${name} PRIVATE ${CX_PRODUCT_COMPILE_OPTIONS})
    else()
        target_compile_options(${name} PRIVATE -O2 -Wall -Wextra)
    endif()
    # Every library may name a text id; the ids are generated with the string table.
    add_dependencies(${name} cx_messages)
    if(arg_LINKS)
        target_link_libraries(${name} PUBLIC ${arg_LINKS})
    endif()
endfunction()
