# Prints a built program's size: cmake -DPROGRAM=FILE -P PrintSize.cmake
file(SIZE ${PROGRAM} size)
math(EXPR kib "(${size} + 1023) / 1024")
get_filename_component(name ${PROGRAM} NAME)
message("${name}: ${size} bytes (${kib} KiB)")
