// The reference Deflate decoder: the engine's decoding rules taken one step at a time,
// with a 32-bit bit buffer filled a byte at a time and tables as chains of heap blocks.
// It exists to be compared with the engine's fast decoder, never to be fast.
#include "tests/reference/reference_inflate.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct CodeEntry {
    uint8_t op;
    uint8_t bits;
    union {
        uint16_t value;
        CodeEntry *next;
    };
};

const uint16_t LowBitMasks[17] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000f, 0x001f,
                                  0x003f, 0x007f, 0x00ff, 0x01ff, 0x03ff, 0x07ff,
                                  0x0fff, 0x1fff, 0x3fff, 0x7fff, 0xffff};
const unsigned CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                      11, 4, 12, 3, 13, 2, 14, 1, 15};
const uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19, 23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0, 0};
const uint16_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
const uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                   33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint16_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const int LiteralLookupBits = 9;
const int DistanceLookupBits = 6;

// The end-of-data rules: at the end of the data the slot's byte is taken again, at
// most twice; a third time ends the stream as bad data. A stream whose final block
// took bits that the data do not have is bad data, and so is a full window that such
// bits helped to make: it is not handed on.
const unsigned MaxBytesPastEnd = 2;

// The decoder's state.
const unsigned char *Data;
size_t DataSize, DataPos;
unsigned char *Window;
uint16_t *ByteSlot;
std::string *Output;
uint32_t BitBuffer;
unsigned BitCount;
unsigned WindowPos;
unsigned BytesPastEnd;
// The code-length tables of the block being read, released when the block ends however
// it ends (a cut stream leaves them from inside the length loop).
CodeEntry *CodeLengthTables;

int NextByte(uint16_t *slot)
{
    if (DataPos == DataSize)
        return 0;
    *slot = Data[DataPos++];
    return 8;
}

void FlushWindow(unsigned count)
{
    Output->append(reinterpret_cast<const char *>(Window), count);
}

// Bit input on the block operations' copies b and k; a failed fetch returns 1.
#define NEEDBITS(n)                                                              \
    do {                                                                         \
        while (k < unsigned(n)) {                                                \
            if (NextByte(ByteSlot) == 0 && ++BytesPastEnd > MaxBytesPastEnd)     \
                return 1;                                                        \
            b |= uint32_t(*ByteSlot) << k;                                       \
            k += 8;                                                              \
        }                                                                        \
    } while (0)
#define DROPBITS(n) \
    do {            \
        b >>= (n);  \
        k -= (n);   \
    } while (0)

// Bits of the data that have been used up beyond its end.
bool UsedBitsPastEnd(unsigned k)
{
    return BytesPastEnd * 8 > k;
}

void FreeDecodeTables(CodeEntry *t)
{
    while (t) {
        CodeEntry *block = t - 1;
        t = block->next;
        free(block);
    }
}

int BuildDecodeTables(const unsigned *b, unsigned n, unsigned s, const uint16_t *bases,
                      const uint16_t *extras, CodeEntry **handle, int *width)
{
    *handle = nullptr;
    // 1. Count the codes of each length.
    int c[17] = {};
    for (unsigned i = 0; i < n; i++)
        c[b[i]]++;
    // 2. No codes at all.
    if (c[0] == int(n)) {
        *handle = nullptr;
        *width = 0;
        return 0;
    }
    // 3. Shortest and longest length; the width between them.
    int kmin = 1;
    while (c[kmin] == 0)
        kmin++;
    int g = 16;
    while (c[g] == 0)
        g--;
    int L = *width;
    if (L < kmin)
        L = kmin;
    if (L > g)
        L = g;
    *width = L;
    // 4. Completeness; the free patterns become placeholders of length g.
    int y = 1 << kmin;
    for (int k = kmin; k < g; k++) {
        y -= c[k];
        if (y < 0)
            return 2;
        y *= 2;
    }
    y -= c[g];
    if (y < 0)
        return 2;
    c[g] += y;
    // 5. The symbols in code order.
    unsigned list[288];
    unsigned listed = 0;
    for (int k = 1; k <= 16; k++)
        for (unsigned v = 0; v < n; v++)
            if (int(b[v]) == k)
                list[listed++] = v;
    unsigned placed = 0;
    // 6. Walk the codes.
    unsigned i = 0;
    int h = -1;
    int w = -L;
    CodeEntry *u[17] = {};
    unsigned x[17] = {};
    unsigned z = 0;
    CodeEntry **link = handle;
    *handle = nullptr;
    CodeEntry r;
    r.op = 0;
    r.bits = 0;
    r.value = 0;
    for (int k = kmin; k <= g; k++) {
        for (int a = c[k] - 1; a >= 0; a--) {
            // a. New tables while the code reaches beyond the current level.
            while (k > w + L) {
                h += 1;
                w += L;
                int zmax = g - w < L ? g - w : L;
                int j = k - w;
                if ((1 << j) > a + 1) {
                    int f = (1 << j) - (a + 1);
                    for (j = j + 1; j < zmax; j++) {
                        f *= 2;
                        if (f <= c[w + j])
                            break;
                        f -= c[w + j];
                    }
                }
                z = 1u << j;
                CodeEntry *block = static_cast<CodeEntry *>(malloc((z + 1) * sizeof(CodeEntry)));
                if (!block)
                    abort();
                block->next = nullptr;
                *link = block + 1;
                link = &block->next;
                u[h] = block + 1;
                if (h > 0) {
                    x[h] = i;
                    CodeEntry up;
                    up.op = uint8_t(16 + j);
                    up.bits = uint8_t(L);
                    up.next = u[h];
                    u[h - 1][i >> (w - L)] = up;
                }
            }
            // b. The code's entry.
            r.bits = uint8_t(k - w);
            if (placed == listed) {
                r.op = 99;
            } else {
                unsigned v = list[placed++];
                if (v < s) {
                    r.op = v < 256 ? 16 : 15;
                    r.value = uint16_t(v);
                } else {
                    r.op = uint8_t(extras[v - s] & 0xff);
                    r.value = bases[v - s];
                }
            }
            // c. Into every index that holds the code.
            for (unsigned at = i >> w; at < z; at += 1u << (k - w))
                u[h][at] = r;
            // d. The next code, in reversed bit order.
            unsigned bit = 1u << (k - 1);
            while (i & bit) {
                i &= ~bit;
                bit >>= 1;
            }
            i |= bit;
            // e. Back to the level the next code belongs to.
            while ((i & ((1u << w) - 1)) != x[h]) {
                h -= 1;
                w -= L;
            }
        }
    }
    // 8.
    return (y > 0 && g != 1) ? 1 : 0;
}

