/*
 * Checks ApplyDeltaCommands, which rebuilds a file from a command stream, a separate section of
 * literal bytes and a base read through a callback, and ParseDeltaSection, which reads the header
 * in front of a section. Memory holds the base, the output and switches that make reads or writes
 * fail; Decode wires it into a DeltaIo with a copy buffer and returns the status. Expect assembles
 * the wanted output from literal text and base ranges, so each case states what it should produce
 * rather than raw bytes.
 */
#include "format/delta_codec.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A base long enough for the longest copy and the far offsets; no two nearby bytes repeat.
const Bytes& Base() {
    static Bytes base;
    if (base.empty())
        for (uint32_t i = 0; i < 70000; ++i) base.push_back(uint8_t(i * 7 + i / 251));
    return base;
}

struct Memory {
    const Bytes* base = &Base();
    Bytes out;
    bool failRead = false, failWrite = false;
    uint32_t reads = 0;
};

bool ReadBase(void* context, uint32_t position, uint8_t* out, uint32_t count) {
    Memory* m = static_cast<Memory*>(context);
    ++m->reads;
    // Widened to 64 bits so position + count cannot wrap past the base's size.
    if (m->failRead || position + uint64_t(count) > m->base->size()) return false;
    memcpy(out, m->base->data() + position, count);
    return true;
}

bool Write(void* context, const uint8_t* data, uint32_t count) {
    Memory* m = static_cast<Memory*>(context);
    if (m->failWrite) return false;
    m->out.insert(m->out.end(), data, data + count);
    return true;
}

// limit caps the bytes written; copyBuffer is the size of the buffer each copy is read through.
int Decode(const Bytes& commands, const std::string& literals, Memory* m, uint32_t limit = 1000000,
           uint32_t copyBuffer = 65536) {
    Bytes copy(copyBuffer);
    DeltaIo io = {m, ReadBase, Write, copy.data(), copyBuffer};
    return ApplyDeltaCommands(commands.data(), uint32_t(commands.size()),
                              reinterpret_cast<const uint8_t*>(literals.data()), uint32_t(literals.size()),
                              uint32_t(m->base->size()), limit, &io);
}

// Expected output: literal text and base ranges in order.
struct Piece {
    const char* literal;
    uint32_t start, length;
};
// A piece with a null literal adds only its base range; a length of 0 adds only the literal.
Bytes Expect(std::initializer_list<Piece> pieces) {
    Bytes out;
    for (const Piece& p : pieces) {
        if (p.literal) out.insert(out.end(), p.literal, p.literal + strlen(p.literal));
        out.insert(out.end(), Base().begin() + p.start, Base().begin() + p.start + p.length);
    }
    return out;
}

struct Case {
    const char* name;
    Bytes commands;
    std::string literals;
    Bytes expected;
};

