// Fuzz target: raw Deflate data through Inflate, as one entry's data in a test-only run.
// Any result 0..3 is fine; a crash, a leak, a hang or an overrun is not. Where zlib decodes
// the same data to the end of its stream, Inflate must succeed with the same CRC-32.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#include "unzip/engine.h"

namespace {
int Input = -1;

// zlib's view of the data: 1 and the CRC of the output when the stream ends properly.
int ZlibDecodes(const uint8_t *data, size_t size, uint32_t *crc)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        abort();
    static std::vector<unsigned char> out(1 << 16);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    uLong c = crc32(0, Z_NULL, 0);
    int rc;
    do {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        c = crc32(c, out.data(), uInt(out.size() - z.avail_out));
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    *crc = uint32_t(c);
    return rc == Z_STREAM_END;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Input = memfd_create("inflate-input", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (ftruncate(Input, 0) != 0 || pwrite(Input, data, size, 0) != ssize_t(size) ||
        lseek(Input, 0, SEEK_SET) != 0)
        abort();
    uint32_t crc;
    InflateResult result = InflateData(Input, uint32_t(size), NoFile, nullptr, &crc);
    if (result == InflateNotRun)
        abort();
    uint32_t expected;
    if (ZlibDecodes(data, size, &expected) && (result != InflateDone || crc != expected))
        abort();
    return 0;
}
