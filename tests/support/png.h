// Screenshots for the tests: the screen, or a window's client area, saved as a PNG file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Writes 24-bit RGB rows (top to bottom, width * 3 bytes each) as a PNG file.
bool WritePng(const char *path, int width, int height, const std::vector<unsigned char> &rgb);

// Captures the whole screen into a PNG file.
bool SaveScreenAsPng(const char *path);