// Each copy's offset counts from where the previous copy ended, starting at 0: in the last case
// the first copy takes 4 bytes from 5, leaving 9, and 0xB7 stands for -9, back to 0. One-byte
// offsets reach -32 to 31, two-byte ones 32 to 16,415 and -33 to -16,416, and three-byte and
// escaped ones start past those, with the bias of 16,416 kept.
TEST(DeltaCommands, EveryCommandAndOffsetForm) {
    const std::string l32(32, 'x');
    const Case cases[] = {
        {"empty command section", {}, "", {}},
        {"one literal", {0x80}, "A", Expect({{"A", 0, 0}})},
        {"32 literals", {0x9F}, l32, Expect({{l32.c_str(), 0, 0}})},
        {"1 literal and the shortest copy", {0xA0, 0x80}, "A", Expect({{"A", 0, 2}})},
        {"3 literals and the longest short copy", {0xFF, 0x80}, "ABC", Expect({{"ABC", 0, 33}})},
        {"2 literals and a copy", {0xC3, 0x85}, "AB", Expect({{"AB", 5, 5}})},
        {"copy of 2", {0x01, 0x80}, "", Expect({{nullptr, 0, 2}})},
        {"copy of 128", {0x7F, 0x80}, "", Expect({{nullptr, 0, 128}})},
        {"0x00 00 00 copies 129", {0x00, 0x00, 0x00, 0x80}, "", Expect({{nullptr, 0, 129}})},
        {"0x00 FF FF copies 65,664", {0x00, 0xFF, 0xFF, 0x80}, "", Expect({{nullptr, 0, 65664}})},
        {"one-byte offsets 31 and -32",
         {0x01, 0x9F, 0x01, 0xA0},
         "",
         Expect({{nullptr, 31, 2}, {nullptr, 1, 2}})},
        {"two-byte offset 32", {0x01, 0x00, 0x00}, "", Expect({{nullptr, 32, 2}})},
        {"two-byte offset 16,415", {0x01, 0x3F, 0xFF}, "", Expect({{nullptr, 16415, 2}})},
        {"two-byte offset -33",
         {0x01, 0x00, 0x00, 0x01, 0x7F, 0xFF},
         "",
         Expect({{nullptr, 32, 2}, {nullptr, 1, 2}})},
        {"two-byte offset -16,416",
         {0x01, 0xC0, 0x00, 0x00, 0x01, 0x40, 0x00},
         "",
         Expect({{nullptr, 16416, 2}, {nullptr, 2, 2}})},
        {"three-byte offset 16,416", {0x01, 0xC0, 0x00, 0x00}, "", Expect({{nullptr, 16416, 2}})},
        {"three-byte offset -16,417",
         {0x01, 0xC0, 0x00, 0x10, 0x01, 0xFF, 0xFF, 0xFF},
         "",
         Expect({{nullptr, 16432, 2}, {nullptr, 17, 2}})},
        {"four-byte escape, bias still applied",
         {0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64},
         "",
         Expect({{nullptr, 16516, 2}})},
        {"negative four-byte escape",
         {0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x01, 0xD0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE},
         "",
         Expect({{nullptr, 16516, 2}, {nullptr, 100, 2}})},
        {"copy back to the start", {0x03, 0x85, 0x03, 0xB7}, "", Expect({{nullptr, 5, 4}, {nullptr, 0, 4}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        EXPECT_EQ(Decode(c.commands, c.literals, &m), DeltaOk);
        EXPECT_TRUE(m.out == c.expected) << m.out.size() << " bytes, expected " << c.expected.size();
    }
}

TEST(DeltaCommands, DamagedStreamsStopAtTheirBound) {
    // Each damaged form returns the status of the bound it hit; written is the output of the
    // commands before the bad one, so a bad command writes none of its own bytes.
    const uint32_t end = uint32_t(Base().size());
    struct Hostile {
        const char* name;
        Bytes commands;
        std::string literals;
        int result;
        size_t written;  // bytes written before the stop
    } cases[] = {
        {"0x00 without its length", {0x00}, "", DeltaTruncated, 0},
        {"0x00 with half its length", {0x00, 0x05}, "", DeltaTruncated, 0},
        {"copy without offset", {0x01}, "", DeltaTruncated, 0},
        {"two-byte offset cut", {0x01, 0x00}, "", DeltaTruncated, 0},
        {"three-byte offset cut", {0x01, 0xC0, 0x00}, "", DeltaTruncated, 0},
        {"escape cut", {0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00}, "", DeltaTruncated, 0},
        {"literal with an empty literal section", {0x80}, "", DeltaNoLiterals, 0},
        {"literals past the section", {0x80, 0x81}, "AB", DeltaNoLiterals, 1},
        {"literals of a copy past the section", {0xE0, 0x80}, "AB", DeltaNoLiterals, 0},
        {"copy before the base", {0x01, 0xBF}, "", DeltaOutsideBase, 0},
        {"copy far before the base",
         {0x01, 0xD0, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00},
         "",
         DeltaOutsideBase,
         0},
        {"copy past the base", {0x01, 0xD0, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}, "", DeltaOutsideBase, 0},
        {"copy across the base's end",
         {0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, uint8_t((end - 16416 - 1) >> 8), uint8_t(end - 16416 - 1)},
         "",
         DeltaOutsideBase,
         0},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        EXPECT_EQ(Decode(c.commands, c.literals, &m), c.result);
        EXPECT_EQ(m.out.size(), c.written);
    }
    // The last byte of the base can be copied.
    Memory m;
    // Offset end - 16416 - 2 plus the bias starts the copy at end - 2, so its 2 bytes end exactly
    // at the base's end; one byte further, as in the last hostile case, crosses it.
    Bytes last = {
        0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, uint8_t((end - 16416 - 2) >> 8), uint8_t(end - 16416 - 2)};
    EXPECT_EQ(Decode(last, "", &m), DeltaOk);
    EXPECT_TRUE(m.out == Expect({{nullptr, end - 2, 2}}));
}

TEST(DeltaCommands, OutputStopsAtItsLimit) {
    Memory m;
    // 3 literals and a 128-byte copy make 131 bytes: a limit of 100 keeps the first 100 and then
    // fails, while a limit of exactly 131 passes.
    EXPECT_EQ(Decode({0x82, 0x7F, 0x80}, "ABC", &m, 100), DeltaTooLong);
    EXPECT_TRUE(m.out == Expect({{"ABC", 0, 97}}));
    Memory exact;
    EXPECT_EQ(Decode({0x82, 0x7F, 0x80}, "ABC", &exact, 131), DeltaOk);
    Memory literal;
    // A literal run is cut at the limit too: 2 of its 3 bytes are written.
    EXPECT_EQ(Decode({0x82}, "ABC", &literal, 2), DeltaTooLong);
    EXPECT_EQ(literal.out.size(), 2u);
}

TEST(DeltaCommands, ReadAndWriteFailuresStop) {
    Memory read;
    read.failRead = true;
    EXPECT_EQ(Decode({0x01, 0x80}, "", &read), DeltaBaseReadFailed);
    Memory write;
    write.failWrite = true;
    EXPECT_EQ(Decode({0x80}, "A", &write), DeltaWriteFailed);
}

TEST(DeltaCommands, CopyLongerThanTheBufferIsReadInPieces) {
    Memory m;
    // 65,664 bytes through a 1000-byte buffer take 65 full reads and one of 664, 66 in all.
    EXPECT_EQ(Decode({0x00, 0xFF, 0xFF, 0x80}, "", &m, 1000000, 1000), DeltaOk);
    EXPECT_EQ(m.reads, 66u);
    EXPECT_TRUE(m.out == Expect({{nullptr, 0, 65664}}));
}

TEST(DeltaSection, HeaderForms) {
    struct Form {
        const char* name;
        Bytes data;
        bool ok;
        uint32_t length, stored, header;
    } cases[] = {
        {"empty, nothing follows", {0x01, 0x00, 0x00}, true, 0, 0, 3},
        {"plain, u16", {0x00, 0x02, 0x00, 'a', 'b'}, true, 2, 2, 3},
        {"plain, u32", {0x02, 0x02, 0x00, 0x00, 0x00, 'a', 'b'}, true, 2, 2, 5},
        {"compressed, u16 and u16", {0x01, 0x10, 0x00, 0x01, 0x00, 0x01}, true, 16, 1, 5},
        {"compressed, u32 and u32", {0x07, 0x10, 0, 0, 0, 0x01, 0, 0, 0, 0x01}, true, 16, 1, 9},
        {"compressed, u16 and u32", {0x05, 0x10, 0, 0x01, 0, 0, 0, 0x01}, true, 16, 1, 7},
        {"no length", {0x00, 0x02}, false, 0, 0, 0},
        {"no packed length", {0x05, 0x10, 0x00, 0x01, 0x00}, false, 0, 0, 0},
        {"bytes past the data", {0x00, 0x03, 0x00, 'a', 'b'}, false, 0, 0, 0},
        {"nothing", {}, false, 0, 0, 0},
    };
    // The first byte's bits pick the form: bit 0 adds a stored length after the length, bit 1
    // widens the length from u16 to u32 and bit 2 widens the stored length; without bit 0 stored
    // equals length, and a length of 0 has no stored length at all. Fields are little-endian,
    // header counts the bytes before the data, and any field or data running past the end fails.
    for (const Form& c : cases) {
        SCOPED_TRACE(c.name);
        DeltaSectionHeader h;
        ASSERT_EQ(ParseDeltaSection(c.data.data(), c.data.size(), &h), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(h.length, c.length);
        EXPECT_EQ(h.stored, c.stored);
        EXPECT_EQ(h.header, c.header);
    }
}

}  // namespace
