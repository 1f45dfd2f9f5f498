// The setup's one use of the engine: setup.cx from the setup folder into the install
// folder, every entry, last path components only, the engine's current password, and
// a damaged entry ending the run (a damaged program file is never installed).
#include "setup/setup.h"

#include <string.h>

#include "folder/paths/install_folder.h"
#include "base/text.h"
#include "unzip/unzip.h"

bool ExtractSetupArchive(void *owner)
{
    // Room for every SetupDir; a path longer than the engine's archive name buffer is
    // refused there with text 1031 rather than cut to another file's name.
    char path[MAX_PATH + sizeof "setup.cx"];
    FormatText(path, sizeof path, "%ssetup.cx", SetupDir);
    ExtractOptions options;
    memset(&options, 0, sizeof options);
    options.archivePath = path;
    options.outputFolder = InstallDir;
    options.ownerWindow = owner;
    options.reportCrcErrors = 1;
    return ExtractArchive(&options) != 0 && options.resultCode == 0;
}
