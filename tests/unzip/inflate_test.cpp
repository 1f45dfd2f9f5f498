// Inflate on hand-assembled bit streams (exact result codes for every kind of bad data)
// and on zlib's output (round trips across the window's end, cut streams). The same cases
// run in both builds: natively and, as the i686 engine with its 32-bit bit buffer, under
// Wine.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/reference/reference_inflate.h"
#include "tests/unzip/harness.h"
#include "unzip/engine.h"
#include "tools/cxzip/zipwriter.h"

namespace {

void FixedLiteral(BitWriter &w, int symbol)
{
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xc0 + symbol - 280, 8);
}

void FixedHeader(BitWriter &w, bool final)
{
    w.Bits(final ? 1 : 0, 1);
    w.Bits(1, 2);
}

// Code-length code with 16 four-bit codes: lengths 0..12 and the three repeat symbols.
std::vector<int> StandardCodeLengthCode()
{
    std::vector<int> cl(19, 0);
    for (int s = 0; s <= 12; s++)
        cl[s] = 4;
    cl[16] = cl[17] = cl[18] = 4;
    return cl;
}

// Writes the symbols with the canonical codes of `lengths`.
void Symbols(BitWriter &w, const std::vector<int> &lengths, const std::vector<int> &symbols)
{
    std::vector<uint32_t> codes = CanonicalCodes(lengths);
    for (int s : symbols)
        w.Code(codes[s], lengths[s]);
}

// A dynamic block over 258 literal/length and `nd` distance symbols with the given
// lengths (unset ones 0), lengths written plainly, then `data` symbols.
std::string SmallDynamic(const std::vector<std::pair<int, int>> &lit, std::vector<int> dist,
                         const std::vector<int> &data, const std::vector<int> &distData = {})
{
    std::vector<int> litLengths(258, 0);
    for (auto &p : lit)
        litLengths[p.first] = p.second;
    std::vector<int> all = litLengths;
    all.insert(all.end(), dist.begin(), dist.end());
    BitWriter w;
    DynamicHeader(w, true, 1, int(dist.size()) - 1, StandardCodeLengthCode(), PlainLengths(all));
    std::vector<uint32_t> litCodes = CanonicalCodes(litLengths);
    std::vector<uint32_t> distCodes = CanonicalCodes(dist);
    size_t nextDistance = 0;
    for (int s : data) {
        w.Code(litCodes[s], litLengths[s]);
        if (s > 256 && nextDistance < distData.size()) {
            int d = distData[nextDistance++];
            // A one-bit pattern outside the code is written as its raw bit.
            if (d < 0)
                w.Bits(1, 1);
            else
                w.Code(distCodes[d], dist[d]);
        }
    }
    return w.Bytes();
}

struct StreamCase {
    const char *what;
    std::string stream;
    int result;
    std::string output;  // checked when result is 0
};

