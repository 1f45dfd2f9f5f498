# Flags of every Windows program: the compiler's run-time linked statically, so that the
# programs import system libraries only.
add_link_options(-static -static-libgcc -static-libstdc++)
# The processor the toolchain builds for (cmake/mingw-i686.cmake: the 486).
add_compile_options(${CX_MACHINE_OPTIONS})
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0501 STRICT)

# What the product is built with: small, no exceptions, no run-time type information, no
# frame pointer (one register more for the 32-bit code, and shorter functions);
# reproducible: no build paths (file-prefix maps) and no link time stamp inside, so that
# the same sources give a byte-identical SETUP.EXE in any folder. No -fdata-sections:
# with it, mingw-w64's GCC puts zero-filled globals (the CRC tables, the buffers) into
# .data sections stored in the file instead of .bss. Optimised at link time as one
# program (each function keeps the options of its file, the decoder's -O2 among them):
# 2.5 KB less of SETUP.EXE's 64 KiB.
set(CX_PRODUCT_COMPILE_OPTIONS -Os -flto -fomit-frame-pointer -fno-exceptions -fno-rtti -ffunction-sections
    -fno-asynchronous-unwind-tables -Wall -Wextra
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
# The link makes the code anew: -ffunction-sections there keeps a section per function, so
# that the linker map names every function's place (the form test of the instructions).
set(CX_PRODUCT_LINK_OPTIONS -flto -ffunction-sections -Wl,--gc-sections -s -Wl,--no-insert-timestamp)

# cx_without_runtime(TARGET LIBRARY...): links TARGET as SETUP.EXE is linked, without the C
# run-time library, so that it imports nothing but the system libraries every Windows
# has: its entry point is SetupStart (setup/startup.cpp) in place of the run-time's
# start-up code, its C functions are the program's own (base/runtime.cpp), and libgcc
# gives the stack probe and the 32-bit build's 64-bit division. LIBRARY: what it links,
# the system's import libraries among them.
function(cx_without_runtime target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/setup/startup.cpp
                   $<TARGET_OBJECTS:cx_runtime>)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(${target} PRIVATE -Wl,--entry=_SetupStart@0)
    else()
        target_link_options(${target} PRIVATE -Wl,--entry=SetupStart)
    endif()
    target_link_options(${target} PRIVATE -nostdlib -nostartfiles)
    target_link_libraries(${target} PRIVATE ${ARGN} gcc)
endfunction()

# Ninja does not see the files an .rc includes: each .rc lists them in OBJECT_DEPENDS.
