// The whole install in the benchmark, the native side: makes the medium, then runs the
// Windows helpers under Wine round by round (bench/install_driver.cpp drives SETUP.EXE
// and times cxunzip.exe from inside Wine; bench/dialog_replay.cpp gives the progress
// dialog's share alone) and prints the medians and the split of SETUP.EXE's time.
#include "bench/whole_install.h"

#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "base/names.h"
#include "bench/processes.h"

namespace fs = std::filesystem;

std::string WindowsPath(const std::string &path)
{
    std::string s = "Z:" + fs::absolute(path).string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

namespace {

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A helper's run: its own timing, printed as "seconds S" and more words after it.
struct Timed {
    std::string label;
    std::vector<std::string> argv;
    std::string freshFolder;
    std::vector<double> seconds;
    std::string lastOutput;
    double Median() const { return MedianOf(seconds); }
};

bool RunTimed(Timed &t)
{
    if (StopAsked())
        return false;
    if (!t.freshFolder.empty())
        MakeEmptyFolder(t.freshFolder);
    int status = 0;
    RunProcess(t.argv, &status, &t.lastOutput);
    size_t at = t.lastOutput.find("seconds ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        if (StopAsked())
            return false;
        fprintf(stderr, "cx_bench: %s failed (status %d): %s\n", t.label.c_str(), status,
                t.lastOutput.c_str());
        return false;
    }
    t.seconds.push_back(strtod(t.lastOutput.c_str() + at + 8, nullptr));
    return true;
}

// What follows the helper's time on its line (its counts), without the line end.
std::string Details(const Timed &t)
{
    size_t at = t.lastOutput.find("seconds ");
    size_t space = t.lastOutput.find(' ', at + 8);
    if (space == std::string::npos)
        return "";
    std::string rest = t.lastOutput.substr(space + 1);
    rest.erase(std::remove(rest.begin(), rest.end(), '\r'), rest.end());
    rest.erase(std::remove(rest.begin(), rest.end(), '\n'), rest.end());
    return rest.rfind("ok-at ", 0) == 0 ? "" : rest;  // the install's clock reading is no count
}

// The time from a file's first to its last stamp on the host (birth and change time,
// seconds since 1970) over the files of a folder that `names` holds.
struct Span {
    double first = 1e300, last = -1e300;
    bool Empty() const { return first > last; }
};

Span SpanOf(const std::string &folder, const std::set<std::string> &names)
{
    Span span;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec)) {
        if (names.count(entry.path().filename().string()) == 0)
            continue;
        struct statx x;
        if (statx(AT_FDCWD, entry.path().c_str(), 0, STATX_BTIME | STATX_CTIME, &x) != 0 ||
            !(x.stx_mask & STATX_BTIME))
            continue;
        span.first = std::min(span.first, x.stx_btime.tv_sec + x.stx_btime.tv_nsec / 1e9);
        span.last = std::max(span.last, x.stx_ctime.tv_sec + x.stx_ctime.tv_nsec / 1e9);
    }
    return span;
}

std::set<std::string> NamesIn(const std::string &folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// The steps of one SETUP.EXE round, placed by the stamps of the files it wrote: OK (the
// driver's clock) to the first entry's file, the entries from the first one's birth to the
// last one's stamp, the documentation files after them, and the rest to the exit. The
// entries are the files cxunzip.exe extracted from the same archive (the main program,
// renamed after the copy, is not among them); the documentation files are the medium's
// files beside SETUP.EXE and setup.cx.
struct SetupSteps {
    double before, extraction, documentation, after;
};

bool StepsOf(const Timed &setup, const std::string &folder, const std::set<std::string> &entries,
             const std::set<std::string> &docs, SetupSteps *steps)
{
    size_t at = setup.lastOutput.find("ok-at ");
    if (at == std::string::npos)
        return false;
    double ok = strtod(setup.lastOutput.c_str() + at + 6, nullptr), end = ok + setup.seconds.back();
    Span extracted = SpanOf(folder, entries), copied = SpanOf(folder, docs);
    if (extracted.Empty() || copied.Empty())
        return false;
    *steps = {extracted.first - ok, extracted.last - extracted.first, copied.last - extracted.last,
              end - copied.last};
    return true;
}

std::string Upper(std::string text)
{
    for (char &c : text)
        c = char(toupper(static_cast<unsigned char>(c)));
    return text;
}

// A name the setup installs as it is: at most 12 characters of letters, digits, '_', '-'
// and '.', not ending with a dot, no device's name.
bool TakenAsItIs(const std::string &name)
{
    if (name.empty() || name.size() > 12 || name.back() == '.' || name.front() == '.')
        return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    std::string base = Upper(name.substr(0, name.find('.')));
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char *device : devices)
        if (base == device)
            return false;
    return !((base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base.size() == 4 &&
             isdigit(static_cast<unsigned char>(base[3])));
}

// The product of the medium, made in `folder` from the corpus's DIR/product: every regular
// file of it, in any subfolder, copied into the one folder under its own name
// where the setup takes that name as it is and no other file has it in any letter case,
// else under a short name of its own ("F" and a number, its extension cut to three
// characters); the main program is the tree's stand-in. The corpus of real files has
// names of any length, which a medium may not hold.
bool MakeProduct(const std::string &corpus, const std::string &folder, const std::string &standIn,
                 const std::set<std::string> &reserved)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name[0] == '.') {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && !it->is_symlink() && Upper(name) != Upper(MAIN_PROGRAM_FILE_NAME))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::set<std::string> taken;
    for (const std::string &name : reserved)
        taken.insert(Upper(name));
    unsigned number = 0;
    for (const fs::path &file : files) {
        std::string name = file.filename().string();
        if (!TakenAsItIs(name) || taken.count(Upper(name)) != 0) {
            std::string extension;
            for (char c : file.extension().string())
                if (isalnum(static_cast<unsigned char>(c)) && extension.size() < 3)
                    extension += c;
            char shortName[16];
            snprintf(shortName, sizeof shortName, "F%06u%s%s", number++, extension.empty() ? "" : ".",
                     extension.c_str());
            name = shortName;
        }
        taken.insert(Upper(name));
        if (!fs::copy_file(file, folder + "/" + name, ec))
            return false;
    }
    return fs::copy_file(standIn, folder + "/" + Upper(MAIN_PROGRAM_FILE_NAME), fs::copy_options::overwrite_existing, ec);
}

}  // namespace