std::vector<StreamCase> HandMadeCases()
{
    std::vector<StreamCase> cases;
    BitWriter w;

    w = BitWriter();
    w.Bits(1, 1), w.Bits(0, 2), w.AlignToByte(), w.Bits(0, 16), w.Bits(0xffff, 16);
    cases.push_back({"stored block of length 0", w.Bytes(), 0, ""});

    w = BitWriter();
    w.Bits(1, 1), w.Bits(0, 2), w.AlignToByte(), w.Bits(2, 16), w.Bits(0xfffe, 16);
    cases.push_back({"stored block whose NLEN is not LEN's complement", w.Bytes() + "ab", 1, ""});

    w = BitWriter();
    FixedHeader(w, false), FixedLiteral(w, 'a'), FixedLiteral(w, 256);
    w.Bits(1, 1), w.Bits(0, 2), w.AlignToByte(), w.Bits(2, 16), w.Bits(0xfffd, 16);
    w.Bits('b', 8), w.Bits('c', 8);
    cases.push_back({"stored block after a fixed block ending inside a byte", w.Bytes(), 0, "abc"});

    w = BitWriter();
    w.Bits(1, 1), w.Bits(3, 2);
    cases.push_back({"block type 3", w.Bytes(), 2, ""});

    w = BitWriter();
    FixedHeader(w, true), FixedLiteral(w, 'x'), FixedLiteral(w, 0xe9), FixedLiteral(w, 256);
    cases.push_back({"fixed block of literals", w.Bytes(), 0, "x\xe9"});

    for (int code : {286, 287}) {
        w = BitWriter();
        FixedHeader(w, true), FixedLiteral(w, 'x'), FixedLiteral(w, code), w.Bits(0, 5);
        cases.push_back({code == 286 ? "fixed length code 286" : "fixed length code 287", w.Bytes(), 1, ""});
    }
    for (int code : {30, 31}) {
        w = BitWriter();
        FixedHeader(w, true), FixedLiteral(w, 'x'), FixedLiteral(w, 257), w.Code(code, 5);
        cases.push_back({code == 30 ? "fixed distance code 30" : "fixed distance code 31", w.Bytes(), 1, ""});
    }

    w = BitWriter();
    FixedHeader(w, true), FixedLiteral(w, 'x'), FixedLiteral(w, 285), w.Code(0, 5);
    FixedLiteral(w, 256);
    cases.push_back({"length 258 at distance 1", w.Bytes(), 0, std::string(259, 'x')});

    w = BitWriter();
    FixedHeader(w, true), FixedLiteral(w, 258), w.Code(1, 5), FixedLiteral(w, 256);
    cases.push_back({"distance before the entry's first byte copies the window's zeros",
                     w.Bytes(), 0, std::string(4, '\0')});

    {
        // HLIT 29 and HDIST 29: 226 eight-bit and 60 nine-bit literal/length codes, 2
        // four-bit and 28 five-bit distance codes; both complete.
        std::vector<int> lit(286), dist(30);
        for (int s = 0; s < 286; s++)
            lit[s] = s < 226 ? 8 : 9;
        for (int s = 0; s < 30; s++)
            dist[s] = s < 2 ? 4 : 5;
        std::vector<int> all = lit;
        all.insert(all.end(), dist.begin(), dist.end());
        w = BitWriter();
        DynamicHeader(w, true, 29, 29, StandardCodeLengthCode(), PlainLengths(all));
        Symbols(w, lit, {'A', 'B', 256});
        cases.push_back({"HLIT 29 and HDIST 29", w.Bytes(), 0, "AB"});
    }

    w = BitWriter();
    w.Bits(1, 1), w.Bits(2, 2), w.Bits(30, 5), w.Bits(0, 5), w.Bits(0, 4), w.Bits(0, 32);
    cases.push_back({"HLIT 30", w.Bytes(), 1, ""});
    w = BitWriter();
    w.Bits(1, 1), w.Bits(2, 2), w.Bits(0, 5), w.Bits(30, 5), w.Bits(0, 4), w.Bits(0, 32);
    cases.push_back({"HDIST 30", w.Bytes(), 1, ""});

    {
        // Lengths of 'A' and end of block 1, distances none: the sequence opens with a 16.
        std::vector<LengthSymbol> seq = {{16, 0}, {18, 62 - 11}, {1, 0}, {18, 127 - 11},
                                         {18, 63 - 11}, {1, 0}, {17, 0}};
        std::vector<int> lit(257, 0);
        lit['A'] = lit[256] = 1;
        w = BitWriter();
        DynamicHeader(w, true, 0, 2, StandardCodeLengthCode(), seq);
        Symbols(w, lit, {'A', 'A', 256});
        cases.push_back({"repeat 16 first, a repeat ending at nl + nd, no distance code",
                         w.Bytes(), 0, "AA"});

        seq.back() = {17, 1};
        w = BitWriter();
        DynamicHeader(w, true, 0, 2, StandardCodeLengthCode(), seq);
        cases.push_back({"repeat running past nl + nd", w.Bytes() + std::string(4, '\0'), 1, ""});
    }

    {
        // The code-length code is one code of one bit (symbol 1): both patterns read as 1,
        // so every length is 1 and the literal/length code is oversubscribed.
        std::vector<int> cl(19, 0);
        cl[1] = 1;
        w = BitWriter();
        w.Bits(1, 1), w.Bits(2, 2), w.Bits(0, 5), w.Bits(0, 5), w.Bits(15, 4);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int j = 0; j < 19; j++)
            w.Bits(cl[order[j]], 3);
        for (int i = 0; i < 258; i++)
            w.Bits(i & 1, 1);
        cases.push_back({"single one-bit code-length code, both patterns", w.Bytes(), 2, ""});

        std::vector<int> none(19, 0);
        w = BitWriter();
        DynamicHeader(w, true, 0, 0, none, {});
        cases.push_back({"code-length code without any code", w.Bytes() + std::string(8, '\0'), 1, ""});
    }

    cases.push_back({"single one-bit distance code, its pattern",
                     SmallDynamic({{'A', 1}, {256, 2}, {257, 2}}, {1}, {'A', 257, 256}, {0}), 0,
                     "AAAA"});
    cases.push_back({"single one-bit distance code, the free pattern",
                     SmallDynamic({{'A', 1}, {256, 2}, {257, 2}}, {1}, {'A', 257, 256}, {-1}), 1,
                     ""});
    cases.push_back({"oversubscribed literal/length code",
                     SmallDynamic({{'A', 1}, {'B', 1}, {256, 1}}, {1}, {'A', 256}), 2, ""});
    cases.push_back({"incomplete literal/length code",
                     SmallDynamic({{'A', 2}, {256, 2}}, {1}, {'A', 256}), 1, ""});
    cases.push_back({"literal/length code without any code",
                     SmallDynamic({}, {1}, {}) + std::string(4, '\0'), 1, ""});
    cases.push_back({"length code where the distance code has none",
                     SmallDynamic({{'A', 1}, {256, 2}, {257, 2}}, {0}, {'A', 257, 256}), 1, ""});

    w = BitWriter();
    FixedHeader(w, false), FixedLiteral(w, 'a'), FixedLiteral(w, 256);
    cases.push_back({"data end before the final block", w.Bytes(), 1, ""});
    return cases;
}

