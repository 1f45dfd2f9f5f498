# The message catalogue setup/messages.txt becomes a windres string table (cross build)
# and a compiled table (both builds), in the binary folder of the setup.
set(CX_MESSAGES_SOURCE ${CMAKE_SOURCE_DIR}/setup/messages.txt)
set(CX_MESSAGES_RC     ${CMAKE_BINARY_DIR}/generated/messages.rc)
set(CX_MESSAGES_CPP    ${CMAKE_BINARY_DIR}/generated/catalogue_table.cpp)

add_custom_command(
    OUTPUT ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/genmessages.py
            ${CX_MESSAGES_SOURCE} ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP}
    DEPENDS ${CX_MESSAGES_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/genmessages.py
    COMMENT "Generating the message tables")
add_custom_target(cx_messages DEPENDS ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP})
