// The Deflate decoder (RFC 1951): stored, fixed and dynamic blocks with table-driven
// Huffman decoding. It pulls bytes from the pipeline's chunk at InputPos (NextByte at its
// ends) and hands output through FlushWindow; it knows nothing of files or windows. Owns
// the bit state and the block's tables. Its results are the InflateResult codes (engine.h).
//
// Why it is fast:
// - The bit buffer is a machine word (32 bits on i686, 64 on x86_64) refilled a whole
//   word at a time straight from the chunk; NextByte is called only for the last bytes
//   of a chunk and at the end of the data, where the byte-at-a-time rules must hold.
// - Each code is one flat array: a root table indexed by the next LiteralRootBits or
//   DistanceRootBits bits and its sub-tables behind it, linked by index.
// - The inner loop (FastLoop) runs for as many turns as the input and the window have
//   room for, counted once: no end-of-data or window-end checks per symbol. Its refills
//   take a whole word without a test of the input; root literals follow one another for
//   as long as the bits at hand hold a lookup (several per refill); on 64 bits a length
//   and its distance come from one refill, on 32 bits a refill comes only where the
//   bits at hand may not do. Each table item is one 32-bit load, its bit count lowest
//   (the shift and the count's decrease take the item itself), and the next code after
//   a match is looked up before the match is copied.
//   Its own wider literal/length table holds most lengths resolved, their extra bits
//   taken in the same lookup; a length and a distance are each told from the rare kinds
//   of item by one comparison.
// - Matches are copied in word pieces that never write past the match (the last piece
//   ends at its end and overlaps the one before); stored blocks are moved as whole runs.
// The careful path (NeedBits, DecodeSymbol) keeps the exact byte-at-a-time behaviour at
// the end of the data: the same lookahead widths, the same limit of bytes read past the
// end, so that every input gives the same result as a decoder that follows the rules
// literally.
#include "unzip/engine.h"

#include <stddef.h>
#include <string.h>

