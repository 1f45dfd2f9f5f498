// The fault library's frame: reads its settings, rewrites the program's import address
// table to the wrappers of faultpoints.cpp, counts every call through them and fails the
// one call it was told to. Only the program's own imports are redirected: the system
// libraries' calls among themselves, and this library's own calls, go straight through.
//   CX_FAULT_LOG     the file each call is appended to, one line a call
//   CX_FAULT_TARGET  "NAME N [PATH-PART]": the Nth call of NAME fails (counting only the
//                    calls that name a path containing PATH-PART, if given); absent:
//                    every call goes through
#include "tests/faults/faulthook.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;
char targetName[64];
char targetPath[MAX_PATH];  // empty: every call of the target's name counts
LONG targetCall;            // 0: nothing fails
LONG targetCalls;           // the calls that counted towards it so far
LONG callNumber;            // every redirected call, in order

void WriteLine(const char *line)
{
    if (logFile == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(logFile, line, DWORD(strlen(line)), &written, nullptr);
}

void ReadSettings()
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("CX_FAULT_LOG", path, sizeof path);
    if (length > 0 && length < sizeof path)
        logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    char target[sizeof targetName + 16 + sizeof targetPath];
    length = GetEnvironmentVariableA("CX_FAULT_TARGET", target, sizeof target);
    if (length == 0 || length >= sizeof target)
        return;
    char *blank = strchr(target, ' ');
    if (blank == nullptr)
        return;
    *blank = '\0';
    const char *pathPart = strchr(blank + 1, ' ');
    CxFaultArm(target, atol(blank + 1), pathPart != nullptr ? pathPart + 1 : "");
}

bool PathMatches(const char *path)
{
    if (targetPath[0] == '\0')
        return true;
    if (path == nullptr)
        return false;
    char upper[2 * MAX_PATH];
    lstrcpynA(upper, path, sizeof upper);
    CharUpperA(upper);
    return strstr(upper, targetPath) != nullptr;
}

// Rewrites every slot of the module's import address table that names a point. Imports
// by ordinal name nothing and stay.
void RedirectImports(HMODULE module)
{
    BYTE *base = reinterpret_cast<BYTE *>(module);
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *headers = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (auto *library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         library->Name != 0; library++) {
        DWORD namesAt = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + namesAt);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            FaultPoint *point = FindFaultPoint(reinterpret_cast<const char *>(byName->Name));
            if (point == nullptr)
                continue;
            *point->real = reinterpret_cast<void *>(slots->u1.Function);
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(point->wrapper);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
}

}  // namespace

FaultPoint *FindFaultPoint(const char *name)
{
    unsigned count = 0;
    FaultPoint *points = FaultPoints(&count);
    for (unsigned i = 0; i < count; i++)
        if (strcmp(points[i].name, name) == 0)
            return &points[i];
    return nullptr;
}

void CxFaultArm(const char *name, long call, const char *pathPart)
{
    targetCall = 0;
    if (strlen(name) >= sizeof targetName || strlen(pathPart) >= sizeof targetPath)
        return;
    lstrcpynA(targetName, name, sizeof targetName);
    lstrcpynA(targetPath, pathPart, sizeof targetPath);
    CharUpperA(targetPath);
    unsigned count = 0;
    FaultPoint *points = FaultPoints(&count);
    for (unsigned i = 0; i < count; i++)
        points[i].calls = 0;
    targetCalls = 0;
    targetCall = call;
}

bool FailThisCall(void **real, const char *path)
{
    unsigned count = 0;
    FaultPoint *points = FaultPoints(&count);
    FaultPoint *point = nullptr;
    for (unsigned i = 0; i < count && point == nullptr; i++)
        if (points[i].real == real)
            point = &points[i];
    if (point == nullptr)
        return false;
    LONG call = InterlockedIncrement(&point->calls);
    LONG number = InterlockedIncrement(&callNumber);
    bool fail = targetCall != 0 && strcmp(point->name, targetName) == 0 && PathMatches(path) &&
                InterlockedIncrement(&targetCalls) == targetCall;
    char line[160];
    snprintf(line, sizeof line, "%s\t%ld\t%s\t%s\t%ld\n", fail ? "fail" : "call", long(number), point->kind,
             point->name, long(call));
    WriteLine(line);
    return fail;
}

void LogResult(const char *name, long long result)
{
    char line[128];
    snprintf(line, sizeof line, "result\t%s\t%lld\n", name, result);
    WriteLine(line);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ReadSettings();
        RedirectImports(GetModuleHandleA(nullptr));
    }
    return TRUE;
}
