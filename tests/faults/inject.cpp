// Loads the fault library into a program before its first instruction: the program is
// created suspended, its entry point made a jump to itself, and once its first thread
// spins there (the system's loader is done, the program's code has not begun) a thread
// of ours loads the library inside it; then the entry's bytes are put back.
#include "tests/faults/inject.h"

#include <winternl.h>

#include <stddef.h>

namespace faults {

namespace {

// "jmp $": the same two bytes on x86 and x86-64.
const BYTE kSpin[2] = {0xEB, 0xFE};
constexpr DWORD kBound = 20000;  // milliseconds for each step

typedef NTSTATUS(NTAPI *QueryProcessFunction)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

bool ReadRemote(HANDLE process, const void *at, void *out, SIZE_T size)
{
    SIZE_T done = 0;
    return ReadProcessMemory(process, at, out, size, &done) && done == size;
}

bool WriteCode(HANDLE process, void *at, const void *bytes, SIZE_T size)
{
    DWORD protection = 0;
    if (!VirtualProtectEx(process, at, size, PAGE_EXECUTE_READWRITE, &protection))
        return false;
    SIZE_T done = 0;
    bool written = WriteProcessMemory(process, at, bytes, size, &done) && done == size;
    VirtualProtectEx(process, at, size, protection, &protection);
    FlushInstructionCache(process, at, size);
    return written;
}

// The program's image base, from its process environment block once the system has
// mapped the image.
BYTE *ImageBase(HANDLE process)
{
    auto query = reinterpret_cast<QueryProcessFunction>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (query == nullptr)
        return nullptr;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBound; Sleep(1)) {
        PROCESS_BASIC_INFORMATION basic = {};
        if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
            basic.PebBaseAddress == nullptr)
            continue;
        // The second of Reserved3 is the image base address.
        void *base = nullptr;
        auto *at = reinterpret_cast<BYTE *>(basic.PebBaseAddress) + offsetof(PEB, Reserved3) + sizeof(void *);
        if (ReadRemote(process, at, &base, sizeof base) && base != nullptr)
            return static_cast<BYTE *>(base);
    }
    return nullptr;
}

BYTE *EntryPoint(HANDLE process, BYTE *base)
{
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS headers;
    if (!ReadRemote(process, base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !ReadRemote(process, base + dos.e_lfanew, &headers, sizeof headers) ||
        headers.Signature != IMAGE_NT_SIGNATURE ||
        headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
        return nullptr;  // not a program of this tree's bitness
    return base + headers.OptionalHeader.AddressOfEntryPoint;
}

BYTE *InstructionPointer(const CONTEXT &context)
{
#ifdef _WIN64
    return reinterpret_cast<BYTE *>(context.Rip);
#else
    return reinterpret_cast<BYTE *>(context.Eip);
#endif
}

// Lets the thread run until it spins at `entry`, and leaves it suspended there. A
// suspension takes effect a little later than SuspendThread returns (64-bit Wine reports
// no context until then).
bool HoldAtEntry(HANDLE thread, BYTE *entry)
{
    ResumeThread(thread);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBound; Sleep(1)) {
        SuspendThread(thread);
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        bool known = false;
        for (int tries = 0; tries < 100 && !(known = GetThreadContext(thread, &context) != FALSE); tries++)
            Sleep(1);
        if (known && InstructionPointer(context) == entry)
            return true;
        ResumeThread(thread);
    }
    return false;
}

bool LoadInto(HANDLE process, const std::string &library)
{
    SIZE_T size = library.size() + 1;
    void *remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return false;
    bool loaded = false;
    SIZE_T done = 0;
    // The system libraries sit at the same address in every process of one bitness.
    auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    if (WriteProcessMemory(process, remote, library.c_str(), size, &done) && done == size) {
        HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
        if (thread != nullptr) {
            DWORD module = 0;
            loaded = WaitForSingleObject(thread, kBound) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &module) &&
                     module != 0;
            CloseHandle(thread);
        }
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return loaded;
}

std::string Fail(driver::Program &program, const char *what)
{
    TerminateProcess(program.process, 1);
    WaitForSingleObject(program.process, kBound);
    driver::Stop(program);
    program = driver::Program();
    return what;
}

}  // namespace

driver::Program StartWithLibrary(const std::string &commandLine, const std::string &folder,
                                 const std::string &library, std::string *error)
{
    driver::Program program;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(),
                        &startup, &started)) {
        *error = "the program could not be started";
        return program;
    }
    program.process = started.hProcess;
    program.thread = started.hThread;
    program.id = started.dwProcessId;

    BYTE *base = ImageBase(program.process);
    BYTE *entry = base != nullptr ? EntryPoint(program.process, base) : nullptr;
    BYTE original[sizeof kSpin];
    if (entry == nullptr || !ReadRemote(program.process, entry, original, sizeof original)) {
        *error = Fail(program, "its entry point was not found");
        return program;
    }
    if (!WriteCode(program.process, entry, kSpin, sizeof kSpin)) {
        *error = Fail(program, "its entry point could not be written");
        return program;
    }
    if (!HoldAtEntry(program.thread, entry)) {
        *error = Fail(program, "it did not reach its entry point");
        return program;
    }
    if (!LoadInto(program.process, library)) {
        *error = Fail(program, "the fault library did not load into it");
        return program;
    }
    if (!WriteCode(program.process, entry, original, sizeof original)) {
        *error = Fail(program, "its entry point could not be restored");
        return program;
    }
    ResumeThread(program.thread);
    return program;
}

}  // namespace faults
