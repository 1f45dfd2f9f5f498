# Flags of every Windows program: the compiler's run-time linked statically, so that the
# programs import system libraries only.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0501 STRICT)

# What the product is built with: small, no exceptions, no run-time type information;
# reproducible: no build paths (file-prefix maps) and no link time stamp inside, so that
# the same sources give a byte-identical SETUP.EXE in any folder. No -fdata-sections:
# with it, mingw-w64's GCC puts zero-filled globals (the CRC tables, the buffers) into
# .data sections stored in the file instead of .bss.
set(CX_PRODUCT_COMPILE_OPTIONS -Os -fno-exceptions -fno-rtti -ffunction-sections
    -fno-asynchronous-unwind-tables -Wall -Wextra
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
set(CX_PRODUCT_LINK_OPTIONS -Wl,--gc-sections -s -Wl,--no-insert-timestamp)

# Ninja does not see the files an .rc includes: each .rc lists them in OBJECT_DEPENDS.
