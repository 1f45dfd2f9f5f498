// The engine's test support of both builds: name lists, the engine's texts and hand-made
// Deflate bit streams. Files, folders and captured runs are each platform's
// (harness_posix.cpp, harness_win32.cpp).
#include "tests/unzip/harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "base/catalogue.h"

// Builds what tests feed the engine and compare with: a linked name list, catalogue texts with
// their arguments filled in, and Deflate streams put together bit by bit. Code and AlignToByte go
// through Bits, so the bit order is settled there alone. DynamicHeader writes through the same
// BitWriter with codes from CanonicalCodes. The two reply pointers are null until a test sets
// them.
intptr_t (*ProgressReply)(unsigned steps);
int (*DrainReply)();

NameList::NameList(const std::vector<std::string> &names) : nodes_(names.size())
{
    // Goes from the last name to the first, so that each node links to the one already made and
    // the list keeps the order of `names`. No names leave head_ null.
    for (size_t n = names.size(); n-- > 0;) {
        nodes_[n].assign(sizeof(NameListNode) + names[n].size() + 1, '\0');
        NameListNode *node = reinterpret_cast<NameListNode *>(nodes_[n].data());
        node->next = head_;
        memcpy(node->name, names[n].c_str(), names[n].size() + 1);
        head_ = node;
    }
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

void BitWriter::Bits(uint32_t value, int count)
{
    for (int i = 0; i < count; i++) {
        // Fills the lowest free bit first: Bits(1, 1) and then Bits(2, 2) leave binary 101
        // pending.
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
    // Works on a copy, so writing may go on afterwards; the unused high bits of an open byte are
    // zero.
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
    // Length 0 means no code; counted, these symbols would move the first code away from 0.
    counts[0] = 0;
    uint32_t next[17] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= 16; bits++) {
        // Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for one, two and three bits, so the
        // symbols get 10, 0, 110 and 111.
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
        // `extra` is the raw field, not the count: {18, 51} stands for 62 zero lengths.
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
    // Lengths must stay below 16, as 16 to 18 would be written as repeat symbols.
    std::vector<LengthSymbol> sequence;
    for (int l : lengths)
        sequence.push_back({l, 0});
    return sequence;
}
