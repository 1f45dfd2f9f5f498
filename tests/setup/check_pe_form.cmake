# Fails unless PROGRAM is a reproducible PE file within its size: the COFF header's
# TimeDateStamp is 0 (no build time inside) and, when LIMIT is given, the file has at
# most LIMIT bytes. With OLDEST_SYSTEM (4 for Windows 95 and NT 4.0) the optional
# header must ask for no later system and subsystem version than that one's: a system
# older than the version a program asks for refuses to start it.
#   cmake -DPROGRAM=SETUP.EXE [-DLIMIT=65536] [-DOLDEST_SYSTEM=4] -P check_pe_form.cmake
file(SIZE ${PROGRAM} size)
file(READ ${PROGRAM} lfanew OFFSET 60 LIMIT 4 HEX)
# Little-endian 32-bit value from 8 hex digits.
function(cx_le32 hex out)
    string(SUBSTRING ${hex} 0 2 b0)
    string(SUBSTRING ${hex} 2 2 b1)
    string(SUBSTRING ${hex} 4 2 b2)
    string(SUBSTRING ${hex} 6 2 b3)
    math(EXPR value "0x${b3}${b2}${b1}${b0}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()
cx_le32(${lfanew} pe)
file(READ ${PROGRAM} signature OFFSET ${pe} LIMIT 4 HEX)
if(NOT signature STREQUAL "50450000")
    message(FATAL_ERROR "${PROGRAM}: no PE signature at ${pe}")
endif()
math(EXPR stampAt "${pe} + 8")
file(READ ${PROGRAM} stampHex OFFSET ${stampAt} LIMIT 4 HEX)
cx_le32(${stampHex} stamp)
if(NOT stamp EQUAL 0)
    message(SEND_ERROR "${PROGRAM}: TimeDateStamp is ${stamp}, not 0: the build time is inside")
endif()
if(DEFINED OLDEST_SYSTEM)
    # Major and minor versions of the system (optional header + 40) and of the subsystem
    # (+ 48), at the same places in PE32 and PE32+.
    foreach(field "system;40" "subsystem;48")
        list(GET field 0 what)
        list(GET field 1 at)
        math(EXPR at "${pe} + 24 + ${at}")
        file(READ ${PROGRAM} versionHex OFFSET ${at} LIMIT 4 HEX)
        cx_le32(${versionHex} version)
        math(EXPR major "${version} & 0xffff")
        math(EXPR minor "${version} >> 16")
        if(major GREATER OLDEST_SYSTEM OR (major EQUAL OLDEST_SYSTEM AND minor GREATER 0))
            message(SEND_ERROR "${PROGRAM}: asks for ${what} version ${major}.${minor}, later than ${OLDEST_SYSTEM}.0")
        endif()
    endforeach()
endif()
if(DEFINED LIMIT AND size GREATER LIMIT)
    message(SEND_ERROR "${PROGRAM}: ${size} bytes, more than ${LIMIT}")
endif()
message(STATUS "${PROGRAM}: ${size} bytes, TimeDateStamp ${stamp}")
