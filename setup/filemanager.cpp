// The File Manager add-on: taken out of winfile.ini and out of a running File Manager,
// then waited for until its library is free (the file wait of folder/paths).
#include "setup/probes.h"

#include "base/messages.h"
#include "base/textids.h"
#include "folder/paths/paths.h"

bool UnloadFileManagerAddOn()
{
    char addOn[260];
    GetPrivateProfileStringA(FileManagerAddOnSection, FileManagerAddOnKey, "", addOn, sizeof addOn,
                             FileManagerProfile);
    if (addOn[0] == '\0')
        return true;
    HWND fileManager = FindWindowA(FileManagerWindowClass, nullptr);
    if (fileManager == nullptr)
        return true;  // the entry stays for the next start of the File Manager
    WritePrivateProfileStringA(FileManagerAddOnSection, FileManagerAddOnKey, nullptr, FileManagerProfile);
    PostMessageA(fileManager, FM_RELOAD_EXTENSIONS, 0, 0);
    if (WaitForExclusiveOpen(addOn, AddOnReleaseTimeout))
        return true;
    ShowText(nullptr, TEXT_ADDON_NOT_CLOSED, MB_ICONERROR);
    return false;
}
