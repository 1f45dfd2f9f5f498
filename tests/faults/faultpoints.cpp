// The platform calls the campaign fails, each with the failure a real system gives for
// it: the wrappers and their table. A wrapper asks FailThisCall first; when it is not
// this call, it passes every argument on to the system's function unchanged.
// Closing calls release what they close before they report the failure, as a system
// whose delayed write failed does: the handle is gone either way.
// MessageBoxA is not among them: the boxes are how the campaign sees what the setup says.
#include "tests/faults/faulthook.h"

#include <direct.h>
#include <errno.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

#define REAL(function) decltype(&::function) real_##function

// Files: 16-bit style calls and their 32-bit forms.
REAL(_lopen);
HFILE WINAPI Wrap__lopen(LPCSTR path, int mode)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__lopen), path)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    return real__lopen(path, mode);
}

REAL(_lcreat);
HFILE WINAPI Wrap__lcreat(LPCSTR path, int attributes)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__lcreat), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    return real__lcreat(path, attributes);
}

REAL(_lread);
UINT WINAPI Wrap__lread(HFILE file, LPVOID buffer, UINT bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__lread))) {
        SetLastError(ERROR_READ_FAULT);
        return UINT(HFILE_ERROR);
    }
    return real__lread(file, buffer, bytes);
}

REAL(_lwrite);
UINT WINAPI Wrap__lwrite(HFILE file, LPCCH buffer, UINT bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__lwrite))) {
        SetLastError(ERROR_DISK_FULL);
        return UINT(HFILE_ERROR);
    }
    return real__lwrite(file, buffer, bytes);
}

REAL(_llseek);
LONG WINAPI Wrap__llseek(HFILE file, LONG offset, int origin)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__llseek))) {
        SetLastError(ERROR_SEEK);
        return HFILE_ERROR;
    }
    return real__llseek(file, offset, origin);
}

REAL(_lclose);
HFILE WINAPI Wrap__lclose(HFILE file)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__lclose))) {
        real__lclose(file);
        SetLastError(ERROR_WRITE_FAULT);
        return HFILE_ERROR;
    }
    return real__lclose(file);
}

REAL(CreateFileA);
HANDLE WINAPI Wrap_CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE model)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_CreateFileA), path)) {
        SetLastError(disposition == OPEN_EXISTING ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return real_CreateFileA(path, access, share, security, disposition, flags, model);
}

REAL(CloseHandle);
BOOL WINAPI Wrap_CloseHandle(HANDLE handle)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_CloseHandle))) {
        real_CloseHandle(handle);
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return real_CloseHandle(handle);
}

REAL(DeleteFileA);
BOOL WINAPI Wrap_DeleteFileA(LPCSTR path)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_DeleteFileA), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_DeleteFileA(path);
}

REAL(MoveFileA);
BOOL WINAPI Wrap_MoveFileA(LPCSTR from, LPCSTR to)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_MoveFileA), from)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_MoveFileA(from, to);
}

REAL(SetFileTime);
BOOL WINAPI Wrap_SetFileTime(HANDLE file, const FILETIME *created, const FILETIME *accessed,
                             const FILETIME *written)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_SetFileTime))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_SetFileTime(file, created, accessed, written);
}

REAL(DosDateTimeToFileTime);
BOOL WINAPI Wrap_DosDateTimeToFileTime(WORD date, WORD time, LPFILETIME result)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_DosDateTimeToFileTime))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real_DosDateTimeToFileTime(date, time, result);
}

REAL(LocalFileTimeToFileTime);
BOOL WINAPI Wrap_LocalFileTimeToFileTime(const FILETIME *local, LPFILETIME result)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LocalFileTimeToFileTime))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real_LocalFileTimeToFileTime(local, result);
}

REAL(GetFileInformationByHandle);
BOOL WINAPI Wrap_GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetFileInformationByHandle))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_GetFileInformationByHandle(file, information);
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
DWORD WINAPI Wrap_GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result, DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetProfileStringA)))
        return ProfileDefault(fallback, result, size);
    return real_GetProfileStringA(section, key, fallback, result, size);
}

REAL(GetPrivateProfileStringA);
DWORD WINAPI Wrap_GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result,
                                           DWORD size, LPCSTR file)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetPrivateProfileStringA), file))
        return ProfileDefault(fallback, result, size);
    return real_GetPrivateProfileStringA(section, key, fallback, result, size, file);
}

REAL(WritePrivateProfileStringA);
BOOL WINAPI Wrap_WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_WritePrivateProfileStringA), file)) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return real_WritePrivateProfileStringA(section, key, text, file);
}

