// The install-folder dialog (resource 100): the proposed folder in an edit field, a
// Browse button over the system's folder browser, and OK, which runs the acceptance
// checks that end the dialog themselves.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "folder/dialog/install_folder_ids.h"

// End codes of dialog 100.
constexpr INT_PTR FOLDER_ACCEPTED = 1;
constexpr INT_PTR FOLDER_FAILED = 1006;  // the setup fails with text 1006
constexpr INT_PTR FOLDER_QUIET_END = 0;  // the shell extension was switched off

// The field holds at most this many characters.
constexpr int FolderFieldLimit = 259;

// The shell library, loaded from the system folder (or else the Windows folder) when the
// dialog opens, and its three entries for browsing; each may be missing.
typedef LPITEMIDLIST(WINAPI *BrowseForFolderFunction)(LPBROWSEINFOA);
typedef HRESULT(WINAPI *GetMallocFunction)(LPMALLOC *);
typedef BOOL(WINAPI *GetPathFromIDListFunction)(LPCITEMIDLIST, LPSTR);
extern HMODULE Shell32Module;
extern BrowseForFolderFunction ShBrowseForFolder;
extern GetMallocFunction ShGetMalloc;
extern GetPathFromIDListFunction ShGetPathFromIDList;

// The procedure of dialog 100, run modally with no owner.
INT_PTR CALLBACK InstallFolderDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Centres the folder browser when it opens.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM parameter, LPARAM data);

// The folder chosen in the browser as the field should show it: "Corvex" appended unless
// the last component begins with "corvex" (any case). A path with no room for the
// addition within the field's 259 characters is shown as chosen.
void FolderFromBrowser(char *path, int size);
