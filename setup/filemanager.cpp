// The File Manager add-on: taken out of winfile.ini and out of a running File Manager,
// then waited for until its library is free. Also the exclusive-open wait it uses.
#include "setup/probes.h"

#include "base/messages.h"
#include "setup/setup.h"
#include "base/textids.h"
#include "folder/paths/paths.h"

bool UnloadFileManagerAddOn()
{
    char addOn[260];
    GetPrivateProfileStringA("AddOns", "Corvex", "", addOn, sizeof addOn, "winfile.ini");
    if (addOn[0] == '\0')
        return true;
    HWND fileManager = FindWindowA(FileManagerWindowClass, nullptr);
    if (fileManager == nullptr)
        return true;  // the entry stays for the next start of the File Manager
    WritePrivateProfileStringA("AddOns", "Corvex", nullptr, "winfile.ini");
    PostMessageA(fileManager, FM_RELOAD_EXTENSIONS, 0, 0);
    if (WaitForExclusiveOpen(addOn, AddOnReleaseTimeout))
        return true;
    MessageBoxA(nullptr, LoadMessage(TEXT_ADDON_NOT_CLOSED), SetupCaption, MB_ICONERROR);
    return false;
}
