// The Deflate decoder (RFC 1951): stored, fixed and dynamic blocks with table-driven
// Huffman decoding. It pulls bytes through NextByte and hands output through FlushWindow;
// it knows nothing of files or windows. Owns the bit state and the block's tables.
//
// Results: 0 done, 1 bad data, 2 reserved block type or oversubscribed code, 3 no memory.
#include "unzip/engine.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr unsigned WindowSize = 32768;

// One item of a decoding table. op: 0..13 extra bits of a length or distance code (value
// is its base), 15 end of block, 16 literal (value), 17..32 link to a sub-table indexed
// by op - 16 bits (next), 99 invalid code. bits: input bits taken before anything else.
struct CodeEntry {
    uint8_t op;
    uint8_t bits;
    union {
        uint16_t value;
        CodeEntry *next;
    };
};

constexpr uint8_t OpInvalid = 99;
constexpr uint8_t OpEndOfBlock = 15;
constexpr uint8_t OpLiteral = 16;

const uint16_t LowBitMasks[17] = {
    0x0000, 0x0001, 0x0003, 0x0007, 0x000f, 0x001f, 0x003f, 0x007f, 0x00ff,
    0x01ff, 0x03ff, 0x07ff, 0x0fff, 0x1fff, 0x3fff, 0x7fff, 0xffff};

// RFC 1951, 3.2.7: order of the code-length code's lengths.
const uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                     11, 4, 12, 3, 13, 2, 14, 1, 15};

// RFC 1951, 3.2.5: length codes 257..285; 286 and 287 are invalid (extra 99).
const uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint16_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
// RFC 1951, 3.2.5: distance codes 0..29.
const uint16_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
const uint16_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr int LiteralLookupBits = 9;
constexpr int DistanceLookupBits = 6;
constexpr unsigned MaxCodeLength = 16;

// A valid stream never needs more than 16 bits beyond its last byte, that is two bytes
// past the end of the data; a third means the stream is cut short.
constexpr unsigned MaxBytesPastEnd = 2;

uint32_t BitBuffer;
unsigned BitCount;
unsigned WindowPos;
uint16_t ByteSlot;
unsigned BytesPastEnd;  // bytes NeedBits took after NextByte reported the end

// The tables of the block being decoded: literal/length, distance, code-length. They are
// released when the block ends, and by the driver's clean-up after an abort.
CodeEntry *BlockTables[3];
enum { LiteralSlot, DistanceSlot, CodeLengthSlot };

// Bit input over the block operations' local copies `b` (bits) and `k` (their count).
// At the end of the data the slot's last byte is taken again; past the bound the block
// ends with bad data.
#define NEEDBITS(n)                                                                     \
    do {                                                                                \
        while (k < unsigned(n)) {                                                       \
            if (NextByte(&ByteSlot) == 0 && ++BytesPastEnd > MaxBytesPastEnd)           \
                return 1;                                                               \
            b |= uint32_t(ByteSlot) << k;                                               \
            k += 8;                                                                     \
        }                                                                               \
    } while (0)
#define DROPBITS(n)    \
    do {               \
        b >>= (n);     \
        k -= (n);      \
    } while (0)

void FreeDecodeTables(CodeEntry *table)
{
    while (table) {
        CodeEntry *block = table - 1;
        table = block->next;
        SeamFree(block);
    }
}

void ReleaseSlot(int slot)
{
    FreeDecodeTables(BlockTables[slot]);
    BlockTables[slot] = nullptr;
}

