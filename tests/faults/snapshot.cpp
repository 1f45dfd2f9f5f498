// Snapshots of drive C: and of the registry, and their comparison. The registry is read
// through RegSaveKeyA, which has the Wine server write a whole tree as text in one go
// (a walk key by key would take seconds a run); key time stamps are left out, as
// opening or deleting a subkey touches its parent's.
#include "tests/faults/snapshot.h"

#include <windows.h>

#include <stdio.h>

#include <set>
#include <sstream>

#include "tests/support/scenario.h"

namespace faults {

namespace {

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], DWORD(text.size()));
    return text;
}

void WalkFolder(const std::string &folder, std::map<std::string, std::string> &files)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files[Upper(path + "\\")] = "folder";
            // Links out of the prefix (a profile's folders may lead into the Unix home)
            // are not the prefix's.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                WalkFolder(path + "\\", files);
            continue;
        }
        char state[96];
        snprintf(state, sizeof state, "%lu:%lu bytes, written %08lx%08lx", found.nFileSizeHigh, found.nFileSizeLow,
                 found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
        files[Upper(path)] = state;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Wine's text form: a line "[path] stamp" opens a key, whose value lines follow; paths
// are relative to the saved key, with every '\' doubled.
void ReadSavedTree(const std::string &text, const std::string &root, std::map<std::string, std::string> &keys)
{
    std::istringstream lines(text);
    std::string line;
    std::string *current = nullptr;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            std::string escaped = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            std::string path;
            for (size_t i = 0; i < escaped.size(); i++) {
                path += escaped[i];
                if (escaped[i] == '\\' && i + 1 < escaped.size() && escaped[i + 1] == '\\')
                    i++;
            }
            current = &keys[Upper(root + "\\" + path)];
            continue;
        }
        if (current != nullptr)
            *current += line + "\n";
    }
}

// Saving a registry tree needs the backup privilege, which the user has but not enabled.
bool EnableBackupPrivilege()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = LookupPrivilegeValueA(nullptr, SE_BACKUP_NAME, &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
                   GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

bool SaveTree(HKEY root, const char *rootName, const std::string &scratch, std::map<std::string, std::string> &keys)
{
    HKEY software;
    if (RegOpenKeyExA(root, "Software", 0, KEY_READ, &software) != ERROR_SUCCESS)
        return false;
    std::string file = scratch + rootName + ".reg";
    DeleteFileA(file.c_str());
    bool saved = RegSaveKeyA(software, file.c_str(), nullptr) == ERROR_SUCCESS;
    if (saved)
        ReadSavedTree(scenario::ReadFile(file), std::string(rootName) + "\\SOFTWARE", keys);
    RegCloseKey(software);
    DeleteFileA(file.c_str());
    return saved;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// An allowed key and its subkeys may change in any way. A key above one may be created
// where the allowed key needs it, but its values may not change: `old` and `now` are its
// values before and after (null where it does not exist), a key created counting as one
// that had none.
bool KeyAllowed(const std::string &key, const std::string *old, const std::string *now,
                const std::vector<std::string> &allowedKeys)
{
    for (const std::string &allowed : allowedKeys) {
        std::string upper = Upper(allowed);
        if (key == upper || StartsWith(key, upper + "\\"))
            return true;
        if (StartsWith(upper, key + "\\") && now != nullptr && *now == (old != nullptr ? *old : std::string()))
            return true;
    }
    return false;
}

bool FileAllowed(const std::string &path, const std::vector<std::string> &allowedFolders)
{
    for (const std::string &folder : allowedFolders) {
        std::string upper = Upper(folder);
        if (!upper.empty() && (StartsWith(path, upper) || path == upper))
            return true;
    }
    return false;
}

// The entries that differ between two maps and that `allowed` does not excuse.
template <typename Allowed>
void AddDifferences(const std::map<std::string, std::string> &before, const std::map<std::string, std::string> &after,
                    const char *what, Allowed allowed, std::vector<std::string> &changes)
{
    std::set<std::string> names;
    for (const auto &entry : before)
        names.insert(entry.first);
    for (const auto &entry : after)
        names.insert(entry.first);
    for (const std::string &name : names) {
        auto old = before.find(name);
        auto now = after.find(name);
        if (old != before.end() && now != after.end() && old->second == now->second)
            continue;
        if (allowed(name, old != before.end() ? &old->second : nullptr,
                    now != after.end() ? &now->second : nullptr))
            continue;
        const char *change = old == before.end() ? "created" : now == after.end() ? "removed" : "changed";
        changes.push_back(std::string(what) + " " + name + " " + change);
    }
}

}  // namespace

Snapshot TakeSnapshot(const std::string &scratch)
{
    static const bool mayBackUp = EnableBackupPrivilege();
    Snapshot snapshot;
    WalkFolder("C:\\", snapshot.files);
    snapshot.whole = mayBackUp && SaveTree(HKEY_LOCAL_MACHINE, "HKLM", scratch, snapshot.keys) &&
                     SaveTree(HKEY_CURRENT_USER, "HKCU", scratch, snapshot.keys);
    return snapshot;
}

std::vector<std::string> Changes(const Snapshot &before, const Snapshot &after,
                                 const std::vector<std::string> &allowedFolders,
                                 const std::vector<std::string> &allowedKeys)
{
    std::vector<std::string> changes;
    AddDifferences(before.files, after.files, "file",
                   [&](const std::string &path, const std::string *, const std::string *) {
                       return FileAllowed(path, allowedFolders);
                   },
                   changes);
    AddDifferences(before.keys, after.keys, "registry key",
                   [&](const std::string &key, const std::string *old, const std::string *now) {
                       return KeyAllowed(key, old, now, allowedKeys);
                   },
                   changes);
    return changes;
}

}  // namespace faults
