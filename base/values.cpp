// Definitions of the sequence's process-wide values (see values.h).
#include "base/values.h"

HINSTANCE SetupInstance;
char SetupCaption[29];
HCURSOR CurrentCursor;
char SetupDir[MAX_PATH];
FILETIME SetupFileTime;
char HandOffText[MAX_PATH];
FILETIME CopyFileTime;
HWND ProgressDialog;
int CancelFlag;
char DefaultFolder[DefaultFolderSize] = "C:\\Corvex";