// Builds the tables of a code from its lengths b[0..n-1] (each 0..16). Symbols below s
// are simple (literal, end of block, or a code-length symbol); the others take their
// base and extra bits from d and e. *m is the lookup width asked, and then used.
// Returns 0 complete, 1 incomplete (tables made all the same), 2 oversubscribed, 3 no
// memory (nothing left allocated).
int BuildDecodeTables(const unsigned *b, unsigned n, unsigned s, const uint16_t *d,
                      const uint16_t *e, CodeEntry **t, int *m)
{
    unsigned c[MaxCodeLength + 1] = {};
    for (unsigned i = 0; i < n; i++)
        c[b[i]]++;
    if (c[0] == n) {
        *t = nullptr;
        *m = 0;
        return 0;
    }

    int kmin = 1;
    while (c[kmin] == 0)
        kmin++;
    int g = MaxCodeLength;
    while (c[g] == 0)
        g--;
    int l = *m;
    if (l < kmin)
        l = kmin;
    if (l > g)
        l = g;
    *m = l;

    int y = 1 << kmin;
    for (int k = kmin; k < g; k++) {
        y -= int(c[k]);
        if (y < 0)
            return 2;
        y <<= 1;
    }
    y -= int(c[g]);
    if (y < 0)
        return 2;
    c[g] += unsigned(y);

    // Symbols in code order: by length, then by symbol.
    unsigned listed[288];
    unsigned offset[MaxCodeLength + 2];
    offset[1] = 0;
    for (unsigned k = 1; k <= MaxCodeLength; k++)
        offset[k + 1] = offset[k] + (k == unsigned(g) ? c[k] - unsigned(y) : c[k]);
    unsigned real = 0;
    for (unsigned i = 0; i < n; i++)
        if (b[i] != 0) {
            listed[offset[b[i]]++] = i;
            real++;
        }
    unsigned next = 0;  // the next listed symbol to place

    CodeEntry *tables[MaxCodeLength + 1];
    unsigned pattern[MaxCodeLength + 1];
    pattern[0] = 0;
    CodeEntry **link = t;
    *t = nullptr;
    CodeEntry *q = nullptr;
    unsigned z = 0;  // entries in the current table
    unsigned i = 0;  // the current code, bit-reversed
    int h = -1;
    int w = -l;
    CodeEntry r;
    r.op = 0;
    r.bits = 0;
    r.value = 0;

    // Codes are placed shortest first, in the order the symbols were listed.
    for (int k = kmin; k <= g; k++) {
        unsigned a = c[k];
        while (a-- > 0) {
            while (k > w + l) {
                h++;
                w += l;
                unsigned zmax = unsigned(g - w) > unsigned(l) ? unsigned(l) : unsigned(g - w);
                unsigned j = unsigned(k - w);
                unsigned f = 1u << j;
                if (f > a + 1) {
                    f -= a + 1;
                    unsigned lengthAt = unsigned(k);
                    while (++j < zmax) {
                        f <<= 1;
                        if (f <= c[++lengthAt])
                            break;
                        f -= c[lengthAt];
                    }
                }
                z = 1u << j;
                CodeEntry *block =
                    static_cast<CodeEntry *>(SeamAlloc((z + 1) * sizeof(CodeEntry)));
                if (!block) {
                    if (h > 0)
                        FreeDecodeTables(*t);
                    *t = nullptr;
                    fputs("\n*** inflate out of memory *** ", stderr);
                    return 3;
                }
                *link = block + 1;
                link = &block->next;
                *link = nullptr;
                q = block + 1;
                tables[h] = q;
                if (h > 0) {
                    pattern[h] = i;
                    CodeEntry up;
                    up.op = uint8_t(16 + j);
                    up.bits = uint8_t(l);
                    up.next = q;
                    tables[h - 1][i >> (w - l)] = up;
                }
            }

            r.bits = uint8_t(k - w);
            if (next >= real) {
                r.op = OpInvalid;  // a placeholder; value stays that of the code before
            } else {
                unsigned v = listed[next++];
                if (v < s) {
                    r.op = v < 256 ? OpLiteral : OpEndOfBlock;
                    r.value = uint16_t(v);
                } else {
                    r.op = uint8_t(e[v - s] & 0xff);
                    r.value = d[v - s];
                }
            }
            unsigned f = 1u << (k - w);
            for (unsigned j = i >> w; j < z; j += f)
                q[j] = r;

            unsigned bit = 1u << (k - 1);
            for (; i & bit; bit >>= 1)
                i ^= bit;
            i ^= bit;

            while ((i & ((1u << w) - 1)) != pattern[h]) {
                h--;
                w -= l;
            }
        }
    }
    return (y != 0 && g != 1) ? 1 : 0;
}

// Emits through the local window position `w`.
#define EMIT(byte)                        \
    do {                                  \
        SlideWindow[w++] = (byte);        \
        if (w == WindowSize) {            \
            FlushWindow(WindowSize);      \
            w = 0;                        \
        }                                 \
    } while (0)

