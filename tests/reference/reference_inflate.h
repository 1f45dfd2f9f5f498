// A plain Deflate decoder written step by step from the engine's decoding rules, kept in
// the tests as the yardstick of the fast one: same output handed on, same result code,
// for every input. Never shipped; slow on purpose (one byte, one bit count at a time).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

constexpr unsigned ReferenceWindowSize = 32768;

// Decodes `size` bytes of `data` as one entry's data. `window` is the sliding window as
// the entry finds it (zeros, or an earlier entry's bytes) and is left as the decoder
// leaves it; `slot` is the byte cell that repeats the last byte at the end of the data.
// `output` receives every byte handed on (each full window and the final part).
// Returns 0 done, 1 bad data, 2 reserved block type or oversubscribed code.
int ReferenceInflate(const unsigned char *data, size_t size,
                     unsigned char window[ReferenceWindowSize], uint16_t *slot,
                     std::string *output);
