// The whole install in the benchmark, the native side: makes the medium, then runs the
// Windows helpers under Wine round by round (bench/install_driver.cpp drives SETUP.EXE
// and times cxunzip.exe from inside Wine; bench/dialog_replay.cpp gives the progress
// dialog's share alone) and prints the medians and the split of SETUP.EXE's time.
#include "bench/whole_install.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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
    if (!t.freshFolder.empty())
        MakeEmptyFolder(t.freshFolder);
    int status = 0;
    RunProcess(t.argv, &status, &t.lastOutput);
    size_t at = t.lastOutput.find("seconds ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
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
    return rest;
}

}  // namespace

bool RunWholeInstall(const WineSide &side, const std::string &dir, const std::string &ram, int rounds)
{
    std::string product = dir + "/product", medium = dir + "/medium-" + fs::path(side.tree).filename().string();
    std::error_code ec;
    fs::copy_file(side.tree + "/tests/standins/corvex32.exe", product + "/CORVEX32.EXE",
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fprintf(stderr, "cx_bench: no stand-in main program in %s: %s\n", side.tree.c_str(),
                ec.message().c_str());
        return false;
    }
    int status = 0;
    RunProcess({CX_SOURCE_DIR "/scripts/make-medium", "--build", side.tree, product,
                CX_SOURCE_DIR "/sample/docs", medium},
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
        {"the same drains alone, no dialog", {side.wine, replay, archive, "none"}, "", {}, ""},
    };
    for (int round = 0; round < rounds; round++)
        for (Timed &t : all)
            if (!RunTimed(t))
                return false;
    MakeEmptyFolder(setupRoot);
    MakeEmptyFolder(unzipRoot);

    printf("\nWhole install (%s): the medium %s made by scripts/make-medium from the corpus, "
           "setup.cx %.1f MB; %d rounds, medians, timed inside Wine\n",
           side.label.c_str(), medium.c_str(), double(fs::file_size(medium + "/setup.cx")) / 1e6, rounds);
    for (const Timed &t : all)
        printf("  %-52s %8.3f s   %s\n", t.label.c_str(), t.Median(), Details(t).c_str());
    // The split from each round's own differences (the rounds interleave, so that a
    // change in the machine's load falls on both sides of each), then their medians.
    std::vector<double> ratios, files, dialog, rest;
    for (int r = 0; r < rounds; r++) {
        double setup = all[0].seconds[r], extract = all[1].seconds[r], test = all[2].seconds[r];
        double updates = all[3].seconds[r] - all[4].seconds[r];
        ratios.push_back(setup / extract);
        files.push_back(extract - test);
        dialog.push_back(updates);
        rest.push_back(setup - extract - updates);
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
    printf("  %-72s %8.3f s\n", "the progress dialog's updates (replayed, less the drains alone)",
           MedianOf(dialog));
    // Not timed on its own: what SETUP.EXE spends beyond the bare extraction and the
    // dialog's updates, whatever it is (its checks, the stub, the documentation copy and
    // the hand-off among it, and any cost of its extraction that cxunzip.exe does not have).
    printf("  %-72s %8.3f s\n", "the remainder: SETUP.EXE less cxunzip.exe into a folder, less the updates",
           MedianOf(rest));
    return true;
}
