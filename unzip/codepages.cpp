// Code pages 850 and 1252 as tables of their upper halves (Unicode code points), after
// the code page charts Windows ships. Undefined 1252 bytes map to the C1 control of the
// same value, as MultiByteToWideChar does.
#include "unzip/codepages.h"

namespace {

// Entry i belongs to byte 0x80 + i, so the order of the entries is the mapping. FindHigh searches
// the same table for the way back, so a code point must not stand here twice, or the later byte
// would not survive a round trip.
const unsigned short Ansi1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Indexed like Ansi1252High. It holds all of 0x00A0 to 0x00FF too, but in another order (ä,
// 0x00E4, is byte 0x84); box-drawing characters such as 0x2500 at byte 0xC4 have no ANSI partner.
const unsigned short Oem850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Inverts a table by linear search, the index giving the byte: 0x20AC stands first in Ansi1252High
// and so yields 0x80.
int FindHigh(const unsigned short *table, unsigned codePoint)
{
    if (codePoint < 0x80)
        return int(codePoint);
    for (int i = 0; i < 128; i++)
        if (table[i] == codePoint)
            return 0x80 + i;
    return -1;
}

// One byte replaces one byte, so the text keeps its length and needs no second buffer. `from` must
// be the source page's table and `to` the target page's lookup: OEM 0x84 becomes 0x00E4, then ANSI
// 0xE4.
void Recode(char *text, const unsigned short *from, int (*to)(unsigned))
{
    for (unsigned char *p = reinterpret_cast<unsigned char *>(text); *p; p++) {
        if (*p < 0x80)
            continue;
        int b = to(from[*p - 0x80]);
        *p = static_cast<unsigned char>(b < 0 ? '?' : b);
    }
}

int ToUtf8(char *dst, size_t size, const char *src, unsigned (*decode)(unsigned char))
{
    // Without room for even the terminator, `dst` stays untouched.
    if (size == 0)
        return 0;
    size_t used = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(src); *p; p++) {
        unsigned c = decode(*p);
        char bytes[3];
        size_t n;
        if (c < 0x80) {
            bytes[0] = char(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = char(0xC0 | (c >> 6));
            bytes[1] = char(0x80 | (c & 0x3F));
            n = 2;
        } else {
            // Three bytes are enough because the tables hold 16-bit values: 0x20AC becomes E2 82
            // AC.
            bytes[0] = char(0xE0 | (c >> 12));
            bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = char(0x80 | (c & 0x3F));
            n = 3;
        }
        // The extra 1 keeps a place for the terminator. The test comes before any byte of the
        // character is stored, so a cut never splits a sequence: with size 3, a leading 0x20AC
        // needs 4 and leaves the empty text.
        if (used + n + 1 > size) {
            dst[used] = '\0';
            return 0;
        }
        for (size_t i = 0; i < n; i++)
            dst[used++] = bytes[i];
    }
    dst[used] = '\0';
    return 1;
}

int FromUtf8(char *dst, size_t size, const char *src, int (*encode)(unsigned))
{
    if (size == 0)
        return 0;
    size_t used = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(src);
    while (*p) {
        unsigned c;
        int more;
        if (*p < 0x80) {
            c = *p;
            more = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            more = 2;
        } else {
            // Reached by a stray continuation byte and by the lead bytes of four-byte sequences,
            // whose characters lie beyond both tables.
            dst[0] = '\0';
            return 0;
        }
        p++;
        for (int i = 0; i < more; i++, p++) {
            // The terminator fails this test as well, so a sequence broken off by the end of the
            // text is refused before `p` can pass it.
            if ((*p & 0xC0) != 0x80) {
                dst[0] = '\0';
                return 0;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        int b = encode(c);
        // Room is needed for this byte and the terminator. Unlike ToUtf8, a failure drops what was
        // already converted, so no caller gets a shortened name.
        if (b < 0 || used + 2 > size) {
            dst[0] = '\0';
            return 0;
        }
        dst[used++] = char(b);
    }
    dst[used] = '\0';
    return 1;
}

// Upper-case partner of an ANSI byte, for equality without case.
unsigned char AnsiFold(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // 0xE0 to 0xFE lie 32 above their capitals (ä 0xE4, Ä 0xC4), except 0xF7, the division sign,
    // whose counterpart 0xD7 is the multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // These pairs break the distance of 32; for ÿ it would give 0xDF, which is ß.
    switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
    }
}

}  // namespace

unsigned AnsiToUnicode(unsigned char byte)
{
    return byte < 0x80 ? byte : Ansi1252High[byte - 0x80];
}

unsigned OemToUnicode(unsigned char byte)
{
    return byte < 0x80 ? byte : Oem850High[byte - 0x80];
}

int UnicodeToAnsi(unsigned codePoint)
{
    return FindHigh(Ansi1252High, codePoint);
}

int UnicodeToOem(unsigned codePoint)
{
    return FindHigh(Oem850High, codePoint);
}

void OemToAnsiText(char *text)
{
    Recode(text, Oem850High, UnicodeToAnsi);
}

void AnsiToOemText(char *text)
{
    Recode(text, Ansi1252High, UnicodeToOem);
}

int AnsiToUtf8(char *dst, size_t size, const char *src)
{
    return ToUtf8(dst, size, src, AnsiToUnicode);
}

int OemToUtf8(char *dst, size_t size, const char *src)
{
    return ToUtf8(dst, size, src, OemToUnicode);
}

int Utf8ToAnsi(char *dst, size_t size, const char *src)
{
    return FromUtf8(dst, size, src, UnicodeToAnsi);
}

int Utf8ToOem(char *dst, size_t size, const char *src)
{
    return FromUtf8(dst, size, src, UnicodeToOem);
}

int AnsiEqualNoCase(const char *a, const char *b)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b);
    for (; *p && *q; p++, q++)
        if (AnsiFold(*p) != AnsiFold(*q))
            return 0;
    // At least one text has ended here, so equality means both have: "ab" and "ABC" stop at 0
    // against 'C' and differ.
    return *p == *q;
}
