// The benchmark's corpus: program-like files of every kind a product ships, with their
// count and size ranges in one table. Only the shape of the bytes matters (how well they
// compress, and into which Deflate symbols), never their meaning.
#include "bench/corpus.h"

#include <string.h>

#include <algorithm>
#include <cmath>

namespace {

struct Random {
    uint64_t s;
    uint32_t Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(s >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
    double Unit() { return double(Next()) / 2147483648.0; }  // Next() has 31 bits
};

void AppendWord(std::string &s, uint32_t v)
{
    s.append(reinterpret_cast<const char *>(&v), 4);
}

// Code-like bytes: a skewed opcode alphabet, ModRM-like bytes, small and large
// immediates, tables of ascending addresses and imported names, as in a 32-bit executable.
std::string ExecutableLike(size_t size, Random &r)
{
    static const uint8_t ops[] = {0x8b, 0x89, 0xe8, 0xff, 0x83, 0x85, 0x74, 0x75, 0x50, 0x51,
                                  0x52, 0x53, 0x55, 0x56, 0x57, 0x5d, 0xc3, 0x33, 0x3b, 0x0f,
                                  0x6a, 0x68, 0x8d, 0xeb, 0xc7, 0x90, 0x00, 0x00};
    static const char *names[] = {"GetProcAddress", "LoadLibraryA", "CreateFileA", "MessageBoxA",
                                  "SendMessageA", "_lopen", "RegOpenKeyExA"};
    std::string s = "MZ";
    s.reserve(size + 64);
    s.append(58, '\0');
    uint32_t address = 0x401000;
    while (s.size() < size) {
        uint32_t kind = r.Below(100);
        if (kind < 62) {
            s.push_back(char(ops[r.Below(sizeof ops)]));
            if (r.Below(2))
                s.push_back(char(0x40 + r.Below(0x40)));
            if (r.Below(3) == 0)
                s.push_back(char(r.Below(4) ? r.Below(0x20) : r.Next()));
        } else if (kind < 75) {
            AppendWord(s, r.Below(3) ? address + r.Below(0x10000) : r.Next());
        } else if (kind < 80) {
            for (int i = 0; i < 16; i++) {
                address += 4 + r.Below(64);
                AppendWord(s, address);
            }
        } else if (kind < 98 && s.size() > 4096) {
            // Idioms repeat: prologues, epilogues, calls through the same import.
            size_t length = 8 + r.Below(40), from = s.size() - 64 - r.Below(4000);
            s.append(s, from, length);
        } else if (kind < 99) {
            s.append(4 + r.Below(60), r.Below(2) ? '\0' : char(0xcc));  // alignment padding
        } else {
            s += names[r.Below(7)];
            s.push_back('\0');
        }
    }
    s.resize(size);
    return s;
}

// Words of a made-up language, the same for every text file.
const std::vector<std::string> &Vocabulary()
{
    static std::vector<std::string> words;
    if (words.empty()) {
        Random r{777};
        for (int i = 0; i < 1500; i++) {
            std::string w;
            int length = 2 + int(r.Below(9));
            for (int j = 0; j < length; j++)
                w.push_back("etaoinshrdlucmfwypvbgkqjxz"[std::min(r.Below(26), r.Below(26))]);
            words.push_back(w);
        }
    }
    return words;
}

// Lines of words chosen Zipf-like (small indices much more often); `markup` adds the
// paragraph and link tags of a help page.
std::string TextLike(size_t size, Random &r, bool markup)
{
    const std::vector<std::string> &words = Vocabulary();
    std::string s;
    s.reserve(size + 128);
    if (markup)
        s = "<html><head><title>Corvex Hilfe</title>\r\n<link rel=\"stylesheet\" href=\"corvex.css\">"
            "</head>\r\n<body><p>";
    int column = 0;
    while (s.size() < size) {
        uint32_t i = uint32_t(double(words.size()) * pow(r.Unit(), 3.0));
        if (s.size() > 2000 && r.Below(14) == 0) {
            // Phrases come back: a run of recent text said again.
            size_t length = 20 + r.Below(60);
            s.append(s, s.size() - 200 - r.Below(1800), length);
        } else if (markup && r.Below(40) == 0) {
            s += "<a href=\"page" + std::to_string(r.Below(1700)) + ".htm\">" + words[i] + "</a>";
        } else {
            s += words[i];
        }
        column += int(words[i].size()) + 1;
        if (column > 72) {
            s += markup && r.Below(5) == 0 ? "</p>\r\n<p>" : "\r\n";
            column = 0;
        } else {
            s.push_back(r.Below(12) ? ' ' : ',');
        }
    }
    s.resize(size);
    return s;
}

// Already-compressed data: a short header of the kind, then bytes Deflate cannot shrink.
std::string Incompressible(size_t size, Random &r, const std::string &header)
{
    std::string s = header;
    s.resize(std::max(size, header.size()));
    for (size_t i = header.size(); i < s.size(); i++)
        s[i] = char(r.Next() >> 13);
    return s;
}

enum Kind { Executable, Library, Help, Text, Icon, Archive };

// Counts and size ranges; sizes are spread evenly on a log scale between the two bounds.
struct Share {
    Kind kind;
    int count;
    size_t smallest, largest;
    const char *folder, *prefix, *suffix;
} const Shares[] = {
    {Executable, 40, 150u << 10, 1700u << 10, "bin", "cxprog", ".exe"},
    {Library, 900, 4u << 10, 130u << 10, "lib", "cxlib", ".dll"},
    {Help, 1700, 1u << 10, 60u << 10, "help", "page", ".htm"},
    {Text, 516, 500, 40u << 10, "doc", "note", ".txt"},
    {Icon, 2150, 200, 8u << 10, "icons", "icon", ".png"},
    {Archive, 50, 20u << 10, 600u << 10, "data", "pack", ".cab"},
};

}  // namespace

std::vector<CorpusFile> MakeCorpus()
{
    Random r{12345};
    std::vector<CorpusFile> files;
    for (const Share &share : Shares)
        for (int n = 0; n < share.count; n++) {
            double spread = log(double(share.largest) / double(share.smallest));
            size_t size = size_t(double(share.smallest) * exp(spread * r.Unit()));
            CorpusFile f;
            f.folder = share.folder;
            f.name = share.prefix + std::to_string(n) + share.suffix;
            switch (share.kind) {
            case Executable:
            case Library:
                f.data = ExecutableLike(size, r);
                break;
            case Help:
                f.data = TextLike(size, r, true);
                break;
            case Text:
                f.data = TextLike(size, r, false);
                break;
            case Icon:
                f.data = Incompressible(size, r, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
                break;
            case Archive:
                f.data = Incompressible(size, r, "MSCF");
                break;
            }
            files.push_back(std::move(f));
        }
    return files;
}
