// The platform calls the campaign fails, each with the failure a real system gives for
// it: the table of points and their wrappers. A wrapper asks FailThisCall first; when it
// is not this call, it passes every argument on to the system's function unchanged.
// Closing calls release what they close before they report the failure, as a system
// whose delayed write failed does: the handle is gone either way.
// MessageBoxA is not among them: the boxes are how the campaign sees what the setup says.
#include "tests/faults/faulthook.h"

#include <shellapi.h>
#include <stdint.h>
#include <string.h>

#include <tuple>
#include <type_traits>

namespace {

enum Closing { Keeps, Releases };
constexpr DWORD NoError = 0;  // the call's result is its error, as the registry's are
constexpr int NoPath = -1;

// Every point in the table's order: its name, the kind it is reported under and how it
// fails. A call of the common shape (FAILS) returns `result` when failed and leaves
// `error`; `path` is the number of the argument that names its file, folder, library or
// command line. A call that fails in a way of its own (OWN) has its wrapper below.
#define FAULT_POINTS(FAILS, OWN)                                                          \
    /* Files: 16-bit style calls and their 32-bit forms. */                              \
    FAILS(_lopen, "open", HFILE_ERROR, ERROR_SHARING_VIOLATION, 0, Keeps)                 \
    OWN(CreateFileA, "open")                                                              \
    FAILS(_lcreat, "create", HFILE_ERROR, ERROR_ACCESS_DENIED, 0, Keeps)                  \
    FAILS(_lread, "read", HFILE_ERROR, ERROR_READ_FAULT, NoPath, Keeps)                   \
    OWN(GetProfileStringA, "read")                                                        \
    OWN(GetPrivateProfileStringA, "read")                                                 \
    FAILS(_lwrite, "write", HFILE_ERROR, ERROR_DISK_FULL, NoPath, Keeps)                  \
    FAILS(WritePrivateProfileStringA, "write", FALSE, ERROR_DISK_FULL, 3, Keeps)          \
    FAILS(WriteFile, "write", FALSE, ERROR_DISK_FULL, NoPath, Keeps)                      \
    FAILS(_llseek, "seek", HFILE_ERROR, ERROR_SEEK, NoPath, Keeps)                        \
    FAILS(_lclose, "close", HFILE_ERROR, ERROR_WRITE_FAULT, NoPath, Releases)             \
    FAILS(CloseHandle, "close", FALSE, ERROR_WRITE_FAULT, NoPath, Releases)               \
    FAILS(DeleteFileA, "delete", FALSE, ERROR_ACCESS_DENIED, 0, Keeps)                    \
    FAILS(MoveFileA, "rename", FALSE, ERROR_ACCESS_DENIED, 0, Keeps)                      \
    FAILS(SetFileTime, "stamp", FALSE, ERROR_ACCESS_DENIED, NoPath, Keeps)                \
    FAILS(DosDateTimeToFileTime, "stamp", FALSE, ERROR_INVALID_PARAMETER, NoPath, Keeps)  \
    FAILS(LocalFileTimeToFileTime, "stamp", FALSE, ERROR_INVALID_PARAMETER, NoPath, Keeps) \
    /* Folders, finding, attributes. */                                                  \
    FAILS(CreateDirectoryA, "folder", FALSE, ERROR_ACCESS_DENIED, 0, Keeps)               \
    FAILS(SetCurrentDirectoryA, "folder", FALSE, ERROR_PATH_NOT_FOUND, 0, Keeps)          \
    FAILS(SetEnvironmentVariableA, "folder", FALSE, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps) \
    FAILS(GetFullPathNameA, "attributes", 0, ERROR_INVALID_NAME, 0, Keeps)                \
    FAILS(FindFirstFileA, "find", -1, ERROR_FILE_NOT_FOUND, 0, Keeps)                     \
    FAILS(FindClose, "find", FALSE, ERROR_INVALID_HANDLE, NoPath, Releases)               \
    FAILS(GetFileInformationByHandle, "attributes", FALSE, ERROR_ACCESS_DENIED, NoPath, Keeps) \
    /* The registry: reads find nothing, writes are refused. */                          \
    FAILS(RegOpenKeyExA, "registry", ERROR_FILE_NOT_FOUND, NoError, NoPath, Keeps)        \
    FAILS(RegQueryValueExA, "registry", ERROR_FILE_NOT_FOUND, NoError, NoPath, Keeps)     \
    FAILS(RegEnumKeyA, "registry", ERROR_FILE_NOT_FOUND, NoError, NoPath, Keeps)          \
    FAILS(RegCreateKeyA, "registry", ERROR_ACCESS_DENIED, NoError, NoPath, Keeps)         \
    FAILS(RegCreateKeyExA, "registry", ERROR_ACCESS_DENIED, NoError, NoPath, Keeps)       \
    FAILS(RegSetValueExA, "registry", ERROR_ACCESS_DENIED, NoError, NoPath, Keeps)        \
    FAILS(RegDeleteKeyA, "registry", ERROR_ACCESS_DENIED, NoError, NoPath, Keeps)         \
    FAILS(RegDeleteValueA, "registry", ERROR_ACCESS_DENIED, NoError, NoPath, Keeps)       \
    FAILS(RegCloseKey, "registry", ERROR_INVALID_HANDLE, NoError, NoPath, Releases)       \
    /* Memory. */                                                                        \
    FAILS(GlobalAlloc, "memory", 0, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps)               \
    FAILS(GlobalLock, "memory", 0, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps)                \
    /* HeapAlloc reports its failure through its result alone, as it does without */  \
    /* HEAP_GENERATE_EXCEPTIONS. */                                                    \
    FAILS(HeapAlloc, "memory", 0, NoError, NoPath, Keeps)                                 \
    /* Resources, also the version resources of other files. */                          \
    FAILS(FindResourceA, "resource", 0, ERROR_RESOURCE_NAME_NOT_FOUND, NoPath, Keeps)     \
    FAILS(LoadResource, "resource", 0, ERROR_RESOURCE_DATA_NOT_FOUND, NoPath, Keeps)      \
    FAILS(LockResource, "resource", 0, ERROR_RESOURCE_DATA_NOT_FOUND, NoPath, Keeps)      \
    FAILS(SizeofResource, "resource", 0, ERROR_RESOURCE_DATA_NOT_FOUND, NoPath, Keeps)    \
    OWN(LoadStringA, "resource")                                                          \
    FAILS(LoadIconA, "resource", 0, ERROR_RESOURCE_NAME_NOT_FOUND, NoPath, Keeps)         \
    FAILS(LoadCursorA, "resource", 0, ERROR_RESOURCE_NAME_NOT_FOUND, NoPath, Keeps)       \
    FAILS(GetFileVersionInfoSizeA, "resource", 0, ERROR_RESOURCE_TYPE_NOT_FOUND, 0, Keeps) \
    FAILS(GetFileVersionInfoA, "resource", FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND, 0, Keeps) \
    FAILS(VerQueryValueA, "resource", FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND, NoPath, Keeps) \
    /* Libraries and their entries. */                                                   \
    FAILS(LoadLibraryA, "library", 0, ERROR_MOD_NOT_FOUND, 0, Keeps)                      \
    FAILS(GetModuleHandleA, "library", 0, ERROR_MOD_NOT_FOUND, 0, Keeps)                  \
    OWN(GetProcAddress, "library")                                                        \
    /* Dialogs and windows. */                                                           \
    FAILS(CreateDialogParamA, "window", 0, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps)        \
    FAILS(DialogBoxParamA, "window", -1, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps)          \
    FAILS(RegisterClassA, "window", 0, ERROR_NOT_ENOUGH_MEMORY, NoPath, Keeps)            \
    /* Code pages: the system gives no description of one. */                           \
    FAILS(GetCPInfo, "codepage", FALSE, ERROR_INVALID_PARAMETER, NoPath, Keeps)           \
    /* Starting programs: the start fails as for a program that is not there. */        \
    OWN(WinExec, "program")                                                               \
    FAILS(ShellExecuteA, "program", SE_ERR_FNF, ERROR_FILE_NOT_FOUND, 2, Keeps)

// The system's function of each point, which its wrapper calls.
#define REAL(function, ...) decltype(&::function) function##_real;
FAULT_POINTS(REAL, REAL)
#undef REAL

// The failed result as the call's own type: a handle or pointer from its number.
template <typename Result>
Result FailedAs(intptr_t value)
{
    if constexpr (std::is_pointer_v<Result>)
        return reinterpret_cast<Result>(value);
    else
        return static_cast<Result>(value);
}

// The wrapper of a call of the common shape, for every signature. It is declared WINAPI:
// a call of another convention finds no wrapper here and needs one of its own.
template <typename Function>
struct Common;

template <typename Result, typename... Arguments>
struct Common<Result(WINAPI *)(Arguments...)> {
    template <Result(WINAPI *&real)(Arguments...), intptr_t result, DWORD error, int path, Closing closing>
    static Result WINAPI Wrapper(Arguments... arguments)
    {
        const char *named = nullptr;
        if constexpr (path != NoPath)
            named = std::get<path>(std::tie(arguments...));
        if (FailThisCall(reinterpret_cast<void **>(&real), named)) {
            if constexpr (closing == Releases)
                real(arguments...);
            if constexpr (error != NoError)
                SetLastError(error);
            return FailedAs<Result>(result);
        }
        return real(arguments...);
    }
};

// The calls that fail in a way of their own.
HANDLE WINAPI CreateFileA_wrapper(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE model)
{
    if (FailThisCall(reinterpret_cast<void **>(&CreateFileA_real), path)) {
        SetLastError(disposition == OPEN_EXISTING ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA_real(path, access, share, security, disposition, flags, model);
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

DWORD WINAPI GetProfileStringA_wrapper(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result, DWORD size)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetProfileStringA_real)))
        return ProfileDefault(fallback, result, size);
    return GetProfileStringA_real(section, key, fallback, result, size);
}

