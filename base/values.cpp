// Definitions of the sequence's process-wide values (see values.h).
#include "base/values.h"

#include "base/names.h"

HINSTANCE SetupInstance;
char SetupCaption[29];
HCURSOR CurrentCursor;
char SetupDir[MAX_PATH];
FILETIME SetupFileTime;
char HandOffText[MAX_PATH];
FILETIME CopyFileTime;
HWND ProgressDialog;
int CancelFlag;
char DefaultFolder[DefaultFolderSize] = FALLBACK_INSTALL_FOLDER;
