// Writing the embedded stub library into the install folder, stamped with the setup's
// own time.
#include "folder/dialog/handover.h"

#include "folder/paths/install_folder.h"
#include "base/names.h"
#include "base/values.h"

int WriteStubLibrary()
{
    char path[264];
    InstallFilePath(path, sizeof path, STUB_LIBRARY_NAME);
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR)
        return 0;
    if (_lwrite(file, reinterpret_cast<LPCCH>(StubImage.bytes), StubImage.size) != StubImage.size) {
        _lclose(file);
        return 0;  // the incomplete file stays
    }
    // A stub without the setup's stamp is not the one it carries: it fails as a write.
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file));
    BOOL stamped = SetFileTime(handle, &SetupFileTime, &SetupFileTime, &SetupFileTime);
    _lclose(file);
    return stamped != FALSE;
}