DWORD WINAPI GetPrivateProfileStringA_wrapper(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR result,
                                           DWORD size, LPCSTR file)
{
    if (FailThisCall(reinterpret_cast<void **>(&GetPrivateProfileStringA_real), file))
        return ProfileDefault(fallback, result, size);
    return GetPrivateProfileStringA_real(section, key, fallback, result, size, file);
}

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

// An entry the program looks up by name is itself handed out as its wrapper when it is a
// point, so that run-time loaded calls are counted too.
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

// The start of a program is logged with its result.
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

// A table row whose wrapper is checked against the system's own declaration: a wrong
// argument list or calling convention does not compile.
template <typename Function>
FaultPoint Point(const char *name, const char *kind, Function wrapper, Function *real)
{
    return {name, kind, reinterpret_cast<void *>(wrapper), reinterpret_cast<void **>(real), 0};
}

#define FAILS(function, kind, result, error, path, closing)                                     \
    Point<decltype(&::function)>(#function, kind,                                               \
                                 &Common<decltype(&::function)>::Wrapper<function##_real,       \
                                                                         intptr_t(result),      \
                                                                         error, path, closing>, \
                                 &function##_real),
#define OWN(function, kind) Point<decltype(&::function)>(#function, kind, &function##_wrapper, &function##_real),

FaultPoint points[] = {FAULT_POINTS(FAILS, OWN)};

#undef OWN
#undef FAILS

}  // namespace

FaultPoint *FaultPoints(unsigned *count)
{
    *count = sizeof points / sizeof points[0];
    return points;
}
