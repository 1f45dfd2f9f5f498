// Centring a window on the primary screen, shared by every dialog of the setup.
#pragma once

#include <windows.h>

// Moves `window` to the centre of the primary screen without changing its size or its
// place in the z-order; a window larger than the screen gets a negative position.
void CenterWindow(HWND window);
