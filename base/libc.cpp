// What the program takes of the C library's behaviour, on the system's calls.
#include "base/libc.h"

#include <windows.h>

namespace {

bool IsCSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

long TextToLong(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (IsCSpace(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    unsigned long total = 0;  // unsigned: the wrap-around is defined
    for (; *p >= '0' && *p <= '9'; p++)
        total = total * 10 + (*p - '0');
    // Where long is 64 bits wide the total can pass 32 bits; the mask drops the excess, so
    // 4294967297 becomes 1.
    total &= 0xffffffffUL;
    if (negative)
        total = (0u - total) & 0xffffffffUL;
    // The step through int makes bit 31 the sign even where long is wider: 4294967295 comes back
    // as -1.
    return static_cast<long>(static_cast<int>(static_cast<unsigned>(total)));
}

int ChangeDirectory(const char *path)
{
    if (!SetCurrentDirectoryA(path))
        return -1;
    // Read back from the system because `path` may be relative and name no drive. From here on a
    // result of -1 leaves the directory already changed.
    char current[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length == 0 || length >= sizeof current)
        return -1;
    bool unc = (current[0] == '\\' || current[0] == '/') && current[1] == current[0];
    if (unc)
        return 0;
    char drive[4] = {'=', current[0], ':', '\0'};
    if (drive[1] >= 'a' && drive[1] <= 'z')
        drive[1] = static_cast<char>(drive[1] - 'a' + 'A');
    return SetEnvironmentVariableA(drive, current) ? 0 : -1;
}
