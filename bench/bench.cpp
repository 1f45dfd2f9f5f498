// Benchmark of the extraction engine (a program of the project, not a test). It makes
// archives of program-like files (executable-like, text, already-compressed data) as
// Deflate, stored and encrypted Deflate, and then times whole processes on the same
// archive file, interleaved round by round: the native `cxunzip -t -c` beside cx_peer,
// a tool that tests the archive with zlib or with libdeflate as a typical unzipper does
// (bench/peer.cpp); and the Windows cxunzip.exe under Wine beside cx_peer built with
// zlib by the same mingw-w64 for the same target. It prints the medians, their ratios
// and each process's peak memory.
//   cx_bench make DIR [--large]   writes DIR/deflate.zip, stored.zip, encrypted.zip (and
//                                 large.zip, about 1 GB of Deflate, for the memory check)
//   cx_bench run DIR [ROUNDS]     measures (7 rounds unless told) and prints
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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


void Fail(const char *what)
{
    fprintf(stderr, "cx_bench: %s\n", what);
    exit(1);
}

const char BenchPassword[] = "Corvex-Bench";

// The corpus: distinct files of about `total` bytes, each deflated once at level 6.
std::vector<ZipEntry> MakeFiles(size_t total)
{
    Random r{12345};
    std::vector<ZipEntry> files;
    size_t made = 0;
    for (int n = 0; made < total; n++) {
        size_t size = (256u << 10) + r.Below(4u << 20);
        uint32_t kind = r.Below(10);
        ZipEntry e;
        e.data = kind < 4 ? ExecutableLike(size, r) : kind < 8 ? TextLike(size, r) : Compressed(size, r);
        e.name = std::string(kind < 4 ? "bin/prog" : kind < 8 ? "doc/text" : "data/pack") +
                 std::to_string(n) + (kind < 4 ? ".ex_" : kind < 8 ? ".txt" : ".cab");
        e.raw = DeflateRaw(e.data, 6);
        e.crc = ZipCrc32(e.data);
        e.overrideCrc = true;
        e.uncompressedSize = uint32_t(e.data.size());
        e.overrideSize = true;
        made += e.data.size();
        files.push_back(e);
    }
    return files;
}

enum Kind { Deflate, Stored, Encrypted };

// Writes rounds of the files until the archive holds `minimumBytes` of entry data.
void WriteArchive(const std::string &path, const std::vector<ZipEntry> &files, Kind kind,
                  uint64_t minimumBytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    ZipWriter zip;
    uint64_t written = 0;
    for (int round = 0; written < minimumBytes || round == 0; round++) {
        for (const ZipEntry &file : files) {
            ZipEntry e = file;
            e.name = "r" + std::to_string(round) + "/" + e.name;
            e.hasRaw = true;
            if (kind == Stored) {
                e.method = 0;
                e.raw = e.data;
            }
            if (kind == Encrypted)
                e.password = BenchPassword;
            e.data.clear();  // the raw data and the recorded CRC and size stand for it
            written += e.raw.size();
            zip.Add(e);
            zip.Spill(f);
        }
    }
    zip.Finish();
    zip.Spill(f);
    fclose(f);
}

struct Sample {
    double seconds;
    long peakKiB;
};

// Runs `argv` to its end with its output discarded: wall time and peak memory.
Sample RunProcess(const std::vector<std::string> &argv, int *status)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    fflush(stdout);  // or the child's copy of the buffer comes out again
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    struct rusage usage;
    wait4(child, status, 0, &usage);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {s, usage.ru_maxrss};
}

struct Contender {
    std::string label;
    std::vector<std::string> argv;
    std::vector<Sample> samples;
    double Median() const
    {
        std::vector<double> t;
        for (const Sample &s : samples)
            t.push_back(s.seconds);
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : t[t.size() / 2];
    }
    long Peak() const
    {
        long p = 0;
        for (const Sample &s : samples)
            p = std::max(p, s.peakKiB);
        return p;
    }
};

// Rounds interleave the contenders, so that a change in the machine's load falls on all
// of them; the median of each one's rounds counts.
bool Measure(std::vector<Contender> &all, int rounds)
{
    for (int round = 0; round < rounds; round++)
        for (Contender &c : all) {
            int status = 0;
            c.samples.push_back(RunProcess(c.argv, &status));
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fprintf(stderr, "cx_bench: %s failed (status %d)\n", c.label.c_str(), status);
                return false;
            }
        }
    return true;
}

void Print(const char *title, double megabytes, const std::vector<Contender> &all)
{
    printf("\n%s (%.1f MB of entry data)\n", title, megabytes);
    double engine = all[0].Median();
    for (const Contender &c : all)
        printf("  %-34s %8.3f s %8.1f MB/s   peak %7ld KiB   engine/this %.2f\n", c.label.c_str(),
               c.Median(), megabytes / c.Median(), c.Peak(), engine / c.Median());
}

