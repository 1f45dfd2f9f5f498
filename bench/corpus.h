// The benchmark's corpus: the files of a program-like product, made the same every time
// from a fixed seed. Owns their kinds, counts and sizes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct CorpusFile {
    std::string folder;  // "bin", "help", ... : the product's folders
    std::string name;    // unique among all files, so that a flat extraction keeps them all
    std::string data;
};

// About 98 MB in 5,356 files: a few large executables, libraries, help pages, text,
// thousands of small PNG icons and some compressed archives (incompressible, so that a
// zipper keeps them stored).
std::vector<CorpusFile> MakeCorpus();

// About 98 MB of this machine's own files (bench/real_corpus.cpp): programs of /usr/bin,
// libraries of /usr/lib/x86_64-linux-gnu, documentation of /usr/share/doc.
std::vector<CorpusFile> RealCorpus();
