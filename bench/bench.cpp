// Benchmark of the extraction engine and of the whole install (a program of the project,
// not a test). It makes archives of a program-like corpus (bench/corpus.cpp) as Deflate,
// stored and encrypted Deflate, and then times whole processes on the same archive file,
// interleaved round by round, testing (-t) and extracting into a RAM folder: the native
// `cxunzip` beside cx_peer, a user's best tool built on zlib or on libdeflate
// (bench/peer.cpp); the Windows cxunzip.exe under Wine beside cx_peer_zlib.exe, built with
// zlib by the same mingw-w64, with and without the engine's queue drains; and SETUP.EXE
// installing a medium of the corpus, beside cxunzip.exe extracting its setup.cx
// (bench/whole_install.cpp). It prints medians, ratios and peak memory.
//   cx_bench make DIR [--real] [--large]
//                                 writes DIR/deflate.zip, stored.zip, encrypted.zip, the
//                                 corpus as a product folder DIR/product (and large.zip,
//                                 about 1 GB of Deflate, for the memory check); --real
//                                 takes this machine's own files (bench/real_corpus.cpp)
//                                 instead of the program-like corpus
//   cx_bench run DIR [ROUNDS] [--engine-only | --install-only]
//                                 measures (7 rounds unless told; the Wine extraction
//                                 takes at most 3) and prints; --install-only times the
//                                 whole install alone
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/processes.h"
#include "bench/whole_install.h"
#include "tools/cxzip/zipwriter.h"

namespace fs = std::filesystem;

