// The proposed install folder, shown by the folder dialog: the program-files folder's
// Corvex folder, or the folder of an existing 32-bit installation, never a folder that
// holds the old 16-bit program. Nothing here writes the registry or a profile.
#pragma once

#include <stddef.h>


// Capacity of the open command, from the registry or win.ini.
constexpr int OpenCommandSize = 300;

// Sets DefaultFolder.
void ComputeDefaultFolder();

// Copies HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir" (read into 200
// bytes, its type not tested) into `destination` (`size` bytes). False, with the
// destination unchanged, when the value is missing, longer, or does not fit.
bool GetProgramFilesDir(char *destination, size_t size);

// The existing installation's open command: HKCR "Corvex\shell\open\command", or, when
// that cannot be read, win.ini [extensions] ".zip"; empty when neither has one.
void GetExistingOpenCommand(char *command, int capacity);
