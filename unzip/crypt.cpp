// The ZIP CRC-32 (reflected, polynomial 0xEDB88320) and the traditional PKWARE
// decryption, whose key updates step the same CRC. The tables are made at compile time.
#include "unzip/engine.h"

namespace {

// entry[0] is the standard byte-indexed table; entry[k][n] is the CRC of byte n followed
// by k zero bytes, so that sixteen bytes are folded in per step (slicing by 16): the
// running value passes through one round of lookups per 16 bytes instead of one per byte,
// which is what bounds the speed. The result is the same CRC-32 as the byte-at-a-time rule.
struct CrcTable {
    uint32_t entry[16][256];
    constexpr CrcTable() : entry()
    {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entry[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; n++)
            for (int k = 1; k < 16; k++)
                entry[k][n] = entry[0][entry[k - 1][n] & 0xff] ^ (entry[k - 1][n] >> 8);
    }
};

constexpr CrcTable Crc;

uint32_t Keys[3];

inline uint32_t CrcStep(uint32_t key, unsigned char byte)
{
    return Crc.entry[0][(key ^ byte) & 0xff] ^ (key >> 8);
}

}  // namespace

uint32_t UpdateCrc(uint32_t crc, const unsigned char *data, unsigned count)
{
    const unsigned char *end = data + count;
    while (end - data >= 16) {
        uint32_t low = crc ^ (uint32_t(data[0]) | (uint32_t(data[1]) << 8) |
                              (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24));
        crc = Crc.entry[15][low & 0xff] ^ Crc.entry[14][(low >> 8) & 0xff] ^
              Crc.entry[13][(low >> 16) & 0xff] ^ Crc.entry[12][low >> 24] ^
              Crc.entry[11][data[4]] ^ Crc.entry[10][data[5]] ^ Crc.entry[9][data[6]] ^
              Crc.entry[8][data[7]] ^ Crc.entry[7][data[8]] ^ Crc.entry[6][data[9]] ^
              Crc.entry[5][data[10]] ^ Crc.entry[4][data[11]] ^ Crc.entry[3][data[12]] ^
              Crc.entry[2][data[13]] ^ Crc.entry[1][data[14]] ^ Crc.entry[0][data[15]];
        data += 16;
    }
    while (data < end)
        crc = CrcStep(crc, *data++);
    return crc;
}

void InitKeys(const char *password)
{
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

void DecryptBuffer(unsigned char *data, unsigned count)
{
    for (unsigned i = 0; i < count; i++) {
        unsigned char plain = data[i] ^ DecryptByte();
        UpdateKeys(plain);
        data[i] = plain;
    }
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