// Emits one byte; a full window goes to the output.
#define EMIT(byte)                                  \
    do {                                            \
        Window[w++] = (byte);                       \
        if (w == ReferenceWindowSize) {             \
            if (UsedBitsPastEnd(k))                 \
                return 1;                           \
            FlushWindow(ReferenceWindowSize);       \
            w = 0;                                  \
        }                                           \
    } while (0)

int DecodeHuffmanData(const CodeEntry *t1, const CodeEntry *t2, int l1, int l2)
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    unsigned w = WindowPos;
    if (!t1)
        return 1;
    for (;;) {
        // 1. A literal/length code.
        NEEDBITS(l1);
        const CodeEntry *t = t1 + (b & LowBitMasks[l1]);
        while (t->op > 16) {
            if (t->op == 99)
                return 1;
            DROPBITS(t->bits);
            unsigned e = t->op - 16u;
            NEEDBITS(e);
            t = t->next + (b & LowBitMasks[e]);
        }
        DROPBITS(t->bits);
        // 2. A literal.
        if (t->op == 16) {
            EMIT(uint8_t(t->value));
            continue;
        }
        // 3. End of block.
        if (t->op == 15)
            break;
        // 4. A length.
        unsigned op = t->op;
        NEEDBITS(op);
        unsigned length = t->value + (b & LowBitMasks[op]);
        DROPBITS(op);
        // 5. Its distance.
        if (!t2)
            return 1;
        NEEDBITS(l2);
        t = t2 + (b & LowBitMasks[l2]);
        while (t->op > 16) {
            if (t->op == 99)
                return 1;
            DROPBITS(t->bits);
            unsigned e = t->op - 16u;
            NEEDBITS(e);
            t = t->next + (b & LowBitMasks[e]);
        }
        DROPBITS(t->bits);
        op = t->op;
        NEEDBITS(op);
        unsigned d = w - t->value - (b & LowBitMasks[op]);
        DROPBITS(op);
        // 6. The copy, a byte at a time, split at the window's end.
        while (length > 0) {
            d &= ReferenceWindowSize - 1;
            unsigned chunk = ReferenceWindowSize - (d > w ? d : w);
            if (chunk > length)
                chunk = length;
            length -= chunk;
            for (; chunk > 0; chunk--)
                Window[w++] = Window[d++];
            if (w == ReferenceWindowSize) {
                if (UsedBitsPastEnd(k))
                    return 1;
                FlushWindow(ReferenceWindowSize);
                w = 0;
            }
        }
    }
    BitBuffer = b;
    BitCount = k;
    WindowPos = w;
    return 0;
}

int CopyStoredBlock()
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    unsigned w = WindowPos;
    // 1. To the byte boundary.
    unsigned n = k & 7;
    DROPBITS(n);
    // 2., 3. LEN and NLEN.
    NEEDBITS(16);
    n = b & 0xffff;
    DROPBITS(16);
    NEEDBITS(16);
    if (n != (~b & 0xffff))
        return 1;
    DROPBITS(16);
    // 4. The bytes.
    while (n-- > 0) {
        NEEDBITS(8);
        EMIT(uint8_t(b));
        DROPBITS(8);
    }
    BitBuffer = b;
    BitCount = k;
    WindowPos = w;
    return 0;
}