TEST(Inflate, HandMadeStreamsGiveTheirExactResult)
{
    for (const StreamCase &c : HandMadeCases()) {
        std::string out;
        EXPECT_EQ(InflateStream(c.stream, &out), c.result) << c.what;
        if (c.result == 0)
            EXPECT_EQ(out, c.output) << c.what;
    }
}

std::string ProgramLikeData(size_t size, uint32_t seed)
{
    std::string data;
    const char *words[] = {"mov eax, ", "push ", "call ", "Corvex ", "\x00\x00\x00", "\xff\xfe", "ret\n"};
    while (data.size() < size) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 5 == 0)
            data.push_back(char(seed >> 8));
        else
            data += words[(seed >> 16) % 7];
    }
    data.resize(size);
    return data;
}

TEST(Inflate, RoundTripsZlibStreamsAcrossTheWindowEnd)
{
    for (size_t size : {size_t(0), size_t(1), size_t(32767), size_t(32768), size_t(32769),
                        size_t(300000)}) {
        for (int level : {0, 1, 9}) {
            std::string data = ProgramLikeData(size, uint32_t(size) + level);
            std::string out;
            EXPECT_EQ(InflateStream(DeflateRaw(data, level), &out), InflateDone) << size << " " << level;
            EXPECT_TRUE(out == data) << size << " " << level;
        }
    }
}

TEST(Inflate, EveryCutOfAStreamFails)
{
    std::string stream = DeflateRaw(ProgramLikeData(5000, 7), 9);
    for (size_t cut = 0; cut < stream.size(); cut++)
        EXPECT_NE(InflateStream(stream.substr(0, cut), nullptr), InflateDone) << "cut at " << cut;
}

