// The traditional PKWARE decryption: three keys stepped by each plain byte, two of them
// with the CRC-32's byte step (its table from crc32.cpp).
#include "unzip/engine.h"

namespace {

uint32_t Keys[3];
const uint32_t *Table;  // CrcByteTable(), fetched by InitKeys before any key step

inline uint32_t CrcStep(const uint32_t *table, uint32_t key, unsigned char byte)
{
    return table[(key ^ byte) & 0xff] ^ (key >> 8);
}

}  // namespace

void InitKeys(const char *password)
{
    Table = CrcByteTable();
    Keys[0] = 0x12345678u;
    Keys[1] = 0x23456789u;
    Keys[2] = 0x34567890u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(password); *p; p++)
        UpdateKeys(*p);
}

void UpdateKeys(unsigned char plain)
{
    Keys[0] = CrcStep(Table, Keys[0], plain);
    Keys[1] = (Keys[1] + (Keys[0] & 0xff)) * 134775813u + 1;
    Keys[2] = CrcStep(Table, Keys[2], static_cast<unsigned char>(Keys[1] >> 24));
}

unsigned char DecryptByte()
{
    unsigned t = (Keys[2] | 2) & 0xffff;
    return static_cast<unsigned char>(((t * (t ^ 1)) >> 8) & 0xff);
}

// The keys and the table live in locals for the length of the buffer: the stores into
// the data could otherwise alias them.
void DecryptBuffer(unsigned char *data, unsigned count)
{
    const uint32_t *table = Table;
    uint32_t k0 = Keys[0], k1 = Keys[1], k2 = Keys[2];
    for (unsigned i = 0; i < count; i++) {
        unsigned t = (k2 | 2) & 0xffff;
        unsigned char plain = data[i] ^ static_cast<unsigned char>((t * (t ^ 1)) >> 8);
        data[i] = plain;
        k0 = CrcStep(table, k0, plain);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = CrcStep(table, k2, static_cast<unsigned char>(k1 >> 24));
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
    unsigned check = EntryHasDescriptor() ? LocalHeader.dosTime >> 8 : LocalHeader.crc >> 24;
    return header[11] == check;
}
