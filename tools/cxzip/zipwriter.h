// A small ZIP archive writer for fixtures and the medium: local headers, optional data
// descriptors, traditional PKWARE encryption, central directory and end record. The same
// entries give the same bytes (no random encryption headers). Deflate data come from
// zlib's raw deflate; every field can be overridden to make damaged input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cxzip/sha256.h"

struct ZipEntry {
    std::string name;                  // stored name bytes (OEM code page), as they are
    std::string data;                  // uncompressed content
    uint16_t method = 8;               // 0 stored, 8 deflated, anything else: `raw` is stored
    std::string password;              // empty: not encrypted
    bool descriptor = false;           // flag bit 3: a data descriptor follows the data
    bool descriptorSignature = true;   // the descriptor begins with 0x08074b50 (16 bytes, else 12)
    bool streamed = false;             // with `descriptor`: CRC and sizes 0 in the local header,
                                       // as a writer to a stream leaves them
    uint16_t dosTime = 0x6000;         // 12:00:00
    uint16_t dosDate = 0x5a8c;         // 2025-04-12
    std::string extra;                 // extra field, stored unread by readers
    bool hasRaw = false;               // `raw` is the entry data as stored (before encryption)
    std::string raw;
    bool overrideCrc = false;          // record `crc` instead of the data's CRC-32
    uint32_t crc = 0;
    bool overrideSize = false;         // record `uncompressedSize` instead of data.size()
    uint32_t uncompressedSize = 0;
};

// Raw deflate of `data` (zlib, level 9 unless told).
std::string DeflateRaw(const std::string &data, int level = 9);

// CRC-32 of ZIP (zlib's crc32).
uint32_t ZipCrc32(const std::string &data);

// Local MS-DOS date and time of a POSIX time stamp; with `utc`, its clock time in UTC,
// the same in every time zone.
void ToDosTime(int64_t unixTime, uint16_t *dosDate, uint16_t *dosTime, bool utc = false);

// One entry's fields as the local header, the data descriptor and the central directory
// record them; the writers below share these encodings.
struct ZipRecord {
    std::string name, extra;
    uint16_t flags, method, time, date;
    uint32_t crc, compressed, uncompressed, offset;
};
constexpr uint32_t ZipLocalHeaderSize = 30;  // before the name and the extra field
void AppendLocalHeader(std::string &out, const ZipRecord &r);
void AppendDescriptor(std::string &out, const ZipRecord &r, bool signature);
void AppendCentralRecord(std::string &out, const ZipRecord &r);
void AppendEndRecord(std::string &out, uint32_t entries, uint32_t size, uint32_t start,
                     const std::string &comment);

// Traditional encryption (application note 6.1): the key stream of a password.
class ZipCipher {
public:
    explicit ZipCipher(const std::string &password);
    void Encrypt(char *data, size_t size);

private:
    void Update(uint8_t plain);
    uint32_t k_[3];
};

// The 12-byte header before an encrypted entry's data, derived from the password, the
// entry and its stored bytes (see zipwriter.cpp). Fed the stored bytes after Begin.
class EncryptionHeader {
public:
    EncryptionHeader(const std::string &password, const ZipRecord &r, uint64_t storedSize);
    void Feed(const void *stored, size_t size) { hash_.Update(stored, size); }
    // The header before encryption; `descriptor`: the check byte is the time's.
    std::string Finish(bool descriptor);

private:
    Sha256 hash_;
    uint16_t time_;
    uint32_t crc_;
};

class ZipWriter {
public:
    // Appends a local entry; it is listed in the central directory.
    void Add(const ZipEntry &entry);
    // Appends bytes as they are (garbage between records, truncated tails ...).
    void AddBytes(const std::string &bytes);
    // Appends the central directory and the end record.
    void Finish(const std::string &comment = std::string());
    const std::string &Bytes() const { return bytes_; }
    // Writes the archive to `path`; false on an I/O failure.
    bool Save(const std::string &path) const;
    // Moves the bytes made so far to `file` (for archives too large to hold); Bytes()
    // then holds only what follows. False on an I/O failure.
    bool Spill(FILE *file);

private:
    uint32_t Offset() const { return uint32_t(spilled_ + bytes_.size()); }
    std::string bytes_;
    uint64_t spilled_ = 0;
    std::vector<ZipRecord> central_;
};