// A back-reference of `length` bytes at `distance` in a fixed block (RFC 1951, 3.2.5).
void FixedMatch(BitWriter &w, int length, int distance)
{
    static const int lengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                         6145, 8193, 12289, 16385, 24577};
    static const int distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int i = length == 258 ? 28 : 27;
    while (lengthBase[i] > length)
        i--;
    FixedLiteral(w, 257 + i);
    w.Bits(length - lengthBase[i], lengthExtra[i]);
    int j = 29;
    while (distanceBase[j] > distance)
        j--;
    w.Code(j, 5);
    w.Bits(distance - distanceBase[j], distanceExtra[j]);
}

// Back-references are copied in pieces for speed; every short and long distance, with
// every short length, also where the copy crosses the window's end, must give what a
// copy byte by byte gives.
TEST(Inflate, BackReferencesCopyLikeByteByByte)
{
    std::vector<int> distances;
    for (int d = 1; d <= 20; d++)
        distances.push_back(d);
    for (int d : {31, 32, 33, 63, 64, 65, 100, 1000, 32500, 32759, 32760, 32763, 32766, 32767, 32768})
        distances.push_back(d);
    std::vector<int> lengths;
    for (int l = 3; l <= 40; l++)
        lengths.push_back(l);
    for (int l : {63, 64, 65, 100, 129, 200, 257, 258})
        lengths.push_back(l);

    uint32_t seed = 1;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int prefix : {33000, 32768 - 100, 32768 - 7, 40000}) {
        BitWriter w;
        FixedHeader(w, true);
        std::string expected;
        for (int i = 0; i < prefix; i++) {
            int c = (next() >> 16) & 0xFF;
            if ((seed >> 8) % 3 == 0)
                c = 'a' + (seed >> 20) % 3;  // runs of few letters, as in real data
            FixedLiteral(w, c);
            expected.push_back(char(c));
        }
        auto match = [&](int length, int distance) {
            FixedMatch(w, length, distance);
            for (int k = 0; k < length; k++)
                expected.push_back(expected[expected.size() - distance]);
        };
        for (int distance : distances)
            for (int length : lengths) {
                for (int k = 0, literals = (next() >> 16) % 3; k < literals; k++) {
                    FixedLiteral(w, 'A' + k);
                    expected.push_back(char('A' + k));
                }
                match(length, distance);
            }
        // A long match at a short distance directly before one that reads the bytes just
        // past it: at distance 32768 - j they are the window's oldest, j bytes ahead, and
        // a copy that ran on past its match's end would have overwritten them.
        for (int j = 1; j <= 15; j++)
            for (int shortDistance : {1, 2, 3, 7, 8, 9, 16})
                for (int farLength : {3, 18, 258}) {
                    match(258, shortDistance);
                    match(farLength, 32768 - j);
                }
        FixedLiteral(w, 256);
        std::string out;
        ASSERT_EQ(InflateStream(w.Bytes(), &out), InflateDone) << "prefix " << prefix;
        ASSERT_EQ(out.size(), expected.size()) << "prefix " << prefix;
        size_t first = 0;
        while (first < out.size() && out[first] == expected[first])
            first++;
        EXPECT_EQ(first, out.size()) << "prefix " << prefix << ": first difference at " << first;
    }
}

// The header of a final dynamic block with 286 literal/length and 30 distance lengths,
// written plainly with a complete code-length code: lengths 0..12 of 4 bits, 13..15 and
// the repeat symbols of 5.
void FullDynamicHeader(BitWriter &w, const std::vector<int> &lit, const std::vector<int> &dist)
{
    std::vector<int> all = lit;
    all.insert(all.end(), dist.begin(), dist.end());
    std::vector<int> codeLengthCode(19, 4);
    for (int symbol = 13; symbol <= 18; symbol++)
        codeLengthCode[symbol] = 5;
    DynamicHeader(w, true, 29, 29, codeLengthCode, PlainLengths(all));
}