REAL(fwrite);
size_t __cdecl Wrap_fwrite(const void *buffer, size_t size, size_t count, FILE *stream)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_fwrite))) {
        errno = ENOSPC;
        return 0;
    }
    return real_fwrite(buffer, size, count, stream);
}

// Folders, finding, attributes.
REAL(CreateDirectoryA);
BOOL WINAPI Wrap_CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_CreateDirectoryA), path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real_CreateDirectoryA(path, security);
}

REAL(_chdir);
int __cdecl Wrap__chdir(const char *path)
{
    if (FailThisCall(reinterpret_cast<void **>(&real__chdir), path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        errno = ENOENT;
        return -1;
    }
    return real__chdir(path);
}

REAL(FindFirstFileA);
HANDLE WINAPI Wrap_FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_FindFirstFileA), pattern)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return real_FindFirstFileA(pattern, found);
}

REAL(FindClose);
BOOL WINAPI Wrap_FindClose(HANDLE search)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_FindClose))) {
        real_FindClose(search);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return real_FindClose(search);
}

// The registry: reads find nothing, writes are refused.
REAL(RegOpenKeyExA);
LSTATUS WINAPI Wrap_RegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegOpenKeyExA)))
        return ERROR_FILE_NOT_FOUND;
    return real_RegOpenKeyExA(root, path, options, access, key);
}

REAL(RegQueryValueExA);
LSTATUS WINAPI Wrap_RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                     LPDWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegQueryValueExA)))
        return ERROR_FILE_NOT_FOUND;
    return real_RegQueryValueExA(key, name, reserved, type, data, size);
}

REAL(RegEnumKeyA);
LSTATUS WINAPI Wrap_RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegEnumKeyA)))
        return ERROR_FILE_NOT_FOUND;
    return real_RegEnumKeyA(key, index, name, size);
}

REAL(RegCreateKeyA);
LSTATUS WINAPI Wrap_RegCreateKeyA(HKEY root, LPCSTR path, PHKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegCreateKeyA)))
        return ERROR_ACCESS_DENIED;
    return real_RegCreateKeyA(root, path, key);
}

REAL(RegCreateKeyExA);
LSTATUS WINAPI Wrap_RegCreateKeyExA(HKEY root, LPCSTR path, DWORD reserved, LPSTR keyClass, DWORD options,
                                    REGSAM access, const LPSECURITY_ATTRIBUTES security, PHKEY key,
                                    LPDWORD disposition)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegCreateKeyExA)))
        return ERROR_ACCESS_DENIED;
    return real_RegCreateKeyExA(root, path, reserved, keyClass, options, access, security, key, disposition);
}

REAL(RegSetValueExA);
LSTATUS WINAPI Wrap_RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data,
                                   DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegSetValueExA)))
        return ERROR_ACCESS_DENIED;
    return real_RegSetValueExA(key, name, reserved, type, data, size);
}

REAL(RegDeleteKeyA);
LSTATUS WINAPI Wrap_RegDeleteKeyA(HKEY root, LPCSTR path)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegDeleteKeyA)))
        return ERROR_ACCESS_DENIED;
    return real_RegDeleteKeyA(root, path);
}

REAL(RegDeleteValueA);
LSTATUS WINAPI Wrap_RegDeleteValueA(HKEY key, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegDeleteValueA)))
        return ERROR_ACCESS_DENIED;
    return real_RegDeleteValueA(key, name);
}

REAL(RegCloseKey);
LSTATUS WINAPI Wrap_RegCloseKey(HKEY key)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegCloseKey))) {
        real_RegCloseKey(key);
        return ERROR_INVALID_HANDLE;
    }
    return real_RegCloseKey(key);
}

// Memory.
REAL(GlobalAlloc);
HGLOBAL WINAPI Wrap_GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GlobalAlloc))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return real_GlobalAlloc(flags, bytes);
}

REAL(GlobalLock);
LPVOID WINAPI Wrap_GlobalLock(HGLOBAL memory)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GlobalLock))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return real_GlobalLock(memory);
}

REAL(malloc);
void *__cdecl Wrap_malloc(size_t bytes)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_malloc))) {
        errno = ENOMEM;
        return nullptr;
    }
    return real_malloc(bytes);
}

// Resources, also the version resources of other files.
REAL(FindResourceA);
HRSRC WINAPI Wrap_FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_FindResourceA))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return real_FindResourceA(module, name, type);
}

REAL(LoadResource);
HGLOBAL WINAPI Wrap_LoadResource(HMODULE module, HRSRC resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LoadResource))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return real_LoadResource(module, resource);
}

REAL(LockResource);
LPVOID WINAPI Wrap_LockResource(HGLOBAL resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LockResource))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return real_LockResource(resource);
}

