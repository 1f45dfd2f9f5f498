// The platform calls the campaign fails, each with the failure a real system gives for
// it: the wrappers and their table. A wrapper asks FailThisCall first; when it is not
// this call, it passes every argument on to the system's function unchanged.
// Closing calls release what they close before they report the failure, as a system
// whose delayed write failed does: the handle is gone either way.
// MessageBoxA is not among them: the boxes are how the campaign sees what the setup says.
#include "tests/faults/faulthook.h"

#include <shellapi.h>
#include <string.h>

namespace {

#define REAL(function) decltype(&::function) function##_real

// Files: 16-bit style calls and their 32-bit forms.
REAL(_lopen);
HFILE WINAPI _lopen_wrapper(LPCSTR path, int mode)
{
    if (FailThisCall(reinterpret_cast<void **>(&_lopen_real), path)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    return _lopen_real(path, mode);
}

REAL(_lcreat);
HFILE WINAPI _lcreat_wrapper(LPCSTR path, int attributes)
{
    if (FailThisCall(reinterpret_cast<void **>(&_lcreat_real), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    return _lcreat_real(path, attributes);
}

REAL(_lread);
UINT WINAPI _lread_wrapper(HFILE file, LPVOID buffer, UINT bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&_lread_real))) {
        SetLastError(ERROR_READ_FAULT);
        return UINT(HFILE_ERROR);
    }
    return _lread_real(file, buffer, bytes);
}

REAL(_lwrite);
UINT WINAPI _lwrite_wrapper(HFILE file, LPCCH buffer, UINT bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&_lwrite_real))) {
        SetLastError(ERROR_DISK_FULL);
        return UINT(HFILE_ERROR);
    }
    return _lwrite_real(file, buffer, bytes);
}

REAL(_llseek);
LONG WINAPI _llseek_wrapper(HFILE file, LONG offset, int origin)
{
    if (FailThisCall(reinterpret_cast<void **>(&_llseek_real))) {
        SetLastError(ERROR_SEEK);
        return HFILE_ERROR;
    }
    return _llseek_real(file, offset, origin);
}

REAL(_lclose);
HFILE WINAPI _lclose_wrapper(HFILE file)
{
    if (FailThisCall(reinterpret_cast<void **>(&_lclose_real))) {
        _lclose_real(file);
        SetLastError(ERROR_WRITE_FAULT);
        return HFILE_ERROR;
    }
    return _lclose_real(file);
}

