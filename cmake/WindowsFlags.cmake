# Flags of every Windows program: the compiler's run-time linked statically, so that the
# programs import system libraries only.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0501 STRICT)

# What the product is built with: small, no exceptions, no run-time type information.
set(CX_PRODUCT_COMPILE_OPTIONS -Os -fno-exceptions -fno-rtti -ffunction-sections
    -fdata-sections -fno-asynchronous-unwind-tables -Wall -Wextra)
set(CX_PRODUCT_LINK_OPTIONS -Wl,--gc-sections -s)

# Ninja does not see the files an .rc includes: each .rc lists them in OBJECT_DEPENDS.
