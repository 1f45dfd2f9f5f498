// The ZIP CRC-32 (reflected, polynomial 0xEDB88320) over whole buffers, by one of two
// routines that give the same value as the byte-at-a-time rule: carry-less multiplication
// (PCLMULQDQ) where the processor has it and the system saves the SSE registers, else
// plain integer code. Owns the tables, which are made at the first use, and that choice.
#include "unzip/engine.h"

#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>
#define CX_CRC_CARRYLESS 1
#endif

namespace {

constexpr uint32_t Polynomial = 0xedb88320u;

// The integer routine reads words (4 bytes on 32-bit targets, 8 where registers are that
// wide) in independent streams (lanes): each lane takes every Lanes-th word, so that the
// lanes' table lookups overlap instead of waiting for one another. Four lanes, a pointer
// and a scratch register fill the i686's seven.
#if UINTPTR_MAX > 0xffffffffu
typedef uint64_t CrcWord;
#else
typedef uint32_t CrcWord;
#endif
constexpr unsigned WordBytes = sizeof(CrcWord);
constexpr unsigned Lanes = 4;
constexpr unsigned BlockBytes = WordBytes * Lanes;

// Slice[k][n] is the register n advanced by k + 1 zero bytes (Slice[0] is the standard
// byte-indexed table), so that a word is folded in with one independent lookup a byte.
// Stride[k][n] is the byte n at place k of a word carried to the end of a whole block of
// the lanes: advanced by BlockBytes - k zero bytes.
uint32_t Slice[WordBytes][256];
uint32_t Stride[WordBytes][256];
int TablesReady;

inline uint32_t ZeroByte(uint32_t reg)
{
    return Slice[0][reg & 0xff] ^ (reg >> 8);
}

void MakeTables()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? Polynomial ^ (c >> 1) : c >> 1;
        Slice[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++)
        for (unsigned k = 1; k < WordBytes; k++)
            Slice[k][n] = ZeroByte(Slice[k - 1][n]);
    for (unsigned k = 0; k < WordBytes; k++)
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t reg = n;
            for (unsigned i = k; i < BlockBytes; i++)
                reg = ZeroByte(reg);
            Stride[k][n] = reg;
        }
    TablesReady = 1;
}

inline CrcWord LoadWord(const unsigned char *p)
{
    CrcWord word;
    memcpy(&word, p, sizeof word);  // little-endian on every target of the engine
    return word;
}

inline unsigned ByteOf(CrcWord v, unsigned k)
{
    return unsigned(v >> (8 * k)) & 0xff;
}

// The bytes of `v` (a register with a word's bytes XORed in), each looked up in its own
// place's table of `t` (Slice read backwards, or Stride).
template <int Backwards>
inline uint32_t Lookups(const uint32_t (*t)[256], CrcWord v)
{
    constexpr unsigned last = WordBytes - 1;
    uint32_t r = t[Backwards ? last : 0][ByteOf(v, 0)] ^ t[Backwards ? last - 1 : 1][ByteOf(v, 1)] ^
                 t[Backwards ? last - 2 : 2][ByteOf(v, 2)] ^ t[Backwards ? last - 3 : 3][ByteOf(v, 3)];
    if (WordBytes == 8)
        r ^= t[Backwards ? 3 : 4 % WordBytes][ByteOf(v, 4 % WordBytes)] ^
             t[Backwards ? 2 : 5 % WordBytes][ByteOf(v, 5 % WordBytes)] ^
             t[Backwards ? 1 : 6 % WordBytes][ByteOf(v, 6 % WordBytes)] ^
             t[Backwards ? 0 : 7 % WordBytes][ByteOf(v, 7 % WordBytes)];
    return r;
}

// The register `reg`, with a word's bytes XORed in, advanced by the word.
inline uint32_t Word(CrcWord reg)
{
    return Lookups<1>(Slice, reg);
}

inline uint32_t Strided(CrcWord reg)
{
    return Lookups<0>(Stride, reg);
}

uint32_t BytewiseCrc(uint32_t crc, const unsigned char *data, size_t count)
{
    for (; count > 0; count--)
        crc = ZeroByte(crc ^ *data++);
    return crc;
}

// The lanes: lane j holds what its words contribute, advanced to the end of the current
// block. At the last block the lanes' values are taken as that block's words: fed in
// order through the plain word step, they land each at its own place.
uint32_t IntegerCrc(uint32_t crc, const unsigned char *data, size_t count)
{
    if (count >= 2 * BlockBytes) {
        size_t blocks = count / BlockBytes;
        CrcWord a = crc, b = 0, c = 0, d = 0;
        for (; blocks > 1; blocks--, data += BlockBytes) {
            a = Strided(a ^ LoadWord(data));
            b = Strided(b ^ LoadWord(data + WordBytes));
            c = Strided(c ^ LoadWord(data + 2 * WordBytes));
            d = Strided(d ^ LoadWord(data + 3 * WordBytes));
        }
        crc = Word(a ^ LoadWord(data));
        crc = Word(crc ^ b ^ LoadWord(data + WordBytes));
        crc = Word(crc ^ c ^ LoadWord(data + 2 * WordBytes));
        crc = Word(crc ^ d ^ LoadWord(data + 3 * WordBytes));
        data += BlockBytes;
        count %= BlockBytes;
    }
    for (; count >= WordBytes; count -= WordBytes, data += WordBytes)
        crc = Word(crc ^ LoadWord(data));
    return BytewiseCrc(crc, data, count);
}

