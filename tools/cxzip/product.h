// The files cxzip stores: every regular file below a folder, and for a medium the rules
// the setup's install puts on them, judged before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProductFile {
    std::string path;       // below the folder, '/'-separated, as the file system has it
    std::string stored;     // the entry's name in the archive (OEM code page)
    std::string installed;  // the name the install gives it (UTF-8)
    uint64_t size;
    int64_t mtime;
};

// What the setup does with a medium's archive: it installs the last component of every
// entry into one folder, the main program under its stored name first.
struct MediumRules {
    bool on = false;
    std::string mainProgram, mainStored;   // CORVEX32.EXE stored as CORVEX32.EX_
    std::vector<std::string> docs;         // the documentation files copied beside them
    std::vector<std::string> setupFiles;   // files the setup writes there itself
    int longestFolder = 0;                 // the longest install folder accepted
};

struct LeftOut {
    std::string path;  // a hidden file, or a hidden folder with a '/' after it
    uint64_t files;    // regular files in it
};

// Reads `folder`. Each offending file gets one line in `faults` ("PATH: the rules it
// breaks"); with the rules on, hidden files and folders are left out and listed.
void ReadProduct(const std::string &folder, const MediumRules &rules,
                 std::vector<ProductFile> *files, std::vector<std::string> *faults,
                 std::vector<LeftOut> *leftOut);