// While codes are decoded, the input position and count live in locals and the bits in
// a 64-bit local, filled eight bytes at a time while eight are at hand (the last bytes of
// the data, and its end, still go through NextByte one at a time). Before NextByte is
// called and when the loop is left, the input goes back to InputPos and InputCount with
// whole unused bytes returned, so that at most 32 bits remain for BitBuffer, and the last
// byte taken goes to ByteSlot: the state is the one a byte-at-a-time fetch leaves.
#define SYNC_INPUT()                      \
    do {                                  \
        while (k > 32) {                  \
            in--;                         \
            avail++;                      \
            k -= 8;                       \
        }                                 \
        if (in != InputPos)               \
            ByteSlot = in[-1];            \
        InputPos = in;                    \
        InputCount = avail;               \
    } while (0)
#define LEAVE(result)                     \
    do {                                  \
        SYNC_INPUT();                     \
        return (result);                  \
    } while (0)
#define HNEEDBITS(n)                                                                    \
    do {                                                                                \
        while (k < unsigned(n)) {                                                       \
            if (avail >= 8) {                                                           \
                uint64_t v = uint64_t(in[0]) | (uint64_t(in[1]) << 8) |                 \
                             (uint64_t(in[2]) << 16) | (uint64_t(in[3]) << 24) |        \
                             (uint64_t(in[4]) << 32) | (uint64_t(in[5]) << 40) |        \
                             (uint64_t(in[6]) << 48) | (uint64_t(in[7]) << 56);         \
                bb |= v << k;                                                           \
                unsigned taken = (63 - k) >> 3;                                         \
                in += taken;                                                            \
                avail -= taken;                                                         \
                k += taken << 3;                                                        \
                continue;                                                               \
            }                                                                           \
            SYNC_INPUT();                                                               \
            int got = NextByte(&ByteSlot);                                              \
            in = InputPos;                                                              \
            avail = InputCount;                                                         \
            if (got == 0 && ++BytesPastEnd > MaxBytesPastEnd)                           \
                return 1;                                                               \
            bb |= uint64_t(ByteSlot) << k;                                              \
            k += 8;                                                                     \
        }                                                                               \
    } while (0)
#define HDROPBITS(n)   \
    do {               \
        bb >>= (n);    \
        k -= (n);      \
    } while (0)

// Copies 8 or 4 bytes that do not overlap.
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

