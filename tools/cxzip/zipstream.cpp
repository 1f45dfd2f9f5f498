// The streaming writer. An entry is written as: its local header with the CRC and sizes
// still unknown, the stored data (deflated as it is read), then the header's fields
// patched in place. An encrypted entry's header is derived from the stored bytes, which
// precede it in nothing but the key stream: the stored bytes are written plain first,
// read back to derive the header, then read back again and encrypted in place.
#include "tools/cxzip/zipstream.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// One size serves the source reads, the Deflate output buffer and the threshold at which pending_
// is written out.
constexpr size_t kChunk = 256 * 1024;
constexpr uint64_t kLargest32 = 0xffffffffu;

std::string Reason(int error)
{
    return strerror(error);
}

}  // namespace

ZipFileWriter::~ZipFileWriter()
{
    if (fd_ >= 0)
        close(fd_);
}

// Returns false so that a caller can return the call itself; an `error` of 0 means there is no
// system reason to append.
bool ZipFileWriter::Fail(const std::string &what, int error)
{
    error_ = error ? what + ": " + Reason(error) : what;
    return false;
}

bool ZipFileWriter::Create(const std::string &path)
{
    path_ = path;
    // Opened for reading as well as writing, because encryption reads the stored bytes back from
    // this descriptor.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return Fail("cannot create " + path, errno);
    return true;
}

bool ZipFileWriter::Flush()
{
    // offset_ counts the pending bytes too, so they belong that far before it: with offset_
    // 300,000 and 40,000 bytes pending, the write goes to 260,000.
    uint64_t at = offset_ - pending_.size();
    if (!WriteAt(at, pending_.data(), pending_.size()))
        return false;
    pending_.clear();
    return true;
}

bool ZipFileWriter::Write(const void *data, size_t size)
{
    // Tested before anything is appended, so a refused write leaves offset_ as it was, and offset_
    // stays within what the later 32-bit casts can hold.
    if (offset_ + size > kLargest32)
        return Fail("cannot write " + path_ + ": it would grow past 4 GiB, which the "
                    "archive's 32-bit offsets cannot address", 0);
    pending_.append(static_cast<const char *>(data), size);
    offset_ += size;
    return pending_.size() < kChunk || Flush();
}

