// Owner of the accepted install folder and the size estimate.
#include "folder/install_folder.h"

char InstallDir[MAX_PATH];
char InstallPrefix[MAX_PATH];
DWORD TotalKB;
