// The benchmark's peers: the best a user's ZIP tool built on zlib or on libdeflate does to
// test or extract an archive. The archive is mapped whole; entries are taken front to back
// by their local headers, as the engine takes them. zlib: one stream for the whole run,
// reset for each entry, inflating into 256 KiB at a time, the CRC by crc32_z. libdeflate:
// each entry decompressed whole from the mapping, checked with libdeflate_crc32.
// Traditionally encrypted entries are decrypted into a buffer first. Exit 0 when every
// entry is good and the central directory lists as many as were walked.
//   cx_peer zlib|libdeflate [-d DIR] ARCHIVE [PASSWORD]
// -d DIR extracts every entry into DIR under its last name component (as the engine and
// the setup do), stamped with the entry's DOS time. In the Windows build (zlib only),
// "zlib-drain" also drains the thread's message queue as often as the engine must: once
// per entry and once per 10,240 bytes of entry data read in chunks of 28,672 bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#ifndef CX_PEER_ZLIB_ONLY
#include <libdeflate.h>
#endif

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t OutputChunk = 256u << 10;  // zlib's output, 256 KiB at a time
constexpr uint32_t EngineChunk = 28672;     // the engine reads entry data in these
constexpr uint32_t EngineReportBytes = 10240;  // and reports (and drains) after each 10 KiB
constexpr uint32_t LocalSignature = 0x04034b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t DescriptorSignature = 0x08074b50;

int Fail(const char *what, const std::string &name = std::string())
{
    fprintf(stderr, "cx_peer: %s%s%s\n", what, name.empty() ? "" : ": ", name.c_str());
    exit(1);
}

// ---- the platform: the mapped archive, output files, the queue drain

#ifdef _WIN32
struct Mapping {
    const unsigned char *data = nullptr;
    size_t size = 0;
};

Mapping MapArchive(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("cannot open the archive", path);
    Mapping m;
    m.size = GetFileSize(file, nullptr);
    HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (section == nullptr)
        Fail("cannot map the archive", path);
    m.data = static_cast<const unsigned char *>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    if (m.data == nullptr)
        Fail("cannot map the archive", path);
    return m;
}

using OutFile = HANDLE;

OutFile CreateOut(const std::string &path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        Fail("cannot create", path);
    return f;
}

void WriteOut(OutFile f, const unsigned char *data, size_t count)
{
    DWORD written = 0;
    if (count && (!WriteFile(f, data, DWORD(count), &written, nullptr) || written != count))
        Fail("cannot write");
}

void CloseOut(OutFile f, unsigned dosDate, unsigned dosTime)
{
    FILETIME local, utc;
    DosDateTimeToFileTime(WORD(dosDate), WORD(dosTime), &local);
    LocalFileTimeToFileTime(&local, &utc);
    SetFileTime(f, nullptr, nullptr, &utc);
    CloseHandle(f);
}

void Drain()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
#else
struct Mapping {
    const unsigned char *data = nullptr;
    size_t size = 0;
};

Mapping MapArchive(const char *path)
{
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        Fail("cannot open the archive", path);
    Mapping m;
    m.size = size_t(st.st_size);
    void *p = mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        Fail("cannot map the archive", path);
    madvise(p, m.size, MADV_SEQUENTIAL);
    close(fd);
    m.data = static_cast<const unsigned char *>(p);
    return m;
}

struct OutFile {
    int fd;
    std::string path;
};

OutFile CreateOut(const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail("cannot create", path);
    return {fd, path};
}

void WriteOut(const OutFile &f, const unsigned char *data, size_t count)
{
    while (count > 0) {
        ssize_t n = write(f.fd, data, count);
        if (n <= 0)
            Fail("cannot write", f.path);
        data += n;
        count -= size_t(n);
    }
}

void CloseOut(const OutFile &f, unsigned dosDate, unsigned dosTime)
{
    struct tm t = {};
    t.tm_year = int(dosDate >> 9) + 80;
    t.tm_mon = int((dosDate >> 5) & 15) - 1;
    t.tm_mday = int(dosDate & 31);
    t.tm_hour = int(dosTime >> 11);
    t.tm_min = int((dosTime >> 5) & 63);
    t.tm_sec = int(dosTime & 31) * 2;
    t.tm_isdst = -1;
    struct timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    futimens(f.fd, times);
    close(f.fd);
}

