// The C functions SETUP.EXE calls, and those the compiler emits calls to (block copies and
// clears), written on the system's calls where one fits: the program links no C run-time
// library, so that it loads on a Windows 95 without msvcrt.dll. Only SETUP.EXE links this;
// the tests and the other programs keep the compiler's run-time.
// Built freestanding: the compiler must not turn these loops back into calls to themselves.
#include <stddef.h>
#include <windows.h>

extern "C" {

void *memcpy(void *to, const void *from, size_t count)
{
    void *start = to;
#if defined(__i386__)
    size_t words = count >> 2;
    __asm__ volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(words) : : "memory");
    count &= 3;
#endif
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return start;
}

void *memmove(void *to, const void *from, size_t count)
{
    unsigned char *t = static_cast<unsigned char *>(to);
    const unsigned char *f = static_cast<const unsigned char *>(from);
    if (t <= f || t >= f + count)
        return memcpy(to, from, count);
    // An overlap with the target above the source: copied from the end down.
    while (count-- > 0)
        t[count] = f[count];
    return to;
}

void *memset(void *to, int value, size_t count)
{
    void *start = to;
    __asm__ volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return start;
}

int memcmp(const void *first, const void *second, size_t count)
{
    const unsigned char *a = static_cast<const unsigned char *>(first);
    const unsigned char *b = static_cast<const unsigned char *>(second);
    for (size_t i = 0; i < count; i++)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

void *memchr(const void *block, int value, size_t count)
{
    const unsigned char *p = static_cast<const unsigned char *>(block);
    for (size_t i = 0; i < count; i++)
        if (p[i] == static_cast<unsigned char>(value))
            return const_cast<unsigned char *>(p + i);
    return nullptr;
}

size_t strlen(const char *text)
{
    return static_cast<size_t>(lstrlenA(text));
}

// Byte-wise, as the C library compares: lstrcmpA would sort by the user's locale.
int strcmp(const char *first, const char *second)
{
    const unsigned char *a = reinterpret_cast<const unsigned char *>(first);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(second);
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b ? 0 : *a < *b ? -1 : 1;
}

char *strchr(const char *text, int value)
{
    char wanted = static_cast<char>(value);
    for (;; text++) {
        if (*text == wanted)
            return const_cast<char *>(text);
        if (*text == '\0')
            return nullptr;
    }
}

// The process heap, which every Windows has from the start.
void *malloc(size_t size)
{
    return HeapAlloc(GetProcessHeap(), 0, size);
}

void free(void *block)
{
    if (block != nullptr)
        HeapFree(GetProcessHeap(), 0, block);
}

}  // extern "C"
