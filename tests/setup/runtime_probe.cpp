// A program linked as SETUP.EXE is, without a C run-time library: the same entry point
// (setup/startup.cpp) and the same C functions (base/runtime.cpp). Started with the
// argument "check", it runs the C functions through their cases and ends with the number
// of failed ones; otherwise it writes what its WinMain received, "[COMMAND LINE]|SHOW",
// to its standard output. Built without the compiler's built-in forms of the functions,
// so that every call below reaches base/runtime.cpp.
#include <stddef.h>
#include <windows.h>

extern "C" {
void *memcpy(void *, const void *, size_t);
void *memmove(void *, const void *, size_t);
void *memset(void *, int, size_t);
int memcmp(const void *, const void *, size_t);
void *memchr(const void *, int, size_t);
size_t strlen(const char *);
int strcmp(const char *, const char *);
char *strchr(const char *, int);
void *malloc(size_t);
void free(void *);
}

namespace {

int failures;

void Expect(bool condition)
{
    if (!condition)
        failures++;
}

bool Holds(const unsigned char *block, const char *text, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (block[i] != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

void CheckFunctions()
{
    // Copies of every length around the word size, at every alignment.
    unsigned char from[64], to[64];
    for (int i = 0; i < 64; i++)
        from[i] = static_cast<unsigned char>(i * 7 + 1);
    for (size_t offset = 0; offset < 4; offset++)
        for (size_t count = 0; count < 20; count++) {
            for (int i = 0; i < 64; i++)
                to[i] = 0xEE;
            Expect(memcpy(to + offset, from + 3, count) == to + offset);
            for (size_t i = 0; i < 64; i++) {
                bool inside = i >= offset && i < offset + count;
                Expect(to[i] == (inside ? from[3 + i - offset] : 0xEE));
            }
        }

    unsigned char up[] = "abcdefghij", down[] = "abcdefghij";
    Expect(memmove(up + 2, up, 6) == up + 2);  // the target above the source
    Expect(Holds(up, "ababcdefij", 10));
    Expect(memmove(down, down + 2, 6) == down);  // below it
    Expect(Holds(down, "cdefghghij", 10));

    unsigned char cleared[9] = "xxxxxxxx";
    Expect(memset(cleared + 1, 0x1C1, 6) == cleared + 1);  // only the low byte counts
    Expect(Holds(cleared, "x\xC1\xC1\xC1\xC1\xC1\xC1x", 8));

    Expect(memcmp("abc", "abd", 3) < 0 && memcmp("abd", "abc", 3) > 0);
    Expect(memcmp("ab\x80", "ab\x7f", 3) > 0);  // bytes compare as unsigned
    Expect(memcmp("abc", "abd", 2) == 0 && memcmp("x", "y", 0) == 0);
    const char hay[] = "a.b\xE4.c";
    Expect(memchr(hay, '.', 6) == hay + 1 && memchr(hay, 0x1E4, 6) == hay + 3);
    Expect(memchr(hay, 'c', 5) == nullptr);

    Expect(strlen("") == 0 && strlen("Verzeichnis") == 11);
    Expect(strcmp("abc", "abc") == 0 && strcmp("abc", "abd") < 0 && strcmp("ab", "abc") < 0);
    Expect(strcmp("abc", "ab") > 0 && strcmp("\xE4", "z") > 0);
    Expect(strcmp("B", "a") < 0);  // by byte value, not by the locale's order
    const char name[] = "A:B\xE4";
    Expect(strchr(name, ':') == name + 1 && strchr(name, 0xE4) == name + 3);
    Expect(strchr(name, '\0') == name + 4 && strchr(name, 'x') == nullptr);

    char *block = static_cast<char *>(malloc(100000));
    Expect(block != nullptr);
    if (block) {
        block[0] = 1;
        block[99999] = 2;
        free(block);
    }
    free(nullptr);
}

void Report(const char *commandLine, int show)
{
    char text[1100];
    wsprintfA(text, "[%s]|%d", commandLine, show);
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written,
              nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int show)
{
    if (lstrcmpA(commandLine, "check") == 0) {
        CheckFunctions();
        return failures;
    }
    if (lstrlenA(commandLine) < 1000)
        Report(commandLine, show);
    return 0;
}
