// The engine's test support: scratch folders, captured runs, direct Inflate runs and
// hand-made Deflate bit streams.
#include "tests/unzip/harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/base/catalogue.h"
#include "unzip/engine.h"
#include "unzip/seam_posix.h"

namespace fs = std::filesystem;

intptr_t (*ProgressReply)(unsigned steps);
int (*DrainReply)();

namespace {

RunRecord *Recording;

void OnMessage(const char *text)
{
    if (Recording)
        Recording->messages.push_back(text);
}

void OnName(void *, const char *name)
{
    if (Recording)
        Recording->names.push_back(name);
}

intptr_t OnProgress(void *, unsigned steps)
{
    if (Recording)
        Recording->progress.push_back(steps);
    return ProgressReply ? ProgressReply(steps) : 0;
}

int OnDrain()
{
    return DrainReply ? DrainReply() : 0;
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "cxunzip-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        abort();
    path_ = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    for (auto &e : fs::recursive_directory_iterator(path_))
        names.push_back(fs::relative(e.path(), path_).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool Exists(const std::string &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

NameList::NameList(const std::vector<std::string> &names) : nodes_(names.size())
{
    for (size_t n = names.size(); n-- > 0;) {
        nodes_[n].assign(sizeof(NameListNode) + names[n].size() + 1, '\0');
        NameListNode *node = reinterpret_cast<NameListNode *>(nodes_[n].data());
        node->next = head_;
        memcpy(node->name, names[n].c_str(), names[n].size() + 1);
        head_ = node;
    }
}

RunRecord RunExtract(ExtractOptions &options)
{
    RunRecord record;
    Recording = &record;
    EngineMessageSink = OnMessage;
    PosixNameHook = OnName;
    PosixProgressHook = OnProgress;
    PosixDrainHook = OnDrain;
    record.returned = ExtractArchive(&options);
    record.resultCode = options.resultCode;
    Recording = nullptr;
    ProgressReply = nullptr;
    DrainReply = nullptr;
    return record;
}

std::string Text(unsigned id, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, id);
    vsnprintf(buffer, sizeof buffer, CatalogueText(id), args);
    va_end(args);
    return buffer;
}

int InflateStream(const std::string &stream, std::string *output, const unsigned char *window)
{
    FILE *in = tmpfile();
    FILE *out = tmpfile();
    fwrite(stream.data(), 1, stream.size(), in);
    fflush(in);
    rewind(in);
    uint32_t crc;
    int result = InflateData(fileno(in), uint32_t(stream.size()), fileno(out), window, &crc);
    rewind(out);
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        bytes.append(chunk, n);
    fclose(in);
    fclose(out);
    if (output)
        *output = bytes;
    return result;
}

void BitWriter::Bits(uint32_t value, int count)
{
    for (int i = 0; i < count; i++) {
        pending_ |= ((value >> i) & 1u) << count_;
        if (++count_ == 8) {
            bytes_.push_back(char(pending_));
            pending_ = 0;
            count_ = 0;
        }
    }
}

void BitWriter::Code(uint32_t code, int length)
{
    for (int i = length - 1; i >= 0; i--)
        Bits((code >> i) & 1u, 1);
}

void BitWriter::AlignToByte()
{
    if (count_ > 0)
        Bits(0, 8 - count_);
}

std::string BitWriter::Bytes() const
{
    std::string all = bytes_;
    if (count_ > 0)
        all.push_back(char(pending_));
    return all;
}

std::vector<uint32_t> CanonicalCodes(const std::vector<int> &lengths)
{
    int counts[17] = {};
    for (int l : lengths)
        counts[l]++;
    counts[0] = 0;
    uint32_t next[17] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= 16; bits++) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t n = 0; n < lengths.size(); n++)
        if (lengths[n])
            codes[n] = next[lengths[n]]++;
    return codes;
}

void DynamicHeader(BitWriter &w, bool final, int hlit, int hdist,
                   const std::vector<int> &codeLengthLengths,
                   const std::vector<LengthSymbol> &sequence)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    w.Bits(final ? 1 : 0, 1);
    w.Bits(2, 2);
    w.Bits(hlit, 5);
    w.Bits(hdist, 5);
    w.Bits(15, 4);  // all 19 code-length lengths
    for (int j = 0; j < 19; j++)
        w.Bits(codeLengthLengths[order[j]], 3);
    std::vector<uint32_t> codes = CanonicalCodes(codeLengthLengths);
    for (const LengthSymbol &s : sequence) {
        w.Code(codes[s.symbol], codeLengthLengths[s.symbol]);
        if (s.symbol == 16)
            w.Bits(s.extra, 2);
        else if (s.symbol == 17)
            w.Bits(s.extra, 3);
        else if (s.symbol == 18)
            w.Bits(s.extra, 7);
    }
}

std::vector<LengthSymbol> PlainLengths(const std::vector<int> &lengths)
{
    std::vector<LengthSymbol> sequence;
    for (int l : lengths)
        sequence.push_back({l, 0});
    return sequence;
}
