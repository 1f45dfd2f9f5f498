// The seam's heap, the same in both builds: the C library's malloc and free (in SETUP.EXE
// its own, on the process heap: base/runtime.cpp), with the tests' failing allocation.
#include "unzip/seam.h"

#include <stdlib.h>

int SeamFailAllocationAt;

void *SeamAlloc(size_t size)
{
    if (SeamFailAllocationAt > 0 && --SeamFailAllocationAt == 0)
        return nullptr;
    return malloc(size);
}

void SeamFree(void *block)
{
    free(block);
}
