// The procedure of dialog 100 and its folder browser. The shell library and its three
// entries for browsing are taken by name when the dialog first opens and kept until the
// process ends; each may be missing.
#include "folder/dialog/folder_dialog.h"

#include <shlobj.h>

#include "folder/dialog/acceptance.h"
#include "base/entry.h"
#include "folder/paths/paths.h"
#include "base/center.h"
#include "base/messages.h"
#include "base/names.h"
#include "base/text.h"
#include "base/textids.h"
#include "base/values.h"

namespace {

typedef LPITEMIDLIST(WINAPI *BrowseForFolderFunction)(LPBROWSEINFOA);
typedef HRESULT(WINAPI *GetMallocFunction)(LPMALLOC *);
typedef BOOL(WINAPI *GetPathFromIDListFunction)(LPCITEMIDLIST, LPSTR);
HMODULE Shell32Module;
BrowseForFolderFunction ShBrowseForFolder;
GetMallocFunction ShGetMalloc;
GetPathFromIDListFunction ShGetPathFromIDList;

// A folder name of up to 247 characters leaves room for "\Shell32.dll" in 260 bytes.
constexpr UINT kLongestLibraryFolder = 247;

// Shell32.dll from `folder` (written by GetSystemDirectoryA or GetWindowsDirectoryA into
// a 260-byte buffer, `length` its result); null when it does not load.
HMODULE LoadShellFrom(char (&folder)[MAX_PATH], UINT length)
{
    if (length < 1 || length > kLongestLibraryFolder)
        return nullptr;
    AppendBackslash(folder);
    AppendText(folder, sizeof folder, "Shell32.dll");
    HMODULE module = LoadLibraryA(folder);
    // Results up to 32 are the error codes of the 16-bit loader's convention.
    return reinterpret_cast<UINT_PTR>(module) > 32 ? module : nullptr;
}

void LoadShellLibrary()
{
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, sizeof folder);
    if (length < 1 || length > kLongestLibraryFolder)
        return;  // the Windows folder is not tried either
    Shell32Module = LoadShellFrom(folder, length);
    if (Shell32Module == nullptr)
        Shell32Module = LoadShellFrom(folder, GetWindowsDirectoryA(folder, sizeof folder));
    if (Shell32Module == nullptr)
        return;
    ShBrowseForFolder = LibraryEntry<BrowseForFolderFunction>(Shell32Module, "SHBrowseForFolder");
    ShGetMalloc = LibraryEntry<GetMallocFunction>(Shell32Module, "SHGetMalloc");
    ShGetPathFromIDList = LibraryEntry<GetPathFromIDListFunction>(Shell32Module, "SHGetPathFromIDList");
}

// Set while OK's checks run. They drain the queue while they wait for a file; a second
// OK, Cancel or the close box pressed meanwhile is ignored rather than run inside them.
bool acceptanceRunning;

BOOL OnInitDialog(HWND dialog)
{
    if (Shell32Module == nullptr)
        LoadShellLibrary();
    if (Shell32Module == nullptr || ShBrowseForFolder == nullptr || ShGetMalloc == nullptr ||
        ShGetPathFromIDList == nullptr)
        DestroyWindow(GetDlgItem(dialog, IDC_FOLDER_BROWSE));
    SetWindowTextA(dialog, SetupCaption);
    CenterWindow(dialog);
    SetDlgItemTextA(dialog, IDC_FOLDER_FIELD, DefaultFolder);
    SendDlgItemMessageA(dialog, IDC_FOLDER_FIELD, EM_LIMITTEXT, FolderFieldLimit, 0);
    return TRUE;  // the dialog manager gives the field the focus
}

// The folder chosen in the browser as the field should show it: the product's folder
// name appended unless the last component begins with "corvex" (any case). A path with
// no room for the addition within the field's 259 characters is shown as chosen.
void FolderFromBrowser(char *path, int size)
{
    char *separator = FindLastSeparator(path);
    if (separator != nullptr && StartsWithCorvex(separator + 1))
        return;
    int length = lstrlenA(path);
    // The field takes 259 characters; the separator and the folder name need up to 7 more.
    constexpr int added = sizeof "\\" PRODUCT_FOLDER_NAME - 1;
    if (length + added > FolderFieldLimit || length + added + 1 > size)
        return;
    AppendBackslash(path);
    AppendText(path, size, PRODUCT_FOLDER_NAME);
}

// Centres the folder browser when it opens.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM)
{
    if (message == BFFM_INITIALIZED)
        CenterWindow(window);
    return 0;
}

void Browse(HWND dialog)
{
    IMalloc *allocator = nullptr;
    if (ShGetMalloc(&allocator) != NOERROR || allocator == nullptr)
        return;
    char displayName[264];
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = displayName;
    info.lpszTitle = LoadMessage(TEXT_BROWSE_TITLE);
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    info.lpfn = BrowseCallback;
    LPITEMIDLIST chosen = ShBrowseForFolder(&info);
    if (chosen != nullptr) {
        // SHGetPathFromIDList writes up to MAX_PATH bytes.
        char path[264];
        if (ShGetPathFromIDList(chosen, path)) {
            FolderFromBrowser(path, sizeof path);
            SetDlgItemTextA(dialog, IDC_FOLDER_FIELD, path);
        }
        allocator->Free(chosen);
    }
    allocator->Release();
}

void OnFieldChanged(HWND dialog)
{
    LRESULT length = SendDlgItemMessageA(dialog, IDC_FOLDER_FIELD, EM_LINELENGTH, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDOK), length > 0);
}

BOOL OnCommand(HWND dialog, int id)
{
    switch (id) {
    case IDOK:
        if (!acceptanceRunning) {
            acceptanceRunning = true;
            AcceptInstallFolder(dialog);
            acceptanceRunning = false;
        }
        return FALSE;
    case IDCANCEL:
        if (!acceptanceRunning)
            EndDialog(dialog, FOLDER_FAILED);
        return TRUE;
    case IDC_FOLDER_FIELD:
        OnFieldChanged(dialog);
        return TRUE;
    case IDC_FOLDER_BROWSE:
        Browse(dialog);
        return TRUE;
    default:
        return TRUE;
    }
}

}  // namespace

INT_PTR CALLBACK InstallFolderDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}