REAL(CreateFileA);
HANDLE WINAPI CreateFileA_wrapper(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE model)
{
    if (FailThisCall(reinterpret_cast<void **>(&CreateFileA_real), path)) {
        SetLastError(disposition == OPEN_EXISTING ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA_real(path, access, share, security, disposition, flags, model);
}

REAL(CloseHandle);
BOOL WINAPI CloseHandle_wrapper(HANDLE handle)
{
    if (FailThisCall(reinterpret_cast<void **>(&CloseHandle_real))) {
        CloseHandle_real(handle);
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return CloseHandle_real(handle);
}

REAL(DeleteFileA);
BOOL WINAPI DeleteFileA_wrapper(LPCSTR path)
{
    if (FailThisCall(reinterpret_cast<void **>(&DeleteFileA_real), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return DeleteFileA_real(path);
}

REAL(MoveFileA);
BOOL WINAPI MoveFileA_wrapper(LPCSTR from, LPCSTR to)
{
    if (FailThisCall(reinterpret_cast<void **>(&MoveFileA_real), from)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return MoveFileA_real(from, to);
}

REAL(SetFileTime);
BOOL WINAPI SetFileTime_wrapper(HANDLE file, const FILETIME *created, const FILETIME *accessed,
                             const FILETIME *written)
{
    if (FailThisCall(reinterpret_cast<void **>(&SetFileTime_real))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return SetFileTime_real(file, created, accessed, written);
}

REAL(DosDateTimeToFileTime);
BOOL WINAPI DosDateTimeToFileTime_wrapper(WORD date, WORD time, LPFILETIME result)
{
    if (FailThisCall(reinterpret_cast<void **>(&DosDateTimeToFileTime_real))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DosDateTimeToFileTime_real(date, time, result);
}

REAL(LocalFileTimeToFileTime);
BOOL WINAPI LocalFileTimeToFileTime_wrapper(const FILETIME *local, LPFILETIME result)
{
    if (FailThisCall(reinterpret_cast<void **>(&LocalFileTimeToFileTime_real))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return LocalFileTimeToFileTime_real(local, result);
}

REAL(GetFileInformationByHandle);
BOOL WINAPI GetFileInformationByHandle_wrapper(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetFileInformationByHandle_real))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return GetFileInformationByHandle_real(file, information);
}

// A profile read of a file that is not there: the default, and "file not found".
DWORD ProfileDefault(LPCSTR fallback, LPSTR result, DWORD size)
{
    if (size == 0)
        return 0;
    size_t length = fallback != nullptr ? strlen(fallback) : 0;
    if (length >= size)
        length = size - 1;
    if (length > 0)
        memcpy(result, fallback, length);
    result[length] = '\0';
    SetLastError(ERROR_FILE_NOT_FOUND);
    return DWORD(length);
}

REAL(GetProfileStringA);
DWORD WINAPI GetProfileStringA_wrapper(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result, DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetProfileStringA_real)))
        return ProfileDefault(fallback, result, size);
    return GetProfileStringA_real(section, key, fallback, result, size);
}

REAL(GetPrivateProfileStringA);
DWORD WINAPI GetPrivateProfileStringA_wrapper(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result,
                                           DWORD size, LPCSTR file)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetPrivateProfileStringA_real), file))
        return ProfileDefault(fallback, result, size);
    return GetPrivateProfileStringA_real(section, key, fallback, result, size, file);
}

REAL(WritePrivateProfileStringA);
BOOL WINAPI WritePrivateProfileStringA_wrapper(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file)
{
    if (FailThisCall(reinterpret_cast<void **>(&WritePrivateProfileStringA_real), file)) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WritePrivateProfileStringA_real(section, key, text, file);
}

REAL(WriteFile);
BOOL WINAPI WriteFile_wrapper(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written,
                              LPOVERLAPPED overlapped)
{
    if (FailThisCall(reinterpret_cast<void **>(&WriteFile_real))) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile_real(file, buffer, bytes, written, overlapped);
}

// Folders, finding, attributes.
REAL(CreateDirectoryA);
BOOL WINAPI CreateDirectoryA_wrapper(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (FailThisCall(reinterpret_cast<void **>(&CreateDirectoryA_real), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return CreateDirectoryA_real(path, security);
}

REAL(SetCurrentDirectoryA);
BOOL WINAPI SetCurrentDirectoryA_wrapper(LPCSTR path)
{
    if (FailThisCall(reinterpret_cast<void **>(&SetCurrentDirectoryA_real), path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return SetCurrentDirectoryA_real(path);
}

REAL(SetEnvironmentVariableA);
BOOL WINAPI SetEnvironmentVariableA_wrapper(LPCSTR name, LPCSTR value)
{
    if (FailThisCall(reinterpret_cast<void **>(&SetEnvironmentVariableA_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return SetEnvironmentVariableA_real(name, value);
}

REAL(GetFullPathNameA);
DWORD WINAPI GetFullPathNameA_wrapper(LPCSTR path, DWORD size, LPSTR buffer, LPSTR *filePart)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetFullPathNameA_real), path)) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    return GetFullPathNameA_real(path, size, buffer, filePart);
}

REAL(FindFirstFileA);
HANDLE WINAPI FindFirstFileA_wrapper(LPCSTR pattern, LPWIN32_FIND_DATAA found)
{
    if (FailThisCall(reinterpret_cast<void **>(&FindFirstFileA_real), pattern)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return FindFirstFileA_real(pattern, found);
}

REAL(FindClose);
BOOL WINAPI FindClose_wrapper(HANDLE search)
{
    if (FailThisCall(reinterpret_cast<void **>(&FindClose_real))) {
        FindClose_real(search);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return FindClose_real(search);
}

// The registry: reads find nothing, writes are refused.
REAL(RegOpenKeyExA);
LSTATUS WINAPI RegOpenKeyExA_wrapper(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegOpenKeyExA_real)))
        return ERROR_FILE_NOT_FOUND;
    return RegOpenKeyExA_real(root, path, options, access, key);
}

REAL(RegQueryValueExA);
LSTATUS WINAPI RegQueryValueExA_wrapper(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                     LPDWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegQueryValueExA_real)))
        return ERROR_FILE_NOT_FOUND;
    return RegQueryValueExA_real(key, name, reserved, type, data, size);
}