#ifdef CX_CRC_CARRYLESS

// x^n mod the polynomial, in the reflected order of the register (bit i is x^(31 - i)).
constexpr uint32_t PowerOfX(unsigned n)
{
    uint32_t reg = 0x80000000u;  // x^0
    for (; n > 0; n--)
        reg = (reg & 1) ? (reg >> 1) ^ Polynomial : reg >> 1;
    return reg;
}

// Folding a 128-bit chunk forward by `bits`: a carry-less product of each 64-bit half
// with x^(bits + 64 - 33) and x^(bits - 33), both reduced. In the reflected order the
// 64 x 32-bit product lands 33 places lower than the chunk's own weights, which the
// exponents make up for; its 95 bits fit the 128 of the chunk.
struct Fold {
    uint64_t high, low;  // for the chunk's first (higher) and second half
};
constexpr Fold FoldBy(unsigned bits)
{
    return {PowerOfX(bits + 64 - 33), PowerOfX(bits - 33)};
}
constexpr Fold Fold512 = FoldBy(512), Fold384 = FoldBy(384), Fold256 = FoldBy(256),
               Fold128 = FoldBy(128);

__attribute__((target("sse2,pclmul"))) inline __m128i Folded(__m128i chunk, Fold by)
{
    __m128i k = _mm_set_epi64x(int64_t(by.low), int64_t(by.high));
    return _mm_xor_si128(_mm_clmulepi64_si128(chunk, k, 0x00), _mm_clmulepi64_si128(chunk, k, 0x11));
}

__attribute__((target("sse2,pclmul"))) inline __m128i Load128(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Data that come straight from the file's pages are asked for this far ahead: the
// processor's own prefetch stops at each page's end. An address past the data's end is
// only a hint, never a read.
constexpr unsigned CrcPrefetchAhead = 2048;

// Four 16-byte accumulators run 64 bytes apart and are folded into one at the end; the
// 16 bytes left then stand for everything before them and finish, with the tail, through
// the integer routine from a zero register (the register is XORed into the first bytes).
// The stack of a 32-bit Windows thread is 4-byte aligned: realigned for the vectors.
__attribute__((target("sse2,pclmul"), force_align_arg_pointer)) uint32_t
CarrylessCrc(uint32_t crc, const unsigned char *data, size_t count)
{
    if (count < 128)
        return IntegerCrc(crc, data, count);
    __m128i a = _mm_xor_si128(Load128(data), _mm_cvtsi32_si128(int(crc)));
    __m128i b = Load128(data + 16), c = Load128(data + 32), d = Load128(data + 48);
    data += 64;
    count -= 64;
    for (; count >= 64; count -= 64, data += 64) {
        __builtin_prefetch(data + CrcPrefetchAhead);
        a = _mm_xor_si128(Folded(a, Fold512), Load128(data));
        b = _mm_xor_si128(Folded(b, Fold512), Load128(data + 16));
        c = _mm_xor_si128(Folded(c, Fold512), Load128(data + 32));
        d = _mm_xor_si128(Folded(d, Fold512), Load128(data + 48));
    }
    a = _mm_xor_si128(_mm_xor_si128(Folded(a, Fold384), Folded(b, Fold256)),
                      _mm_xor_si128(Folded(c, Fold128), d));
    for (; count >= 16; count -= 16, data += 16)
        a = _mm_xor_si128(Folded(a, Fold128), Load128(data));
    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), a);
    return IntegerCrc(IntegerCrc(0, last, sizeof last), data, count);
}

// The processor's part: SSE2 and PCLMULQDQ (CPUID leaf 1). Asked only after the system
// has said that it saves the SSE registers, which also means that CPUID exists.
int ProcessorHasCarryless()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    return (edx & bit_SSE2) && (ecx & bit_PCLMUL);
}

#endif

// 0 until the first use, then the routine in force.
uint32_t (*CrcRoutine)(uint32_t, const unsigned char *, size_t);
CrcPath Chosen;

void Choose(CrcPath path)
{
    if (!TablesReady)
        MakeTables();
    Chosen = CrcPathIntegers;
    CrcRoutine = IntegerCrc;
#ifdef CX_CRC_CARRYLESS
    if (path == CrcPathCarryless && SeamSavesVectorRegisters() && ProcessorHasCarryless()) {
        Chosen = CrcPathCarryless;
        CrcRoutine = CarrylessCrc;
    }
#else
    (void)path;
#endif
}

}  // namespace

uint32_t UpdateCrc(uint32_t crc, const unsigned char *data, unsigned count)
{
    if (!CrcRoutine)
        Choose(CrcPathCarryless);
    return CrcRoutine(crc, data, count);
}

const uint32_t *CrcByteTable()
{
    if (!TablesReady)
        MakeTables();
    return Slice[0];
}

CrcPath UseCrcPath(CrcPath path)
{
    Choose(path);
    return Chosen;
}
