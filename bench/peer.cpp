// The benchmark's peers: what a typical ZIP tool built on zlib or libdeflate does to test
// an archive. Reads the archive front to back, entry by entry (local headers as the
// engine reads them), decrypts traditionally encrypted entries, inflates deflated ones
// (zlib: into a 28672-byte buffer at a time; libdeflate: the whole entry at once) and
// checks every CRC-32 with the library's own CRC. Exit 0 when every entry is good.
//   cx_peer zlib|libdeflate ARCHIVE [PASSWORD]
// In the Windows build, "zlib-drain" also drains the thread's message queue once per
// 28672 bytes of entry data, as the engine must after each of its progress reports:
// under Wine that drain is costly, and this shows the decoders side by side with it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#ifndef CX_PEER_ZLIB_ONLY
#include <libdeflate.h>
#endif

#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

uint32_t CrcTable[256];
uint32_t Keys[3];

void MakeCrcTable()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        CrcTable[n] = c;
    }
}

inline uint32_t Step(uint32_t k, unsigned char b)
{
    return CrcTable[(k ^ b) & 0xff] ^ (k >> 8);
}

inline void Update(unsigned char plain)
{
    Keys[0] = Step(Keys[0], plain);
    Keys[1] = (Keys[1] + (Keys[0] & 0xff)) * 134775813u + 1;
    Keys[2] = Step(Keys[2], static_cast<unsigned char>(Keys[1] >> 24));
}

void Decrypt(unsigned char *data, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        unsigned t = (Keys[2] | 2) & 0xffff;
        data[i] ^= static_cast<unsigned char>((t * (t ^ 1)) >> 8);
        Update(data[i]);
    }
}

unsigned U16(const unsigned char *p)
{
    return unsigned(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char *p)
{
    return U16(p) | (uint32_t(U16(p + 2)) << 16);
}

void Drain()
{
#ifdef _WIN32
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
#endif
}

int Fail(const char *what)
{
    fprintf(stderr, "cx_peer: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Fail("usage: cx_peer zlib|libdeflate ARCHIVE [PASSWORD]");
    bool drain = strcmp(argv[1], "zlib-drain") == 0;
    bool useZlib = drain || strcmp(argv[1], "zlib") == 0;
#ifdef CX_PEER_ZLIB_ONLY
    if (!useZlib)
        return Fail("built with zlib only");
#else
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
#endif
    const char *password = argc > 3 ? argv[3] : nullptr;
    MakeCrcTable();
    FILE *f = fopen(argv[2], "rb");
    if (!f)
        return Fail("cannot open the archive");
    std::vector<unsigned char> packed, whole, chunk(28672);
    unsigned char header[30];
    size_t entries = 0;
    while (fread(header, 1, 4, f) == 4 && U32(header) == 0x04034b50) {
        if (fread(header + 4, 1, 26, f) != 26)
            return Fail("short header");
        unsigned flags = U16(header + 6), method = U16(header + 8);
        uint32_t crc = U32(header + 14), compressed = U32(header + 18), size = U32(header + 22);
        if (fseek(f, long(U16(header + 26) + U16(header + 28)), SEEK_CUR) != 0)
            return Fail("short name");
        packed.resize(compressed);
        if (compressed && fread(packed.data(), 1, compressed, f) != compressed)
            return Fail("short data");
        for (uint32_t done = 0; drain && done < compressed; done += 28672)
            Drain();
        unsigned char *data = packed.data();
        size_t count = compressed;
        if (flags & 1) {
            if (!password || count < 12)
                return Fail("encrypted entry without password");
            Keys[0] = 0x12345678u, Keys[1] = 0x23456789u, Keys[2] = 0x34567890u;
            for (const char *p = password; *p; p++)
                Update(static_cast<unsigned char>(*p));
            Decrypt(data, count);
            data += 12;
            count -= 12;
        }
        uint32_t actual;
        if (method == 0) {
#ifndef CX_PEER_ZLIB_ONLY
            actual = useZlib ? uint32_t(crc32(0, data, uInt(count)))
                             : libdeflate_crc32(0, data, count);
#else
            actual = uint32_t(crc32(0, data, uInt(count)));
#endif
        } else if (useZlib) {
            z_stream z{};
            inflateInit2(&z, -15);
            z.next_in = data;
            z.avail_in = uInt(count);
            uLong c = crc32(0, Z_NULL, 0);
            int rc;
            do {
                z.next_out = chunk.data();
                z.avail_out = uInt(chunk.size());
                rc = inflate(&z, Z_NO_FLUSH);
                c = crc32(c, chunk.data(), uInt(chunk.size() - z.avail_out));
            } while (rc == Z_OK);
            inflateEnd(&z);
            if (rc != Z_STREAM_END)
                return Fail("zlib: bad data");
            actual = uint32_t(c);
        } else {
#ifndef CX_PEER_ZLIB_ONLY
            whole.resize(size);
            size_t out = 0;
            if (libdeflate_deflate_decompress(decompressor, data, count, whole.data(), size, &out) !=
                LIBDEFLATE_SUCCESS)
                return Fail("libdeflate: bad data");
            actual = libdeflate_crc32(0, whole.data(), out);
#endif
        }
        if (actual != crc)
            return Fail("bad CRC");
        entries++;
    }
    fclose(f);
    printf("%zu entries good\n", entries);
    return 0;
}