// A dynamic block whose distance codes 28 and 29 (13 extra bits each) have 15 bits, the
// longest: `pad` bits of literals first, so that the distance code and its extra bits
// fall at another place of the bit buffer in each stream. Its output is `expected`.
std::string LongestDistanceCodes(int pad, std::string *expected)
{
    std::vector<int> lit(286, 0);
    lit['a'] = lit['b'] = 2;
    lit['c'] = lit[256] = lit[257] = lit[285] = 3;  // 257: length 3; 285: length 258
    std::vector<int> dist(30, 0);
    for (int d = 0; d <= 13; d++)
        dist[d] = d + 1;
    dist[28] = dist[29] = 15;
    BitWriter w;
    FullDynamicHeader(w, lit, dist);
    std::vector<uint32_t> litCodes = CanonicalCodes(lit), distCodes = CanonicalCodes(dist);
    expected->clear();
    auto literal = [&](int c) {
        w.Code(litCodes[c], lit[c]);
        expected->push_back(char(c));
    };
    uint32_t seed = 7;
    for (int i = 0; i < 33000; i++) {
        seed = seed * 1103515245u + 12345u;
        literal("abc"[(seed >> 16) % 3]);
    }
    if (pad % 2)
        literal('c');
    for (int i = 0; i < ((pad % 2 ? pad - 3 : pad) & 63) / 2; i++)
        literal(i % 2 ? 'a' : 'b');
    for (int code : {29, 28})
        for (int extra : {0, 1, 4095, 4096, 8190, 8191})
            for (int symbol : {285, 257}) {
                w.Code(litCodes[symbol], lit[symbol]);
                w.Code(distCodes[code], dist[code]);
                w.Bits(extra, 13);
                int distance = (code == 29 ? 24577 : 16385) + extra;
                for (int k = 0; k < (symbol == 285 ? 258 : 3); k++)
                    expected->push_back((*expected)[expected->size() - distance]);
                literal('c');
            }
    w.Code(litCodes[256], lit[256]);
    return w.Bytes();
}

// Every bit alignment of a 15-bit distance code followed by its 13 extra bits: the bit
// buffer of either width must refill for them by the distance code's own fields.
TEST(Inflate, LongestDistanceCodesWithTheMostExtraBitsAtEveryAlignment)
{
    for (int pad = 0; pad < 64; pad++) {
        std::string expected, out;
        std::string stream = LongestDistanceCodes(pad, &expected);
        ASSERT_EQ(InflateStream(stream, &out), 0) << "pad " << pad;
        EXPECT_TRUE(out == expected) << "pad " << pad;
    }
}

TEST(Inflate, FailedTableAllocationGivesThree)
{
    BitWriter w;
    FixedHeader(w, true), FixedLiteral(w, 'x'), FixedLiteral(w, 256);
    // The run's three buffers are the first allocations; the literal/length and the
    // distance table come next.
    for (int which : {4, 5}) {
        SeamFailAllocationAt = which;
        testing::internal::CaptureStderr();
        EXPECT_EQ(InflateStream(w.Bytes(), nullptr), InflateNoMemory) << which;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n*** inflate out of memory *** ");
        SeamFailAllocationAt = 0;
    }
}

// The fast engine and the reference decoder on the same data from the same window and
// slot: the same result and the same bytes handed on.
void ExpectSameAsReference(const std::string &stream, const unsigned char *window,
                           const std::string &what)
{
    unsigned char referenceWindow[ReferenceWindowSize] = {};
    if (window)
        memcpy(referenceWindow, window, sizeof referenceWindow);
    uint16_t slot = ByteSlot;
    std::string expected;
    int expectedResult = ReferenceInflate(reinterpret_cast<const unsigned char *>(stream.data()),
                                          stream.size(), referenceWindow, &slot, &expected);
    std::string out;
    int result = InflateStream(stream, &out, window);
    EXPECT_EQ(result, expectedResult) << what;
    EXPECT_TRUE(out == expected) << what << ": " << out.size() << " bytes, reference "
                                 << expected.size();
}

