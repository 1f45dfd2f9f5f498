// A minimal PNG writer (uncompressed Deflate blocks inside the zlib stream) and a screen
// capture through GDI.
#include "tests/support/png.h"

#include <stdio.h>

namespace {

// Builds a PNG in memory and writes it in one go. SaveScreenAsPng copies the screen into a bitmap,
// turns its padded blue-green-red rows into tight RGB and hands them to WritePng. That puts a
// filter byte before each row, wraps the rows in stored Deflate blocks and a zlib stream, and lets
// PutChunk add length, type and checksum to each part.
unsigned long Crc32(const unsigned char *data, size_t size, unsigned long crc = 0)
{
    static unsigned long table[256];
    // The table is built on first use. Entry 1 serves as the mark because entry 0 is zero even in
    // a finished table.
    if (table[1] == 0)
        for (unsigned long n = 0; n < 256; n++) {
            unsigned long c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    // The value is inverted here and again on return, so an earlier result passed as crc continues
    // that checksum.
    crc ^= 0xFFFFFFFFUL;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFUL;
}

void PutBig32(std::vector<unsigned char> &out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutChunk(std::vector<unsigned char> &out, const char *type, const std::vector<unsigned char> &data)
{
    // The length counts the data alone, while the checksum below covers the four type letters as
    // well.
    PutBig32(out, data.size());
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(body.data(), body.size()));
}

}  // namespace

bool WritePng(const char *path, int width, int height, const std::vector<unsigned char> &rgb)
{
    std::vector<unsigned char> raw;  // each row: filter type 0, then the pixels
    raw.reserve(size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + size_t(y) * width * 3, rgb.begin() + size_t(y + 1) * width * 3);
    }
    std::vector<unsigned char> zlib = {0x78, 0x01};
    // The two sums of Adler-32, taken over the uncompressed bytes; b is stored in the high half,
    // after the last block.
    unsigned long a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so it holds at most 65535 bytes: 70000 bytes become
    // blocks of 65535 and 4465. The test for at == 0 gives empty input the one final block that
    // the stream needs.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        bool last = at + n >= raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(n & 0xFF);
        zlib.push_back(n >> 8);
        // The length is followed by its complement, by which a reader checks the block header.
        zlib.push_back(~n & 0xFF);
        zlib.push_back((~n >> 8) & 0xFF);
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
        if (last)
            break;
    }
    PutBig32(zlib, (b << 16) | a);

    std::vector<unsigned char> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", zlib);
    PutChunk(file, "IEND", {});
    FILE *out = fopen(path, "wb");
    if (out == nullptr)
        return false;
    bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write; buffered data may
    // also fail to reach the disk only here.
    return fclose(out) == 0 && written;
}

bool SaveScreenAsPng(const char *path)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Bitmap rows are padded to a multiple of four bytes: 1366 pixels take 4098 bytes, so the
    // stride is 4100.
    int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> bgr(size_t(stride) * height);
    int rows = GetDIBits(memory, bitmap, 0, height, bgr.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (rows != height)
        return false;

    // The stride skips the padding at the end of each row, and the index 2 - c swaps blue and red.
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                rgb[(size_t(y) * width + x) * 3 + c] = bgr[size_t(y) * stride + x * 3 + (2 - c)];
    return WritePng(path, width, height, rgb);
}
