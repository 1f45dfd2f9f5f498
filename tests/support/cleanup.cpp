// The Windows run's last step (a CTest fixture clean-up, which runs even when tests failed
// or were killed by their time limit): deletes what test processes that did not reach
// their own clean-up leave in the Wine prefix, the scratch registry roots
// (HKCU\Software\CorvexTests) and the stub tests' %TEMP%\cxshlstub-<pid> folders.
#include <windows.h>

#include <string>

#include "tests/support/scenario.h"

int main()
{
    scenario::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\CorvexTests");

    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp)
        return 1;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "cxshlstub-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            scenario::DeleteTree(std::string(temp) + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return 0;
}
