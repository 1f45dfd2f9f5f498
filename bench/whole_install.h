// The whole install in the benchmark: a medium of the corpus made by scripts/make-medium,
// SETUP.EXE driven from OK to its exit under Wine, beside cxunzip.exe on the same setup.cx
// and the progress dialog's share replayed alone.
#pragma once

#include <string>

// A Windows build tree and the Wine that runs it.
struct WineSide {
    std::string tree, wine, label;
};

// `path` as a Windows program under Wine names it (drive Z:).
std::string WindowsPath(const std::string &path);

// Makes the medium from DIR/product for `side`'s tree, measures `rounds` interleaved
// rounds in folders under `ram`, and prints the times and the split. False when a run
// failed.
bool RunWholeInstall(const WineSide &side, const std::string &dir, const std::string &ram, int rounds);
