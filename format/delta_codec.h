// Delta data: the command format that rebuilds a file from the content of another entry (its
// base), shared by the engine's decoder and the builder's encoder. No Windows here, so that it is
// tested and fuzzed on the host.
//
// The stored data of a delta entry are two DeltaSections, commands first, then literals:
//
//   u8  SectionFlags     DeltaSectionFlags
//   u16 or u32           SectionLength: bytes after decompression; 0 = empty, nothing follows
//   u16 or u32           PackedSectionLength (only when compressed): stream bytes that follow
//   bytes                a stream (method byte + data) or SectionLength plain bytes
//
// Command byte b (literals come from the literal section, in order, before the copied bytes):
//   0x80..0x9F  (b & 0x1F) + 1 literals
//   0xA0..0xFF  ((b >> 5) & 3) literals, then a copy of (b & 0x1F) + 2 bytes
//   0x01..0x7F  a copy of b + 1 bytes
//   0x00        a copy of (u16 that follows) + 0x81 bytes
// A copy is followed by its offset from BasePosition (the base position after the previous copy):
//   0x80..0xBF  one byte, 6-bit signed                       -32 .. 31
//   0x00..0x7F  two bytes, 15-bit signed v, v +/- 32         32 .. 16,415 and -16,416 .. -33
//   0xC0..0xFF  three bytes, 22-bit signed v, v +/- 16,416; v = 0x100000 is followed by a
//               big-endian 32-bit signed v instead
#pragma once

#include <stddef.h>
#include <stdint.h>

enum DeltaSectionFlags : uint8_t {
    DeltaSectionCompressed = 0x1,  // the bytes are a stream (method byte and coded data)
    DeltaSectionLong = 0x2,        // SectionLength is a u32, else a u16
    DeltaPackedLong = 0x4,         // PackedSectionLength is a u32, else a u16
};

static const uint32_t kDeltaLongCopyBias = 0x81;      // command 0x00: u16 + 0x81
static const int32_t kDeltaNearBias = 32;             // two-byte offsets
static const int32_t kDeltaFarBias = 16416;           // three-byte offsets
static const uint32_t kDeltaOffsetEscape = 0x100000;  // three-byte value that announces four more

// Results of ApplyDeltaCommands.
enum DeltaResult {
    DeltaOk = 0,
    DeltaTruncated = 1,    // a command or its offset runs past the command section
    DeltaNoLiterals = 2,   // literal bytes past the end of the literal section
    DeltaOutsideBase = 3,  // a copy reaches before the start or past the end of the base
    DeltaTooLong = 4,      // the output would grow past its limit
    DeltaBaseReadFailed = 5,
    DeltaWriteFailed = 6,
};

// Where a delta's input and output go. `copyBuffer` (copyBufferSize bytes, at least 1) receives
// base bytes; a longer copy is read in several pieces.
struct DeltaIo {
    void* context;
    // Reads `count` bytes of the base from `position`; false when it cannot.
    bool (*readBase)(void* context, uint32_t position, uint8_t* out, uint32_t count);
    // Takes `count` output bytes; false stops the decoding with DeltaWriteFailed.
    bool (*write)(void* context, const uint8_t* data, uint32_t count);
    uint8_t* copyBuffer;
    uint32_t copyBufferSize;
};

// Runs the commands against a base of `baseLength` bytes. Every command is checked before it acts:
// nothing is read outside the two sections or the base, and no more than `outputLimit` bytes are
// written (a longer result writes exactly the limit and returns DeltaTooLong).
int ApplyDeltaCommands(const uint8_t* commands, uint32_t commandLength, const uint8_t* literals,
                       uint32_t literalLength, uint32_t baseLength, uint32_t outputLimit, const DeltaIo* io);

// A DeltaSection header read from memory: `header` bytes of header, then `stored` bytes.
struct DeltaSectionHeader {
    uint8_t flags;
    uint32_t length;  // SectionLength
    uint32_t stored;  // PackedSectionLength when compressed, else SectionLength (0 when empty)
    uint32_t header;  // bytes of flags and length fields
};

// Parses the header of the section at `data` (`size` bytes available); false when it or its
// stored bytes run past `size`.
bool ParseDeltaSection(const uint8_t* data, size_t size, DeltaSectionHeader* out);