REAL(RegEnumKeyA);
LSTATUS WINAPI RegEnumKeyA_wrapper(HKEY key, DWORD index, LPSTR name, DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegEnumKeyA_real)))
        return ERROR_FILE_NOT_FOUND;
    return RegEnumKeyA_real(key, index, name, size);
}

REAL(RegCreateKeyA);
LSTATUS WINAPI RegCreateKeyA_wrapper(HKEY root, LPCSTR path, PHKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegCreateKeyA_real)))
        return ERROR_ACCESS_DENIED;
    return RegCreateKeyA_real(root, path, key);
}

REAL(RegCreateKeyExA);
LSTATUS WINAPI RegCreateKeyExA_wrapper(HKEY root, LPCSTR path, DWORD reserved, LPSTR keyClass, DWORD options,
                                    REGSAM access, const LPSECURITY_ATTRIBUTES security, PHKEY key,
                                    LPDWORD disposition)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegCreateKeyExA_real)))
        return ERROR_ACCESS_DENIED;
    return RegCreateKeyExA_real(root, path, reserved, keyClass, options, access, security, key, disposition);
}

REAL(RegSetValueExA);
LSTATUS WINAPI RegSetValueExA_wrapper(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data,
                                   DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegSetValueExA_real)))
        return ERROR_ACCESS_DENIED;
    return RegSetValueExA_real(key, name, reserved, type, data, size);
}

REAL(RegDeleteKeyA);
LSTATUS WINAPI RegDeleteKeyA_wrapper(HKEY root, LPCSTR path)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegDeleteKeyA_real)))
        return ERROR_ACCESS_DENIED;
    return RegDeleteKeyA_real(root, path);
}

REAL(RegDeleteValueA);
LSTATUS WINAPI RegDeleteValueA_wrapper(HKEY key, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegDeleteValueA_real)))
        return ERROR_ACCESS_DENIED;
    return RegDeleteValueA_real(key, name);
}

REAL(RegCloseKey);
LSTATUS WINAPI RegCloseKey_wrapper(HKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegCloseKey_real))) {
        RegCloseKey_real(key);
        return ERROR_INVALID_HANDLE;
    }
    return RegCloseKey_real(key);
}

// Memory.
REAL(GlobalAlloc);
HGLOBAL WINAPI GlobalAlloc_wrapper(UINT flags, SIZE_T bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&GlobalAlloc_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return GlobalAlloc_real(flags, bytes);
}

REAL(GlobalLock);
LPVOID WINAPI GlobalLock_wrapper(HGLOBAL memory)
{
    if (FailThisCall(reinterpret_cast<void **>(&GlobalLock_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return GlobalLock_real(memory);
}

// HeapAlloc reports its failure through its result alone, as it does without
// HEAP_GENERATE_EXCEPTIONS.
REAL(HeapAlloc);
LPVOID WINAPI HeapAlloc_wrapper(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&HeapAlloc_real)))
        return nullptr;
    return HeapAlloc_real(heap, flags, bytes);
}

