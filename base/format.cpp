// The bounded formatter over the system's wvsprintf (the Windows build only; the native
// engine formats through its seam).
#include "base/text.h"

#include <windows.h>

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