REAL(SizeofResource);
DWORD WINAPI Wrap_SizeofResource(HMODULE module, HRSRC resource)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_SizeofResource))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return real_SizeofResource(module, resource);
}

REAL(LoadStringA);
int WINAPI Wrap_LoadStringA(HINSTANCE module, UINT id, LPSTR text, int size)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LoadStringA))) {
        if (text != nullptr && size > 0)
            text[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return real_LoadStringA(module, id, text, size);
}

REAL(LoadIconA);
HICON WINAPI Wrap_LoadIconA(HINSTANCE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LoadIconA))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return real_LoadIconA(module, name);
}

REAL(LoadCursorA);
HCURSOR WINAPI Wrap_LoadCursorA(HINSTANCE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LoadCursorA))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return real_LoadCursorA(module, name);
}

REAL(GetFileVersionInfoSizeA);
DWORD WINAPI Wrap_GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetFileVersionInfoSizeA), path)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return real_GetFileVersionInfoSizeA(path, handle);
}

REAL(GetFileVersionInfoA);
BOOL WINAPI Wrap_GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID block)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetFileVersionInfoA), path)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return real_GetFileVersionInfoA(path, handle, size, block);
}

REAL(VerQueryValueA);
BOOL WINAPI Wrap_VerQueryValueA(LPCVOID block, LPCSTR name, LPVOID *value, PUINT length)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_VerQueryValueA))) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return real_VerQueryValueA(block, name, value, length);
}

// Libraries and their entries. An entry the program looks up by name is itself handed
// out as its wrapper when it is a point, so that run-time loaded calls are counted too.
REAL(LoadLibraryA);
HMODULE WINAPI Wrap_LoadLibraryA(LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_LoadLibraryA), name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return real_LoadLibraryA(name);
}

REAL(GetModuleHandleA);
HMODULE WINAPI Wrap_GetModuleHandleA(LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetModuleHandleA), name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return real_GetModuleHandleA(name);
}

REAL(GetProcAddress);
FARPROC WINAPI Wrap_GetProcAddress(HMODULE module, LPCSTR name)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_GetProcAddress))) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC entry = real_GetProcAddress(module, name);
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
HWND WINAPI Wrap_CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM value)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_CreateDialogParamA))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return real_CreateDialogParamA(module, name, owner, procedure, value);
}

REAL(DialogBoxParamA);
INT_PTR WINAPI Wrap_DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM value)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_DialogBoxParamA))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    return real_DialogBoxParamA(module, name, owner, procedure, value);
}

REAL(RegisterClassA);
ATOM WINAPI Wrap_RegisterClassA(const WNDCLASSA *windowClass)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_RegisterClassA))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return real_RegisterClassA(windowClass);
}

// Starting programs: the start fails as for a program that is not there.
REAL(WinExec);
UINT WINAPI Wrap_WinExec(LPCSTR commandLine, UINT show)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_WinExec), commandLine)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    UINT result = real_WinExec(commandLine, show);
    LogResult("WinExec", result);
    return result;
}

REAL(ShellExecuteA);
HINSTANCE WINAPI Wrap_ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                                    INT show)
{
    if (FailThisCall(reinterpret_cast<void **>(&real_ShellExecuteA), file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
    }
    return real_ShellExecuteA(owner, verb, file, parameters, folder, show);
}

#undef REAL

// A table row whose wrapper is checked against the system's own declaration: a wrong
// argument list or calling convention does not compile.
template <typename Function>
FaultPoint Point(const char *name, const char *kind, Function wrapper, Function *real)
{
    return {name, kind, reinterpret_cast<void *>(wrapper), reinterpret_cast<void **>(real), 0};
}

#define POINT(function, kind) Point<decltype(&::function)>(#function, kind, &Wrap_##function, &real_##function)

FaultPoint points[] = {
    POINT(_lopen, "open"),
    POINT(CreateFileA, "open"),
    POINT(_lcreat, "create"),
    POINT(_lread, "read"),
    POINT(GetProfileStringA, "read"),
    POINT(GetPrivateProfileStringA, "read"),
    POINT(_lwrite, "write"),
    POINT(WritePrivateProfileStringA, "write"),
    POINT(fwrite, "write"),
    POINT(_llseek, "seek"),
    POINT(_lclose, "close"),
    POINT(CloseHandle, "close"),
    POINT(DeleteFileA, "delete"),
    POINT(MoveFileA, "rename"),
    POINT(SetFileTime, "stamp"),
    POINT(DosDateTimeToFileTime, "stamp"),
    POINT(LocalFileTimeToFileTime, "stamp"),
    POINT(CreateDirectoryA, "folder"),
    POINT(_chdir, "folder"),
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
    POINT(malloc, "memory"),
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
