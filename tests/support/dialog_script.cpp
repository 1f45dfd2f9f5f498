// Reads a dialog from its resource script with the few statement forms the product's
// scripts use.
#include "tests/support/dialog_script.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "tests/support/scenario.h"

namespace dialog_script {
namespace {

// The script's UTF-8 text in the ANSI code page the built template is read back in.
std::string Utf8ToAnsi(const std::string &text)
{
    wchar_t wide[1024] = L"";
    // The length is passed without the terminator; the zeroed arrays, each with one element held
    // back, supply it. Text that does not fit gives length 0 and so an empty result.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), wide, 1023);
    char ansi[1024] = "";
    WideCharToMultiByte(1252, 0, wide, length, ansi, sizeof ansi - 1, nullptr, nullptr);
    return ansi;
}

short Number(const std::string &text)
{
    return short(std::stoi(text));
}

}  // namespace

std::string ReadSource(const std::string &relative)
{
    std::string path = CX_SOURCE_FOLDER + relative;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return scenario::ReadFile(path);
}

std::vector<Declared> DeclaredDialog(const std::string &script, const std::vector<std::string> &headers)
{
    // "-1" is a key like the names, so labels without an id of their own go through the same
    // lookup as the other controls.
    std::map<std::string, int> ids = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"-1", -1}};
    std::map<std::string, std::string> names;
    for (const std::string &header : headers) {
        std::string text = ReadSource(header);
        std::regex number(R"(#define\s+(\w+)\s+(\d+))");
        for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m)
            ids[(*m)[1]] = std::stoi((*m)[2]);
        // String macros go into a map of their own, used for the class names of CONTROL
        // statements.
        std::regex name(R"re(#define\s+(\w+)\s+"([^"]*)")re");
        for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m)
            names[(*m)[1]] = (*m)[2];
    }

    std::string source = ReadSource(script);
    std::vector<Declared> declared;
    std::regex dialog(R"((\w+)\s+DIALOG\s+(\d+),\s*(\d+),\s*(\d+),\s*(\d+))");
    std::smatch d;
    // The first DIALOG statement is taken. Its id is checked here because ids[] below would
    // quietly insert 0 for an unknown name.
    if (!std::regex_search(source, d, dialog) || !ids.count(d[1])) {
        ADD_FAILURE() << "no DIALOG statement in " << script;
        return declared;
    }
    declared.push_back({"DIALOG", "", "", ids[d[1]], Number(d[2]), Number(d[3]), Number(d[4]), Number(d[5])});
    // KIND ["text",] id, x, y, cx, cy, or CONTROL "text", id, class, style, x, y, cx, cy.
    std::regex control(
        R"re(\b(LTEXT|CTEXT|EDITTEXT|DEFPUSHBUTTON|PUSHBUTTON|CONTROL)\s+(?:"((?:[^"]|"")*)",\s*)?(-1|\w+),\s*(?:(\w+|"[^"]*"),\s*[^,]+,\s*)?(\d+),\s*(\d+),\s*(\d+),\s*(\d+))re");
    // LTEXT "Name:", -1, 7, 9, 40, 8 gives text Name:, id -1 and the numbers 7, 9, 40, 8. The
    // optional class and style group first tries to take 7 and 9, finds too few numbers left and
    // gives them back, so c[4] is empty.
    for (std::sregex_iterator m(source.begin(), source.end(), control), end; m != end; ++m) {
        const std::smatch &c = *m;
        EXPECT_TRUE(ids.count(c[3])) << "unknown id " << c[3] << " in " << script;
        std::string className = c[4];
        if (c[1] == "CONTROL") {
            // A quoted class loses its quotes; a bare word must be a string macro from the
            // headers.
            if (!className.empty() && className[0] == '"')
                className = className.substr(1, className.size() - 2);
            else if (names.count(className))
                className = names[className];
            else
                ADD_FAILURE() << "unknown class " << className << " in " << script;
        }
        // An id reported as unknown above is recorded as 0, so the rest of the script is still
        // read.
        declared.push_back({c[1], Utf8ToAnsi(c[2]), className, ids[c[3]], Number(c[5]), Number(c[6]),
                            Number(c[7]), Number(c[8])});
    }
    return declared;
}

}  // namespace dialog_script
