// A dialog as its resource script declares it, for the tests that compare a built or a
// running dialog with the script instead of repeating its coordinates.
#pragma once

#include <string>
#include <vector>

namespace dialog_script {

// One statement of the script: the dialog itself or one of its controls.
struct Declared {
    std::string kind;       // DIALOG, LTEXT, CTEXT, EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON, CONTROL
    std::string text;       // in the ANSI code page 1252, as the built template reads back
    std::string className;  // a CONTROL's class; empty for the others
    int id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

// A source file by its path from the source root ("transfer/progress.rc").
std::string ReadSource(const std::string &relative);

// The dialog of `script` (from the source root), the dialog first and then its controls
// in the script's order. Ids and class names written as macros are resolved through the
// #defines of `headers` (from the source root), and IDOK and IDCANCEL as the system's.
// A statement that cannot be resolved is a test failure.
std::vector<Declared> DeclaredDialog(const std::string &script, const std::vector<std::string> &headers);

}  // namespace dialog_script
