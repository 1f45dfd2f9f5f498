// SHA-256 (FIPS 180-4) for cxzip: the keyed digest from which each entry's encryption
// header is derived, so that the same entry and password always give the same archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Update(const void *data, size_t size);
    void Update(const std::string &data) { Update(data.data(), data.size()); }
    // The 32-byte digest; the object is spent afterwards.
    std::string Finish();

private:
    void Block(const uint8_t *block);
    uint32_t h_[8];
    uint8_t pending_[64];
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};
