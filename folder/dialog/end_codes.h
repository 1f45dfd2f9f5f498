// How dialog 100 ends: the code its checks and its Cancel give EndDialog, which
// DialogBoxParamA returns to the setup.
#pragma once

#include <windows.h>

#include "base/textids.h"

constexpr INT_PTR FOLDER_ACCEPTED = 1;                    // the work phase follows
constexpr INT_PTR FOLDER_FAILED = TEXT_INSTALL_FAILED;    // the setup ends with that text
constexpr INT_PTR FOLDER_QUIET_END = 0;                   // the shell extension was switched off
