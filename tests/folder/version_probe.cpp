// Beside the planted version.dll: loads "version.dll" by bare name, as a careless program
// would, and ends with 0 when the planted copy answered (the marker version), else 1.
#include <windows.h>

int main()
{
    typedef DWORD(WINAPI * SizeFunction)(LPCSTR, LPDWORD);
    typedef BOOL(WINAPI * InfoFunction)(LPCSTR, DWORD, DWORD, LPVOID);
    HMODULE module = LoadLibraryA("version.dll");
    if (module == nullptr)
        return 1;
    SizeFunction getSize = reinterpret_cast<SizeFunction>(
        reinterpret_cast<void *>(GetProcAddress(module, "GetFileVersionInfoSizeA")));
    InfoFunction getInfo = reinterpret_cast<InfoFunction>(
        reinterpret_cast<void *>(GetProcAddress(module, "GetFileVersionInfoA")));
    if (getSize == nullptr || getInfo == nullptr)
        return 1;
    char block[4096];
    DWORD handle = 0;
    DWORD size = getSize("kernel32.dll", &handle);
    if (size == 0 || size > sizeof block || !getInfo("kernel32.dll", 0, size, block))
        return 1;
    // Wine's own copy gives a whole version block, which starts with its length instead.
    const VS_FIXEDFILEINFO *fixed = reinterpret_cast<const VS_FIXEDFILEINFO *>(block);
    return fixed->dwSignature == VS_FFI_SIGNATURE && fixed->dwFileVersionMS == 0x00630063 ? 0 : 1;
}
