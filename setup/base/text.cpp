// Bounded text helpers over the system's string and format calls.
#include "setup/base/text.h"

#include <windows.h>

// Writes text into caller-sized buffers, with every path ending in CopyText, which cuts what does
// not fit, still terminates it and returns 0 instead of 1, so a caller can refuse a shortened
// path.
int CopyText(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return 0;
    size_t i = 0;
    for (; src[i] != '\0'; i++) {
        // One byte is kept for the terminator: with size 4, "abcd" leaves "abc" and returns 0,
        // while "abc" fits whole.
        if (i + 1 >= size) {
            dst[i] = '\0';
            return 0;
        }
        dst[i] = src[i];
    }
    dst[i] = '\0';
    return 1;
}

int AppendText(char *dst, size_t size, const char *src)
{
    size_t used = 0;
    while (used < size && dst[used] != '\0')
        used++;
    // Without a terminator inside size there is no end to append at, so dst stays untouched.
    if (used >= size)
        return 0;
    return CopyText(dst + used, size - used, src);
}

int FormatTextV(char *dst, size_t size, const char *format, va_list args)
{
    // wvsprintfA writes at most 1024 characters and the terminator.
    char scratch[1025];
    int length = wvsprintfA(scratch, format, args);
    if (length < 0)
        scratch[0] = '\0';
    return CopyText(dst, size, scratch);
}

int FormatText(char *dst, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int whole = FormatTextV(dst, size, format, args);
    va_end(args);
    return whole;
}
