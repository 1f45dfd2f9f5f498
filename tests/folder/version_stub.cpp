// A planted version.dll: the three functions GetFileVersionNumbers uses, reporting the
// marker version 99.99.99.99 for every file, so that a test sees which copy answered.
#include <windows.h>

namespace {

constexpr DWORD kMarker = 0x00630063;  // 99.99 in each half

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD handle)
{
    if (handle != nullptr)
        *handle = 0;
    return sizeof(VS_FIXEDFILEINFO);
}

extern "C" __declspec(dllexport) BOOL WINAPI GetFileVersionInfoA(LPCSTR, DWORD, DWORD size, LPVOID data)
{
    if (size < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    VS_FIXEDFILEINFO *fixed = static_cast<VS_FIXEDFILEINFO *>(data);
    ZeroMemory(fixed, sizeof *fixed);
    fixed->dwSignature = VS_FFI_SIGNATURE;
    fixed->dwFileVersionMS = kMarker;
    fixed->dwFileVersionLS = kMarker;
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR, LPVOID *value, PUINT length)
{
    *value = const_cast<LPVOID>(block);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