namespace {

constexpr unsigned WindowSize = 32768;
constexpr unsigned MaxMatch = 258;           // RFC 1951, 3.2.5
constexpr unsigned MaxCodeBits = 15;         // RFC 1951, 3.2.7 (lengths 0..15)
constexpr unsigned LengthCodes = 29;         // 257..285
constexpr unsigned LiteralCodes = 256 + 1 + LengthCodes + 2;  // HLIT 0..31 reaches 288
constexpr unsigned DistanceCodes = 30;
constexpr unsigned CodeLengthCodes = 19;
constexpr unsigned MaxHlit = 256 + 1 + LengthCodes;          // 286 literal/length lengths
constexpr unsigned LiteralRootBits = 9;      // lookup widths of a dynamic block's codes
constexpr unsigned DistanceRootBits = 6;
constexpr unsigned CodeLengthRootBits = 7;   // and of the code-length code
constexpr unsigned FixedLiteralRootBits = 7;
constexpr unsigned FixedDistanceRootBits = 5;

// A valid stream never needs more than 16 bits beyond its last byte (a lookup width may
// exceed the final code), that is two bytes past the end of the data; a third means the
// stream is cut short.
constexpr unsigned MaxBytesPastEnd = 2;

// The bit buffer: a machine word (the 32-bit build pays for every 64-bit shift). The
// native tests build the engine a second time with CX_INFLATE_WORD32, so that the 32-bit
// word's paths run here too.
#ifdef CX_INFLATE_WORD32
typedef uint32_t BitWord;
#else
typedef uintptr_t BitWord;
#endif
constexpr unsigned WordBits = sizeof(BitWord) * 8;

// One table item. bits: input bits taken first. op: 0..13 extra bits of a length or
// distance code (value is its base), 15 end of block, 16 a code-length symbol (value),
// 17..32 link to a sub-table of op - 16 bits starting at index value of the same array,
// 99 invalid code. A literal of the literal/length code holds its byte in op and
// LiteralMark as value (no other value comes near it: the largest distance base is
// 24,577, and a table's indices stay below it too): the fast loop tells a literal by the
// item's sign and stores its byte from the item's second byte as it is.
struct Code {
    uint8_t bits;
    uint8_t op;
    uint16_t value;
};
constexpr uint8_t OpEndOfBlock = 15;
constexpr uint8_t OpSymbol = 16;
constexpr uint8_t OpInvalid = 99;
constexpr uint16_t LiteralMark = 0x8000;

inline bool IsLiteral(Code e) { return (e.value & LiteralMark) != 0; }

// Items one code's array may need: the root table (its first table may come out one bit
// wider than the root width, the upper half unused) and, per code longer than the root,
// one sub-table on each level below it, none wider than the bits a longest code has left
// nor than the root width. FillTables refuses to go beyond the bound all the same.
constexpr unsigned TableItems(unsigned rootBits, unsigned codes, unsigned levels)
{
    return (2u << rootBits) +
           codes * levels * (1u << (MaxCodeBits - rootBits < rootBits ? MaxCodeBits - rootBits : rootBits));
}
constexpr unsigned LiteralTableSize = TableItems(LiteralRootBits, LiteralCodes, 1);
constexpr unsigned DistanceTableSize = TableItems(DistanceRootBits, DistanceCodes, 2);
constexpr unsigned CodeLengthTableSize = 2u << CodeLengthRootBits;  // its codes have at most 7 bits

// RFC 1951, 3.2.7: order of the code-length code's lengths.
const uint8_t CodeLengthOrder[CodeLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                  11, 4, 12, 3, 13, 2, 14, 1, 15};
// RFC 1951, 3.2.5: length codes 257..285; 286 and 287 are invalid (extra 99).
const uint16_t LengthBase[LengthCodes + 2] = {3,  4,  5,  6,  7,  8,  9,   10,  11,  13, 15,
                                              17, 19, 23, 27, 31, 35, 43,  51,  59,  67, 83,
                                              99, 115, 131, 163, 195, 227, 258, 0, 0};
const uint8_t LengthExtra[LengthCodes + 2] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                              3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
// RFC 1951, 3.2.5: distance codes 0..29.
const uint16_t DistanceBase[DistanceCodes] = {1,    2,    3,    4,    5,    7,    9,    13,
                                              17,   25,   33,   49,   65,   97,   129,  193,
                                              257,  385,  513,  769,  1025, 1537, 2049, 3073,
                                              4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DistanceExtra[DistanceCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The decoder's state. Each block operation works on a copy and stores it back when it
// ends normally; the input position lives in the pipeline's InputPos and InputCount.
struct Inflater {
    BitWord bitBuffer;      // input bits not yet used, the next one lowest
    unsigned bitCount;
    unsigned windowPos;     // where the next output byte goes in SlideWindow
    unsigned bytesPastEnd;  // bytes taken again from ByteSlot after the end of the data
};
Inflater State;

// The tables of the block being decoded, released when the block ends and by the
// driver's clean-up after an abort.
struct DecodeTables {
    Code *literal;
    Code *distance;
    Code *codeLength;
};
DecodeTables Tables;

// A code ready for decoding: its array (null when the code has no codes) and root width.
struct Decoder {
    const Code *table;
    unsigned rootBits;
};

// Every step below returns an InflateResult: InflateDone to go on, else the result the
// block ends with (InflateBadData for bad data, a cut stream, a window that may not be
// handed on). The one checking macro passes a failed step's result up.
#define TRY(step)                                 \
    do {                                          \
        InflateResult failed_ = (step);           \
        if (failed_ != InflateDone)               \
            return failed_;                       \
    } while (0)

// ---- Bit input ------------------------------------------------------------------------

inline BitWord LowBits(const Inflater &s, unsigned n)
{
    return s.bitBuffer & ((BitWord(1) << n) - 1);
}

inline void DropBits(Inflater &s, unsigned n)
{
    s.bitBuffer >>= n;
    s.bitCount -= n;
}

// Fills the buffer with whole bytes from the chunk, as many as fit; needs a word's
// bytes there. The bits of the word beyond the bytes taken stay above the count: they are
// the next bytes' own bits, so that whichever refill takes those bytes later ORs in the
// same bits again. (Anything that takes input bytes past the buffer must clear them.)
inline void RefillWord(Inflater &s)
{
    BitWord word;
    memcpy(&word, InputPos, sizeof word);  // little-endian on every target of the engine
    s.bitBuffer |= word << s.bitCount;
    unsigned taken = (WordBits - 1 - s.bitCount) >> 3;
    InputPos += taken;
    InputCount -= taken;
    s.bitCount += taken << 3;
}

// Makes n bits (at most 16) available. Bytes come a word at a time while the chunk has
// a word to spare, else one at a time through NextByte; at the end of the data the
// slot's byte counts again, up to MaxBytesPastEnd times. InflateBadData when the stream
// is cut short.
InflateResult Refill(Inflater &s, unsigned n)
{
    while (s.bitCount < n) {
        if (InputCount > sizeof(BitWord)) {
            RefillWord(s);
            continue;
        }
        if (NextByte(&ByteSlot) == 0 && ++s.bytesPastEnd > MaxBytesPastEnd)
            return InflateBadData;
        s.bitBuffer |= BitWord(ByteSlot) << s.bitCount;
        s.bitCount += 8;
    }
    return InflateDone;
}

inline InflateResult NeedBits(Inflater &s, unsigned n)
{
    return s.bitCount >= n ? InflateDone : Refill(s, n);
}

// Whether bits past the end of the data have been used up: what they made is garbage.
inline bool UsedBitsPastEnd(const Inflater &s)
{
    return s.bytesPastEnd * 8 > s.bitCount;
}

// Hands the full window on; refused (InflateBadData) when bits past the end of the data
// helped fill it.
InflateResult WindowFull(Inflater &s)
{
    if (UsedBitsPastEnd(s))
        return InflateBadData;
    FlushWindow(WindowSize);
    s.windowPos = 0;
    return InflateDone;
}

inline InflateResult Emit(Inflater &s, unsigned char byte)
{
    SlideWindow[s.windowPos++] = byte;
    return s.windowPos < WindowSize ? InflateDone : WindowFull(s);
}

// ---- Tables -----------------------------------------------------------------------------

// What one code's symbols stand for: symbols below `simple` are literals and the end of
// block (literal/length code, `literals` set) or code-length symbols; the others take
// base and extra bits from the lists.
struct SymbolKind {
    unsigned simple;
    const uint16_t *base;
    const uint8_t *extra;
    bool literals;
};

struct LengthCounts {
    unsigned count[MaxCodeBits + 1];
    unsigned shortest, longest;
    unsigned freePatterns;  // patterns of `longest` bits no code takes
};

// Counts the codes of each length; false when there is none at all.
bool CountLengths(const uint8_t *lengths, unsigned n, LengthCounts &c)
{
    memset(c.count, 0, sizeof c.count);
    for (unsigned i = 0; i < n; i++)
        c.count[lengths[i]]++;
    if (c.count[0] == n)
        return false;
    c.shortest = 1;
    while (c.count[c.shortest] == 0)
        c.shortest++;
    c.longest = MaxCodeBits;
    while (c.count[c.longest] == 0)
        c.longest--;
    return true;
}

// Whether the lengths give more codes than bit patterns (a bad block) or fewer (an
// incomplete code, bad data where none may be, and a code of one bit is never that);
// counts the free patterns.
InflateResult CheckCompleteness(LengthCounts &c)
{
    int left = 1 << c.shortest;
    for (unsigned k = c.shortest; k < c.longest; k++) {
        left -= int(c.count[k]);
        if (left < 0)
            return InflateBadBlock;
        left <<= 1;
    }
    left -= int(c.count[c.longest]);
    if (left < 0)
        return InflateBadBlock;
    c.freePatterns = unsigned(left);
    return left == 0 || c.longest == 1 ? InflateDone : InflateBadData;
}

// The symbols in code order (by length, then by symbol).
unsigned SortSymbols(const uint8_t *lengths, unsigned n, const LengthCounts &c, uint16_t *sorted)
{
    unsigned offset[MaxCodeBits + 2];
    offset[1] = 0;
    for (unsigned k = 1; k <= MaxCodeBits; k++)
        offset[k + 1] = offset[k] + c.count[k];
    for (unsigned v = 0; v < n; v++)
        if (lengths[v])
            sorted[offset[lengths[v]]++] = uint16_t(v);
    return offset[MaxCodeBits + 1];
}

// The width of a new sub-table that begins with a code of k bits, `drop` bits in: as
// narrow as the codes that follow allow, at most `root` bits and not beyond the longest.
unsigned SubTableBits(const LengthCounts &c, unsigned k, unsigned drop, unsigned root,
                      unsigned codesLeft)
{
    unsigned limit = c.longest - drop < root ? c.longest - drop : root;
    unsigned bits = k - drop;
    if ((1u << bits) > codesLeft + 1) {
        unsigned patterns = (1u << bits) - (codesLeft + 1);
        while (++bits < limit) {
            patterns <<= 1;
            unsigned codes = c.count[drop + bits] + (drop + bits == c.longest ? c.freePatterns : 0);
            if (patterns <= codes)
                break;
            patterns -= codes;
        }
    }
    return bits;
}

// Makes `entry` the item of the next code in code order, of `bits` bits in the table it
// goes into: the next symbol's, or once all are placed an invalid code for a free
// pattern, whose value stays that of the code before (what a free pattern of the
// code-length code reads as), never a literal's mark.
inline void NextEntry(Code &entry, unsigned bits, const uint16_t *sorted, unsigned &placed,
                      unsigned symbols, const SymbolKind &kind)
{
    entry.bits = uint8_t(bits);
    if (placed == symbols) {
        entry.op = OpInvalid;
        entry.value = uint16_t(entry.value & ~LiteralMark);
        return;
    }
    unsigned v = sorted[placed++];
    if (v >= kind.simple) {
        entry.op = kind.extra[v - kind.simple];
        entry.value = kind.base[v - kind.simple];
    } else if (!kind.literals) {
        entry.op = OpSymbol;
        entry.value = uint16_t(v);
    } else if (v < 256) {
        entry.op = uint8_t(v);
        entry.value = LiteralMark;
    } else {
        entry.op = OpEndOfBlock;
        entry.value = uint16_t(v);
    }
}

// The code after `code` among codes of k bits, both bit-reversed: its highest clear bit
// set, the bits above cleared; 0 after the last.
inline unsigned NextCode(unsigned code, unsigned k)
{
    unsigned clear = ~code & ((1u << k) - 1);
    if (clear == 0)
        return 0;
    unsigned bit = 1u << (31 - __builtin_clz(clear));
    return (code & (bit - 1)) | bit;
}

// Places every code, shortest first, into the root table and the sub-tables behind it;
// the free patterns become invalid codes. False when `size` items do not do. The root
// table's codes of k bits go into its first 2^k items, which are copied onto the next
// 2^k once all of them are there: a code's item ends up at every index whose lowest k
// bits are its (reversed) code. A sub-table's items are written at their strides. Codes
// no longer than the root all go into the root table, which the first of them makes.
bool FillTables(const LengthCounts &c, const uint16_t *sorted, unsigned symbols,
               const SymbolKind &kind, unsigned root, Code *table, unsigned size)
{
    unsigned levelStart[MaxCodeBits + 1];   // index of each level's table
    unsigned levelPattern[MaxCodeBits + 1]; // the code bits that lead to it
    unsigned levelBits = 0;                 // width of the newest table
    unsigned rootWidth = 0;                 // width of the root table
    unsigned used = 0;                      // items handed out so far
    unsigned code = 0;                      // the current code, bit-reversed
    int level = -1;
    int drop = -int(root);                  // bits decoded before the current level
    unsigned placed = 0;
    Code entry = {0, 0, 0};
    levelPattern[0] = 0;

    for (unsigned k = c.shortest; k <= c.longest; k++) {
        unsigned codes = c.count[k] + (k == c.longest ? c.freePatterns : 0);
        if (k <= root) {
            if (level < 0 && codes > 0) {
                level = 0;
                drop = 0;
                levelBits = rootWidth = SubTableBits(c, k, 0, root, codes - 1);
                if ((1u << levelBits) > size)
                    return false;
                levelStart[0] = 0;
                used = 1u << levelBits;
            }
            for (; codes > 0; codes--) {
                NextEntry(entry, k, sorted, placed, symbols, kind);
                table[code] = entry;
                code = NextCode(code, k);
            }
            if (k < rootWidth)
                memcpy(table + (1u << k), table, (1u << k) * sizeof(Code));
            continue;
        }
        while (codes-- > 0) {
            while (int(k) > drop + int(root)) {
                level++;
                drop += int(root);
                levelBits = SubTableBits(c, k, unsigned(drop), root, codes);
                if (used + (1u << levelBits) > size)
                    return false;
                levelStart[level] = used;
                used += 1u << levelBits;
                if (level == 0)
                    rootWidth = levelBits;
                if (level > 0) {
                    levelPattern[level] = code;
                    Code link = {uint8_t(root), uint8_t(16 + levelBits),
                                 uint16_t(levelStart[level])};
                    table[levelStart[level - 1] + (code >> (drop - int(root)))] = link;
                }
            }

            NextEntry(entry, unsigned(int(k) - drop), sorted, placed, symbols, kind);
            if (level == 0) {
                table[code] = entry;
            } else {
                Code *t = table + levelStart[level];
                for (unsigned at = code >> drop; at < (1u << levelBits); at += 1u << (int(k) - drop))
                    t[at] = entry;
            }

            code = NextCode(code, k);
            while (level > 0 && (code & ((1u << drop) - 1)) != levelPattern[level]) {
                level--;
                drop -= int(root);
            }
        }
    }
    return true;
}

// The items a code's tables can take: the root table and the tables behind it. Each of
// those holds a code (or a free pattern) that ends at its last bit, or, where the table
// was cut to the root width, one that ends at the last bit of a table further down; a
// code of `length` bits, counted as 2^(length - root) items, pays for every table on its
// way that it stands for, since 2^(a + b) >= 2^a + 2^b. For literals that is a few
// thousand bytes where TableItems' bound is 76 KiB: a block that large the heap under
// Wine commits and releases again at every block, a system call pair and fresh pages.
unsigned TablesBound(const LengthCounts &c, unsigned root)
{
    unsigned items = 1u << root;
    for (unsigned k = root + 1; k <= c.longest; k++)
        items += (c.count[k] + (k == c.longest ? c.freePatterns : 0)) << (k - root);
    return items;
}

// Builds the array of a code from its lengths into *slot (of at most `size` items), with the
// root width asked for in *rootBits and given back as used (0 and no array when there
// are no codes). InflateDone when the array is made (an incomplete code is made only if
// `acceptIncomplete`), else what the block ends with.
InflateResult BuildTables(const uint8_t *lengths, unsigned n, const SymbolKind &kind,
                        Code **slot, unsigned size, unsigned *rootBits, bool acceptIncomplete)
{
    LengthCounts c;
    *slot = nullptr;
    if (!CountLengths(lengths, n, c)) {
        *rootBits = 0;
        return InflateDone;
    }
    unsigned root = *rootBits;
    if (root < c.shortest)
        root = c.shortest;
    if (root > c.longest)
        root = c.longest;
    *rootBits = root;
    InflateResult result = CheckCompleteness(c);
    if (result == InflateBadBlock || (result == InflateBadData && !acceptIncomplete))
        return result;

    uint16_t sorted[LiteralCodes];
    unsigned symbols = SortSymbols(lengths, n, c, sorted);
    unsigned bound = TablesBound(c, root);
    if (bound < size)
        size = bound;
    Code *table = static_cast<Code *>(SeamAlloc(size * sizeof(Code)));
    if (!table) {
        SeamWriteError("\n*** inflate out of memory *** ");
        return InflateNoMemory;
    }
    *slot = table;
    if (!FillTables(c, sorted, symbols, kind, root, table, size))
        return InflateBadBlock;  // cannot happen for a code that passed the checks
    return InflateDone;
}

void ReleaseTable(Code **slot)
{
    SeamFree(*slot);
    *slot = nullptr;
}

// The fast loop's own literal/length table: a wider root, so that nearly every code is a
// single lookup, and most lengths with their extra bits in it. The careful path keeps the
// block's table of the usual width, whose lookahead decides how many bytes past the end
// of the data a stream reads. One bit wider than that: a wider root costs more to fill
// than it saves on the many small blocks of small files. Static, not a heap block: the
// decoder's allocations stay those of its tables.
constexpr unsigned FastLiteralRootBits = 10;
constexpr unsigned FastLiteralTableSize = TableItems(FastLiteralRootBits, LiteralCodes, 1);
Code FastLiteralTable[FastLiteralTableSize];
static_assert(LiteralTableSize < LiteralMark && FastLiteralTableSize < LiteralMark &&
                  DistanceTableSize < LiteralMark,
              "no sub-table index reads as a literal");

// Filling the wide table costs about as much as several hundred codes decoded through
// sub-tables save: it is made only while the entry has at least this much data left.
constexpr uint32_t FastLiteralTableInput = 8192;

// The code `careful` was built from, for the fast loop: in the wide table where it has
// codes longer than careful's root and the entry data enough to repay it, else careful's
// table itself.
Decoder FastLiterals(const uint8_t *lengths, unsigned n, const SymbolKind &kind,
                     const Decoder &careful)
{
    LengthCounts c;
    if (!careful.table || RemainingCompressed + InputCount < FastLiteralTableInput ||
        !CountLengths(lengths, n, c) || c.longest <= careful.rootBits)
        return careful;
    CheckCompleteness(c);  // passed for careful's table; counts the free patterns again
    unsigned root = FastLiteralRootBits < c.longest ? FastLiteralRootBits : c.longest;
    uint16_t sorted[LiteralCodes];
    unsigned symbols = SortSymbols(lengths, n, c, sorted);
    if (!FillTables(c, sorted, symbols, kind, root, FastLiteralTable, FastLiteralTableSize))
        return careful;
    // A length whose extra bits lie inside the root lookup as well is resolved in its
    // items: each of them holds its own length, with no extra bits left to read.
    for (unsigned i = 0; i < (1u << root); i++) {
        Code &e = FastLiteralTable[i];
        if (!IsLiteral(e) && e.op > 0 && e.op < OpEndOfBlock && e.bits + e.op <= root) {
            e.value = uint16_t(e.value + ((i >> e.bits) & ((1u << e.op) - 1)));
            e.bits = uint8_t(e.bits + e.op);
            e.op = 0;
        }
    }
    return {FastLiteralTable, root};
}

// ---- Symbols and matches -------------------------------------------------------------

// Decodes one code with the same lookahead as a decoder that fetches a byte at a time:
// the root width, then each sub-table's width.
InflateResult DecodeSymbol(Inflater &s, const Decoder &d, Code *symbol)
{
    TRY(NeedBits(s, d.rootBits));
    Code e = d.table[LowBits(s, d.rootBits)];
    while (!IsLiteral(e) && e.op > OpSymbol && e.op != OpInvalid) {
        DropBits(s, e.bits);
        unsigned width = e.op - 16u;
        TRY(NeedBits(s, width));
        e = d.table[e.value + LowBits(s, width)];
    }
    if (!IsLiteral(e) && e.op == OpInvalid)
        return InflateBadData;
    DropBits(s, e.bits);
    *symbol = e;
    return InflateDone;
}

// Reads a code's extra bits onto its base.
inline InflateResult ReadExtra(Inflater &s, Code e, unsigned *value)
{
    TRY(NeedBits(s, e.op));
    *value = e.value + unsigned(LowBits(s, e.op));
    DropBits(s, e.op);
    return InflateDone;
}

inline void Copy8(unsigned char *to, const unsigned char *from)
{
    uint64_t piece;
    memcpy(&piece, from, 8);
    memcpy(to, &piece, 8);
}

inline void Copy4(unsigned char *to, const unsigned char *from)
{
    uint32_t piece;
    memcpy(&piece, from, 4);
    memcpy(to, &piece, 4);
}

// Copies `count` bytes from at least 8 bytes behind, or at least 16 ahead, in word pieces
// that never write past the copy: the last pieces end at its end and overlap the ones
// before, rewriting bytes with the values they already have (from a source closer ahead
// they would read bytes already overwritten).
inline void CopyPieces(unsigned char *to, const unsigned char *from, unsigned count)
{
    if (count > 16) {
        unsigned char *const end = to + count;
        const unsigned char *const fromEnd = from + count;
        do {
            Copy8(to, from);
            Copy8(to + 8, from + 8);
            to += 16;
            from += 16;
        } while (end - to > 16);
        Copy8(end - 16, fromEnd - 16);
        Copy8(end - 8, fromEnd - 8);
    } else if (count >= 8) {
        Copy8(to, from);
        Copy8(to + count - 8, from + count - 8);
    } else if (count >= 4) {
        Copy4(to, from);
        Copy4(to + count - 4, from + count - 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Copies `count` bytes from `from` to `to` in the window as a byte-by-byte copy front to
// back would (bytes just written are read again when the source is close behind), and
// writes nothing past to + count: the bytes ahead are the oldest of the window, and a
// later distance may still reach them. Source and destination lie inside the window.
inline void CopyWithin(unsigned char *to, const unsigned char *from, unsigned count)
{
    size_t gap = size_t(to - from);  // huge when the source lies ahead
    // A source 1 to 7 bytes behind repeats with that period; after the first bytes the
    // source can be taken a whole number of periods back, at least 8 bytes behind.
    if (gap - 1 < 7 && count >= 16) {
        size_t period = gap * ((8 + gap - 1) / gap);
        for (size_t lead = period - gap; lead > 0; lead--, count--)
            *to++ = *from++;
        from = to - period;
        gap = period;
    }
    if (gap >= count && count >= 64) {
        memmove(to, from, count);
    } else if (gap >= 8 && gap <= size_t(0) - 16) {
        CopyPieces(to, from, count);
    } else {
        for (; count > 0; count--)
            *to++ = *from++;
    }
}

// Copies a match of `length` bytes from `back` bytes behind the window position, in
// chunks split at the window's end (the window goes on between them). A distance is not
// checked against what this entry has made: the window holds zeros or an earlier entry's
// bytes there.
InflateResult CopyMatch(Inflater &s, unsigned length, unsigned back)
{
    unsigned from = s.windowPos - back;
    while (length > 0) {
        from &= WindowSize - 1;
        unsigned w = s.windowPos;
        unsigned chunk = WindowSize - (from > w ? from : w);
        if (chunk > length)
            chunk = length;
        length -= chunk;
        CopyWithin(SlideWindow + w, SlideWindow + from, chunk);
        from += chunk;
        s.windowPos = w + chunk;
        if (s.windowPos == WindowSize)
            TRY(WindowFull(s));
    }
    return InflateDone;
}

// What CopyOver may write past a match, and read past its source.
constexpr unsigned OverCopyBytes = 16;

// For a source 1 to 7 bytes behind: the smallest multiple of its distance that is at
// least 8 bytes.
const uint8_t PeriodOfEight[8] = {0, 8, 8, 9, 8, 10, 12, 14};
// The period's first 8 bytes, by one multiplication: the pattern's bits, and a one at
// each place in the word where the pattern begins again.
constexpr uint64_t PatternMask(unsigned n) { return (uint64_t(1) << (8 * n)) - 1; }
constexpr uint64_t PatternRepeat(unsigned n, unsigned at = 0)
{
    return at >= 64 ? 0 : (uint64_t(1) << at) | PatternRepeat(n, at + 8 * n);
}
const uint64_t PatternMasks[8] = {0, PatternMask(1), PatternMask(2), PatternMask(3),
                                  PatternMask(4), PatternMask(5), PatternMask(6), PatternMask(7)};
const uint64_t PatternRepeats[8] = {0, PatternRepeat(1), PatternRepeat(2), PatternRepeat(3),
                                    PatternRepeat(4), PatternRepeat(5), PatternRepeat(6),
                                    PatternRepeat(7)};
static_assert(PatternRepeat(3) == 0x0001000001000001ull, "a 3-byte pattern at 0, 3 and 6");

// Copies a match of `length` bytes to `to` from `from`, `back` bytes behind or anywhere
// ahead (the window's other end), as a byte-by-byte copy would, where OverCopyBytes past
// both ends still lie inside SlideWindow. It copies in steps of OverCopyBytes without a
// test of the length, and so may write past the match: the bytes there are the window's
// oldest, which a later distance may still reach, so they are kept and put back. A source
// ahead is read before anything is written over it. From 1 to 7 bytes behind, the first
// 8 bytes are the pattern repeated, and the rest comes from a whole number of periods
// back, at least 8 bytes behind.
inline void CopyOver(unsigned char *to, const unsigned char *from, unsigned back, unsigned length)
{
    unsigned char *const end = to + length;
    unsigned char kept[OverCopyBytes];
    memcpy(kept, end, sizeof kept);
    if (back < 8) {
        uint64_t word;
        memcpy(&word, from, 8);
        word = (word & PatternMasks[back]) * PatternRepeats[back];
        memcpy(to, &word, 8);
        from = to + 8 - PeriodOfEight[back];
        to += 8;
    }
    while (to < end) {
        Copy8(to, from);
        Copy8(to + 8, from + 8);
        to += OverCopyBytes;
        from += OverCopyBytes;
    }
    memcpy(end, kept, sizeof kept);
}

// ---- Huffman data ---------------------------------------------------------------------

enum FastExit { FastSlowDown, FastEndOfBlock, FastBadCode };

// One refill gives at least WordBits - 8 bits (56, or 24 on i686); what a code and its
// extra bits may take: a literal/length code and its extra bits 15 + 5, a distance code
// and its extra bits 15 + 13.
constexpr unsigned RefillBits = WordBits - 8;
constexpr bool MatchPerRefill = RefillBits >= 2 * MaxCodeBits + 5 + 13;

// Bytes the input must hold for a turn of FastLoop, refills of whole words only: up to
// five refills (three on 64 bits), each reading a word and taking less than a word.
constexpr unsigned FastInputBytes = 4 * sizeof(BitWord) + 8;
// Room the window must have for a turn: the literals of one refill (a code has at least
// one bit), the longest match, and what its copy may write past it.
constexpr unsigned FastWindowRoom = WordBits + MaxMatch + OverCopyBytes;
// Input a turn takes at most: its refills, each less than a word.
constexpr unsigned FastTurnInput = (MatchPerRefill ? 3 : 5) * ((WordBits - 1) / 8);

// Root literals a turn takes before it looks at the bit count: the bits at hand where it
// begins decoding (a refill's, also after a match) hold that many root lookups and one
// more. A 32-bit word would give one, which gained nothing measurable: none there, and
// no code for it in SETUP.EXE.
constexpr unsigned SureLiterals =
    MatchPerRefill ? (RefillBits - FastLiteralRootBits) / FastLiteralRootBits : 0;

constexpr unsigned CeilLog2(unsigned n) { return n <= 1 ? 0 : 1 + CeilLog2((n + 1) / 2); }

// The last window position from which FastLoop may take a turn.
constexpr unsigned FastWindowLimit = WindowSize - FastWindowRoom;

// Whether FastLoop has a turn to give with `inLeft` bytes of input and the window written
// up to `windowPos`.
inline bool FastTurnPossible(unsigned inLeft, unsigned windowPos)
{
    return inLeft >= FastInputBytes && windowPos < FastWindowLimit;
}

// How many turns of FastLoop may follow one another before the input or the window must
// be looked at again: one counter in the loop in place of two limits. Counted by shifts,
// each turn given the next power of two of what it may take.
inline unsigned FastTurns(unsigned inLeft, unsigned windowPos)
{
    if (!FastTurnPossible(inLeft, windowPos))
        return 0;
    unsigned byInput = ((inLeft - FastInputBytes) >> CeilLog2(FastTurnInput)) + 1;
    unsigned byWindow = ((FastWindowLimit - windowPos - 1) >> CeilLog2(FastWindowRoom)) + 1;
    return byInput < byWindow ? byInput : byWindow;
}

// FastLoop takes a table item as one 32-bit word (bits, op and value from the lowest
// byte up, on the little-endian targets of the engine): one load, the fields taken out of
// a register. The bits lowest: a shift by the item itself takes them (x86 shifts by the
// count register's low bits).
typedef uint32_t Packed;
static_assert(sizeof(Code) == 4 && offsetof(Code, bits) == 0 && offsetof(Code, op) == 1 &&
                  offsetof(Code, value) == 2,
              "a table item is one little-endian word");

inline Packed Item(const Code *table, BitWord index)
{
    Packed item;
    memcpy(&item, table + index, sizeof item);
    return item;
}
inline unsigned BitsOf(Packed item) { return item & 0xff; }
inline unsigned OpOf(Packed item) { return (item >> 8) & 0xff; }
inline unsigned ValueOf(Packed item) { return item >> 16; }
inline bool IsLiteral(Packed item) { return int32_t(item) < 0; }
inline uint8_t LiteralOf(Packed item) { return uint8_t(item >> 8); }

// A sub-table link among the entry kinds (17..32; the invalid code, 99, is none).
inline bool IsLink(Packed item)
{
    return OpOf(item) - 17u < 16u;
}

// The masks of a distance's extra bits, 0..13 of them: one load in place of a shift by a
// count that must first be moved into the count register.
const uint32_t ExtraMask[14] = {0,     1,     3,     7,     15,     31,     63,
                                127,   255,   511,   1023,  2047,   4095,   8191};

// What a length code meets when its block has no distance code: an invalid code.
const Code NoDistanceCode[1] = {{0, OpInvalid, 0}};

// Decodes while no check of the end of the data or of the window's end is needed. The
// input is plentiful (refills take whole words, without a test) and the window has room
// for the literals of a refill, the longest match and its copy's overrun, so nothing
// reaches the window's end here. A turn refills, takes root literals for as long as the
// bits at hand hold a root lookup, refills for a length and its distance (on 32 bits
// only when fewer bits than they may take are at hand: before the distance, before its
// extra bits, after the match), and looks the next code up before the match it follows
// is copied.
FastExit FastLoop(Inflater &s, const Decoder &lit, const Decoder &dist)
{
    // Everything the loop reads goes into locals first: stores into the window could
    // alias anything read through a pointer or a reference.
    unsigned char *const window = SlideWindow;
    const Code *const litTable = lit.table;
    const Code *const distTable = dist.table ? dist.table : NoDistanceCode;
    const BitWord litMask = (BitWord(1) << lit.rootBits) - 1;
    const BitWord distMask = (BitWord(1) << dist.rootBits) - 1;
    BitWord bits = s.bitBuffer;
    // Only the lowest byte of `count` is the count of bits at hand: an item is taken off
    // it whole, its bits lowest, which never borrow from the byte above (the count is at
    // least that), and what its other fields leave above is never looked at.
    unsigned count = s.bitCount;
    const unsigned char *in = InputPos;
    const unsigned char *const inEnd = InputPos + InputCount;
    unsigned char *out = SlideWindow + s.windowPos;  // a pointer: one register less on i686
    FastExit exit = FastSlowDown;

    // A whole word ORed in above the bits at hand, of which the whole bytes are taken:
    // the count becomes RefillBits to WordBits - 1 (~count & (WordBits - 1) is what a
    // count below WordBits lacks of WordBits - 1). The bits beyond those bytes are the
    // next bytes' own bits, which the refill that takes them ORs in again.
#define CX_REFILL()                                   \
    do {                                              \
        BitWord word_;                                \
        memcpy(&word_, in, sizeof word_);             \
        bits |= word_ << (count & (WordBits - 1));    \
        in += (~count & (WordBits - 1)) >> 3;         \
        count |= RefillBits;                          \
    } while (0)
#define CX_DROP(n)          \
    do {                    \
        unsigned n_ = (n);  \
        bits >>= n_;        \
        count -= n_;        \
    } while (0)
    // An item's own bits, the shift count and the count's decrease taken from the item
    // as it is (its bits are fewer than a word's).
#define CX_DROP_ITEM(item)                   \
    do {                                     \
        bits >>= (item) & (WordBits - 1);    \
        count -= (item);                     \
    } while (0)

    unsigned turns = 0;
    for (;;) {
        if (turns == 0 && (turns = FastTurns(unsigned(inEnd - in), unsigned(out - window))) == 0)
            break;
        turns--;
        CX_REFILL();
        Packed e = Item(litTable, bits & litMask);
    decode:
        // Root literals, the first SureLiterals of them without a look at the bit count,
        // then while the bits at hand hold the next root lookup; then a refill, as they
        // may have taken bits that a length and its distance need.
        if (IsLiteral(e)) {
#pragma GCC unroll 8
            for (unsigned i = 0; i < SureLiterals; i++) {
                *out++ = LiteralOf(e);
                CX_DROP_ITEM(e);
                e = Item(litTable, bits & litMask);
                if (!IsLiteral(e))
                    goto literalsDone;
            }
            do {
                *out++ = LiteralOf(e);
                CX_DROP_ITEM(e);
                if (uint8_t(count) < FastLiteralRootBits)  // no table of the loop has a wider root
                    goto next;
                e = Item(litTable, bits & litMask);
            } while (IsLiteral(e));
        literalsDone:
            CX_REFILL();
        }
        // Not a literal here; anything but a length (extra bits 0..5, below the end of
        // block) is rare: a link, the end of the block, an invalid code.
        if (OpOf(e) >= OpEndOfBlock) {
            if (IsLink(e)) {
                CX_DROP_ITEM(e);
                e = Item(litTable, ValueOf(e) + (bits & ((BitWord(1) << (OpOf(e) - 16u)) - 1)));
            }
            if (IsLiteral(e)) {
                CX_DROP_ITEM(e);
                *out++ = LiteralOf(e);
                continue;
            }
            if (OpOf(e) == OpInvalid) {
                exit = FastBadCode;
                break;
            }
            if (OpOf(e) == OpEndOfBlock) {
                CX_DROP_ITEM(e);
                exit = FastEndOfBlock;
                break;
            }
        }
        {
            // A length: its code and extra bits dropped at once, the extra bits read from
            // the bits as they were.
            unsigned length = ValueOf(e);
            if (OpOf(e) == 0) {
                CX_DROP_ITEM(e);
            } else {
                BitWord saved = bits;
                CX_DROP(BitsOf(e) + OpOf(e));
                length += unsigned((saved >> BitsOf(e)) & ((BitWord(1) << OpOf(e)) - 1));
            }
            if (!MatchPerRefill && uint8_t(count) < MaxCodeBits)
                CX_REFILL();
            Packed d = Item(distTable, bits & distMask);
            if (OpOf(d) >= OpEndOfBlock) {  // not a distance (extra bits 0..13): rare
                while (IsLink(d)) {
                    CX_DROP_ITEM(d);
                    d = Item(distTable, ValueOf(d) + (bits & ((BitWord(1) << (OpOf(d) - 16u)) - 1)));
                }
                if (OpOf(d) == OpInvalid) {
                    exit = FastBadCode;
                    break;
                }
            }
            CX_DROP_ITEM(d);
            if (!MatchPerRefill && uint8_t(count) < OpOf(d))
                CX_REFILL();
            unsigned back = ValueOf(d) + (unsigned(bits) & ExtraMask[OpOf(d)]);
            CX_DROP(OpOf(d));
            if (MatchPerRefill || uint8_t(count) < MaxCodeBits + 5)  // what a length and its extra bits take
                CX_REFILL();
            e = Item(litTable, bits & litMask);  // the next code, looked up while the match is copied

            // A source behind the write position lies wholly after the window's start;
            // one that reaches back past it goes on at the window's other end.
            unsigned char *to = out;
            out += length;
            const unsigned char *source = to - back;
            if (back > unsigned(to - window)) {
                unsigned from = unsigned(to - window) - back + WindowSize;
                if (from + length > SlideWindowSize - OverCopyBytes) {
                    s.windowPos = unsigned(to - window);
                    CopyMatch(s, length, back);  // split at the window's end, which it never fills here
                    continue;  // the next code is looked up anew
                }
                source = window + from;
            }
            CopyOver(to, source, back, length);
            if (turns != 0) {
                turns--;
                goto decode;
            }
            continue;  // counted again at the top
        }
    next:;
    }
#undef CX_REFILL
#undef CX_DROP
#undef CX_DROP_ITEM
    s.bitBuffer = bits;
    s.bitCount = uint8_t(count);
    s.windowPos = unsigned(out - window);
    InputCount -= unsigned(in - InputPos);
    InputPos = in;
    return exit;
}

// Decodes codes until the end of the block: the fast loop (with fastLit, the same code
// as lit) while it may run, a careful step otherwise. InflateDone, or InflateBadData
// for an invalid code, a code without a table, a cut stream.
InflateResult DecodeHuffmanData(const Decoder &lit, const Decoder &dist, const Decoder &fastLit)
{
    Inflater s = State;
    if (!lit.table)
        return InflateBadData;
    for (;;) {
        // Near the window's end and the chunk's the fast loop has no turn to give: the
        // careful steps there go on without entering it.
        if (FastTurnPossible(InputCount, s.windowPos)) {
            switch (FastLoop(s, fastLit, dist)) {
            case FastEndOfBlock: State = s; return InflateDone;
            case FastBadCode: return InflateBadData;
            case FastSlowDown: break;
            }
        }
        Code e;
        TRY(DecodeSymbol(s, lit, &e));
        if (IsLiteral(e)) {
            TRY(Emit(s, e.op));
            continue;
        }
        if (e.op == OpEndOfBlock)
            break;
        unsigned length, back;
        TRY(ReadExtra(s, e, &length));
        if (!dist.table)
            return InflateBadData;
        TRY(DecodeSymbol(s, dist, &e));
        TRY(ReadExtra(s, e, &back));
        TRY(CopyMatch(s, length, back));
    }
    State = s;
    return InflateDone;
}

// ---- Blocks -----------------------------------------------------------------------------

InflateResult CopyStoredBlock()
{
    Inflater s = State;
    DropBits(s, s.bitCount & 7);
    TRY(NeedBits(s, 16));
    unsigned len = unsigned(LowBits(s, 16));
    DropBits(s, 16);
    TRY(NeedBits(s, 16));
    unsigned nlen = unsigned(LowBits(s, 16));
    if (len != (~nlen & 0xffff))
        return InflateBadData;
    DropBits(s, 16);

    // Whole bytes still in the bit buffer come first; then runs straight from the input,
    // and at its chunk ends (and past the end of the data) a byte at a time.
    for (; len > 0 && s.bitCount >= 8; len--) {
        unsigned char byte = uint8_t(s.bitBuffer);
        DropBits(s, 8);
        TRY(Emit(s, byte));
    }
    // The runs bypass the bit buffer: bits a word refill left above the count would be
    // stale once the run has taken their bytes.
    if (s.bitCount == 0)
        s.bitBuffer = 0;
    while (len > 0) {
        if (InputCount == 0) {
            TRY(NeedBits(s, 8));
            unsigned char byte = uint8_t(s.bitBuffer);
            DropBits(s, 8);
            TRY(Emit(s, byte));
            len--;
            continue;
        }
        unsigned run = len < InputCount ? len : InputCount;
        if (run > WindowSize - s.windowPos)
            run = WindowSize - s.windowPos;
        memcpy(SlideWindow + s.windowPos, InputPos, run);
        ByteSlot = InputPos[run - 1];
        InputPos += run;
        InputCount -= run;
        len -= run;
        s.windowPos += run;
        if (s.windowPos == WindowSize)
            TRY(WindowFull(s));
    }
    State = s;
    return InflateDone;
}

InflateResult DecodeFixedBlock()
{
    uint8_t lengths[LiteralCodes];
    for (unsigned i = 0; i < LiteralCodes; i++)  // RFC 1951, 3.2.6
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    const SymbolKind literals = {257, LengthBase, LengthExtra, true};
    const SymbolKind distances = {0, DistanceBase, DistanceExtra, false};
    Decoder lit = {nullptr, FixedLiteralRootBits}, dist = {nullptr, FixedDistanceRootBits};
    InflateResult result = BuildTables(lengths, LiteralCodes, literals, &Tables.literal,
                                       LiteralTableSize, &lit.rootBits, false);
    if (result != InflateDone)
        return result;
    lit.table = Tables.literal;
    const Decoder fastLit = FastLiterals(lengths, LiteralCodes, literals, lit);
    // 30 five-bit codes leave 2 patterns free: incomplete, as expected.
    memset(lengths, 5, DistanceCodes);
    result = BuildTables(lengths, DistanceCodes, distances, &Tables.distance,
                         DistanceTableSize, &dist.rootBits, true);
    if (result != InflateDone)
        return result;
    dist.table = Tables.distance;
    return DecodeHuffmanData(lit, dist, fastLit);
}

// Reads the literal/length and distance lengths with the code-length code.
InflateResult ReadCodeLengths(Inflater &s, const Decoder &cl, uint8_t *lengths, unsigned n)
{
    unsigned i = 0, last = 0;
    while (i < n) {
        TRY(NeedBits(s, cl.rootBits));
        Code e = cl.table[LowBits(s, cl.rootBits)];  // a free pattern reads as the code before
        DropBits(s, e.bits);
        unsigned symbol = e.value;
        if (symbol < 16) {
            lengths[i++] = uint8_t(last = symbol);
            continue;
        }
        unsigned count, repeated;
        if (symbol == 16) {  // RFC 1951, 3.2.7: repeat the previous length 3..6 times
            TRY(NeedBits(s, 2));
            count = 3 + unsigned(LowBits(s, 2));
            DropBits(s, 2);
            repeated = last;
        } else if (symbol == 17) {  // 3..10 zeros
            TRY(NeedBits(s, 3));
            count = 3 + unsigned(LowBits(s, 3));
            DropBits(s, 3);
            repeated = last = 0;
        } else {  // 11..138 zeros
            TRY(NeedBits(s, 7));
            count = 11 + unsigned(LowBits(s, 7));
            DropBits(s, 7);
            repeated = last = 0;
        }
        if (i + count > n)
            return InflateBadData;
        memset(lengths + i, int(repeated), count);
        i += count;
    }
    return InflateDone;
}

InflateResult DecodeDynamicBlock()
{
    Inflater s = State;
    uint8_t lengths[MaxHlit + DistanceCodes];

    TRY(NeedBits(s, 5));
    unsigned hlit = 257 + unsigned(LowBits(s, 5));
    DropBits(s, 5);
    TRY(NeedBits(s, 5));
    unsigned hdist = 1 + unsigned(LowBits(s, 5));
    DropBits(s, 5);
    TRY(NeedBits(s, 4));
    unsigned hclen = 4 + unsigned(LowBits(s, 4));
    DropBits(s, 4);
    if (hlit > MaxHlit || hdist > DistanceCodes)
        return InflateBadData;

    for (unsigned j = 0; j < hclen; j++) {
        TRY(NeedBits(s, 3));
        lengths[CodeLengthOrder[j]] = uint8_t(LowBits(s, 3));
        DropBits(s, 3);
    }
    for (unsigned j = hclen; j < CodeLengthCodes; j++)
        lengths[CodeLengthOrder[j]] = 0;

    const SymbolKind codeLengths = {CodeLengthCodes, nullptr, nullptr, false};
    Decoder cl = {nullptr, CodeLengthRootBits};
    InflateResult result = BuildTables(lengths, CodeLengthCodes, codeLengths,
                                       &Tables.codeLength, CodeLengthTableSize, &cl.rootBits, false);
    if (result != InflateDone)
        return result;
    cl.table = Tables.codeLength;
    if (!cl.table)  // no code-length code: the lengths cannot be read
        return InflateBadData;
    TRY(ReadCodeLengths(s, cl, lengths, hlit + hdist));
    ReleaseTable(&Tables.codeLength);
    State = s;

    const SymbolKind literals = {257, LengthBase, LengthExtra, true};
    const SymbolKind distances = {0, DistanceBase, DistanceExtra, false};
    Decoder lit = {nullptr, LiteralRootBits}, dist = {nullptr, DistanceRootBits};
    result = BuildTables(lengths, hlit, literals, &Tables.literal, LiteralTableSize,
                         &lit.rootBits, false);
    if (result != InflateDone)
        return result;
    result = BuildTables(lengths + hlit, hdist, distances, &Tables.distance, DistanceTableSize,
                         &dist.rootBits, false);
    if (result != InflateDone)
        return result;
    lit.table = Tables.literal;
    dist.table = Tables.distance;
    return DecodeHuffmanData(lit, dist, FastLiterals(lengths, hlit, literals, lit));
}

InflateResult DecodeBlock(bool *final)
{
    Inflater &s = State;
    TRY(NeedBits(s, 1));
    *final = LowBits(s, 1) != 0;
    DropBits(s, 1);
    TRY(NeedBits(s, 2));
    unsigned type = unsigned(LowBits(s, 2));
    DropBits(s, 2);

    InflateResult result;
    switch (type) {
    case 0: result = CopyStoredBlock(); break;
    case 1: result = DecodeFixedBlock(); break;
    case 2: result = DecodeDynamicBlock(); break;
    default: return InflateBadBlock;
    }
    ReleaseBlockTables();
    return result;
}

}  // namespace

// Within an entry the slot holds exactly what a byte-at-a-time decoder leaves there when
// the data run out (the last byte of each chunk always comes through NextByte). After an
// entry whose stream ends before its data do, it holds the last byte a refill took, which
// can lie a few bytes further on; only a following entry without any data (a result code
// of Inflate, never its output) can tell.
uint16_t ByteSlot;

void ReleaseBlockTables()
{
    ReleaseTable(&Tables.literal);
    ReleaseTable(&Tables.distance);
    ReleaseTable(&Tables.codeLength);
}

unsigned InflateUnusedBytes()
{
    // Bytes counted again past the end of the data were never input; a stream that ended
    // well used none of them.
    return State.bitCount / 8 - State.bytesPastEnd;
}

InflateResult Inflate()
{
    State.windowPos = 0;
    State.bitCount = 0;
    State.bitBuffer = 0;
    State.bytesPastEnd = 0;
    bool final;
    do {
        InflateResult result = DecodeBlock(&final);
        if (result != InflateDone)
            return result;
    } while (!final);
    // The final block took bits that the data do not have.
    if (UsedBitsPastEnd(State))
        return InflateBadData;
    FlushWindow(State.windowPos);
    return InflateDone;
}