// Resources, also the version resources of other files.
REAL(FindResourceA);
HRSRC WINAPI FindResourceA_wrapper(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (FailThisCall(reinterpret_cast<void **>(&FindResourceA_real))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return FindResourceA_real(module, name, type);
}

REAL(LoadResource);
HGLOBAL WINAPI LoadResource_wrapper(HMODULE module, HRSRC resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&LoadResource_real))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return LoadResource_real(module, resource);
}

REAL(LockResource);
LPVOID WINAPI LockResource_wrapper(HGLOBAL resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&LockResource_real))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return LockResource_real(resource);
}

REAL(SizeofResource);
DWORD WINAPI SizeofResource_wrapper(HMODULE module, HRSRC resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&SizeofResource_real))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return SizeofResource_real(module, resource);
}

REAL(LoadStringA);
int WINAPI LoadStringA_wrapper(HINSTANCE module, UINT id, LPSTR text, int size)
{
    if (FailThisCall(reinterpret_cast<void **>(&LoadStringA_real))) {
        if (text != nullptr && size > 0)
            text[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return LoadStringA_real(module, id, text, size);
}

REAL(LoadIconA);
HICON WINAPI LoadIconA_wrapper(HINSTANCE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&LoadIconA_real))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return LoadIconA_real(module, name);
}

REAL(LoadCursorA);
HCURSOR WINAPI LoadCursorA_wrapper(HINSTANCE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&LoadCursorA_real))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return LoadCursorA_real(module, name);
}

REAL(GetFileVersionInfoSizeA);
DWORD WINAPI GetFileVersionInfoSizeA_wrapper(LPCSTR path, LPDWORD handle)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetFileVersionInfoSizeA_real), path)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return GetFileVersionInfoSizeA_real(path, handle);
}

REAL(GetFileVersionInfoA);
BOOL WINAPI GetFileVersionInfoA_wrapper(LPCSTR path, DWORD handle, DWORD size, LPVOID block)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetFileVersionInfoA_real), path)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return GetFileVersionInfoA_real(path, handle, size, block);
}

REAL(VerQueryValueA);
BOOL WINAPI VerQueryValueA_wrapper(LPCVOID block, LPCSTR name, LPVOID *value, PUINT length)
{
    if (FailThisCall(reinterpret_cast<void **>(&VerQueryValueA_real))) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return VerQueryValueA_real(block, name, value, length);
}

// Libraries and their entries. An entry the program looks up by name is itself handed
// out as its wrapper when it is a point, so that run-time loaded calls are counted too.
REAL(LoadLibraryA);
HMODULE WINAPI LoadLibraryA_wrapper(LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&LoadLibraryA_real), name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryA_real(name);
}

REAL(GetModuleHandleA);
HMODULE WINAPI GetModuleHandleA_wrapper(LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetModuleHandleA_real), name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return GetModuleHandleA_real(name);
}

REAL(GetProcAddress);
FARPROC WINAPI GetProcAddress_wrapper(HMODULE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetProcAddress_real))) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC entry = GetProcAddress_real(module, name);
    if (entry == nullptr || IS_INTRESOURCE(name))
        return entry;
    FaultPoint *point = FindFaultPoint(name);
    if (point == nullptr)
        return entry;
    *point->real = reinterpret_cast<void *>(entry);
    return reinterpret_cast<FARPROC>(point->wrapper);
}

