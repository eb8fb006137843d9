// SHA-1 and SHA-256, for the digest that a setup's signature covers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class ShaDigest {
public:
    explicit ShaDigest(bool sha256);
    void Add(const uint8_t* bytes, size_t size);
    std::vector<uint8_t> Finish();  // 20 or 32 bytes

private:
    void Block(const uint8_t* block);
    bool sha256_;
    uint32_t state_[8];
    uint8_t pending_[64];
    size_t pendingSize_ = 0;
    uint64_t total_ = 0;
};