// Decodes codes until the end of the block. 0, or 1 for an invalid code (or a code
// that has no table).
int DecodeHuffmanData(const CodeEntry *tl, const CodeEntry *td, int bl, int bd)
{
    uint64_t bb = BitBuffer;
    unsigned k = BitCount;
    unsigned w = WindowPos;
    const unsigned char *in = InputPos;
    unsigned avail = InputCount;
    const unsigned ml = LowBitMasks[bl];
    const unsigned md = LowBitMasks[bd];
    unsigned char *const window = SlideWindow;
    if (!tl)
        return 1;

    for (;;) {
        HNEEDBITS(bl);
        const CodeEntry *t = tl + (unsigned(bb) & ml);
        unsigned op = t->op;
        while (op > 16) {
            if (op == OpInvalid)
                LEAVE(1);
            HDROPBITS(t->bits);
            op -= 16;
            HNEEDBITS(op);
            t = t->next + (unsigned(bb) & LowBitMasks[op]);
            op = t->op;
        }
        HDROPBITS(t->bits);

        if (op == OpLiteral) {
            window[w++] = uint8_t(t->value);
            if (w == WindowSize) {
                FlushWindow(WindowSize);
                w = 0;
            }
            continue;
        }
        if (op == OpEndOfBlock)
            break;

        HNEEDBITS(op);
        unsigned length = t->value + (unsigned(bb) & LowBitMasks[op]);
        HDROPBITS(op);

        // A length code with no distance code to follow it.
        if (!td)
            LEAVE(1);
        HNEEDBITS(bd);
        t = td + (unsigned(bb) & md);
        op = t->op;
        while (op > 16) {
            if (op == OpInvalid)
                LEAVE(1);
            HDROPBITS(t->bits);
            op -= 16;
            HNEEDBITS(op);
            t = t->next + (unsigned(bb) & LowBitMasks[op]);
            op = t->op;
        }
        HDROPBITS(t->bits);
        HNEEDBITS(op);
        unsigned d = w - t->value - (unsigned(bb) & LowBitMasks[op]);
        HDROPBITS(op);

        // A distance is not checked against what this entry has made: the window holds
        // zeros or an earlier entry's bytes there.
        do {
            d &= WindowSize - 1;
            unsigned chunk = WindowSize - (d > w ? d : w);
            if (chunk > length)
                chunk = length;
            length -= chunk;
            // Long copies without overlap go as one block. Otherwise the copy goes front to
            // back and writes only the chunk's own bytes, never past it: the bytes ahead of
            // the chunk are the oldest of the window and a later distance may still reach
            // them. Pieces of 8 (or 4, or single) bytes are used while source and destination lie at
            // least that far apart; the last piece ends at the chunk's end and so overlaps
            // the one before it, writing some bytes again with the values they already have.
            // A source a little way behind the destination (a distance of 1 to 7) repeats
            // with that period: after the first bytes, the source can be taken a whole
            // number of periods further back, at least 8 bytes behind.
            unsigned gap = w - d;
            if (gap - 1 < 7 && chunk >= 16) {
                unsigned period = gap * ((8 + gap - 1) / gap);
                for (unsigned lead = period - gap; lead > 0; lead--, chunk--)
                    window[w++] = window[d++];
                d = w - period;
                gap = period;
            }
            if (chunk >= 64 && gap >= chunk) {
                memmove(window + w, window + d, chunk);
                w += chunk;
                d += chunk;
                chunk = 0;
            } else if (gap >= 8 && gap <= 0u - 8) {
                if (chunk >= 8) {
                    unsigned end = w + chunk;
                    for (; chunk > 8; chunk -= 8, w += 8, d += 8)
                        Copy8(window + w, window + d);
                    Copy8(window + end - 8, window + d + chunk - 8);
                    w = end;
                    d += chunk;
                    chunk = 0;
                } else if (chunk >= 4) {
                    Copy4(window + w, window + d);
                    Copy4(window + w + chunk - 4, window + d + chunk - 4);
                    w += chunk;
                    d += chunk;
                    chunk = 0;
                } else {
                    // 1 to 3 bytes: the first, the middle and the last, some of them twice.
                    window[w] = window[d];
                    window[w + chunk / 2] = window[d + chunk / 2];
                    window[w + chunk - 1] = window[d + chunk - 1];
                    w += chunk;
                    d += chunk;
                    chunk = 0;
                }
            }
            for (; chunk > 0; chunk--)
                window[w++] = window[d++];
            if (w == WindowSize) {
                FlushWindow(WindowSize);
                w = 0;
            }
        } while (length);
    }

    SYNC_INPUT();
    BitBuffer = uint32_t(bb & ((uint64_t(1) << k) - 1));
    BitCount = k;
    WindowPos = w;
    return 0;
}

int CopyStoredBlock()
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    unsigned w = WindowPos;

    unsigned n = k & 7;
    DROPBITS(n);
    NEEDBITS(16);
    n = b & 0xffff;
    DROPBITS(16);
    NEEDBITS(16);
    if (n != (~b & 0xffff))
        return 1;
    DROPBITS(16);
    // Whole bytes still in the bit buffer come first; the rest are taken from the input
    // a run at a time, as NextByte would hand them over one by one.
    while (n > 0 && k >= 8) {
        EMIT(uint8_t(b));
        DROPBITS(8);
        n--;
    }
    while (n > 0) {
        if (InputCount == 0) {
            NEEDBITS(8);
            EMIT(uint8_t(b));
            DROPBITS(8);
            n--;
            continue;
        }
        unsigned run = n < InputCount ? n : InputCount;
        if (run > WindowSize - w)
            run = WindowSize - w;
        memcpy(SlideWindow + w, InputPos, run);
        InputPos += run;
        InputCount -= run;
        n -= run;
        w += run;
        if (w == WindowSize) {
            FlushWindow(WindowSize);
            w = 0;
        }
    }

    BitBuffer = b;
    BitCount = k;
    WindowPos = w;
    return 0;
}

int DecodeFixedBlock()
{
    unsigned lengths[288];
    for (unsigned i = 0; i < 144; i++)
        lengths[i] = 8;
    for (unsigned i = 144; i < 256; i++)
        lengths[i] = 9;
    for (unsigned i = 256; i < 280; i++)
        lengths[i] = 7;
    for (unsigned i = 280; i < 288; i++)
        lengths[i] = 8;
    int bl = 7;
    int result = BuildDecodeTables(lengths, 288, 257, LengthBase, LengthExtra,
                                   &BlockTables[LiteralSlot], &bl);
    if (result != 0)
        return result;

    for (unsigned i = 0; i < 30; i++)
        lengths[i] = 5;
    int bd = 5;
    // 30 five-bit codes leave 2 patterns free: incomplete, as expected.
    result = BuildDecodeTables(lengths, 30, 0, DistanceBase, DistanceExtra,
                               &BlockTables[DistanceSlot], &bd);
    if (result > 1)
        return result;

    return DecodeHuffmanData(BlockTables[LiteralSlot], BlockTables[DistanceSlot], bl, bd) ? 1 : 0;
}

