// The distribution manifest and its two passes: the check of the medium before anything
// is written, and the copy into the install folder under the progress dialog. Owns the
// manifest table, FindRecord and the copy's progress counters.
#include "transfer/manifest.h"

#include "folder/paths/install_folder.h"
#include "folder/paths/paths.h"
#include "base/messages.h"
#include "base/queue.h"
#include "base/text.h"
#include "base/textids.h"
#include "base/values.h"
#include "transfer/progress.h"

DWORD CopiedBytes;
DWORD CopyMark;

namespace {

struct ManifestRecord {
    const char *name;  // file name on the medium; null ends the table
    char replacement;  // not 0: replaces the last character of the name for the target
};

// The documentation files, in the order they are checked and copied.
const ManifestRecord DistributionManifest[] = {
    {"README.TXT", 0},
    {"CORVEX.TXT", 0},
    {"LICENSE.TXT", 0},
    {"VENDOR.TXT", 0},
    {"WHATSNEW.TXT", 0},
    {"FILE_ID.DIZ", 0},
    {"ORDER.TXT", 0},
    {nullptr, 0},
};

WIN32_FIND_DATAA FindRecord;  // FindFile's record of the file the manifest is at

// A join of a folder and a file name keeps its whole text for the message that names it.
constexpr size_t kJoinedSize = 2 * MAX_PATH;

// SZDD compressed-file header: signature, then the expanded size at offset 10.
constexpr unsigned char kSzddSignature[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
constexpr UINT kSzddHeaderSize = 14;

bool SameFileTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The meter moves every 10,240 bytes copied, counted across files.
void CountCopied(UINT bytes)
{
    CopiedBytes += bytes;
    if (CopiedBytes >= CopyMark + MeterUnitBytes) {
        SendDlgItemMessageA(ProgressDialog, IDC_PROGRESS_METER, MTR_SETPOS, MeterPosition(), 0);
        CopyMark = CopiedBytes;
    }
}

// Gives the open file CopyFileTime as its creation, last-access and last-write time;
// false when the system refuses.
bool StampCopyTime(HFILE file)
{
    return SetFileTime(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)), &CopyFileTime,
                       &CopyFileTime, &CopyFileTime) != FALSE;
}

unsigned CopyBlocks(HFILE source, HFILE target, char *buffer)
{
    for (;;) {
        UINT read = _lread(source, buffer, CopyBufferSize);
        if (read == static_cast<UINT>(HFILE_ERROR))
            return COPY_NO_SOURCE;  // a read error: nothing is written for it
        if (_lwrite(target, buffer, read) != read)
            return COPY_SHORT_WRITE;  // the target stays, unstamped
        CountCopied(read);
        if (read != CopyBufferSize || CancelFlag) {
            // A copy without its stamp is not the medium's file: it fails as a write does.
            return StampCopyTime(target) ? COPY_DONE : COPY_SHORT_WRITE;
        }
    }
}

}  // namespace

DWORD ExpandedSize(const char *path, DWORD sizeFound)
{
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return sizeFound;
    unsigned char header[kSzddHeaderSize];
    DWORD size = sizeFound;
    if (_lread(file, header, sizeof header) == sizeof header &&
        memcmp(header, kSzddSignature, sizeof kSzddSignature) == 0)
        size = header[10] | header[11] << 8 | header[12] << 16 | DWORD(header[13]) << 24;
    _lclose(file);
    return size;
}

unsigned CopyWithProgress(const char *sourcePath, const char *targetPath)
{
    HFILE source = _lopen(sourcePath, OF_READ);
    if (source == HFILE_ERROR)
        return COPY_NO_SOURCE;
    unsigned code = COPY_NO_SOURCE;
    HFILE target = HFILE_ERROR;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, CopyBufferSize);
    char *buffer = memory != nullptr ? static_cast<char *>(GlobalLock(memory)) : nullptr;
    // Creating the target truncates it: when it is the source itself (the medium's own
    // folder under another spelling) nothing may be created.
    if (buffer != nullptr && SameFile(sourcePath, targetPath)) {
        code = COPY_NO_TARGET;
    } else if (buffer != nullptr) {
        target = _lcreat(targetPath, 0);
        code = target == HFILE_ERROR ? COPY_NO_TARGET : CopyBlocks(source, target, buffer);
    }
    _lclose(source);
    if (target != HFILE_ERROR)
        _lclose(target);
    if (buffer != nullptr)
        GlobalUnlock(memory);
    if (memory != nullptr)
        GlobalFree(memory);
    return code;
}

bool ReportCopyResult(unsigned code, const char *sourcePath, const char *targetPath)
{
    switch (code) {
    case COPY_NO_SOURCE:
        ShowMessage(ProgressDialog, TEXT_CANNOT_OPEN_FOR_WRITE, MB_ICONERROR, sourcePath);
        return false;
    case COPY_NO_TARGET:
    case COPY_SHORT_WRITE:
        ShowMessage(ProgressDialog, code, MB_ICONERROR, targetPath);
        return false;
    default:
        return true;
    }
}

namespace {

// Copies the medium's file `sourcePath` for record `index` to the install folder and
// reports a failure; false after a message.
bool CopyManifestFile(const char *sourcePath, int index)
{
    const ManifestRecord &record = DistributionManifest[index];
    char targetName[MAX_PATH];
    CopyText(targetName, sizeof targetName, record.name);
    if (record.replacement != 0 && targetName[0] != '\0')
        targetName[lstrlenA(targetName) - 1] = record.replacement;
    SetDlgItemTextA(ProgressDialog, IDC_PROGRESS_NAME, targetName);

    char targetPath[kJoinedSize];
    if (!InstallFilePath(targetPath, sizeof targetPath, targetName))
        return ReportCopyResult(COPY_NO_TARGET, sourcePath, targetPath);
    return ReportCopyResult(CopyWithProgress(sourcePath, targetPath), sourcePath, targetPath);
}

}  // namespace

bool ProcessManifest(HWND owner, int copy)
{
    for (int index = 0; DistributionManifest[index].name != nullptr; index++) {
        const char *name = DistributionManifest[index].name;
        char sourcePath[kJoinedSize];
        // A source path too long for the system's file calls names no file that exists.
        if (!JoinPath(sourcePath, sizeof sourcePath, SetupDir, name) || FindFile(sourcePath, &FindRecord) != 0) {
            ShowMessage(owner, TEXT_FILE_MISSING, MB_ICONERROR, name);
            return false;
        }
        if (!SameFileTime(FindRecord.ftLastWriteTime, SetupFileTime)) {
            ShowMessage(owner, TEXT_TIME_STAMP_MISMATCH, MB_ICONERROR, name);
            return false;
        }
        if (!copy) {
            TotalKB += ExpandedSize(sourcePath, FindRecord.nFileSizeLow);
            continue;
        }
        DispatchWaitingMessages();
        SetCursor(CurrentCursor);
        if (!CopyManifestFile(sourcePath, index) || CancelFlag)
            return false;
    }
    return true;
}
