# The message catalogue setup/messages.txt becomes a windres string table (cross build),
# a compiled table and the header of the text ids (both builds), under generated/ in the
# binary folder, which every target has on its include path ("base/textids.h").
set(CX_MESSAGES_SOURCE ${CMAKE_SOURCE_DIR}/setup/messages.txt)
set(CX_MESSAGES_RC     ${CMAKE_BINARY_DIR}/generated/messages.rc)
set(CX_MESSAGES_CPP    ${CMAKE_BINARY_DIR}/generated/catalogue_table.cpp)
set(CX_GENERATED_DIR   ${CMAKE_BINARY_DIR}/generated)
set(CX_TEXT_IDS_H      ${CX_GENERATED_DIR}/base/textids.h)
include_directories(${CX_GENERATED_DIR})

add_custom_command(
    OUTPUT ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP} ${CX_TEXT_IDS_H}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CX_GENERATED_DIR}/base
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/genmessages.py
            ${CX_MESSAGES_SOURCE} ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP} ${CX_TEXT_IDS_H}
    DEPENDS ${CX_MESSAGES_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/genmessages.py
    COMMENT "Generating the message tables")
add_custom_target(cx_messages DEPENDS ${CX_MESSAGES_RC} ${CX_MESSAGES_CPP} ${CX_TEXT_IDS_H})
