// The engine's test support under Wine: scratch folders and files by their UTF-8 paths
// (through the wide calls, so that the names read the same as on Linux), and runs with a
// hidden owner window that records PDM_SETNAME and PDM_PROGRESS as the progress dialog
// would receive them.
#include "tests/unzip/harness.h"

#include <windows.h>

#include <algorithm>

#include "base/values.h"
#include "base/progress_messages.h"
#include "unzip/engine.h"

namespace {

// Gives the tests files, folders and captured engine runs through the Win32 calls. A run's reports
// come in two ways: box texts through EngineMessageSink, names and progress as window messages to
// OwnerProc. RunExtract sets Recording, lends the window from Owner when the options have none,
// calls ExtractArchive and then empties the message queue before it clears the shared state. Paths
// pass through Wide on their way to the system, and names come back through Utf8.
RunRecord *Recording;
constexpr UINT WM_DRAINED = WM_APP;  // posted for the engine's next queue drain to handle

std::wstring Wide(const std::string &utf8)
{
    // With a length of -1 the count includes the closing NUL: "ab" gives 3. It is 0 on failure,
    // and the result is then an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    // Cuts off the NUL the call wrote; left in, it would end the path early wherever more text is
    // appended.
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

std::string Utf8(const std::wstring &wide)
{
    // Works as Wide does, the other way round: the count includes the NUL, and the resize below
    // removes it.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? n : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], n, nullptr, nullptr);
    utf8.resize(strlen(utf8.c_str()));
    return utf8;
}

void OnMessage(const char *text)
{
    if (Recording)
        Recording->messages.push_back(text);
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PDM_SETNAME:
        // The text is copied into the record, which then no longer depends on the sender's buffer.
        if (Recording)
            Recording->names.push_back(reinterpret_cast<const char *>(lParam));
        return 0;
    case PDM_PROGRESS: {
        if (Recording)
            Recording->progress.push_back(unsigned(wParam));
        // Without a receiver the report is answered 0, and no drain message is posted either.
        intptr_t reply = ProgressReply ? ProgressReply(unsigned(wParam)) : 0;
        // The drain that follows a report answered 0 hands this on to the receiver.
        if (reply == 0 && DrainReply)
            PostMessageA(window, WM_DRAINED, 0, 0);
        return reply;
    }
    case WM_DRAINED:
        // The receiver's answer reaches the engine through this flag, not as the message's result.
        CancelFlag = DrainReply ? DrainReply() : 0;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND Owner()
{
    // Created on the first call and kept for the rest of the process. The window belongs to the
    // thread that made it, and its posted messages reach only that thread's queue, so runs must
    // stay on one thread.
    static HWND owner;
    if (!owner) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CxHarnessOwner";
        RegisterClassA(&wc);
        owner = CreateWindowA("CxHarnessOwner", "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, wc.hInstance, nullptr);
    }
    return owner;
}

void RemoveTree(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    while (h != INVALID_HANDLE_VALUE) {
        std::wstring name = found.cFileName;
        std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The entries for the folder itself and its parent must be skipped, or the recursion
            // would go round in place or climb out of the tree.
            if (name != L"." && name != L"..")
                RemoveTree(path);
        } else {
            // DeleteFileW refuses a read-only file, and one file left behind would keep its folder
            // from being removed.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        if (!FindNextFileW(h, &found)) {
            // Closed before RemoveDirectoryW below, since an open search keeps the folder in use.
            FindClose(h);
            break;
        }
    }
    RemoveDirectoryW(folder.c_str());
}

void ListTree(const std::wstring &folder, const std::string &prefix, std::vector<std::string> &names)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    while (h != INVALID_HANDLE_VALUE) {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            std::string relative = prefix + Utf8(name);
            // A folder is listed before its contents, and these take its name as prefix: "a", then
            // "a/b". The '/' matches what the Linux listing gives.
            names.push_back(relative);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ListTree(folder + L"\\" + name, relative + "/", names);
        }
        if (!FindNextFileW(h, &found)) {
            FindClose(h);
            break;
        }
    }
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process number keeps test programs running side by side apart, the serial the folders
    // within one: process 412 gets cxunzip-412-1, then cxunzip-412-2. GetTempPathW ends its path
    // with a backslash, so none is added.
    static int serial;
    path_ = Utf8(temp) + "cxunzip-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial);
    CreateDirectoryW(Wide(path_).c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(Wide(path_));
}

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    ListTree(Wide(path_), "", names);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string &path)
{
    std::string bytes;
    // Sharing for writing lets a file be read while another handle that permits it is still open
    // for writing.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD n = 0;
    // This function and the Win32 call are overloads of one name, told apart by their arguments.
    // Success with 0 bytes marks the end of the file.
    while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    // CREATE_ALWAYS empties a file that already exists, so nothing of longer old contents remains.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

bool Exists(const std::string &path)
{
    // Holds for folders as well as files, since both have attributes.
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string &path)
{
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

void RemoveFile(const std::string &path)
{
    DeleteFileW(Wide(path).c_str());
}

std::string CurrentFolder()
{
    wchar_t path[MAX_PATH];
    return GetCurrentDirectoryW(MAX_PATH, path) ? Utf8(path) : "";
}

bool EnterFolder(const std::string &path)
{
    return SetCurrentDirectoryW(Wide(path).c_str()) != 0;
}

bool LocalWriteTime(const std::string &path, LocalStamp *stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME t;
    // The time is shifted to local time first and then split into fields. SYSTEMTIME has the full
    // year and months from 1, so nothing is added as on Linux.
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
        return false;
    *stamp = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return true;
}

bool LimitFileSize(long)
{
    return false;
}

void UnlimitFileSize()
{
}

bool CutFileShort(const std::string &path, long bytes)
{
    // Shares everything, so that a refusal comes from how another handle was opened and not from
    // this one.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // SetEndOfFile cuts at the file pointer, so the pointer has to be at `bytes` first; the
    // returned position confirms that it is.
    bool cut = SetFilePointer(file, LONG(bytes), nullptr, FILE_BEGIN) == DWORD(bytes) &&
               SetEndOfFile(file);
    CloseHandle(file);
    return cut;
}

RunRecord RunExtract(ExtractOptions &options)
{
    // The engine takes its texts from the string table of this program's resources.
    SetupInstance = GetModuleHandleA(nullptr);
    RunRecord record;
    Recording = &record;
    EngineMessageSink = OnMessage;
    // A window the caller supplied is kept, but only the one from Owner has OwnerProc to record
    // names and progress. The lent window stays in `options` after the run.
    if (!options.ownerWindow)
        options.ownerWindow = Owner();
    CancelFlag = 0;
    record.returned = ExtractArchive(&options);
    record.resultCode = options.resultCode;
    // A drain message the run ended before is not left for the next one.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    // The messages just dispatched may have called DrainReply and set the flag again. They also
    // need Recording and the receivers, which is why those are cleared only now.
    CancelFlag = 0;
    Recording = nullptr;
    ProgressReply = nullptr;
    DrainReply = nullptr;
    return record;
}

InflateResult InflateStream(const std::string &stream, std::string *output, const unsigned char *window)
{
    // Each call has its own folder, deleted with both files when the function returns.
    ScratchFolder scratch;
    std::string in = scratch / "stream", out = scratch / "output";
    WriteFile(in, stream);
    // The scratch path is ASCII: its UTF-8 form is its ANSI form.
    SeamFile data = SeamOpenArchive(in.c_str());
    SeamFile written = SeamCreateFile(out.c_str());
    uint32_t crc;
    InflateResult result = InflateData(data, uint32_t(stream.size()), written, window, &crc);
    // Both handles are closed before the output is read back and before the folder's destructor
    // deletes the files, as an open handle could stand in the way of either.
    SeamClose(data);
    SeamClose(written);
    if (output)
        *output = ReadFile(out);
    return result;
}
