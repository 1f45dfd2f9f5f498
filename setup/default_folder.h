// The proposed install folder, shown by the folder dialog: the program-files folder's
// Corvex folder, or the folder of an existing 32-bit installation, never a folder that
// holds the old 16-bit program. Nothing here writes the registry or a profile.
#pragma once

// Sets DefaultFolder.
void ComputeDefaultFolder();
