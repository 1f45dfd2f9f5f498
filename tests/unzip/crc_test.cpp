// The CRC-32 routines against the byte-at-a-time rule, in both builds: the integer routine
// forced, and the carry-less one where this machine and its system allow it. Lengths
// around every block and fold size, every alignment, a buffer fed in uneven pieces; under
// Windows also which routine the system's and the processor's answers choose.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unzip/engine.h"
#ifdef _WIN32
#include "tests/faults/faultclient.h"
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The rule itself: one bit at a time.
uint32_t BitwiseCrc(uint32_t reg, const unsigned char *data, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        reg ^= data[i];
        for (int k = 0; k < 8; k++)
            reg = (reg & 1) ? 0xedb88320u ^ (reg >> 1) : reg >> 1;
    }
    return reg;
}

std::vector<unsigned char> Noise(size_t size, uint32_t seed)
{
    std::vector<unsigned char> bytes(size);
    for (unsigned char &b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 23);
    }
    return bytes;
}

class Crc : public testing::TestWithParam<CrcPath> {
protected:
    void SetUp() override
    {
        if (UseCrcPath(GetParam()) != GetParam())
            GTEST_SKIP() << "no carry-less multiplication here (processor or system)";
    }
    void TearDown() override { UseCrcPath(CrcPathCarryless); }
};

TEST_P(Crc, KnownValues)
{
    const unsigned char check[] = "123456789";
    EXPECT_EQ(~UpdateCrc(0xffffffffu, check, 9), 0xcbf43926u);
    EXPECT_EQ(UpdateCrc(0x12345678u, check, 0), 0x12345678u);
    std::vector<unsigned char> zeros(4096, 0);
    EXPECT_EQ(UpdateCrc(0xffffffffu, zeros.data(), 4096),
              BitwiseCrc(0xffffffffu, zeros.data(), 4096));
}

// Every length up to past a few folds and blocks of either routine, at every alignment
// of the start within 16 bytes, from a register that is not the usual start.
TEST_P(Crc, EveryLengthAndAlignmentAgreesWithTheRule)
{
    std::vector<unsigned char> data = Noise(600 + 16, 1);
    for (size_t offset = 0; offset < 16; offset++)
        for (size_t length = 0; length <= 600; length++) {
            const unsigned char *p = data.data() + offset;
            uint32_t reg = 0x9e3779b9u * uint32_t(length + 1);
            ASSERT_EQ(UpdateCrc(reg, p, unsigned(length)), BitwiseCrc(reg, p, length))
                << "offset " << offset << ", length " << length;
        }
}

// An output chunk and a window's worth, whole and in uneven pieces.
TEST_P(Crc, PiecesGiveTheSameAsTheWhole)
{
    std::vector<unsigned char> data = Noise(32768 + 28672 + 5, 2);
    uint32_t expected = BitwiseCrc(0xffffffffu, data.data(), data.size());
    EXPECT_EQ(UpdateCrc(0xffffffffu, data.data(), unsigned(data.size())), expected);
    uint32_t reg = 0xffffffffu;
    size_t at = 0, piece = 1;
    while (at < data.size()) {
        size_t n = std::min(piece, data.size() - at);
        reg = UpdateCrc(reg, data.data() + at, unsigned(n));
        at += n;
        piece = piece * 3 + 7;
    }
    EXPECT_EQ(reg, expected);
}

INSTANTIATE_TEST_SUITE_P(Routines, Crc, testing::Values(CrcPathIntegers, CrcPathCarryless),
                         [](const testing::TestParamInfo<CrcPath> &info) {
                             return std::string(info.param == CrcPathIntegers ? "Integers"
                                                                              : "Carryless");
                         });

#ifdef _WIN32
// The system is asked by the documented feature, fetched at run time (Windows 95 lacks the
// function); the processor by CPUID. Where both say yes, the carry-less routine is used.
TEST(CrcChoice, CarrylessWhereTheSystemSavesSseRegistersAndTheProcessorHasPclmul)
{
    bool system = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
    EXPECT_EQ(SeamSavesVectorRegisters() != 0, system);
    bool processor = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("pclmul");
    EXPECT_EQ(UseCrcPath(CrcPathCarryless), system && processor ? CrcPathCarryless : CrcPathIntegers);
}

// Where the system cannot be asked (Windows 95 has no IsProcessorFeaturePresent, as
// GetProcAddress tells) it may not save the SSE registers: the integer routine, whatever
// the processor has.
TEST(CrcChoice, IntegersWhereTheSystemCannotBeAsked)
{
    ASSERT_TRUE(faults::FailInThisProcess("GetProcAddress", 1));
    EXPECT_EQ(SeamSavesVectorRegisters(), 0);
    ASSERT_TRUE(faults::FailInThisProcess("GetProcAddress", 1));
    EXPECT_EQ(UseCrcPath(CrcPathCarryless), CrcPathIntegers);
    std::vector<unsigned char> data = Noise(1000, 3);
    EXPECT_EQ(UpdateCrc(0xffffffffu, data.data(), 1000), BitwiseCrc(0xffffffffu, data.data(), 1000));
}
#endif

}  // namespace