void Drain() {}
#endif

// ---- traditional PKWARE decryption (the application note, 6.1)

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

inline void UpdateKeys(unsigned char plain)
{
    Keys[0] = Step(Keys[0], plain);
    Keys[1] = (Keys[1] + (Keys[0] & 0xff)) * 134775813u + 1;
    Keys[2] = Step(Keys[2], static_cast<unsigned char>(Keys[1] >> 24));
}

void Decrypt(const unsigned char *from, unsigned char *to, size_t count, const char *password)
{
    Keys[0] = 0x12345678u, Keys[1] = 0x23456789u, Keys[2] = 0x34567890u;
    for (const char *p = password; *p; p++)
        UpdateKeys(static_cast<unsigned char>(*p));
    for (size_t i = 0; i < count; i++) {
        unsigned t = (Keys[2] | 2) & 0xffff;
        to[i] = from[i] ^ static_cast<unsigned char>((t * (t ^ 1)) >> 8);
        UpdateKeys(to[i]);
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

// The engine's reports: one per entry, then one whenever 10 KiB more entry data were
// read, reading in chunks of 28,672 bytes. Each report is followed by a drain.
struct Drains {
    bool on = false;
    uint64_t read = 0, lastReport = 0;
    void Entry(uint32_t compressed)
    {
        if (!on)
            return;
        Drain();
        lastReport = read;
        for (uint32_t done = 0; done < compressed; done += EngineChunk) {
            read += compressed - done < EngineChunk ? compressed - done : EngineChunk;
            if (read >= lastReport + EngineReportBytes) {
                Drain();
                lastReport = read;
            }
        }
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        Fail("usage: cx_peer zlib|libdeflate [-d DIR] ARCHIVE [PASSWORD]");
    Drains drains;
    drains.on = strcmp(argv[1], "zlib-drain") == 0;
    bool useZlib = drains.on || strcmp(argv[1], "zlib") == 0;
#ifdef CX_PEER_ZLIB_ONLY
    if (!useZlib)
        Fail("built with zlib only");
#else
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
#endif
    int next = 2;
    std::string folder;
    bool extract = false;
    if (strcmp(argv[next], "-d") == 0 && argc > next + 2) {
        folder = argv[next + 1];
        extract = true;
        next += 2;
    }
    Mapping archive = MapArchive(argv[next]);
    const char *password = argc > next + 1 ? argv[next + 1] : nullptr;
    MakeCrcTable();

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        Fail("zlib: no stream");
    std::vector<unsigned char> out(OutputChunk), decrypted;
    size_t entries = 0, at = 0;
    const unsigned char *end = archive.data + archive.size;
    // Every local entry in turn, as the engine walks them: the data the header declares,
    // or, for an entry streamed with its sizes in the descriptor only, the data up to
    // where the Deflate stream ends (stored: up to the descriptor that closes them), then
    // the descriptor.
    while (archive.size - at >= 4 && U32(archive.data + at) == LocalSignature) {
        const unsigned char *h = archive.data + at;
        if (archive.size - at < 30)
            Fail("short local header");
        unsigned flags = U16(h + 6), method = U16(h + 8);
        unsigned dosTime = U16(h + 10), dosDate = U16(h + 12);
        uint32_t crc = U32(h + 14), compressed = U32(h + 18), size = U32(h + 22);
        size_t nameLength = U16(h + 26), skip = 30 + nameLength + U16(h + 28);
        bool streamed = (flags & 8) && compressed == 0;
        if (size_t(end - h) < skip || size_t(end - h) - skip < compressed)
            Fail("short entry");
        std::string name(reinterpret_cast<const char *>(h + 30), nameLength);
        const unsigned char *data = h + skip;
        size_t count = compressed;
        if (streamed && (flags & 1))
            Fail("a streamed encrypted entry", name);
        if (streamed && method == 0) {
            size_t left = size_t(end - data);
            for (count = 0; count + 16 <= left; count++)
                if (U32(data + count) == DescriptorSignature && U32(data + count + 8) == count)
                    break;
            if (count + 16 > left)
                Fail("a streamed stored entry without its descriptor", name);
        }

        if (flags & 1) {
            if (!password || count < 12)
                Fail("encrypted entry without password", name);
            decrypted.resize(count);
            Decrypt(data, decrypted.data(), count, password);
            data = decrypted.data() + 12;
            count -= 12;
        }
        bool folderEntry = name.empty() || name.back() == '/' || name.back() == '\\';
        bool write = extract && !folderEntry;
        OutFile file{};
        if (write) {
            size_t slash = name.find_last_of("/\\");
            file = CreateOut(folder + "/" + (slash == std::string::npos ? name : name.substr(slash + 1)));
        }

        uint32_t actual;
        size_t used = count;  // of the data as stored, after an encryption header
        if (method == 0) {
#ifndef CX_PEER_ZLIB_ONLY
            actual = useZlib ? uint32_t(crc32_z(0, data, count)) : libdeflate_crc32(0, data, count);
#else
            actual = uint32_t(crc32_z(0, data, count));
#endif
            if (write)
                WriteOut(file, data, count);
        } else if (method != 8) {
            Fail("unknown method", name);
        } else if (useZlib) {
            inflateReset(&z);
            z.next_in = const_cast<unsigned char *>(data);
            z.avail_in = uInt(streamed ? size_t(end - data) : count);
            uLong c = crc32_z(0, Z_NULL, 0);
            int rc;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                size_t made = out.size() - z.avail_out;
                c = crc32_z(c, out.data(), made);
                if (write)
                    WriteOut(file, out.data(), made);
            } while (rc == Z_OK);
            if (rc != Z_STREAM_END)
                Fail("zlib: bad data", name);
            actual = uint32_t(c);
            used = size_t(z.total_in);
        } else {
#ifndef CX_PEER_ZLIB_ONLY
            size_t made = 0, in = count;
            if (out.size() < size)
                out.resize(size);
            libdeflate_result rc;
            for (;;) {
                size_t avail = streamed ? size_t(end - data) : count;
                rc = libdeflate_deflate_decompress_ex(decompressor, data, avail, out.data(),
                                                      streamed ? out.size() : size, &in, &made);
                if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || !streamed)
                    break;
                out.resize(out.size() * 2);
            }
            if (rc != LIBDEFLATE_SUCCESS)
                Fail("libdeflate: bad data", name);
            actual = libdeflate_crc32(0, out.data(), made);
            if (write)
                WriteOut(file, out.data(), made);
            used = in;
#endif
        }
        if (streamed)
            count = used;
        size_t stored = count + ((flags & 1) ? 12 : 0);
        at = size_t(h - archive.data) + skip + stored;
        if (flags & 8) {
            // The descriptor, 16 bytes with its signature or 12 without; its CRC counts.
            bool signature = archive.size - at >= 4 && U32(archive.data + at) == DescriptorSignature;
            size_t length = signature ? 16 : 12;
            if (archive.size - at < length)
                Fail("short data descriptor", name);
            crc = U32(archive.data + at + (signature ? 4 : 0));
            at += length;
        }
        drains.Entry(uint32_t(stored));
        if (write)
            CloseOut(file, dosDate, dosTime);
        if (actual != crc)
            Fail("bad CRC", name);
        entries++;
    }
    // The central directory must list exactly the entries walked, and the end record
    // must count them.
    size_t listed = 0;
    while (archive.size - at >= 46 && U32(archive.data + at) == CentralSignature) {
        const unsigned char *h = archive.data + at;
        at += 46 + size_t(U16(h + 28)) + U16(h + 30) + U16(h + 32);
        listed++;
    }
    if (archive.size - at < 22 || U32(archive.data + at) != EndSignature)
        Fail("no end record where the central directory ends");
    unsigned total = U16(archive.data + at + 10);
    if (listed != entries || total != (entries & 0xffff)) {
        char counts[96];
        snprintf(counts, sizeof counts, "%zu local entries, %zu in the central directory, %u in the end record",
                 entries, listed, total);
        Fail("the entries walked are not those listed", counts);
    }
    inflateEnd(&z);
    printf("%zu entries good\n", entries);
    return 0;
}
