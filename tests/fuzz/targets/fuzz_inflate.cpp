// Fuzz target: raw Deflate data through Inflate, as one entry's data in a test-only run.
// Any result 0..3 is fine; a crash, a leak, a hang or an overrun is not.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine.h"

namespace {
ExtractOptions Options;
int Input = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Input = memfd_create("inflate-input", 0);
    SlideWindow = static_cast<unsigned char *>(calloc(1, SlideWindowSize));
    InputBuffer = static_cast<unsigned char *>(malloc(IoBufferSize));
    OutputBuffer = static_cast<unsigned char *>(malloc(IoBufferSize));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (ftruncate(Input, 0) != 0 || pwrite(Input, data, size, 0) != ssize_t(size) ||
        lseek(Input, 0, SEEK_SET) != 0)
        abort();
    CurrentOptions = &Options;
    TestOnly = 1;
    ArchiveFile = Input;
    OutputFile = NoFile;
    RemainingCompressed = uint32_t(size);
    InputCount = 0;
    Encrypted = 0;
    EntryCrc = 0xffffffffu;
    int result = Inflate();
    if (result < 0 || result > 3)
        abort();
    FlushOutput();
    return 0;
}
