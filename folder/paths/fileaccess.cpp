// File probes: whether a file can be had exclusively, and the file version of a library.
// The version functions are taken from the system folder's version.dll by full path when
// first needed, never by bare name (a copy planted beside SETUP.EXE would win the search).
#include "folder/paths/paths.h"

#include "base/entry.h"
#include "base/text.h"

bool CanOpenExclusive(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return true;
    HFILE file = _lopen(path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    if (file == HFILE_ERROR)
        return false;
    _lclose(file);
    return true;
}

namespace {

typedef DWORD(WINAPI *SizeFunction)(LPCSTR, LPDWORD);
typedef BOOL(WINAPI *InfoFunction)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI *QueryFunction)(LPCVOID, LPCSTR, LPVOID *, PUINT);

SizeFunction getSize;
InfoFunction getInfo;
QueryFunction queryValue;

bool LoadVersionFunctions()
{
    if (getSize != nullptr && getInfo != nullptr && queryValue != nullptr)
        return true;
    char library[MAX_PATH];
    UINT length = GetSystemDirectoryA(library, sizeof library);
    if (length == 0 || length >= sizeof library ||
        !AppendText(library, sizeof library, "\\version.dll"))
        return false;
    HMODULE module = LoadLibraryA(library);  // stays loaded until the process ends
    if (module == nullptr)
        return false;
    getSize = LibraryEntry<SizeFunction>(module, "GetFileVersionInfoSizeA");
    getInfo = LibraryEntry<InfoFunction>(module, "GetFileVersionInfoA");
    queryValue = LibraryEntry<QueryFunction>(module, "VerQueryValueA");
    return getSize != nullptr && getInfo != nullptr && queryValue != nullptr;
}

}  // namespace

int GetFileVersionNumbers(const char *path, DWORD *mostSignificant, DWORD *leastSignificant)
{
    *mostSignificant = 0;
    *leastSignificant = 0;
    if (!LoadVersionFunctions())
        return 0;
    DWORD handle = 0;
    DWORD size = getSize(path, &handle);
    if (size == 0)
        return 0;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr)
        return 0;
    int result = 0;
    void *block = GlobalLock(memory);
    if (block != nullptr) {
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT fixedLength = 0;
        // The root record is read only when the block really holds all of it.
        if (getInfo(path, 0, size, block) &&
            queryValue(block, "\\", reinterpret_cast<void **>(&fixed), &fixedLength) &&
            fixed != nullptr && fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
            *mostSignificant = fixed->dwFileVersionMS;
            *leastSignificant = fixed->dwFileVersionLS;
            result = 1;
        }
        GlobalUnlock(memory);
    }
    GlobalFree(memory);
    return result;
}
