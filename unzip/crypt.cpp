// The ZIP CRC-32 (reflected, polynomial 0xEDB88320) and the traditional PKWARE
// decryption, whose key updates step the same CRC. The tables are made at the first use.
#include "unzip/engine.h"

namespace {

// Table[0] is the standard byte-indexed table; Table[k][n] is the CRC of byte n followed
// by k zero bytes, so that sixteen bytes are folded in per step (slicing by 16): the
// running value passes through one round of lookups per 16 bytes instead of one per byte,
// which is what bounds the speed. The result is the same CRC-32 as the byte-at-a-time
// rule. The 16 KiB are computed at the first use, not stored in the program.
constexpr unsigned SliceBytes = 16;
uint32_t Table[SliceBytes][256];
int TableReady;

void MakeTable()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        Table[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++)
        for (unsigned k = 1; k < SliceBytes; k++)
            Table[k][n] = Table[0][Table[k - 1][n] & 0xff] ^ (Table[k - 1][n] >> 8);
    TableReady = 1;
}

uint32_t Keys[3];

inline uint32_t CrcStep(uint32_t key, unsigned char byte)
{
    return Table[0][(key ^ byte) & 0xff] ^ (key >> 8);
}

inline uint32_t Load32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

uint32_t UpdateCrc(uint32_t crc, const unsigned char *data, unsigned count)
{
    if (!TableReady)
        MakeTable();
    const unsigned char *end = data + count;
    while (end - data >= int(SliceBytes)) {
        uint32_t a = crc ^ Load32(data);
        uint32_t b = Load32(data + 4), c = Load32(data + 8), d = Load32(data + 12);
        crc = Table[15][a & 0xff] ^ Table[14][(a >> 8) & 0xff] ^ Table[13][(a >> 16) & 0xff] ^
              Table[12][a >> 24] ^ Table[11][b & 0xff] ^ Table[10][(b >> 8) & 0xff] ^
              Table[9][(b >> 16) & 0xff] ^ Table[8][b >> 24] ^ Table[7][c & 0xff] ^
              Table[6][(c >> 8) & 0xff] ^ Table[5][(c >> 16) & 0xff] ^ Table[4][c >> 24] ^
              Table[3][d & 0xff] ^ Table[2][(d >> 8) & 0xff] ^ Table[1][(d >> 16) & 0xff] ^
              Table[0][d >> 24];
        data += SliceBytes;
    }
    while (data < end)
        crc = CrcStep(crc, *data++);
    return crc;
}

void InitKeys(const char *password)
{
    if (!TableReady)
        MakeTable();
    Keys[0] = 0x12345678u;
    Keys[1] = 0x23456789u;
    Keys[2] = 0x34567890u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(password); *p; p++)
        UpdateKeys(*p);
}

void UpdateKeys(unsigned char plain)
{
    Keys[0] = CrcStep(Keys[0], plain);
    Keys[1] = (Keys[1] + (Keys[0] & 0xff)) * 134775813u + 1;
    Keys[2] = CrcStep(Keys[2], static_cast<unsigned char>(Keys[1] >> 24));
}

unsigned char DecryptByte()
{
    unsigned t = (Keys[2] | 2) & 0xffff;
    return static_cast<unsigned char>(((t * (t ^ 1)) >> 8) & 0xff);
}

// The keys live in locals for the length of the buffer.
void DecryptBuffer(unsigned char *data, unsigned count)
{
    uint32_t k0 = Keys[0], k1 = Keys[1], k2 = Keys[2];
    for (unsigned i = 0; i < count; i++) {
        unsigned t = (k2 | 2) & 0xffff;
        unsigned char plain = data[i] ^ static_cast<unsigned char>((t * (t ^ 1)) >> 8);
        data[i] = plain;
        k0 = CrcStep(k0, plain);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = CrcStep(k2, static_cast<unsigned char>(k1 >> 24));
    }
    Keys[0] = k0;
    Keys[1] = k1;
    Keys[2] = k2;
}

// Reads the 12-byte header that begins an encrypted entry's data and checks its last
// plain byte against the entry's check byte. On success the keys go on over the data.
int CheckEncryptionHeader()
{
    unsigned char header[12];
    ReadArchive(header, sizeof header);
    // A compressed size below 12 cannot hold the header: nothing is left of the data.
    RemainingCompressed = RemainingCompressed >= 12 ? RemainingCompressed - 12 : 0;
    if (!CurrentPassword)
        return 0;
    InitKeys(CurrentPassword);
    DecryptBuffer(header, sizeof header);
    unsigned check = Descriptor ? LocalHeader.dosTime >> 8 : LocalHeader.crc >> 24;
    return header[11] == check;
}
