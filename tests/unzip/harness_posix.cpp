// The engine's test support on Linux: scratch folders, files and the current folder by
// their UTF-8 paths, the file-size limit, and the runs captured through the native seam's
// receivers.
#include "tests/unzip/harness.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "unzip/engine.h"
#include "unzip/seam_posix.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests files, folders and captured engine runs through POSIX calls and std::filesystem.
// RunExtract points Recording at its own record, installs the four receivers and calls
// ExtractArchive; what the engine reports meanwhile lands in that record, while progress and drain
// calls are answered by the test's reply functions. InflateStream goes past the receivers and
// drives InflateData between two temporary files.
RunRecord *Recording;
// Filled by LimitFileSize and put back by UnlimitFileSize, so the two go in pairs: a second limit
// in between would save the lowered value.
struct rlimit SavedLimit;

void OnMessage(const char *text)
{
    if (Recording)
        Recording->messages.push_back(text);
}

void OnName(void *, const char *name)
{
    if (Recording)
        Recording->names.push_back(name);
}

intptr_t OnProgress(void *, unsigned steps)
{
    if (Recording)
        Recording->progress.push_back(steps);
    // With no receiver set the engine gets 0, as it does from OnDrain.
    return ProgressReply ? ProgressReply(steps) : 0;
}

int OnDrain()
{
    return DrainReply ? DrainReply() : 0;
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "cxunzip-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        abort();
    path_ = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    // With an error code a failed removal is passed over; an exception leaving the destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    for (auto &e : fs::recursive_directory_iterator(path_))
        names.push_back(fs::relative(e.path(), path_).generic_string());
    // Directory iteration has no fixed order, so tests can compare the list only once it is
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives the same empty string as an empty file.
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool Exists(const std::string &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool MakeFolder(const std::string &path)
{
    return mkdir(path.c_str(), 0777) == 0;
}

void RemoveFile(const std::string &path)
{
    unlink(path.c_str());
}

std::string CurrentFolder()
{
    char path[4096];
    return getcwd(path, sizeof path) ? path : "";
}

bool EnterFolder(const std::string &path)
{
    return chdir(path.c_str()) == 0;
}

bool LocalWriteTime(const std::string &path, LocalStamp *stamp)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    // struct tm counts years from 1900 and months from 0, hence the additions below.
    struct tm local;
    localtime_r(&st.st_mtime, &local);
    *stamp = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
              local.tm_sec};
    return true;
}

bool LimitFileSize(long bytes)
{
    getrlimit(RLIMIT_FSIZE, &SavedLimit);
    struct rlimit limit = SavedLimit;
    // Lowers the soft limit only; the hard one stays, so that UnlimitFileSize may raise the soft
    // one again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    // A write past the limit then fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void UnlimitFileSize()
{
    setrlimit(RLIMIT_FSIZE, &SavedLimit);
    signal(SIGXFSZ, SIG_DFL);
}

bool CutFileShort(const std::string &path, long bytes)
{
    return truncate(path.c_str(), off_t(bytes)) == 0;
}

RunRecord RunExtract(ExtractOptions &options)
{
    RunRecord record;
    Recording = &record;
    EngineMessageSink = OnMessage;
    PosixNameHook = OnName;
    PosixProgressHook = OnProgress;
    PosixDrainHook = OnDrain;
    record.returned = ExtractArchive(&options);
    record.resultCode = options.resultCode;
    // The record is about to leave this function, so a later report must not find the pointer
    // still set.
    Recording = nullptr;
    ProgressReply = nullptr;
    DrainReply = nullptr;
    return record;
}

InflateResult InflateStream(const std::string &stream, std::string *output, const unsigned char *window)
{
    FILE *in = tmpfile();
    FILE *out = tmpfile();
    fwrite(stream.data(), 1, stream.size(), in);
    // InflateData works on the descriptor, beneath stdio's buffer: the bytes must be in the file,
    // and the offset back at its start, before the call.
    fflush(in);
    rewind(in);
    uint32_t crc;
    InflateResult result = InflateData(fileno(in), uint32_t(stream.size()), fileno(out), window, &crc);
    // Reading starts at the first byte, wherever the engine's writes left the offset that the
    // stream and its descriptor share.
    rewind(out);
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        bytes.append(chunk, n);
    fclose(in);
    fclose(out);
    if (output)
        *output = bytes;
    return result;
}
