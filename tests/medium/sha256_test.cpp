// cxzip's SHA-256, from which each setup.cx entry's encryption header comes: the digests
// of FIPS 180-4's examples, the input given whole and in pieces that cross the 64-byte
// blocks and the padding's 56-byte boundary.
#include "tools/cxzip/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Digest(const std::string &input, size_t piece)
{
    Sha256 hash;
    for (size_t at = 0; at < input.size(); at += piece)
        hash.Update(input.substr(at, piece));
    return Hex(hash.Finish());
}

TEST(Sha256, GivesTheStandardsDigestsWholeAndInPieces)
{
    struct Case {
        std::string input;
        const char *digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases)
        for (size_t piece : {size_t(1), size_t(55), size_t(64), size_t(1000), size_t(1) << 20})
            EXPECT_EQ(c.digest, Digest(c.input, piece)) << c.input.size() << " bytes in pieces of " << piece;
}

}  // namespace