bool RunWholeInstall(const WineSide &side, const std::string &dir, const std::string &ram, int rounds)
{
    // The product and the medium lie in the tree measured, one of each for each corpus: the
    // corpora are shared, and a medium of another tree's SETUP.EXE made there meanwhile
    // would be measured.
    fs::path corpus = fs::absolute(dir).lexically_normal();
    if (corpus.filename().empty())
        corpus = corpus.parent_path();  // DIR given with a separator at its end
    std::string docsFolder = CX_SOURCE_DIR "/sample/docs";
    std::string product = side.tree + "/bench/product-" + corpus.filename().string();
    std::string medium = side.tree + "/bench/medium-" + corpus.filename().string();
    std::set<std::string> reserved = NamesIn(docsFolder);
    reserved.insert({STUB_LIBRARY_NAME, MAIN_PROGRAM_FILE_NAME, EXTRACTED_MAIN_PROGRAM_NAME, "SETUP.EXE",
                     SETUP_ARCHIVE_NAME});
    if (!MakeProduct(dir + "/product", product, side.tree + "/tests/standins/corvex32.exe", reserved)) {
        fprintf(stderr, "cx_bench: the product folder %s could not be made\n", product.c_str());
        return false;
    }
    int status = 0;
    RunProcess({CX_SOURCE_DIR "/scripts/make-medium", "--build", side.tree, product, docsFolder, medium},
               &status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "cx_bench: make-medium failed (status %d)\n", status);
        return false;
    }
    std::string archive = WindowsPath(medium + "/setup.cx");
    std::string driver = side.tree + "/bench/cx_install_driver.exe";
    std::string replay = side.tree + "/bench/cx_dialog_replay.exe";
    std::string cxunzip = WindowsPath(side.tree + "/tools/cxunzip/cxunzip.exe");
    // cxunzip.exe extracts into an empty folder as deep as the setup's install folder and
    // of the same name: Wine resolves every component of each created file's path.
    std::string setupRoot = ram + "/setup", unzipRoot = ram + "/unzip", unzipFolder = unzipRoot + "/Corvex";

    std::vector<Timed> all = {
        {"SETUP.EXE, OK to exit",
         {side.wine, driver, "install", WindowsPath(medium), WindowsPath(setupRoot + "/Corvex"),
          WindowsPath(setupRoot + "/standin.record")},
         setupRoot, {}, ""},
        {"cxunzip.exe -c -d, into an empty folder",
         {side.wine, driver, "run", cxunzip, "-c", "-d", WindowsPath(unzipFolder), archive},
         unzipFolder, {}, ""},
        {"cxunzip.exe -t -c", {side.wine, driver, "run", cxunzip, "-t", "-c", archive}, "", {}, ""},
        {"the progress dialog's reports and drains, replayed", {side.wine, replay, archive, "dialog"}, "", {}, ""},
        {"the same, the file names alone", {side.wine, replay, archive, "names"}, "", {}, ""},
        {"the same, the meter's reports alone", {side.wine, replay, archive, "meter"}, "", {}, ""},
        {"the same drains with the dialog shown, no reports", {side.wine, replay, archive, "idle"}, "", {}, ""},
        {"the same drains alone, no window", {side.wine, replay, archive, "none"}, "", {}, ""},
    };
    std::set<std::string> docs = NamesIn(medium);
    docs.erase("SETUP.EXE");
    docs.erase(SETUP_ARCHIVE_NAME);
    std::vector<double> before, extraction, documentation, after, unzipSpan, unzipStart, extractionRatios;
    for (int round = 0; round < rounds; round++) {
        for (Timed &t : all)
            if (!RunTimed(t))
                return false;
        std::set<std::string> entries = NamesIn(unzipFolder);
        Span unzipped = SpanOf(unzipFolder, entries);
        SetupSteps steps;
        if (unzipped.Empty() || !StepsOf(all[0], setupRoot + "/Corvex", entries, docs, &steps)) {
            fprintf(stderr, "cx_bench: the installed files carry no birth times to place the steps by\n");
            return false;
        }
        before.push_back(steps.before);
        extraction.push_back(steps.extraction);
        documentation.push_back(steps.documentation);
        after.push_back(steps.after);
        unzipSpan.push_back(unzipped.last - unzipped.first);
        unzipStart.push_back(all[1].seconds.back() - unzipSpan.back());
        extractionRatios.push_back(steps.extraction / unzipSpan.back());
    }
    MakeEmptyFolder(setupRoot);
    MakeEmptyFolder(unzipRoot);

    printf("\nWhole install (%s): the medium %s made by scripts/make-medium from the corpus, "
           "setup.cx %.1f MB; %d rounds, medians, timed inside Wine\n",
           side.label.c_str(), medium.c_str(), double(fs::file_size(medium + "/setup.cx")) / 1e6, rounds);
    for (const Timed &t : all)
        printf("  %-52s %8.3f s   %s\n", t.label.c_str(), t.Median(), Details(t).c_str());
    // The split from each round's own differences (the rounds interleave, so that a
    // change in the machine's load falls on both sides of each), then their medians.
    std::vector<double> ratios, files, dialog, names, meter, windowed, rest;
    for (int r = 0; r < rounds; r++) {
        double setup = all[0].seconds[r], extract = all[1].seconds[r], test = all[2].seconds[r];
        double idle = all[6].seconds[r];
        double updates = all[3].seconds[r] - idle, drains = idle - all[7].seconds[r];
        ratios.push_back(setup / extract);
        files.push_back(extract - test);
        dialog.push_back(updates);
        names.push_back(all[4].seconds[r] - idle);
        meter.push_back(all[5].seconds[r] - idle);
        windowed.push_back(drains);
        rest.push_back(setup - extract - updates - drains);
    }
    printf("  SETUP.EXE OK to exit / cxunzip.exe into an empty folder: %.2f (the aim: at most 1.05);"
           " round by round:",
           all[0].Median() / all[1].Median());
    for (double ratio : ratios)
        printf(" %.2f", ratio);
    printf("\nSplit of SETUP.EXE's OK to exit (medians of the rounds' differences):\n");
    printf("  %-72s %8.3f s\n", "decoding, with the engine's drains (cxunzip.exe -t)", all[2].Median());
    printf("  %-72s %8.3f s\n", "creating and writing the files (cxunzip.exe into a folder, less -t)",
           MedianOf(files));
    printf("  %-72s %8.3f s\n", "the progress dialog's updates (replayed, less the drains with it shown)",
           MedianOf(dialog));
    printf("  %-72s %8.3f s\n", "  of them, the file names' (the names alone, replayed, less the same)",
           MedianOf(names));
    printf("  %-72s %8.3f s\n", "  and the meter's (its reports alone, replayed, less the same)",
           MedianOf(meter));
    printf("  %-72s %8.3f s\n", "the drains of a process with a window (dialog shown, less none)",
           MedianOf(windowed));
    // Not timed on its own: what SETUP.EXE spends beyond the bare extraction, the dialog's
    // updates and the windowed drains, whatever it is (its checks, the stub, the
    // documentation copy and the hand-off among it, and any cost of its extraction that
    // cxunzip.exe does not have).
    printf("  %-72s %8.3f s\n", "the remainder: SETUP.EXE less cxunzip.exe into a folder and the two above",
           MedianOf(rest));
    printf("Steps of SETUP.EXE's OK to exit, placed by the birth and change times of its files (medians):\n");
    printf("  %-72s %8.3f s\n", "OK to the first entry's file (checks, stub library, progress dialog)",
           MedianOf(before));
    printf("  %-72s %8.3f s\n", "the extraction: the first entry's file to the last entry's stamp",
           MedianOf(extraction));
    printf("  %-72s %8.3f s\n", "the documentation files, to the last one's stamp", MedianOf(documentation));
    printf("  %-72s %8.3f s\n", "main program put in place, dialog closed, hand-off, exit", MedianOf(after));
    printf("  %-72s %8.3f s\n", "cxunzip.exe's extraction by the same stamps", MedianOf(unzipSpan));
    printf("  %-72s %8.3f s\n", "cxunzip.exe's start and exit (its time less that extraction)",
           MedianOf(unzipStart));
    printf("  SETUP.EXE's extraction / cxunzip.exe's, by the stamps: %.2f; round by round:",
           MedianOf(extractionRatios));
    for (double ratio : extractionRatios)
        printf(" %.2f", ratio);
    printf("\n");
    return true;
}
