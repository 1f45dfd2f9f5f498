// The setup's one use of the engine: setup.cx from the setup folder into the install
// folder, every entry, last path components only, the engine's current password, and
// a damaged entry ending the run. The file of an entry whose CRC is wrong stays in the
// folder as it was written; the run then fails, so the setup ends with its failure text
// and never starts the main program onto the damaged installation.
#include "setup/setup.h"

#include <string.h>

#include "folder/paths/install_folder.h"
#include "base/names.h"
#include "base/text.h"
#include "unzip/unzip.h"

bool ExtractSetupArchive(void *owner)
{
    // Room for every SetupDir; a path longer than the engine's archive name buffer is
    // refused there with TEXT_CANNOT_OPEN_INPUT rather than cut to another file's name.
    char path[MAX_PATH + sizeof SETUP_ARCHIVE_NAME];
    FormatText(path, sizeof path, "%s" SETUP_ARCHIVE_NAME, SetupDir);
    ExtractOptions options;
    memset(&options, 0, sizeof options);
    options.archivePath = path;
    options.outputFolder = InstallDir;
    options.ownerWindow = owner;
    options.reportCrcErrors = 1;
    return ExtractArchive(&options) != 0 && options.resultCode == 0;
}