int DecodeDynamicBlock()
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    unsigned lengths[286 + 30];

    NEEDBITS(5);
    unsigned nl = 257 + (b & 0x1f);
    DROPBITS(5);
    NEEDBITS(5);
    unsigned nd = 1 + (b & 0x1f);
    DROPBITS(5);
    NEEDBITS(4);
    unsigned nb = 4 + (b & 0xf);
    DROPBITS(4);
    if (nl > 286 || nd > 30)
        return 1;

    for (unsigned j = 0; j < nb; j++) {
        NEEDBITS(3);
        lengths[CodeLengthOrder[j]] = b & 7;
        DROPBITS(3);
    }
    for (unsigned j = nb; j < 19; j++)
        lengths[CodeLengthOrder[j]] = 0;

    int bl = 7;
    int result = BuildDecodeTables(lengths, 19, 19, nullptr, nullptr,
                                   &BlockTables[CodeLengthSlot], &bl);
    if (result != 0)
        return result;
    const CodeEntry *tl = BlockTables[CodeLengthSlot];
    // No code-length code at all: the lengths cannot be read.
    if (!tl)
        return 1;

    const unsigned n = nl + nd;
    const unsigned m = LowBitMasks[bl];
    unsigned i = 0;
    unsigned last = 0;
    while (i < n) {
        NEEDBITS(bl);
        const CodeEntry *entry = tl + (b & m);
        DROPBITS(entry->bits);
        unsigned j = entry->value;
        if (j < 16) {
            lengths[i++] = last = j;
            continue;
        }
        unsigned count, repeated;
        if (j == 16) {
            NEEDBITS(2);
            count = 3 + (b & 3);
            DROPBITS(2);
            repeated = last;
        } else if (j == 17) {
            NEEDBITS(3);
            count = 3 + (b & 7);
            DROPBITS(3);
            repeated = last = 0;
        } else {
            NEEDBITS(7);
            count = 11 + (b & 0x7f);
            DROPBITS(7);
            repeated = last = 0;
        }
        if (i + count > n)
            return 1;
        while (count--)
            lengths[i++] = repeated;
    }
    ReleaseSlot(CodeLengthSlot);
    BitBuffer = b;
    BitCount = k;

    bl = LiteralLookupBits;
    result = BuildDecodeTables(lengths, nl, 257, LengthBase, LengthExtra,
                               &BlockTables[LiteralSlot], &bl);
    if (result != 0)
        return result;
    int bd = DistanceLookupBits;
    result = BuildDecodeTables(lengths + nl, nd, 0, DistanceBase, DistanceExtra,
                               &BlockTables[DistanceSlot], &bd);
    if (result != 0)
        return result;

    return DecodeHuffmanData(BlockTables[LiteralSlot], BlockTables[DistanceSlot], bl, bd) ? 1 : 0;
}

int DecodeBlock(int *last)
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    NEEDBITS(1);
    *last = int(b & 1);
    DROPBITS(1);
    NEEDBITS(2);
    unsigned type = b & 3;
    DROPBITS(2);
    BitBuffer = b;
    BitCount = k;

    int result;
    switch (type) {
    case 2: result = DecodeDynamicBlock(); break;
    case 0: result = CopyStoredBlock(); break;
    case 1: result = DecodeFixedBlock(); break;
    default: return 2;
    }
    ReleaseBlockTables();
    return result;
}

}  // namespace

void ReleaseBlockTables()
{
    ReleaseSlot(LiteralSlot);
    ReleaseSlot(DistanceSlot);
    ReleaseSlot(CodeLengthSlot);
}

int Inflate()
{
    WindowPos = 0;
    BitCount = 0;
    BitBuffer = 0;
    BytesPastEnd = 0;
    int last;
    do {
        int result = DecodeBlock(&last);
        if (result != 0)
            return result;
    } while (!last);
    // The final block took bits that the data do not have.
    if (BytesPastEnd * 8 > BitCount)
        return 1;
    FlushWindow(WindowPos);
    return 0;
}
