// What the native seam adds for tools and tests: receivers of the progress messages and
// the queue drain in place of a window.
#pragma once

#include <stdint.h>

// PDM_SETNAME: the name as the engine sends it (OEM bytes). Null: nothing is done.
extern void (*PosixNameHook)(void *owner, const char *name);
// PDM_PROGRESS: returns the reply. Null: the reply is 0.
extern intptr_t (*PosixProgressHook)(void *owner, unsigned steps);
// The queue drain: returns the cancel flag. Null: 0.
extern int (*PosixDrainHook)();
