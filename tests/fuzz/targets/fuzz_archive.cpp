// Fuzz target: whole archives through ExtractArchive into the folder "out" below a
// scratch folder that each fuzz process makes for itself at start (so that jobs and
// workers never see each other's files), given by name or, with bit 5 of the first byte,
// as the current folder itself (the run is made inside "out"). The first byte picks the
// options; the rest is the archive. After every run nothing may exist beside "in.zip" and
// "out", and every entry the engine decoded must have been named below "out".
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "unzip/engine.h"

namespace {

const char OutputFolder[] = "out";
// What every decoded name begins with: "out\\", or nothing when "out" is the current
// folder (a name must then not begin with a separator, which would lead to the root).
const char *NamePrefix = "out\\";

void Ignore(const char *) {}

// Every name the engine writes begins with "out\" and holds no ".." component.
void CheckDecodedName(const char *name, unsigned, uint32_t, uint32_t, InflateResult)
{
    if (TestOnly)
        return;
    size_t prefix = strlen(NamePrefix);
    if (strncmp(name, NamePrefix, prefix) != 0)
        abort();
    if (prefix == 0 && (name[0] == '\\' || name[0] == '/' || strchr(name, ':')))
        abort();
    for (const char *p = name; (p = strstr(p, "..")) != nullptr; p += 2) {
        bool starts = p == name || p[-1] == '\\';
        bool ends = p[2] == '\0' || p[2] == '\\';
        if (starts && ends)
            abort();
    }
}

// Removes the files below `folder`, keeping the folder "out/sub"; aborts on anything
// unexpected beside the input and the output folder.
void EmptyFolder(const std::string &folder)
{
    DIR *d = opendir(folder.c_str());
    if (!d)
        abort();
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            abort();
        if (S_ISDIR(st.st_mode)) {
            if (path != "out/sub")
                abort();
            EmptyFolder(path);
        } else {
            unlink(path.c_str());
        }
    }
    closedir(d);
}

void CheckScratch()
{
    DIR *d = opendir(".");
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != "in.zip" && name != "out") {
            fprintf(stderr, "file created outside the output folder: %s\n", name.c_str());
            abort();
        }
    }
    closedir(d);
    EmptyFolder(OutputFolder);
}

// This process's own working folder, removed when the process ends normally. The
// corpus folders and the crash files stay where the command line names them: relative
// paths are made absolute before the process moves, and crash files go to the folder it
// was started in. A parent of -jobs, -workers, -fork or -merge runs no input itself and
// stays put: it starts its children by the program's own name, and its fuzz-N.log files
// land where the user looks for them.
char ScratchPath[4096];
std::vector<std::string> Arguments;
std::vector<char *> ArgumentPointers;

void RemoveScratch()
{
    std::error_code ec;
    std::filesystem::remove_all(ScratchPath, ec);
}

// Returns 0 in a parent of jobs or workers, which fuzzes nothing itself.
int EnterScratch(int *argc, char ***argv)
{
    std::string start = std::filesystem::current_path().string();
    bool parent = false, inner = false, artifacts = false;
    for (int i = 0; i < *argc; i++) {
        std::string a = (*argv)[i];
        if (a.rfind("-jobs=", 0) == 0 || a.rfind("-workers=", 0) == 0 ||
            (a.rfind("-fork=", 0) == 0 && a != "-fork=0") || a == "-merge=1")
            parent = true;
        if (a.rfind("-merge_inner=", 0) == 0)
            inner = true;
        if (a.rfind("-artifact_prefix=", 0) == 0)
            artifacts = true;
        if (i > 0 && !a.empty() && a[0] != '-' && a[0] != '/')
            a = start + "/" + a;
        Arguments.push_back(a);
    }
    if (parent && !inner)
        return 0;
    if (!artifacts)
        Arguments.push_back("-artifact_prefix=" + start + "/");
    for (std::string &a : Arguments)
        ArgumentPointers.push_back(&a[0]);
    ArgumentPointers.push_back(nullptr);
    *argc = int(Arguments.size());
    *argv = ArgumentPointers.data();

    const char *tmp = getenv("TMPDIR");
    snprintf(ScratchPath, sizeof ScratchPath, "%s/cxfuzz-archive-XXXXXX",
             tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(ScratchPath) || chdir(ScratchPath) != 0) {
        perror("fuzz_archive: scratch folder");
        abort();
    }
    atexit(RemoveScratch);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (!EnterScratch(argc, argv))
        return 0;
    mkdir(OutputFolder, 0777);
    mkdir("out/sub", 0777);
    EngineMessageSink = Ignore;
    EntryDecodedHook = CheckDecodedName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FILE *f = fopen("in.zip", "wb");
    if (!f || fwrite(data + 1, 1, size - 1, f) != size - 1 || fclose(f) != 0)
        abort();

    uint8_t pick = data[0];
    ExtractOptions options;
    memset(&options, 0, sizeof options);
    options.archivePath = "in.zip";
    options.outputFolder = (pick & 1) ? nullptr : OutputFolder;
    options.keepFolders = (pick >> 1) & 1;
    options.skipEmpty = (pick >> 2) & 1;
    options.reportCrcErrors = (pick >> 3) & 1;
    options.hasPassword = (pick >> 4) & 1;
    options.password = "secret";
    bool inOutput = (pick >> 5) & 1;
    if (inOutput) {
        if (chdir(OutputFolder) != 0)
            abort();
        options.archivePath = "../in.zip";
        if (options.outputFolder)
            options.outputFolder = "";
        NamePrefix = "";
    }
    if (ExtractArchive(&options) != 1)
        abort();
    if (inOutput) {
        NamePrefix = "out\\";
        if (chdir("..") != 0)
            abort();
    }
    if (options.resultCode != 0 && options.resultCode != EXTRACT_FAILED)
        abort();
    CurrentPassword = DefaultPassword;
    CheckScratch();
    return 0;
}