// Dialogs and windows.
REAL(CreateDialogParamA);
HWND WINAPI CreateDialogParamA_wrapper(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM value)
{
    if (FailThisCall(reinterpret_cast<void **>(&CreateDialogParamA_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateDialogParamA_real(module, name, owner, procedure, value);
}

REAL(DialogBoxParamA);
INT_PTR WINAPI DialogBoxParamA_wrapper(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM value)
{
    if (FailThisCall(reinterpret_cast<void **>(&DialogBoxParamA_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    return DialogBoxParamA_real(module, name, owner, procedure, value);
}

REAL(RegisterClassA);
ATOM WINAPI RegisterClassA_wrapper(const WNDCLASSA *windowClass)
{
    if (FailThisCall(reinterpret_cast<void **>(&RegisterClassA_real))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return RegisterClassA_real(windowClass);
}

// Starting programs: the start fails as for a program that is not there.
REAL(WinExec);
UINT WINAPI WinExec_wrapper(LPCSTR commandLine, UINT show)
{
    if (FailThisCall(reinterpret_cast<void **>(&WinExec_real), commandLine)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    UINT result = WinExec_real(commandLine, show);
    LogResult("WinExec", result);
    return result;
}

REAL(ShellExecuteA);
HINSTANCE WINAPI ShellExecuteA_wrapper(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                                    INT show)
{
    if (FailThisCall(reinterpret_cast<void **>(&ShellExecuteA_real), file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
    }
    return ShellExecuteA_real(owner, verb, file, parameters, folder, show);
}

#undef REAL

// A table row whose wrapper is checked against the system's own declaration: a wrong
// argument list or calling convention does not compile.
template <typename Function>
FaultPoint Point(const char *name, const char *kind, Function wrapper, Function *real)
{
    return {name, kind, reinterpret_cast<void *>(wrapper), reinterpret_cast<void **>(real), 0};
}

#define POINT(function, kind) Point<decltype(&::function)>(#function, kind, &function##_wrapper, &function##_real)

FaultPoint points[] = {
    POINT(_lopen, "open"),
    POINT(CreateFileA, "open"),
    POINT(_lcreat, "create"),
    POINT(_lread, "read"),
    POINT(GetProfileStringA, "read"),
    POINT(GetPrivateProfileStringA, "read"),
    POINT(_lwrite, "write"),
    POINT(WritePrivateProfileStringA, "write"),
    POINT(WriteFile, "write"),
    POINT(_llseek, "seek"),
    POINT(_lclose, "close"),
    POINT(CloseHandle, "close"),
    POINT(DeleteFileA, "delete"),
    POINT(MoveFileA, "rename"),
    POINT(SetFileTime, "stamp"),
    POINT(DosDateTimeToFileTime, "stamp"),
    POINT(LocalFileTimeToFileTime, "stamp"),
    POINT(CreateDirectoryA, "folder"),
    POINT(SetCurrentDirectoryA, "folder"),
    POINT(SetEnvironmentVariableA, "folder"),
    POINT(GetFullPathNameA, "attributes"),
    POINT(FindFirstFileA, "find"),
    POINT(FindClose, "find"),
    POINT(GetFileInformationByHandle, "attributes"),
    POINT(RegOpenKeyExA, "registry"),
    POINT(RegQueryValueExA, "registry"),
    POINT(RegEnumKeyA, "registry"),
    POINT(RegCreateKeyA, "registry"),
    POINT(RegCreateKeyExA, "registry"),
    POINT(RegSetValueExA, "registry"),
    POINT(RegDeleteKeyA, "registry"),
    POINT(RegDeleteValueA, "registry"),
    POINT(RegCloseKey, "registry"),
    POINT(GlobalAlloc, "memory"),
    POINT(GlobalLock, "memory"),
    POINT(HeapAlloc, "memory"),
    POINT(FindResourceA, "resource"),
    POINT(LoadResource, "resource"),
    POINT(LockResource, "resource"),
    POINT(SizeofResource, "resource"),
    POINT(LoadStringA, "resource"),
    POINT(LoadIconA, "resource"),
    POINT(LoadCursorA, "resource"),
    POINT(GetFileVersionInfoSizeA, "resource"),
    POINT(GetFileVersionInfoA, "resource"),
    POINT(VerQueryValueA, "resource"),
    POINT(LoadLibraryA, "library"),
    POINT(GetModuleHandleA, "library"),
    POINT(GetProcAddress, "library"),
    POINT(CreateDialogParamA, "window"),
    POINT(DialogBoxParamA, "window"),
    POINT(RegisterClassA, "window"),
    POINT(WinExec, "program"),
    POINT(ShellExecuteA, "program"),
};

#undef POINT

}  // namespace

FaultPoint *FaultPoints(unsigned *count)
{
    *count = sizeof points / sizeof points[0];
    return points;
}