namespace {

void Fail(const char *what)
{
    fprintf(stderr, "cx_bench: %s\n", what);
    exit(1);
}

const char Usage[] = "usage: cx_bench make DIR [--real] [--large] | cx_bench run DIR [ROUNDS] [--engine-only | --install-only]";
const char BenchPassword[] = "Corvex-Bench";

enum Kind { Deflate, Stored, Encrypted };
const char *const KindTitles[] = {"Deflate", "stored", "encrypted Deflate"};

// Each file deflated once at level 6, and kept stored where Deflate does not make it
// smaller, as a zipper does.
std::vector<ZipEntry> MakeEntries(const std::vector<CorpusFile> &files)
{
    std::vector<ZipEntry> entries;
    for (const CorpusFile &f : files) {
        ZipEntry e;
        e.name = f.folder + "/" + f.name;
        e.raw = DeflateRaw(f.data, 6);
        if (e.raw.size() >= f.data.size()) {
            e.method = 0;
            e.raw = f.data;
        }
        e.crc = ZipCrc32(f.data);
        e.overrideCrc = true;
        e.uncompressedSize = uint32_t(f.data.size());
        e.overrideSize = true;
        e.hasRaw = true;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Writes rounds of the entries until the archive holds `minimumBytes` of entry data
// (later rounds under folders of their own).
void WriteArchive(const std::string &path, const std::vector<ZipEntry> &entries,
                  const std::vector<CorpusFile> &files, Kind kind, uint64_t minimumBytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    ZipWriter zip;
    uint64_t written = 0;
    for (int round = 0; written < minimumBytes || round == 0; round++) {
        for (size_t i = 0; i < entries.size(); i++) {
            ZipEntry e = entries[i];
            if (round > 0)
                e.name = "r" + std::to_string(round) + "/" + e.name;
            if (kind == Stored) {
                e.method = 0;
                e.raw = files[i].data;
            }
            if (kind == Encrypted)
                e.password = BenchPassword;
            written += e.raw.size();
            zip.Add(e);
            if (!zip.Spill(f))
                Fail("cannot write an archive");
        }
    }
    zip.Finish();
    if (!zip.Spill(f) || fclose(f) != 0)
        Fail("cannot write an archive");
}

void WriteProduct(const std::string &folder, const std::vector<CorpusFile> &files)
{
    fs::remove_all(folder);
    for (const CorpusFile &f : files) {
        fs::create_directories(folder + "/" + f.folder);
        FILE *out = fopen((folder + "/" + f.folder + "/" + f.name).c_str(), "wb");
        if (!out || fwrite(f.data.data(), 1, f.data.size(), out) != f.data.size() || fclose(out) != 0)
            Fail("cannot write the product folder");
    }
}

int Make(const std::string &dir, bool real, bool large)
{
    fs::create_directories(dir);
    std::vector<CorpusFile> files = real ? RealCorpus() : MakeCorpus();
    if (files.empty())
        Fail("no files for the corpus");
    std::vector<ZipEntry> entries = MakeEntries(files);
    const char *names[] = {"deflate.zip", "stored.zip", "encrypted.zip"};
    for (Kind k : {Deflate, Stored, Encrypted})
        WriteArchive(dir + "/" + names[k], entries, files, k, 0);
    if (large)
        WriteArchive(dir + "/large.zip", entries, files, Deflate, 1ull << 30);
    WriteProduct(dir + "/product", files);

    double bytes = 0, packed = 0;
    int stored = 0;
    for (size_t i = 0; i < files.size(); i++) {
        bytes += double(files[i].data.size());
        packed += double(entries[i].raw.size());
        stored += entries[i].method == 0;
    }
    FILE *f = fopen((dir + "/corpus").c_str(), "w");
    if (!f)
        Fail("cannot write the corpus record");
    fprintf(f, "%.3f %zu %.3f %d %s\n", bytes / 1e6, files.size(), packed / 1e6, stored,
            real ? "real" : "synthetic");
    fclose(f);
    printf("%s corpus: %zu files, %.1f MB; Deflate level 6: %.1f MB, %d entries kept stored\n",
           real ? "Real-file" : "Program-like", files.size(), bytes / 1e6, packed / 1e6, stored);
    return 0;
}

// One line of the summary: the engine's median over a peer's, per kind of archive.
struct SummaryRow {
    std::string label;
    double ratio[3] = {0, 0, 0};  // 0: not measured
};

std::vector<SummaryRow> Summary;

void Note(const std::string &label, Kind kind, double ratio)
{
    for (SummaryRow &row : Summary)
        if (row.label == label) {
            row.ratio[kind] = ratio;
            return;
        }
    SummaryRow row;
    row.label = label;
    row.ratio[kind] = ratio;
    Summary.push_back(row);
}

void PrintSummary()
{
    printf("\nSummary: the engine's median time over the peer's (below 1.00: the engine is faster)\n");
    printf("  %-72s %8s %8s %10s\n", "", "Deflate", "stored", "encrypted");
    for (const SummaryRow &row : Summary) {
        printf("  %-72s", row.label.c_str());
        for (int k = 0; k < 3; k++)
            row.ratio[k] > 0 ? printf(" %*.2f", k == 2 ? 10 : 8, row.ratio[k])
                             : printf(" %*s", k == 2 ? 10 : 8, "-");
        printf("\n");
    }
}

double Ratio(const std::vector<Contender> &all, size_t peer)
{
    return all[0].Median() / all[peer].Median();
}

bool Executable(const std::string &path)
{
    return access(path.c_str(), X_OK) == 0;
}

// Without a prefix named, Wine would use, or make, the user's own (~/.wine).
bool WinePrefixNamed()
{
    const char *prefix = getenv("WINEPREFIX");
    return prefix && *prefix;
}

// The Windows tree to compare with: the shipped i686 tree where 32-bit programs run, else
// the x86_64 twin under 64-bit Wine.
bool PickWine(const std::string &probeArchive, WineSide *side)
{
    const WineSide candidates[] = {
        {CX_WIN_TREE_I686, "/usr/lib/wine/wine", "the shipped i686 build under 32-bit Wine"},
        {CX_WIN_TREE_X86_64, "/usr/lib/wine/wine64",
         "the x86_64 twin under 64-bit Wine (no 32-bit code runs here)"},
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
        printf("(the tree %s does not run here: status %d)\n", c.tree.c_str(), status);
    }
    return false;
}

// A folder in memory for the extractions, so that the disk does not set the pace.
std::string RamFolder(const std::string &dir)
{
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : dir;
    return base + "/cx-bench-" + std::to_string(getpid());
}

// Removes the RAM folder when the run ends, however it ends.
struct RamFolderRemoval {
    std::string path;
    ~RamFolderRemoval()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Flag {
    const char *name;
    bool *value;
};

// Sets the flag that `argument` names; false when it names none of them.
bool SetFlag(const char *argument, std::initializer_list<Flag> flags)
{
    for (const Flag &flag : flags)
        if (strcmp(argument, flag.name) == 0)
            return *flag.value = true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        Fail(Usage);
    std::string dir = fs::absolute(argv[2]).string();
    if (strcmp(argv[1], "make") == 0) {
        bool real = false, large = false;
        for (int i = 3; i < argc; i++)
            if (!SetFlag(argv[i], {{"--real", &real}, {"--large", &large}}))
                Fail(Usage);
        return Make(dir, real, large);
    }
    if (strcmp(argv[1], "run") != 0)
        Fail(Usage);
    int rounds = 7;
    bool engineOnly = false, installOnly = false;
    for (int i = 3; i < argc; i++) {
        if (SetFlag(argv[i], {{"--engine-only", &engineOnly}, {"--install-only", &installOnly}}))
            continue;
        if (atoi(argv[i]) <= 0)
            Fail(Usage);
        rounds = atoi(argv[i]);
    }
    if (engineOnly && installOnly)
        Fail(Usage);
    if (installOnly && !WinePrefixNamed())
        Fail("WINEPREFIX is not set: set up the project's Wine first (see the README)");
    double megabytes = 0, packed = 0;
    int entries = 0, stored = 0;
    FILE *f = fopen((dir + "/corpus").c_str(), "r");
    char kind[16] = "synthetic";  // a record of an earlier build names no kind
    if (!f || fscanf(f, "%lf %d %lf %d", &megabytes, &entries, &packed, &stored) != 4)
        Fail("no archives: run cx_bench make DIR first");
    if (fscanf(f, "%15s", kind) != 1 || (strcmp(kind, "real") != 0 && strcmp(kind, "synthetic") != 0))
        strcpy(kind, "synthetic");
    fclose(f);
    printf("Corpus (%s): %d files, %.1f MB; as Deflate level 6 %.1f MB with %d entries stored\n",
           strcmp(kind, "real") == 0 ? "this machine's own files, cx_bench make --real"
                                     : "program-like, made from a fixed seed",
           entries, megabytes, packed, stored);
    std::string names[] = {dir + "/deflate.zip", dir + "/stored.zip", dir + "/encrypted.zip"};
    std::string ram = RamFolder(dir), out = ram + "/out";
    RamFolderRemoval removal = {ram};
    StopBetweenRunsOnSignals();

    if (!installOnly) {
        int processor = HoldRunsToOneProcessor(true);
        printf("\nNative build (build/native, x86_64): %d rounds, medians", rounds);
        if (processor >= 0)
            printf(", every process on processor %d", processor);
        printf("\n");
    }
    for (Kind k : {Deflate, Stored, Encrypted}) {
        if (installOnly)
            break;
        std::vector<std::string> password, peerPassword;
        if (k == Encrypted)
            password = {"-P", BenchPassword}, peerPassword = {BenchPassword};
        auto engine = [&](std::vector<std::string> a) {
            a.insert(a.end(), password.begin(), password.end());
            a.push_back(names[k]);
            return a;
        };
        auto peer = [&](std::vector<std::string> a) {
            a.push_back(names[k]);
            a.insert(a.end(), peerPassword.begin(), peerPassword.end());
            return a;
        };
        std::vector<Contender> test = {
            {"native cxunzip -t -c", engine({CX_CXUNZIP, "-t", "-c"}), "", {}},
            {"tuned zlib tool", peer({CX_PEER, "zlib"}), "", {}},
            {"tuned libdeflate tool", peer({CX_PEER, "libdeflate"}), "", {}}};
        if (!Measure(test, rounds))
            return 1;
        Print(std::string(KindTitles[k]) + ", testing", megabytes, test);
        Note("native cxunzip -t -c / a tuned zlib tool", k, Ratio(test, 1));
        Note("native cxunzip -t -c / a tuned libdeflate tool", k, Ratio(test, 2));

        std::vector<Contender> extract = {
            {"native cxunzip -c -d RAM-FOLDER", engine({CX_CXUNZIP, "-c", "-d", out}), out, {}},
            {"tuned zlib tool -d RAM-FOLDER", peer({CX_PEER, "zlib", "-d", out}), out, {}},
            {"tuned libdeflate tool -d RAM-FOLDER", peer({CX_PEER, "libdeflate", "-d", out}), out, {}}};
        if (!Measure(extract, rounds))
            return 1;
        Print(std::string(KindTitles[k]) + ", extracting into " + ram, megabytes, extract);
        Note("native cxunzip extracting into a RAM folder / zlib tool", k, Ratio(extract, 1));
        Note("native cxunzip extracting into a RAM folder / libdeflate tool", k, Ratio(extract, 2));
    }

    HoldRunsToOneProcessor(false);
    WineSide side;
    if (!WinePrefixNamed()) {
        printf("\nWindows build: skipped, WINEPREFIX is not set (the README sets up the project's Wine)\n");
    } else if (!PickWine(WindowsPath(names[Stored]), &side)) {
        printf("\nWindows build: no Windows tree runs under Wine here; skipped\n");
    } else {
        int wineRounds = std::min(rounds, 3);
        printf("\nWindows build: %s (%s), %d rounds, medians\n", side.label.c_str(),
               side.tree.c_str(), rounds);
        std::string exe = side.tree + "/tools/cxunzip/cxunzip.exe";
        std::string peer = side.tree + "/bench/cx_peer_zlib.exe";
        for (Kind k : {Deflate, Stored, Encrypted}) {
            if (installOnly)
                break;
            std::string archive = WindowsPath(names[k]);
            std::vector<std::string> password, peerPassword;
            if (k == Encrypted)
                password = {"-P", BenchPassword}, peerPassword = {BenchPassword};
            auto engine = [&](std::vector<std::string> a) {
                a.insert(a.begin(), {side.wine, exe});
                a.insert(a.end(), password.begin(), password.end());
                a.push_back(archive);
                return a;
            };
            auto zlib = [&](std::vector<std::string> a) {
                a.insert(a.begin(), {side.wine, peer});
                a.push_back(archive);
                a.insert(a.end(), peerPassword.begin(), peerPassword.end());
                return a;
            };
            std::vector<Contender> test = {
                {"cxunzip.exe -t -c", engine({"-t", "-c"}), "", {}},
                {"zlib tool (same mingw-w64), draining as the engine", zlib({"zlib-drain"}), "", {}},
                {"zlib tool (same mingw-w64), no drains", zlib({"zlib"}), "", {}}};
            if (!Measure(test, rounds))
                return 1;
            Print(std::string(KindTitles[k]) + ", testing", megabytes, test);
            Note("Windows cxunzip.exe -t -c / zlib for the same target, draining", k, Ratio(test, 1));
            Note("Windows cxunzip.exe -t -c / zlib for the same target, no drains", k, Ratio(test, 2));
            if (k == Encrypted)
                continue;
            // Creating files is slow under Wine: fewer rounds.
            std::string winOut = WindowsPath(out);
            std::vector<Contender> extract = {
                {"cxunzip.exe -c -d RAM-FOLDER", engine({"-c", "-d", winOut}), out, {}},
                {"zlib tool -d RAM-FOLDER, draining as the engine", zlib({"zlib-drain", "-d", winOut}), out, {}}};
            if (!Measure(extract, wineRounds))
                return 1;
            Print(std::string(KindTitles[k]) + ", extracting into " + ram + " (" +
                      std::to_string(wineRounds) + " rounds)",
                  megabytes, extract);
            Note("Windows cxunzip.exe extracting into a RAM folder / zlib tool, draining", k,
                 Ratio(extract, 1));
        }
        if (!engineOnly && !RunWholeInstall(side, dir, ram, rounds))
            return 1;
    }
    if (!installOnly)
        PrintSummary();

    std::string large = dir + "/large.zip";
    if (fs::exists(large)) {
        std::vector<Contender> memory = {
            {"native cxunzip, ~100 MB archive", {CX_CXUNZIP, "-t", "-c", names[Deflate]}, "", {}},
            {"native cxunzip, ~1 GB archive", {CX_CXUNZIP, "-t", "-c", large}, "", {}}};
        if (!Measure(memory, 1))
            return 1;
        printf("\npeak memory: %ld KiB on the %.0f MB archive, %ld KiB on the %.0f MB one\n",
               memory[0].Peak(), double(fs::file_size(names[Deflate])) / 1e6, memory[1].Peak(),
               double(fs::file_size(large)) / 1e6);
    }
    return 0;
}
