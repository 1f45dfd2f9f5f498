// Probes of the machine and of running product components, run before the folder dialog.
#pragma once

#include <windows.h>

// Where the running Hotlist tray tool keeps its window handle, as decimal text.
constexpr const char HotlistKey[] = "Software\\Orlend Works\\Corvex\\Corvex";
constexpr const char HotlistValue[] = "Hotlist Window Handle";

// The Hotlist tray tool's window as it stored it, or null.
HWND GetHotlistWindow();