// Writes or reads back `size` bytes at `at`, short transfers continued.
bool ZipFileWriter::Transfer(bool write, uint64_t at, char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write ? pwrite(fd_, data, size, off_t(at)) : pread(fd_, data, size, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // A transfer of 0 bytes counts as a failure, since retrying it could loop for ever; errno
        // says nothing then, so a reason is supplied.
        if (n <= 0)
            return Fail((write ? "cannot write " : "cannot read back ") + path_,
                        n < 0 ? errno : (write ? ENOSPC : EIO));
        data += n;
        at += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

bool ZipFileWriter::WriteAt(uint64_t at, const void *data, size_t size)
{
    return Transfer(true, at, const_cast<char *>(static_cast<const char *>(data)), size);
}

bool ZipFileWriter::ReadBack(uint64_t at, char *data, size_t size)
{
    return Transfer(false, at, data, size);
}

bool ZipFileWriter::AddFile(const std::string &source, const std::string &name,
                            uint16_t dosDate, uint16_t dosTime, const ZipStyle &style,
                            void (*done)(uint64_t bytes))
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail("cannot read " + source, errno);
    std::unique_ptr<int, void (*)(int *)> closer(&in, [](int *fd) { close(*fd); });

    const bool encrypted = !style.password.empty();
    // Flag bit 0 marks encryption and bit 3 a descriptor, so an entry with both has flags 9. The
    // CRC and sizes are 0 for now; patching them keeps the header's length because the name does
    // not change.
    ZipRecord c{name, std::string(), uint16_t((encrypted ? 1 : 0) | (style.descriptor ? 8 : 0)),
                uint16_t(style.stored ? 0 : 8), dosTime, dosDate, 0, 0, 0, uint32_t(offset_)};
    std::string header;
    AppendLocalHeader(header, c);
    if (!Write(header.data(), header.size()))
        return false;
    const uint64_t headerAt = c.offset;
    if (encrypted && !Write("\0\0\0\0\0\0\0\0\0\0\0\0", 12))  // the encryption header's place
        return false;
    const uint64_t dataAt = offset_;

    z_stream z{};
    // Window bits of -15 give raw Deflate without zlib's own header and trailer, as ZIP entries
    // need.
    if (!style.stored && deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return Fail("cannot start Deflate for " + source, ENOMEM);
    // unique_ptr skips its deleter for a null pointer, so deflateEnd runs only on a stream that
    // was initialised.
    std::unique_ptr<z_stream, void (*)(z_stream *)> ender(style.stored ? nullptr : &z,
                                                          [](z_stream *s) { deflateEnd(s); });
    std::unique_ptr<char[]> input(new char[kChunk]), output(new char[kChunk]);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t read = 0;
    // The end shows as a read of 0 bytes, and that pass still reaches deflate with Z_FINISH, so an
    // empty file also gets a complete Deflate stream.
    for (bool end = false; !end;) {
        ssize_t n = ::read(in, input.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail("cannot read " + source, errno);
        end = n == 0;
        read += uint64_t(n);
        if (read > kLargest32)
            return Fail(source + " has grown past 4 GiB, more than an entry can hold", 0);
        crc = crc32(crc, reinterpret_cast<Bytef *>(input.get()), uInt(n));
        if (style.stored) {
            if (!Write(input.get(), size_t(n)))
                return false;
        } else {
            z.next_in = reinterpret_cast<Bytef *>(input.get());
            z.avail_in = uInt(n);
            int rc;
            // A full output buffer may mean that more is waiting, so deflate is called again;
            // after the last input it is called until it reports Z_STREAM_END.
            do {
                z.next_out = reinterpret_cast<Bytef *>(output.get());
                z.avail_out = uInt(kChunk);
                rc = deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR)
                    return Fail("Deflate failed on " + source, 0);
                if (!Write(output.get(), kChunk - z.avail_out))
                    return false;
            } while (z.avail_out == 0 || (end && rc != Z_STREAM_END));
        }
        if (done && n > 0)
            done(read);
    }
    // The steps below go straight to the file, past pending_. Bytes still pending could not be
    // read back, and flushing them later would overwrite a patched header.
    if (!Flush())
        return false;

    // Set before the encryption header is derived, because its hash covers the CRC.
    c.crc = uint32_t(crc);
    c.uncompressed = uint32_t(read);
    const uint64_t storedSize = offset_ - dataAt;
    if (encrypted) {
        EncryptionHeader derived(style.password, c, storedSize);
        for (uint64_t at = dataAt; at < offset_;) {
            size_t n = size_t(std::min<uint64_t>(kChunk, offset_ - at));
            if (!ReadBack(at, input.get(), n))
                return false;
            derived.Feed(input.get(), n);
            at += n;
        }
        // One cipher runs over the 12 header bytes and then the data in file order, since its keys
        // advance with each plain byte; a fresh cipher for the data would give a different key
        // stream.
        ZipCipher cipher(style.password);
        std::string head = derived.Finish(style.descriptor);
        cipher.Encrypt(&head[0], head.size());
        if (!WriteAt(dataAt - 12, head.data(), head.size()))
            return false;
        for (uint64_t at = dataAt; at < offset_;) {
            size_t n = size_t(std::min<uint64_t>(kChunk, offset_ - at));
            if (!ReadBack(at, input.get(), n))
                return false;
            cipher.Encrypt(input.get(), n);
            if (!WriteAt(at, input.get(), n))
                return false;
            at += n;
        }
    }
    // The encryption header counts as compressed data: 1,000 stored bytes are recorded as 1,012.
    // Taken before the descriptor moves offset_.
    c.compressed = uint32_t(offset_ - dataAt + (encrypted ? 12 : 0));
    header.clear();
    AppendLocalHeader(header, c);
    if (!WriteAt(headerAt, header.data(), header.size()))
        return false;
    if (style.descriptor) {
        std::string descriptor;
        AppendDescriptor(descriptor, c, style.descriptorSignature);
        if (!Write(descriptor.data(), descriptor.size()))
            return false;
    }
    // Reached only when every step succeeded, so a failed entry is never listed in the central
    // directory.
    central_.push_back(c);
    return true;
}

bool ZipFileWriter::Finish()
{
    if (central_.size() > 0xffff)
        return Fail("cannot write " + path_ + ": more than 65,535 entries, which its end "
                    "record cannot count", 0);
    uint32_t start = uint32_t(offset_);
    std::string tail;
    for (const ZipRecord &c : central_)
        AppendCentralRecord(tail, c);
    // Taken before the end record joins `tail`, as the size covers the central records alone.
    uint32_t size = uint32_t(tail.size());
    AppendEndRecord(tail, uint32_t(central_.size()), size, start, std::string());
    if (!Write(tail.data(), tail.size()) || !Flush())
        return false;
    if (fsync(fd_) != 0 && errno != EINVAL)
        return Fail("cannot write " + path_, errno);
    // Cleared before closing, so that the destructor does not close the descriptor again even when
    // close reports an error.
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        return Fail("cannot write " + path_, errno);
    return true;
}