std::string WindowsPath(const std::string &path)
{
    std::string s = "Z:" + fs::absolute(path).string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

bool Executable(const std::string &path)
{
    return access(path.c_str(), X_OK) == 0;
}

// The Wine and the Windows tree to compare with: the shipped i686 tree where 32-bit
// programs run, else the x86_64 twin under 64-bit Wine.
struct WineSide {
    std::string tree, wine, label;
};

bool PickWine(const std::string &probeArchive, WineSide *side)
{
    const WineSide candidates[] = {
        {CX_WIN_TREE_I686, "/usr/lib/wine/wine", "i686 (the shipped 32-bit build)"},
        {CX_WIN_TREE_X86_64, "/usr/lib/wine/wine64", "x86_64 twin (no 32-bit code runs here)"},
    };
    for (const WineSide &c : candidates) {
        std::string exe = c.tree + "/tools/cxunzip/cxunzip.exe";
        std::string peer = c.tree + "/bench/cx_peer_zlib.exe";
        if (!Executable(c.wine) || !fs::exists(exe) || !fs::exists(peer))
            continue;
        int status = 0;
        RunProcess({c.wine, exe, "-t", "-c", probeArchive}, &status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            *side = c;
            return true;
        }
        printf("(the %s tree does not run here: status %d)\n", c.label.c_str(), status);
    }
    return false;
}

double EntryMegabytes(const std::vector<ZipEntry> &files)
{
    double total = 0;
    for (const ZipEntry &e : files)
        total += e.uncompressedSize;
    return total / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        Fail("usage: cx_bench make DIR [--large] | cx_bench run DIR [ROUNDS]");
    std::string dir = argv[2];
    std::string names[] = {dir + "/deflate.zip", dir + "/stored.zip", dir + "/encrypted.zip"};
    std::string large = dir + "/large.zip", info = dir + "/megabytes";
    if (strcmp(argv[1], "make") == 0) {
        fs::create_directories(dir);
        std::vector<ZipEntry> files = MakeFiles(100u << 20);
        for (Kind k : {Deflate, Stored, Encrypted})
            WriteArchive(names[k], files, k, 0);
        if (argc > 3 && strcmp(argv[3], "--large") == 0)
            WriteArchive(large, files, Deflate, 1ull << 30);
        FILE *f = fopen(info.c_str(), "w");
        fprintf(f, "%.3f\n", EntryMegabytes(files));
        fclose(f);
        return 0;
    }
    if (strcmp(argv[1], "run") != 0)
        Fail("usage: cx_bench make DIR [--large] | cx_bench run DIR [ROUNDS]");
    int rounds = argc > 3 ? atoi(argv[3]) : 7;
    double megabytes = 0;
    FILE *f = fopen(info.c_str(), "r");
    if (!f || fscanf(f, "%lf", &megabytes) != 1)
        Fail("no archives: run cx_bench make DIR first");
    fclose(f);

    const char *titles[] = {"Deflate", "stored", "encrypted Deflate"};
    for (Kind k : {Deflate, Stored, Encrypted}) {
        std::vector<std::string> password;
        if (k == Encrypted)
            password = {"-P", BenchPassword};
        std::vector<std::string> engine = {CX_CXUNZIP, "-t", "-c"};
        engine.insert(engine.end(), password.begin(), password.end());
        engine.push_back(names[k]);
        std::vector<std::string> zlib = {CX_PEER, "zlib", names[k]};
        std::vector<std::string> libdeflate = {CX_PEER, "libdeflate", names[k]};
        if (k == Encrypted) {
            zlib.push_back(BenchPassword);
            libdeflate.push_back(BenchPassword);
        }
        std::vector<Contender> all = {{"native cxunzip -t -c", engine, {}},
                                      {"zlib peer", zlib, {}},
                                      {"libdeflate peer", libdeflate, {}}};
        if (!Measure(all, rounds))
            return 1;
        Print(titles[k], megabytes, all);
    }

    WineSide side;
    if (!PickWine(WindowsPath(names[Stored]), &side)) {
        printf("\nWindows build: no Windows tree runs under Wine here; skipped\n");
    } else {
        printf("\nWindows build under Wine: %s\n", side.label.c_str());
        for (Kind k : {Deflate, Stored, Encrypted}) {
            std::vector<std::string> engine = {side.wine, side.tree + "/tools/cxunzip/cxunzip.exe",
                                               "-t", "-c"};
            std::vector<std::string> zlib = {side.wine, side.tree + "/bench/cx_peer_zlib.exe",
                                             "zlib", WindowsPath(names[k])};
            std::vector<std::string> drain = {side.wine, side.tree + "/bench/cx_peer_zlib.exe",
                                              "zlib-drain", WindowsPath(names[k])};
            if (k == Encrypted) {
                engine.push_back("-P");
                engine.push_back(BenchPassword);
                zlib.push_back(BenchPassword);
                drain.push_back(BenchPassword);
            }
            engine.push_back(WindowsPath(names[k]));
            std::vector<Contender> all = {{"cxunzip.exe -t -c", engine, {}},
                                          {"zlib peer (same mingw-w64)", zlib, {}},
                                          {"zlib peer + the engine's queue drains", drain, {}}};
            if (!Measure(all, rounds))
                return 1;
            Print(titles[k], megabytes, all);
        }
    }

    if (fs::exists(large)) {
        std::vector<Contender> memory = {{"native cxunzip, ~100 MB archive", {CX_CXUNZIP, "-t", "-c", names[Deflate]}, {}},
                                         {"native cxunzip, ~1 GB archive", {CX_CXUNZIP, "-t", "-c", large}, {}}};
        if (!Measure(memory, 1))
            return 1;
        printf("\npeak memory: %ld KiB on the %.0f MB archive, %ld KiB on the %.0f MB one\n",
               memory[0].Peak(), fs::file_size(names[Deflate]) / 1e6, memory[1].Peak(),
               fs::file_size(large) / 1e6);
    }
    return 0;
}