int DecodeFixedBlock()
{
    unsigned lengths[288];
    for (unsigned i = 0; i < 288; i++)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    CodeEntry *t1, *t2;
    int l1 = 7;
    int result = BuildDecodeTables(lengths, 288, 257, LengthBase, LengthExtra, &t1, &l1);
    if (result != 0)
        return result;
    for (unsigned i = 0; i < 30; i++)
        lengths[i] = 5;
    int l2 = 5;
    result = BuildDecodeTables(lengths, 30, 0, DistanceBase, DistanceExtra, &t2, &l2);
    if (result > 1) {
        FreeDecodeTables(t1);
        return result;
    }
    result = DecodeHuffmanData(t1, t2, l1, l2);
    FreeDecodeTables(t1);
    FreeDecodeTables(t2);
    return result ? 1 : 0;
}

int DecodeDynamicBlock()
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    unsigned lengths[286 + 30];
    // 1., 2. The table sizes.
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
    // 3. The code-length code's lengths.
    for (unsigned j = 0; j < nb; j++) {
        NEEDBITS(3);
        lengths[CodeLengthOrder[j]] = b & 7;
        DROPBITS(3);
    }
    for (unsigned j = nb; j < 19; j++)
        lengths[CodeLengthOrder[j]] = 0;
    // 4. Its tables.
    CodeEntry *tl;
    int bl = 7;
    int result = BuildDecodeTables(lengths, 19, 19, nullptr, nullptr, &tl, &bl);
    CodeLengthTables = tl;
    if (result != 0)
        return result;
    // A code-length code without a table cannot be read.
    if (!tl)
        return 1;
    // 5. The literal/length and distance lengths.
    unsigned n = nl + nd;
    unsigned i = 0;
    unsigned last = 0;
    while (i < n) {
        NEEDBITS(bl);
        const CodeEntry *t = tl + (b & LowBitMasks[bl]);
        DROPBITS(t->bits);
        unsigned j = t->value;
        if (j < 16) {
            lengths[i++] = j;
            last = j;
            continue;
        }
        unsigned count, value;
        if (j == 16) {
            NEEDBITS(2);
            count = 3 + (b & 3);
            DROPBITS(2);
            value = last;
        } else if (j == 17) {
            NEEDBITS(3);
            count = 3 + (b & 7);
            DROPBITS(3);
            value = last = 0;
        } else {
            NEEDBITS(7);
            count = 11 + (b & 0x7f);
            DROPBITS(7);
            value = last = 0;
        }
        if (i + count > n)
            return 1;
        while (count-- > 0)
            lengths[i++] = value;
    }
    // 6.
    FreeDecodeTables(tl);
    CodeLengthTables = nullptr;
    BitBuffer = b;
    BitCount = k;
    // 7., 8. The two codes.
    CodeEntry *t1, *t2;
    int l1 = LiteralLookupBits;
    result = BuildDecodeTables(lengths, nl, 257, LengthBase, LengthExtra, &t1, &l1);
    if (result != 0) {
        if (result == 1)
            FreeDecodeTables(t1);
        return result;
    }
    int l2 = DistanceLookupBits;
    result = BuildDecodeTables(lengths + nl, nd, 0, DistanceBase, DistanceExtra, &t2, &l2);
    if (result != 0) {
        if (result == 1)
            FreeDecodeTables(t2);
        FreeDecodeTables(t1);
        return result;
    }
    // 9.
    result = DecodeHuffmanData(t1, t2, l1, l2);
    FreeDecodeTables(t1);
    FreeDecodeTables(t2);
    return result ? 1 : 0;
}

int DecodeBlock(int *final)
{
    uint32_t b = BitBuffer;
    unsigned k = BitCount;
    NEEDBITS(1);
    *final = int(b & 1);
    DROPBITS(1);
    NEEDBITS(2);
    unsigned type = b & 3;
    DROPBITS(2);
    BitBuffer = b;
    BitCount = k;
    int result = 2;
    if (type == 2)
        result = DecodeDynamicBlock();
    else if (type == 0)
        result = CopyStoredBlock();
    else if (type == 1)
        result = DecodeFixedBlock();
    FreeDecodeTables(CodeLengthTables);
    CodeLengthTables = nullptr;
    return result;
}

}  // namespace

int ReferenceInflate(const unsigned char *data, size_t size,
                     unsigned char window[ReferenceWindowSize], uint16_t *slot,
                     std::string *output)
{
    Data = data;
    DataSize = size;
    DataPos = 0;
    Window = window;
    ByteSlot = slot;
    Output = output;
    output->clear();
    WindowPos = 0;
    BitCount = 0;
    BitBuffer = 0;
    BytesPastEnd = 0;
    int final;
    do {
        int result = DecodeBlock(&final);
        if (result != 0)
            return result;
    } while (!final);
    if (UsedBitsPastEnd(BitCount))
        return 1;
    FlushWindow(WindowPos);
    return 0;
}
