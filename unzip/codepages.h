// The two code pages of a German Windows for the native build: OEM 850 and ANSI 1252,
// their conversion into each other and to and from UTF-8 (the Linux side's file names
// and console text).
#pragma once

#include <stddef.h>

// Unicode code point of a byte; bytes below 0x80 are ASCII.
unsigned AnsiToUnicode(unsigned char byte);
unsigned OemToUnicode(unsigned char byte);
// The byte of a code point, or -1 when the code page has none.
int UnicodeToAnsi(unsigned codePoint);
int UnicodeToOem(unsigned codePoint);

// In-place conversions between the two code pages; a character the target lacks becomes '?'.
void OemToAnsiText(char *text);
void AnsiToOemText(char *text);

// Writes `src` (ANSI or OEM bytes) as UTF-8 into `dst` of `size` bytes. Returns 1 when it
// fit whole, 0 when it was cut (always at a character boundary, always terminated).
int AnsiToUtf8(char *dst, size_t size, const char *src);
int OemToUtf8(char *dst, size_t size, const char *src);
// Converts UTF-8 to ANSI or OEM bytes. Returns 1, or 0 when the input is not UTF-8, holds
// a character the code page lacks, or does not fit (then `dst` is the empty text).
int Utf8ToAnsi(char *dst, size_t size, const char *src);
int Utf8ToOem(char *dst, size_t size, const char *src);

// ANSI case-insensitive equality as lstrcmpiA judges it for a German user: 1 when equal.
int AnsiEqualNoCase(const char *a, const char *b);
