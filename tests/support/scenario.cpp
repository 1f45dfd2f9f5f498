// Scenario state: paths of the built programs (compiled in by CMake) and the reset of
// the product's registry and profile entries.
#include "tests/support/scenario.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/catalogue.h"
#include "base/names.h"

namespace scenario {

// Gives tests a known starting point and looks at what the product left behind. Folders and
// registry keys are cleared depth first, because neither RemoveDirectoryA nor RegDeleteKeyA
// removes one that still has children. The small queries report a missing file, key or variable as
// false, zero or an empty string and record no test failure. ExpectFolderDialogAndCancel is
// different: it steers a running setup through the window driver and records what goes wrong.
std::string BuildFolder()
{
    return CX_WIN_BUILD_FOLDER;
}

std::string SetupExe()
{
    return BuildFolder() + "setup\\SETUP.EXE";
}

std::string StandIn(const std::string &name)
{
    return BuildFolder() + "tests\\standins\\" + name + ".exe";
}

void DeleteTree(const std::string &folder)
{
    // The last character, not the last byte: under a double-byte code page a name may end
    // in a trail byte of 0x5C.
    std::string base = folder;
    if (!base.empty()) {
        const char *last = CharPrevA(base.c_str(), base.c_str() + base.size());
        if (*last == '\\' && last + 1 == base.c_str() + base.size())
            base.pop_back();
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = base + "\\" + name;
            // A read-only file cannot be deleted, so the attributes are reset first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        // The open search keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryA(base.c_str());
}

std::string FreshFolder(const std::string &name)
{
    CreateDirectoryA("C:\\cxtest", nullptr);
    std::string folder = "C:\\cxtest\\";
    for (char c : name)
        folder += (c == '/' || c == '\\' || c == ':') ? '-' : c;
    DeleteTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

void DeleteKeyTree(HKEY root, const char *path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        char child[256];
        for (;;) {
            DWORD size = sizeof child;
            // The index stays 0 because deleting a child moves the next one to the front; a rising
            // index would skip every second key.
            if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            DeleteKeyTree(key, child);
        }
        // The handle is closed before the key itself is deleted through its parent.
        RegCloseKey(key);
    }
    RegDeleteKeyA(root, path);
}

// Keys and entries that do not exist are passed over, so this also works on a fresh prefix. A null
// value deletes a profile entry. A global atom is counted, and each GlobalDeleteAtom takes off one
// reference, so the loop goes on until the name is no longer found.
void ResetProductState()
{
    DeleteKeyTree(HKEY_CURRENT_USER, VENDOR_KEY);
    DeleteKeyTree(HKEY_CLASSES_ROOT, "Corvex");
    DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000000}");
    DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\SETUP.EXE");
    WriteProfileStringA("extensions", ".zip", nullptr);
    WritePrivateProfileStringA("AddOns", "Corvex", nullptr, "winfile.ini");
    // The atom of an earlier Hotlist stand-in that was ended the hard way.
    while (ATOM atom = GlobalFindAtomA("Corvex Hotlist Active"))
        if (GlobalDeleteAtom(atom) != 0)
            break;
}

// Fills the first %s of a catalogue text, so that a test can compare it with what a box shows. A
// text without %s comes back unchanged.
std::string TextWith(unsigned id, const std::string &argument)
{
    std::string text = CatalogueText(id);
    size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, argument);
}

// True for folders as well as files.
bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FILETIME WriteTime(const std::string &path)
{
    // Zeroed, so that a file that cannot be read gives the time 0; two missing files therefore
    // compare as equal in SameTime.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool KeyExists(HKEY root, const char *path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> ProductShellExtensionKeys()
{
    std::vector<std::string> keys;
    for (const char *id : ShellExtensionClassIds)
        keys.push_back(std::string("CLSID\\") + id);
    for (const char *key : ShellExtensionHandlerKeys)
        keys.push_back(key);
    return keys;
}

bool ValueExists(HKEY root, const char *path, const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // With no buffers passed, the call only tells whether the value is there, whatever its type or
    // size.
    bool exists = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

std::string ReadFile(const std::string &path)
{
    // The open fails while another process holds the file for writing, and the result is then
    // empty, just as for a missing or an empty file.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    // The leading :: picks the Windows function; without it the name would mean this function.
    // Success with 0 bytes read marks the end of the file.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

bool WaitForFile(const std::string &path, unsigned long timeout)
{
    DWORD start = GetTickCount();
    do {
        // The writer holds the file without sharing until it is complete.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Opening with no sharing succeeds only when nobody else has the file open, so success
        // means that the writer is done.
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        Sleep(20);
    } while (GetTickCount() - start < timeout);
    return false;
}

std::string Environment(const char *name)
{
    char value[1024];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // An unset variable and one too long for the buffer both read as empty.
    if (length == 0 || length >= sizeof value)
        return std::string();
    return value;
}

void ExpectFolderDialogAndCancel(driver::Program &setup)
{
    HWND dialog = nullptr;
    DWORD start = GetTickCount();
    while (dialog == nullptr && GetTickCount() - start < driver::kDefaultTimeout) {
        for (HWND window : driver::TopLevelWindows(setup.id, nullptr)) {
            // Control 101 marks the folder dialog. Another visible window of the setup, such as an
            // error box, fails the test at once with its title and a screenshot instead of using
            // up the time limit.
            if (GetDlgItem(window, 101) == nullptr) {
                ADD_FAILURE() << "SETUP.EXE shows \"" << driver::Text(window) << "\" before the folder dialog; "
                              << driver::Screenshot("unexpected-window");
                return;
            }
            dialog = window;
        }
        // The wait is also the 20 ms pause between looks, and it notices a setup that ends early.
        if (WaitForSingleObject(setup.process, 20) != WAIT_TIMEOUT) {
            ADD_FAILURE() << "SETUP.EXE ended without the folder dialog";
            return;
        }
    }
    if (dialog == nullptr) {
        ADD_FAILURE() << "no folder dialog; " << driver::Screenshot("no-folder-dialog");
        return;
    }
    driver::PressButton(dialog, IDCANCEL);
    driver::MessageBox box = driver::WaitForMessageBox(setup.id);
    // Position 0 means that the text begins with this sentence; more may follow it.
    EXPECT_EQ(0u, box.text.find("Installation wurde nicht erfolgreich beendet.")) << box.text;
    // After a timeout there is no box to press, and WaitForMessageBox has already recorded the
    // failure.
    if (box.window != nullptr)
        driver::PressButton(box.window, IDOK);
    // The setup must end with code 0 even though it was cancelled. The handles stay open for the
    // caller to release with Stop.
    EXPECT_EQ(0u, driver::WaitForExit(setup));
}

}  // namespace scenario
