// The stub library SETUP.EXE carries as its resource "CX_SHL" of type "CXSHLEXT": found and
// locked once, kept until the process ends. Owns StubImage.
#include "folder/dialog/handover.h"

#include "base/values.h"

StubImageBytes StubImage;

int LoadStubResource()
{
    HRSRC resource = FindResourceA(SetupInstance, "CX_SHL", "CXSHLEXT");
    if (resource == nullptr)
        return 0;
    // A size of 0 is the system failing to say it: a stub of no bytes cannot be written.
    DWORD size = SizeofResource(SetupInstance, resource);
    if (size == 0)
        return 0;
    HGLOBAL loaded = LoadResource(SetupInstance, resource);
    const void *bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return 0;
    StubImage.bytes = static_cast<const BYTE *>(bytes);
    StubImage.size = size;
    return 1;
}