std::vector<unsigned char> WindowOf(uint32_t seed)
{
    std::vector<unsigned char> w(ReferenceWindowSize);
    for (unsigned char &c : w) {
        seed = seed * 1103515245u + 12345u;
        c = (seed >> 29) ? 'a' + (seed >> 24) % 4 : uint8_t(seed >> 16);
    }
    return w;
}

TEST(InflateDifferential, HandMadeStreamsAndEveryCutOfThemAgreeWithTheReference)
{
    std::vector<unsigned char> window = WindowOf(5);
    for (const StreamCase &c : HandMadeCases())
        for (size_t cut = 0; cut <= c.stream.size(); cut++)
            for (const unsigned char *w : {static_cast<const unsigned char *>(nullptr),
                                           static_cast<const unsigned char *>(window.data())})
                ExpectSameAsReference(c.stream.substr(0, cut), w,
                                      std::string(c.what) + ", cut at " + std::to_string(cut));
}

TEST(InflateDifferential, ZlibStreamsAndTheirCutsAgreeWithTheReference)
{
    std::vector<unsigned char> window = WindowOf(9);
    for (size_t size : {size_t(1000), size_t(40000), size_t(100000)})
        for (int level : {0, 1, 6, 9}) {
            std::string stream = DeflateRaw(ProgramLikeData(size, uint32_t(size + level)), level);
            std::string what = std::to_string(size) + " level " + std::to_string(level);
            ExpectSameAsReference(stream, window.data(), what);
            for (size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 97)
                ExpectSameAsReference(stream.substr(0, cut), window.data(),
                                      what + " cut at " + std::to_string(cut));
            for (size_t cut = stream.size() > 40 ? stream.size() - 40 : 0; cut < stream.size(); cut++)
                ExpectSameAsReference(stream.substr(0, cut), nullptr,
                                      what + " cut at " + std::to_string(cut));
        }
}

// Distances that reach before the entry's first byte read the window's old bytes.
// Bytes of a steep distribution get literal codes of up to 15 bits: the fast loop's wide
// table then has sub-tables, and short entries (below its threshold) keep the careful
// table. Whole streams and cuts near their ends, on both sides of that threshold.
TEST(InflateDifferential, LongestCodesAgreeWithTheReference)
{
    std::vector<unsigned char> window = WindowOf(3);
    for (size_t size : {size_t(3000), size_t(20000), size_t(200000)}) {
        std::string data(size, '\0');
        uint32_t seed = uint32_t(size);
        for (char &c : data) {
            seed = seed * 1103515245u + 12345u;
            unsigned r = seed >> 8, k = 0;
            while ((r & 3) != 0 && k < 255)  // each byte value 3/4 as likely as the one before
                r >>= 2, k++, r |= (seed & 0x3u) << 22, seed = seed * 69069u + 1u;
            c = char(k);
        }
        for (int level : {1, 6}) {
            std::string stream = DeflateRaw(data, level);
            std::string what = std::to_string(size) + " level " + std::to_string(level);
            std::string out;
            EXPECT_EQ(InflateStream(stream, &out), InflateDone) << what;
            EXPECT_TRUE(out == data) << what;
            ExpectSameAsReference(stream, window.data(), what);
            for (size_t cut = stream.size() > 24 ? stream.size() - 24 : 0; cut < stream.size(); cut++)
                ExpectSameAsReference(stream.substr(0, cut), window.data(),
                                      what + " cut at " + std::to_string(cut));
        }
    }
}

TEST(InflateDifferential, LongestDistanceCodesAgreeWithTheReferenceAtEveryAlignment)
{
    std::vector<unsigned char> window = WindowOf(17);
    for (int pad = 0; pad < 64; pad++) {
        std::string expected;
        std::string stream = LongestDistanceCodes(pad, &expected);
        ExpectSameAsReference(stream, window.data(), "pad " + std::to_string(pad));
        ExpectSameAsReference(stream.substr(0, stream.size() - 3), window.data(),
                              "pad " + std::to_string(pad) + ", cut");
    }
}

