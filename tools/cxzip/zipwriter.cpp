// The archive writer: record layout after the PKWARE application note (4.3.7 local header,
// 4.3.9 data descriptor, 4.3.12 central header, 4.3.16 end record, 6.1 traditional
// encryption). zlib provides the Deflate data and the CRC-32 only.
#include "tools/cxzip/zipwriter.h"

#include "tools/cxzip/sha256.h"

#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

void Put16(std::string &out, uint32_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

void Put32(std::string &out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Each field with its length first, so that no two different entries hash alike.
void HashField(Sha256 &hash, const std::string &field)
{
    std::string length;
    Put32(length, uint32_t(field.size()));
    Put32(length, uint32_t(uint64_t(field.size()) >> 32));
    hash.Update(length);
    hash.Update(field);
}

// The 12-byte header that precedes an encrypted entry's data, before encryption: eleven
// bytes that are to make each entry's key stream its own, then the check byte. Instead of
// being drawn at random they are the start of a SHA-256 over the password and the entry
// as stored (name, time, CRC, data), so that the same entry and password always give the
// same bytes, two entries differ unless they are the same, and without the password the
// bytes cannot be foretold from what the archive shows.
std::string EncryptionHeader(const ZipEntry &e, uint32_t crc, const std::string &stored)
{
    Sha256 hash;
    HashField(hash, "cxzip encryption header 1");
    HashField(hash, e.password);
    HashField(hash, e.name);
    std::string fields;
    Put16(fields, e.method);
    Put16(fields, e.dosTime);
    Put16(fields, e.dosDate);
    Put32(fields, crc);
    HashField(hash, fields);
    HashField(hash, stored);
    std::string header = hash.Finish().substr(0, 12);
    // The check byte (application note 6.1.6): the CRC's top byte, or the time's where the
    // CRC comes only after the data.
    header[11] = char(e.descriptor ? (e.dosTime >> 8) : (crc >> 24));
    return header;
}

// Traditional encryption keys (application note 6.1.5/6.1.6).
struct Keys {
    uint32_t k[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    static uint32_t Step(uint32_t key, uint8_t b)
    {
        uint8_t one = uint8_t(b);
        return uint32_t(crc32(key ^ 0xffffffffu, &one, 1) ^ 0xffffffffu);
    }
    void Update(uint8_t b)
    {
        k[0] = Step(k[0], b);
        k[1] = (k[1] + (k[0] & 0xff)) * 134775813u + 1;
        k[2] = Step(k[2], uint8_t(k[1] >> 24));
    }
    uint8_t Stream() const
    {
        uint16_t t = uint16_t(k[2] | 2);
        return uint8_t((t * (t ^ 1)) >> 8);
    }
    uint8_t Encrypt(uint8_t plain)
    {
        uint8_t c = plain ^ Stream();
        Update(plain);
        return c;
    }
};

}  // namespace

std::string DeflateRaw(const std::string &data, int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(z.total_out);
    return out;
}

uint32_t ZipCrc32(const std::string &data)
{
    uLong c = crc32(0L, Z_NULL, 0);
    const Bytef *p = reinterpret_cast<const Bytef *>(data.data());
    size_t left = data.size();
    while (left > 0) {
        uInt n = left > (1u << 30) ? (1u << 30) : uInt(left);
        c = crc32(c, p, n);
        p += n;
        left -= n;
    }
    return uint32_t(c);
}

void ToDosTime(int64_t unixTime, uint16_t *dosDate, uint16_t *dosTime)
{
    time_t t = time_t(unixTime);
    struct tm local {};
    localtime_r(&t, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) {
        *dosDate = (0 << 9) | (1 << 5) | 1;
        *dosTime = 0;
        return;
    }
    if (year > 2107)
        year = 2107;
    *dosDate = uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *dosTime = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void ZipWriter::Add(const ZipEntry &e)
{
    uint32_t crc = e.overrideCrc ? e.crc : ZipCrc32(e.data);
    std::string stored;
    if (e.hasRaw)
        stored = e.raw;
    else if (e.method == 8)
        stored = DeflateRaw(e.data);
    else
        stored = e.data;

    uint16_t flags = 0;
    if (!e.password.empty())
        flags |= 1;
    if (e.descriptor)
        flags |= 8;

    if (!e.password.empty()) {
        Keys keys;
        for (unsigned char c : e.password)
            keys.Update(c);
        std::string header = EncryptionHeader(e, crc, stored);
        std::string encrypted;
        encrypted.reserve(12 + stored.size());
        for (unsigned char c : header)
            encrypted.push_back(char(keys.Encrypt(c)));
        for (unsigned char c : stored)
            encrypted.push_back(char(keys.Encrypt(c)));
        stored.swap(encrypted);
    }

    uint32_t uncompressed = e.overrideSize ? e.uncompressedSize : uint32_t(e.data.size());
    Central c{e.name, e.extra, flags, e.method, e.dosTime, e.dosDate, crc,
              uint32_t(stored.size()), uncompressed, Offset()};

    Put32(bytes_, 0x04034b50);
    Put16(bytes_, 20);
    Put16(bytes_, flags);
    Put16(bytes_, e.method);
    Put16(bytes_, e.dosTime);
    Put16(bytes_, e.dosDate);
    // With a descriptor the sizes and CRC are recorded in it; the local header keeps
    // them too, since a front-to-back reader uses the local header only, unless the
    // entry is streamed.
    bool streamed = e.descriptor && e.streamed;
    Put32(bytes_, streamed ? 0 : crc);
    Put32(bytes_, streamed ? 0 : c.compressed);
    Put32(bytes_, streamed ? 0 : uncompressed);
    Put16(bytes_, uint32_t(e.name.size()));
    Put16(bytes_, uint32_t(e.extra.size()));
    bytes_ += e.name;
    bytes_ += e.extra;
    bytes_ += stored;
    if (e.descriptor) {
        if (e.descriptorSignature)
            Put32(bytes_, 0x08074b50);
        Put32(bytes_, crc);
        Put32(bytes_, c.compressed);
        Put32(bytes_, uncompressed);
    }
    central_.push_back(c);
}

void ZipWriter::AddBytes(const std::string &bytes)
{
    bytes_ += bytes;
}

void ZipWriter::Finish(const std::string &comment)
{
    uint32_t start = Offset();
    for (const Central &c : central_) {
        Put32(bytes_, 0x02014b50);
        Put16(bytes_, 20);
        Put16(bytes_, 20);
        Put16(bytes_, c.flags);
        Put16(bytes_, c.method);
        Put16(bytes_, c.time);
        Put16(bytes_, c.date);
        Put32(bytes_, c.crc);
        Put32(bytes_, c.compressed);
        Put32(bytes_, c.uncompressed);
        Put16(bytes_, uint32_t(c.name.size()));
        Put16(bytes_, uint32_t(c.extra.size()));
        Put16(bytes_, 0);  // file comment length
        Put16(bytes_, 0);  // disk number start
        Put16(bytes_, 0);  // internal attributes
        Put32(bytes_, 0);  // external attributes
        Put32(bytes_, c.offset);
        bytes_ += c.name;
        bytes_ += c.extra;
    }
    uint32_t size = Offset() - start;
    Put32(bytes_, 0x06054b50);
    Put16(bytes_, 0);
    Put16(bytes_, 0);
    Put16(bytes_, uint32_t(central_.size()));
    Put16(bytes_, uint32_t(central_.size()));
    Put32(bytes_, size);
    Put32(bytes_, start);
    Put16(bytes_, uint32_t(comment.size()));
    bytes_ += comment;
}

bool ZipWriter::Spill(FILE *file)
{
    bool ok = fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
    spilled_ += bytes_.size();
    bytes_.clear();
    return ok;
}

bool ZipWriter::Save(const std::string &path) const
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
    return fclose(f) == 0 && ok;
}
