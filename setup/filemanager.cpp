// The File Manager add-on: taken out of winfile.ini and out of a running File Manager,
// then waited for until its library is free. Also the exclusive-open wait it uses.
#include "probes.h"

#include "messages.h"
#include "setup.h"
#include "textids.h"

bool WithinTimeout(DWORD start, DWORD now, DWORD timeout)
{
    // Elapsed time by unsigned subtraction stays right when the tick count wraps
    // (every 49.7 days); a deadline of start + timeout would not.
    return now - start < timeout;
}

bool WaitForExclusiveOpen(const char *path, DWORD timeout)
{
    DWORD start = GetTickCount();
    while (WithinTimeout(start, GetTickCount(), timeout)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        HFILE file = _lopen(path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
        if (file != HFILE_ERROR) {
            _lclose(file);
            return true;
        }
    }
    return false;
}

bool UnloadFileManagerAddOn()
{
    char addOn[260];
    GetPrivateProfileStringA("AddOns", "Corvex", "", addOn, sizeof addOn, "winfile.ini");
    if (addOn[0] == '\0')
        return true;
    HWND fileManager = FindWindowA("WFS_Frame", nullptr);
    if (fileManager == nullptr)
        return true;  // the entry stays for the next start of the File Manager
    WritePrivateProfileStringA("AddOns", "Corvex", nullptr, "winfile.ini");
    PostMessageA(fileManager, FM_RELOAD_EXTENSIONS, 0, 0);
    if (WaitForExclusiveOpen(addOn, AddOnReleaseTimeout))
        return true;
    MessageBoxA(nullptr, LoadMessage(TEXT_ADDON_NOT_CLOSED), SetupCaption, MB_ICONERROR);
    return false;
}