// Lengths of a complete code of `symbols` codes drawn at random over `pool` symbols, of
// any shape up to 15 bits: leaves of a random tree split until there are enough of them,
// the deeper ones preferred now and then, so that long codes come in every number.
std::vector<int> RandomCompleteLengths(uint32_t &seed, int pool, int symbols)
{
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<int> depths = {1, 1};
    bool deep = next(2) == 0;
    while (int(depths.size()) < symbols) {
        size_t at = next(uint32_t(depths.size()));
        if (deep)  // the deepest leaf that can still be split
            for (size_t i = 0; i < depths.size(); i++)
                if (depths[i] < 15 && (depths[at] >= 15 || depths[i] > depths[at]))
                    at = i;
        if (depths[at] >= 15)
            continue;
        depths[at]++;
        depths.push_back(depths[at]);
        deep = next(3) == 0;
    }
    std::vector<int> lengths(pool, 0), order(pool);
    for (int i = 0; i < pool; i++)
        order[i] = i;
    for (int i = pool - 1; i > 0; i--)
        std::swap(order[i], order[next(uint32_t(i + 1))]);
    for (int i = 0; i < symbols; i++)
        lengths[order[i]] = depths[i];
    return lengths;
}

// Literal/length and distance codes of random shapes, long codes among them in every
// number and place: each symbol of both codes used, in a stream long enough for the fast
// loop's own table. The same result and bytes as the reference, whole and cut short.
TEST(InflateDifferential, CodesOfEveryShapeAgreeWithTheReference)
{
    std::vector<unsigned char> window = WindowOf(23);
    for (uint32_t round = 0; round < 60; round++) {
        uint32_t seed = round * 7919u + 1;
        std::vector<int> lit, dist;
        do
            lit = RandomCompleteLengths(seed, 286, 2 + int(seed >> 8) % 285);
        while (lit[256] == 0 || std::count(lit.begin(), lit.begin() + 256, 0) == 256);
        dist = RandomCompleteLengths(seed, 30, 2 + int(seed >> 8) % 29);
        BitWriter w;
        FullDynamicHeader(w, lit, dist);
        std::vector<uint32_t> litCodes = CanonicalCodes(lit), distCodes = CanonicalCodes(dist);
        std::vector<int> literals, lengthsUsed, distances;
        for (int s = 0; s < 286; s++)
            if (lit[s] && s != 256)
                (s < 256 ? literals : lengthsUsed).push_back(s);
        for (int d = 0; d < 30; d++)
            if (dist[d])
                distances.push_back(d);
        for (int i = 0; i < 20000 || i < int(literals.size()); i++) {
            int s = literals[i % literals.size()];
            w.Code(litCodes[s], lit[s]);
        }
        size_t matches = lengthsUsed.empty() ? 0 : std::max(lengthsUsed.size(), distances.size());
        for (size_t i = 0; i < matches; i++) {
            int s = lengthsUsed[i % lengthsUsed.size()], d = distances[i % distances.size()];
            w.Code(litCodes[s], lit[s]);
            w.Bits(uint32_t(i), s < 265 || s == 285 ? 0 : (s - 261) / 4);  // RFC 1951, 3.2.5
            w.Code(distCodes[d], dist[d]);
            w.Bits(uint32_t(i * 3), d < 4 ? 0 : (d - 2) / 2);
        }
        w.Code(litCodes[256], lit[256]);
        std::string stream = w.Bytes();
        std::string what = "round " + std::to_string(round);
        std::string out;
        EXPECT_EQ(InflateStream(stream, &out), InflateDone) << what;
        ExpectSameAsReference(stream, window.data(), what);
        ExpectSameAsReference(stream.substr(0, stream.size() - 2), window.data(), what + ", cut");
    }
}

