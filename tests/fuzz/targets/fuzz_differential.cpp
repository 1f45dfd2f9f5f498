// Fuzz target: the fast Deflate decoder against the reference decoder of the tests. The
// first input byte picks the window the entry starts with (zeros, or one of 255 fills
// of old bytes, so that distances reaching before the entry's first byte read the same
// in both), the second the slot's old byte; the rest is the entry's data. Both must
// give the same result and hand on the same bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/reference/reference_inflate.h"
#include "unzip/engine.h"

namespace {
int Input = -1;
int Output = -1;

void Put(int fd, const uint8_t *data, size_t size)
{
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size) ||
        lseek(fd, 0, SEEK_SET) != 0)
        abort();
}

std::string Take(int fd)
{
    std::string bytes(size_t(lseek(fd, 0, SEEK_END)), '\0');
    if (pread(fd, &bytes[0], bytes.size(), 0) != ssize_t(bytes.size()))
        abort();
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Input = memfd_create("differential-input", 0);
    Output = memfd_create("differential-output", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    std::vector<unsigned char> window(ReferenceWindowSize, 0);
    if (data[0] != 0) {
        uint32_t seed = data[0];
        for (unsigned char &c : window) {
            seed = seed * 1103515245u + 12345u;
            c = uint8_t(seed >> 24);
        }
    }
    uint16_t slot = data[1];
    data += 2;
    size -= 2;

    std::vector<unsigned char> referenceWindow = window;
    uint16_t referenceSlot = slot;
    std::string expected;
    int expectedResult = ReferenceInflate(data, size, referenceWindow.data(), &referenceSlot, &expected);

    Put(Input, data, size);
    Put(Output, nullptr, 0);
    ByteSlot = slot;
    uint32_t crc;
    InflateResult result = InflateData(Input, uint32_t(size), Output, window.data(), &crc);
    std::string out = Take(Output);
    if (result != expectedResult || out != expected) {
        size_t first = 0;
        while (first < out.size() && first < expected.size() && out[first] == expected[first])
            first++;
        fprintf(stderr, "engine %d with %zu bytes, reference %d with %zu; first difference at %zu\n",
                int(result), out.size(), expectedResult, expected.size(), first);
        abort();
    }
    return 0;
}
