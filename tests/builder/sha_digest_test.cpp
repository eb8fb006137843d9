// The digests that inspect --verify compares with a signature's: published test vectors, also
// fed in pieces that straddle the 64-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "builder/sha_digest.h"

namespace {

// Turns each byte into two lowercase hex digits, high nibble first, so 0xA9 becomes "a9" and the
// result can be compared with the expected strings as written.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) text += std::string{digits[b >> 4], digits[b & 15]};
    return text;
}

// Feeds the message in chunks of `piece` bytes, the last one shorter, so a million bytes in pieces
// of 63 make 15873 full Adds plus one of a single byte. An empty message makes no Add call at all,
// so Finish alone must give the empty-input digest.
std::string Digest(bool sha256, const std::string& message, size_t piece) {
    ShaDigest digest(sha256);
    for (size_t at = 0; at < message.size(); at += piece)
        digest.Add(reinterpret_cast<const uint8_t*>(message.data()) + at,
                   std::min(piece, message.size() - at));
    return Hex(digest.Finish());
}

}  // namespace

TEST(ShaDigestTest, PublishedVectorsWholeAndInPieces) {
    // At 56 bytes, the 0x80 byte and the 8-byte length no longer fit in the first 64-byte block
    // (56 + 9 = 65), so padding spills into a second block.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";  // 56 bytes
    struct Case {
        bool sha256;
        std::string message;
        const char* expected;
    };
    const Case cases[] = {
        {false, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {false, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {false, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {false, std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {true, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {true, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {true, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {true, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        for (size_t piece : {size_t(1000000), size_t(63), size_t(1)}) {
            // Only the million-byte messages exceed 1000 bytes, so these are the ones not fed a
            // byte at a time.
            if (piece == 1 && c.message.size() > 1000) continue;
            EXPECT_EQ(Digest(c.sha256, c.message, piece), c.expected)
                << (c.sha256 ? "SHA-256 of " : "SHA-1 of ") << c.message.size() << " bytes in pieces of "
                << piece;
        }
}
