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

}  // namespace

// The 12-byte header that precedes an encrypted entry's data, before encryption: eleven
// bytes that are to make each entry's key stream its own, then the check byte. Instead of
// being drawn at random they are the start of a SHA-256 over the password and the entry
// as stored (name, time, CRC, data), so that the same entry and password always give the
// same bytes, two entries differ unless they are the same, and without the password the
// bytes cannot be foretold from what the archive shows.
EncryptionHeader::EncryptionHeader(const std::string &password, const ZipRecord &r,
                                   uint64_t storedSize)
    : time_(r.time), crc_(r.crc)
{
    HashField(hash_, "cxzip encryption header 1");
    HashField(hash_, password);
    HashField(hash_, r.name);
    std::string fields;
    Put16(fields, r.method);
    Put16(fields, r.time);
    Put16(fields, r.date);
    Put32(fields, r.crc);
    HashField(hash_, fields);
    std::string length;
    Put32(length, uint32_t(storedSize));
    Put32(length, uint32_t(storedSize >> 32));
    hash_.Update(length);
}

std::string EncryptionHeader::Finish(bool descriptor)
{
    std::string header = hash_.Finish().substr(0, 12);
    // The check byte (application note 6.1.6): the CRC's top byte, or the time's where the
    // CRC comes only after the data.
    header[11] = char(descriptor ? (time_ >> 8) : (crc_ >> 24));
    return header;
}

// Traditional encryption keys (application note 6.1.5/6.1.6).
namespace {
uint32_t KeyStep(uint32_t key, uint8_t b)
{
    return uint32_t(crc32(key ^ 0xffffffffu, &b, 1) ^ 0xffffffffu);
}
}  // namespace

ZipCipher::ZipCipher(const std::string &password) : k_{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (unsigned char c : password)
        Update(c);
}

void ZipCipher::Update(uint8_t plain)
{
    k_[0] = KeyStep(k_[0], plain);
    k_[1] = (k_[1] + (k_[0] & 0xff)) * 134775813u + 1;
    k_[2] = KeyStep(k_[2], uint8_t(k_[1] >> 24));
}

void ZipCipher::Encrypt(char *data, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        uint16_t t = uint16_t(k_[2] | 2);
        uint8_t plain = uint8_t(data[i]);
        data[i] = char(plain ^ uint8_t((t * (t ^ 1)) >> 8));
        Update(plain);
    }
}

namespace {

// The fields the local header and the central record share, from the flags to the extra
// field's length. With a descriptor the sizes and CRC are recorded in it too; the local
// header keeps them, since a front-to-back reader uses the local header only.
void PutEntryFields(std::string &out, const ZipRecord &c)
{
    Put16(out, c.flags);
    Put16(out, c.method);
    Put16(out, c.time);
    Put16(out, c.date);
    Put32(out, c.crc);
    Put32(out, c.compressed);
    Put32(out, c.uncompressed);
    Put16(out, uint32_t(c.name.size()));
    Put16(out, uint32_t(c.extra.size()));
}

}  // namespace

void AppendLocalHeader(std::string &out, const ZipRecord &c)
{
    Put32(out, 0x04034b50);
    Put16(out, 20);
    PutEntryFields(out, c);
    out += c.name;
    out += c.extra;
}

void AppendDescriptor(std::string &out, const ZipRecord &c, bool signature)
{
    if (signature)
        Put32(out, 0x08074b50);
    Put32(out, c.crc);
    Put32(out, c.compressed);
    Put32(out, c.uncompressed);
}

void AppendCentralRecord(std::string &out, const ZipRecord &c)
{
    Put32(out, 0x02014b50);
    Put16(out, 20);
    Put16(out, 20);
    PutEntryFields(out, c);
    Put16(out, 0);  // file comment length
    Put16(out, 0);  // disk number start
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, c.offset);
    out += c.name;
    out += c.extra;
}

void AppendEndRecord(std::string &out, uint32_t entries, uint32_t size, uint32_t start,
                     const std::string &comment)
{
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, entries);
    Put16(out, entries);
    Put32(out, size);
    Put32(out, start);
    Put16(out, uint32_t(comment.size()));
    out += comment;
}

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

void ToDosTime(int64_t unixTime, uint16_t *dosDate, uint16_t *dosTime, bool utc)
{
    time_t t = time_t(unixTime);
    struct tm local {};
    if (utc)
        gmtime_r(&t, &local);
    else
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
    uint32_t uncompressed = e.overrideSize ? e.uncompressedSize : uint32_t(e.data.size());
    ZipRecord c{e.name, e.extra, flags, e.method, e.dosTime, e.dosDate, crc, 0, uncompressed,
                Offset()};

    if (!e.password.empty()) {
        EncryptionHeader header(e.password, c, stored.size());
        header.Feed(stored.data(), stored.size());
        std::string encrypted = header.Finish(e.descriptor) + stored;
        ZipCipher(e.password).Encrypt(&encrypted[0], encrypted.size());
        stored.swap(encrypted);
    }
    c.compressed = uint32_t(stored.size());

    // With a descriptor the sizes and CRC are recorded in it; the local header keeps
    // them too, since a front-to-back reader uses the local header only, unless the
    // entry is streamed.
    if (e.descriptor && e.streamed) {
        ZipRecord local = c;
        local.crc = local.compressed = local.uncompressed = 0;
        AppendLocalHeader(bytes_, local);
    } else {
        AppendLocalHeader(bytes_, c);
    }
    bytes_ += stored;
    if (e.descriptor)
        AppendDescriptor(bytes_, c, e.descriptorSignature);
    central_.push_back(c);
}

void ZipWriter::AddBytes(const std::string &bytes)
{
    bytes_ += bytes;
}

void ZipWriter::Finish(const std::string &comment)
{
    uint32_t start = Offset();
    for (const ZipRecord &c : central_)
        AppendCentralRecord(bytes_, c);
    AppendEndRecord(bytes_, uint32_t(central_.size()), Offset() - start, start, comment);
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
