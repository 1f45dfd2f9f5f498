// Benchmark of the extraction engine (not a test): makes a corpus of program-like files
// (executable-like, text, already-compressed data) and measures the engine's test-only
// and extracting throughput beside zlib's raw inflate + crc32 and libdeflate, and the
// engine's peak memory on a ~100 MB and a ~1 GB archive.
//   cx_bench make DIR     writes DIR/corpus.zip and DIR/large.zip (about 2 minutes)
//   cx_bench run DIR      measures and prints the figures
#include <libdeflate.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "unzip/seam.h"
#include "unzip/unzip.h"
#include "tools/cxzip/zipwriter.h"

namespace fs = std::filesystem;

namespace {

struct Random {
    uint64_t s;
    uint32_t Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(s >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// Code-like bytes: a skewed opcode alphabet, ModRM-like bytes, small and large
// immediates, and tables of ascending addresses, as in a 32-bit executable.
std::string ExecutableLike(size_t size, Random &r)
{
    static const uint8_t ops[] = {0x8b, 0x89, 0xe8, 0xff, 0x83, 0x85, 0x74, 0x75, 0x50, 0x51,
                                  0x52, 0x53, 0x55, 0x56, 0x57, 0x5d, 0xc3, 0x33, 0x3b, 0x0f,
                                  0x6a, 0x68, 0x8d, 0xeb, 0xc7, 0x90, 0x00, 0x00};
    std::string s;
    s.reserve(size + 64);
    uint32_t address = 0x401000;
    while (s.size() < size) {
        uint32_t kind = r.Below(100);
        if (kind < 70) {
            s.push_back(char(ops[r.Below(sizeof ops)]));
            if (r.Below(2))
                s.push_back(char(0x40 + r.Below(0x40)));
            if (r.Below(3) == 0)
                s.push_back(char(r.Below(4) ? r.Below(0x20) : r.Next()));
        } else if (kind < 85) {
            uint32_t v = r.Below(3) ? address + r.Below(0x10000) : r.Next();
            s.append(reinterpret_cast<const char *>(&v), 4);
        } else if (kind < 95) {
            for (int i = 0; i < 16; i++) {
                address += 4 + r.Below(64);
                s.append(reinterpret_cast<const char *>(&address), 4);
            }
        } else {
            static const char *names[] = {"GetProcAddress", "LoadLibraryA", "CreateFileA",
                                          "MessageBoxA", "SendMessageA", "_lopen", "RegOpenKeyExA"};
            s += names[r.Below(7)];
            s.push_back('\0');
        }
    }
    s.resize(size);
    return s;
}

std::string TextLike(size_t size, Random &r)
{
    std::vector<std::string> words;
    for (int i = 0; i < 3000; i++) {
        std::string w;
        int length = 2 + int(r.Below(9));
        for (int j = 0; j < length; j++)
            w.push_back(char("etaoinshrdlucmfwypvbgkqjxz"[std::min<uint32_t>(r.Below(26), r.Below(26))]));
        words.push_back(w);
    }
    std::string s;
    s.reserve(size + 64);
    int column = 0;
    while (s.size() < size) {
        // Zipf-like: small indices much more often.
        uint32_t i = uint32_t(double(words.size()) * pow(double(r.Next()) / 4294967296.0, 3.0));
        s += words[i];
        column += int(words[i].size()) + 1;
        if (column > 72) {
            s += "\r\n";
            column = 0;
        } else {
            s.push_back(r.Below(12) ? ' ' : ',');
        }
    }
    s.resize(size);
    return s;
}

std::string Compressed(size_t size, Random &r)
{
    std::string s(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t v = r.Next();
        memcpy(&s[i], &v, 4);
    }
    return s;
}

struct Stored {
    ZipEntry entry;
    size_t stored;
};

// The corpus: distinct files compressed once; `copies` rounds of them make an archive.
std::vector<Stored> MakeFiles(size_t total)
{
    Random r{12345};
    std::vector<Stored> files;
    size_t made = 0;
    for (int n = 0; made < total; n++) {
        size_t size = (256u << 10) + r.Below(4u << 20);
        uint32_t kind = r.Below(10);
        ZipEntry e;
        e.data = kind < 4 ? ExecutableLike(size, r) : kind < 8 ? TextLike(size, r) : Compressed(size, r);
        e.name = std::string(kind < 4 ? "bin/prog" : kind < 8 ? "doc/text" : "data/pack") +
                 std::to_string(n) + (kind < 4 ? ".ex_" : kind < 8 ? ".txt" : ".cab");
        e.raw = DeflateRaw(e.data, 6);
        e.hasRaw = true;
        e.crc = ZipCrc32(e.data);
        e.overrideCrc = true;
        e.uncompressedSize = uint32_t(e.data.size());
        e.overrideSize = true;
        made += e.data.size();
        files.push_back({e, e.raw.size()});
    }
    return files;
}

void WriteArchive(const std::string &path, std::vector<Stored> &files, uint64_t minimumBytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ZipWriter zip;
    uint64_t written = 0;
    for (int round = 0; written < minimumBytes || round == 0; round++) {
        for (Stored &s : files) {
            ZipEntry e = s.entry;
            e.name = "r" + std::to_string(round) + "/" + e.name;
            e.data.clear();  // the raw data and the recorded CRC and size stand for it
            zip.Add(e);
            written += s.stored;
            zip.Spill(f);
        }
    }
    zip.Finish();
    zip.Spill(f);
    fclose(f);
}

// The archive's entries as a front-to-back reader sees them, for the peers.
struct Entry {
    const unsigned char *data;
    size_t compressed, uncompressed;
    uint32_t crc;
};

std::vector<Entry> ListEntries(const std::string &archive)
{
    std::vector<Entry> entries;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(archive.data());
    size_t at = 0;
    auto u16 = [&](size_t o) { return unsigned(p[o] | (p[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o) | (uint32_t(u16(o + 2)) << 16)); };
    while (at + 30 <= archive.size() && u32(at) == 0x04034b50) {
        size_t name = u16(at + 26), extra = u16(at + 28);
        Entry e{p + at + 30 + name + extra, u32(at + 18), u32(at + 22), u32(at + 14)};
        entries.push_back(e);
        at += 30 + name + extra + e.compressed;
    }
    return entries;
}

double Seconds(const std::function<void()> &work, int rounds = 5)
{
    double best = 1e9;
    for (int i = 0; i < rounds; i++) {
        auto start = std::chrono::steady_clock::now();
        work();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s);
    }
    return best;
}

std::string ReadFileBytes(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string s;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        s.append(buffer, n);
    fclose(f);
    return s;
}

void Fail(const char *what)
{
    fprintf(stderr, "cx_bench: %s\n", what);
    exit(1);
}

int RunEngine(const char *archive, const char *folder)
{
    ExtractOptions o;
    memset(&o, 0, sizeof o);
    o.archivePath = archive;
    o.outputFolder = folder;
    o.reportCrcErrors = 1;
    return ExtractArchive(&o) == 1 && o.resultCode == 0;
}

// Peak resident memory (KiB) of a child that runs `work`.
long PeakKiB(const std::function<void()> &work)
{
    pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

void Ignore(const char *text)
{
    fprintf(stderr, "engine: %s\n", text);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        Fail("usage: cx_bench make|run DIR");
    std::string dir = argv[2];
    std::string corpus = dir + "/corpus.zip", large = dir + "/large.zip";
    if (strcmp(argv[1], "make") == 0) {
        fs::create_directories(dir);
        std::vector<Stored> files = MakeFiles(100u << 20);
        WriteArchive(corpus, files, 0);
        WriteArchive(large, files, 1ull << 30);
        return 0;
    }
    if (strcmp(argv[1], "run") != 0)
        Fail("usage: cx_bench make|run DIR");
    EngineMessageSink = Ignore;

    std::string bytes = ReadFileBytes(corpus);
    std::vector<Entry> entries = ListEntries(bytes);
    size_t total = 0, packed = 0, largest = 0;
    for (const Entry &e : entries) {
        total += e.uncompressed;
        packed += e.compressed;
        largest = std::max(largest, e.uncompressed);
    }
    printf("corpus: %zu entries, %.1f MB uncompressed, %.1f MB in the archive (ratio %.3f)\n",
           entries.size(), total / 1e6, packed / 1e6, double(packed) / double(total));

    auto engineTestRun = [&] {
        if (!RunEngine(corpus.c_str(), nullptr))
            Fail("engine test run failed");
    };
    std::string out = dir + "/out";
    fs::create_directories(out);
    auto engineExtractRun = [&] {
        if (!RunEngine(corpus.c_str(), out.c_str()))
            Fail("engine extracting run failed");
    };

    std::vector<unsigned char> chunk(28672);
    auto zlibRun = [&] {
        for (const Entry &e : entries) {
            z_stream z{};
            inflateInit2(&z, -15);
            z.next_in = const_cast<Bytef *>(e.data);
            z.avail_in = uInt(e.compressed);
            uLong crc = crc32(0, Z_NULL, 0);
            int rc;
            do {
                z.next_out = chunk.data();
                z.avail_out = uInt(chunk.size());
                rc = inflate(&z, Z_NO_FLUSH);
                crc = crc32(crc, chunk.data(), uInt(chunk.size() - z.avail_out));
            } while (rc == Z_OK);
            inflateEnd(&z);
            if (rc != Z_STREAM_END || crc != e.crc)
                Fail("zlib failed");
        }
    };
    std::vector<unsigned char> whole(largest);
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    auto libdeflateRun = [&] {
        for (const Entry &e : entries) {
            size_t actual = 0;
            if (libdeflate_deflate_decompress(d, e.data, e.compressed, whole.data(), e.uncompressed,
                                              &actual) != LIBDEFLATE_SUCCESS ||
                libdeflate_crc32(0, whole.data(), actual) != e.crc)
                Fail("libdeflate failed");
        }
    };
    // Rounds interleave the decoders, so that a change in the machine's load falls on
    // all of them; each one's best round counts.
    double engineTest = 1e9, engineExtract = 1e9, zlibTime = 1e9, libdeflateTime = 1e9;
    for (int round = 0; round < 7; round++) {
        engineTest = std::min(engineTest, Seconds(engineTestRun, 1));
        engineExtract = std::min(engineExtract, Seconds(engineExtractRun, 1));
        zlibTime = std::min(zlibTime, Seconds(zlibRun, 1));
        libdeflateTime = std::min(libdeflateTime, Seconds(libdeflateRun, 1));
    }
    fs::remove_all(out);
    libdeflate_free_decompressor(d);

    auto rate = [&](double s) { return total / 1e6 / s; };
    printf("%-34s %8s %10s\n", "decoder (uncompressed MB/s)", "MB/s", "time");
    printf("%-34s %8.1f %9.3fs\n", "engine, test only (from the file)", rate(engineTest), engineTest);
    printf("%-34s %8.1f %9.3fs\n", "engine, extracting", rate(engineExtract), engineExtract);
    printf("%-34s %8.1f %9.3fs\n", "zlib inflate + crc32 (in memory)", rate(zlibTime), zlibTime);
    printf("%-34s %8.1f %9.3fs\n", "libdeflate + crc32 (in memory)", rate(libdeflateTime), libdeflateTime);
    printf("engine test-only time / zlib: %.2f, / libdeflate: %.2f\n", engineTest / zlibTime,
           engineTest / libdeflateTime);

    bytes.clear();
    bytes.shrink_to_fit();
    long baseline = PeakKiB([] {});
    long small = PeakKiB([&] { RunEngine(corpus.c_str(), nullptr); });
    long big = PeakKiB([&] { RunEngine(large.c_str(), nullptr); });
    printf("peak resident memory, test-only run: %.1f MB archive %ld KiB, %.1f MB archive %ld KiB "
           "(the process before the run: %ld KiB)\n",
           fs::file_size(corpus) / 1e6, small, fs::file_size(large) / 1e6, big, baseline);
    return 0;
}
