// The setup's texts: LoadMessage assembles a text from the string table (following "!"
// continuation chains), ShowMessage formats one entry and ShowText shows a whole chain,
// each captioned SetupCaption.
#pragma once

#include <windows.h>

// Size of each of LoadMessage's three result buffers; an assembled text has at most
// LoadMessageMaxText characters.
constexpr int LoadMessageBufferSize = 520;
constexpr int LoadMessageMaxText = 512;

// Returns the text of the chain that starts at `id`. The result lives in one of three
// buffers used in turn, so it stays valid until three further calls have been made.
// After an internal error (entry missing, text too long) it shows a box of its own and
// returns what it had assembled before the failing entry.
const char *LoadMessage(unsigned id);

// Shows entry `id` (no chain) formatted with the arguments, with the given owner,
// SetupCaption and style; returns the button chosen. An id that does not exist gets
// LoadMessage's "not found" box and the result IDCANCEL.
int ShowMessage(HWND owner, unsigned id, UINT style, ...);

// Shows the text of the chain that starts at `id` (LoadMessage, unformatted) with the
// given owner, SetupCaption and style; returns the button chosen.
int ShowText(HWND owner, unsigned id, UINT style);