TEST(InflateDifferential, DistancesBeforeTheFirstByteReadTheWindowAsTheReferenceDoes)
{
    std::vector<unsigned char> window = WindowOf(11);
    for (int distance : {1, 2, 7, 8, 100, 32767, 32768})
        for (int length : {3, 10, 258}) {
            BitWriter w;
            FixedHeader(w, true);
            FixedLiteral(w, 'q');
            FixedMatch(w, length, distance);
            FixedLiteral(w, 256);
            ExpectSameAsReference(w.Bytes(), window.data(),
                                  "distance " + std::to_string(distance));
        }
}

TEST(InflateDifferential, SeedCorpusAgreesWithTheReference)
{
    std::filesystem::path seeds = CX_INFLATE_SEEDS;
    if (!std::filesystem::exists(seeds))
        GTEST_SKIP() << "no seed corpus at " << seeds;
    std::vector<unsigned char> window = WindowOf(13);
    for (auto &e : std::filesystem::directory_iterator(seeds)) {
        std::string stream = ReadFile(e.path().string());
        ExpectSameAsReference(stream, nullptr, e.path().filename().string());
        ExpectSameAsReference(stream, window.data(), e.path().filename().string());
    }
}

// Every cut of every hand-made stream, with its exact result: one digit per cut length,
// from 0 bytes to the whole stream. Bytes taken again past the end of the data are
// limited to 2; a third ends the stream as bad data, which these figures pin down.
TEST(Inflate, EveryCutOfTheHandMadeStreamsGivesItsExactResult)
{
    // Each case's expectation under its name: digit k is the result of the first k bytes.
    const struct {
        const char *what;
        const char *results;
    } expected[] = {
        {"stored block of length 0",
         "111110"},
        {"stored block whose NLEN is not LEN's complement",
         "11111111"},
        {"stored block after a fixed block ending inside a byte",
         "1111111110"},
        {"block type 3",
         "12"},
        {"fixed block of literals",
         "11110"},
        {"fixed length code 286",
         "1111"},
        {"fixed length code 287",
         "1111"},
        {"fixed distance code 30",
         "1111"},
        {"fixed distance code 31",
         "1111"},
        {"length 258 at distance 1",
         "11110"},
        {"distance before the entry's first byte copies the window's zeros",
         "1110"},
        {"HLIT 29 and HDIST 29",
         "1111111122111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111110"},
        {"HLIT 30",
         "11111111"},
        {"HDIST 30",
         "11111111"},
        {"repeat 16 first, a repeat ending at nl + nd, no distance code",
         "111111112211111110"},
        {"repeat running past nl + nd",
         "111111112211111111111"},
        {"single one-bit code-length code, both patterns",
         "1111111111111111111111111111111111111111222"},
        {"code-length code without any code",
         "1111111111111111111"},
        {"single one-bit distance code, its pattern",
         "111111112211111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111110"},
        {"single one-bit distance code, the free pattern",
         "111111112211111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"},
        {"oversubscribed literal/length code",
         "11111111221111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111122"},
        {"incomplete literal/length code",
         "111111112211111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"},
        {"literal/length code without any code",
         "111111112211111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"},
        {"length code where the distance code has none",
         "111111112211111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"},
        {"data end before the final block",
         "1111"},
    };
    std::vector<StreamCase> cases = HandMadeCases();
    ASSERT_EQ(cases.size(), std::size(expected)) << "every case has one expectation";
    for (const StreamCase &c : cases) {
        auto named = std::find_if(std::begin(expected), std::end(expected),
                                  [&](const auto &e) { return c.what == std::string(e.what); });
        ASSERT_NE(named, std::end(expected)) << "no expectation named \"" << c.what << "\"";
        std::string results;
        for (size_t cut = 0; cut <= c.stream.size(); cut++) {
            // An empty cut decodes the slot's old byte: let it be the same every time.
            ByteSlot = 0;
            std::string out;
            int result = InflateStream(c.stream.substr(0, cut), &out);
            results.push_back(char('0' + result));
            if (result != 0)
                EXPECT_EQ(out, "") << c.what << ", cut at " << cut;
        }
        EXPECT_EQ(results, named->results) << c.what;
    }
}

}  // namespace
