// Test support for the engine, the same for the tests of both builds: a scratch folder per
// test, runs of ExtractArchive with its boxes and progress messages captured, direct runs
// of Inflate on a byte string, and a writer of hand-assembled Deflate bit streams. Paths
// are UTF-8 text with '/' or '\' between their parts on both platforms.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "unzip/unzip.h"

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    // Names of every file and folder below, relative, sorted.
    std::vector<std::string> List() const;

private:
    std::string path_;
};

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &bytes);
bool Exists(const std::string &path);
bool MakeFolder(const std::string &path);
void RemoveFile(const std::string &path);
std::string CurrentFolder();
bool EnterFolder(const std::string &path);

// A file's last-write time as local time.
struct LocalStamp {
    int year, month, day, hour, minute, second;
};
bool LocalWriteTime(const std::string &path, LocalStamp *stamp);

// Makes writes that take a file past `bytes` fail until UnlimitFileSize. False where the
// platform has no such limit for a process (Windows).
bool LimitFileSize(long bytes);
void UnlimitFileSize();

// Cuts the file to `bytes` as another program may while the engine reads it. False where
// the system refuses: Windows, as the engine opens its archive denying writes.
bool CutFileShort(const std::string &path, long bytes);

// The name list as the engine takes it.
class NameList {
public:
    explicit NameList(const std::vector<std::string> &names);
    NameListNode *Head() { return head_; }

private:
    std::vector<std::vector<char>> nodes_;
    NameListNode *head_ = nullptr;
};

struct RunRecord {
    int returned = -1;
    int resultCode = -1;
    std::vector<std::string> messages;  // each text shown in a box
    std::vector<std::string> names;     // each PDM_SETNAME
    std::vector<unsigned> progress;     // each PDM_PROGRESS wParam
};

// Receivers a test may set before RunExtract; cleared after it.
extern intptr_t (*ProgressReply)(unsigned steps);
extern int (*DrainReply)();

// Runs ExtractArchive on `options` and records what it showed and sent.
RunRecord RunExtract(ExtractOptions &options);
// The engine's text `id` formatted as the engine does.
std::string Text(unsigned id, ...);

// Runs Inflate over `stream` as one entry's data (InflateData), with the window starting
// as `window` (null: zeros); `output` receives what it handed on.
InflateResult InflateStream(const std::string &stream, std::string *output,
                            const unsigned char *window = nullptr);

// Deflate bits, least significant first; Huffman codes are written most significant first.
class BitWriter {
public:
    void Bits(uint32_t value, int count);
    void Code(uint32_t code, int length);
    void AlignToByte();
    std::string Bytes() const;

private:
    std::string bytes_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

// Canonical codes of RFC 1951 3.2.2 for the given lengths.
std::vector<uint32_t> CanonicalCodes(const std::vector<int> &lengths);

// A dynamic block's header: the code-length code from `codeLengthLengths` (19 values in
// symbol order), then the sequence of code-length symbols, each with its extra value.
struct LengthSymbol {
    int symbol;
    int extra;
};
void DynamicHeader(BitWriter &w, bool final, int hlit, int hdist,
                   const std::vector<int> &codeLengthLengths,
                   const std::vector<LengthSymbol> &sequence);
// The plain sequence for a list of lengths, one code-length symbol per length.
std::vector<LengthSymbol> PlainLengths(const std::vector<int> &lengths);
