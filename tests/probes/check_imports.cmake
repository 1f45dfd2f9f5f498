# Fails when SETUP.EXE imports a library outside the set that Windows always loads from
# the system folder (or, for COMCTL32, through the manifest's side-by-side dependency):
# any other statically imported library could be planted beside SETUP.EXE. The set is
# that of the first Windows 95, which has no msvcrt.dll: the program links no C run-time.
#   cmake -DOBJDUMP=... -DPROGRAM=SETUP.EXE -P check_imports.cmake
cmake_policy(SET CMP0057 NEW)
set(allowed ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL SHELL32.DLL USER32.DLL)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
    message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: *" "" name "${line}")
    string(STRIP "${name}" name)
    string(TOUPPER "${name}" upper)
    list(APPEND imports ${upper})
    if(NOT upper IN_LIST allowed)
        message(SEND_ERROR "SETUP.EXE imports ${name}, which is not a library the system always takes from its own folder")
    endif()
endforeach()
# Functions the first Windows 95 does not export: a program that imports one does not
# load there. Where the program needs one, it looks it up at run time.
set(later GetLongPathNameA IsProcessorFeaturePresent GetFileAttributesExA GetDiskFreeSpaceExA
    IsDebuggerPresent InterlockedCompareExchange)
foreach(function IN LISTS later)
    if(dump MATCHES "[ \t]${function}[\r\n]")
        message(SEND_ERROR "SETUP.EXE imports ${function}, which the first Windows 95 lacks")
    endif()
endforeach()
if(NOT "KERNEL32.DLL" IN_LIST imports)
    message(SEND_ERROR "the import list was not read: ${imports}")
endif()
message(STATUS "imports: ${imports}")
