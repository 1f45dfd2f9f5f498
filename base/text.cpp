// The bounded copy and append, plain C++ over bytes: both builds link them (the engine
// and the native tools as well as the setup).
#include "base/text.h"

int CopyText(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return 0;
    size_t i = 0;
    for (; src[i] != '\0'; i++) {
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
    if (used >= size)
        return 0;
    return CopyText(dst + used, size - used, src);
}

bool StartsWithIgnoringCase(const char *text, const char *word)
{
    for (; *word != '\0'; text++, word++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *word)
            return false;  // also at the end of the text, whose terminator matches nothing
    }
    return true;
}

bool StartsWithCorvex(const char *name)
{
    return StartsWithIgnoringCase(name, "corvex");
}
