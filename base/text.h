// Bounded text helpers: every write into a fixed buffer goes through these, with the
// buffer's size in bytes in hand. A text that does not fit is cut and the result says so.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Copies `src` into `dst` (capacity `size` bytes, terminator included). Returns 1 when it
// fit whole, 0 when it was cut.
int CopyText(char *dst, size_t size, const char *src);

// Appends `src` to the text in `dst`; same rules as CopyText.
int AppendText(char *dst, size_t size, const char *src);

// True when `text` begins with `word` (lower-case ASCII), whatever the case of the text's
// ASCII letters; a text shorter than `word` does not.
bool StartsWithIgnoringCase(const char *text, const char *word);

// True when a name begins with "corvex" in any case: the product's own folder and
// program names.
bool StartsWithCorvex(const char *name);

// Formats with the system's formatter (wvsprintf rules, at most 1024 characters; in
// format.cpp, the Windows build only) into `dst`. Returns 1 when the whole result fit, 0
// when it was cut to fit.
int FormatText(char *dst, size_t size, const char *format, ...);
int FormatTextV(char *dst, size_t size, const char *format, va_list args);
