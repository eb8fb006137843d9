// Deltas: the encoder's output decoded as the engine decodes it, the builder's choice between a
// delta and a whole stream, and inspect --verify rebuilding delta entries.
#include <random>

#include "builder/delta_encoder.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"
#include "format/delta_codec.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Fills the buffer from a seeded mt19937, keeping the low byte of each draw, so every run of the
// tests sees the same bytes; such noise barely compresses, so a delta's size reflects how much of
// the target it could copy from the base.
Bytes Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Expects from + length to lie within b; the iterators are not range-checked.
Bytes Slice(const Bytes& b, size_t from, size_t length) {
    return Bytes(b.begin() + from, b.begin() + from + length);
}

// Each pair is encoded, held to a size bound, encoded again to check that the output is
// deterministic, then decoded against its base with the target's length and compared byte for
// byte.
TEST(DeltaEncoder, RoundTrips) {
    const Bytes a = Noise(100000, 1), big = Noise(4500000, 2);
    Bytes edited = a;
    // Flips bytes 500, 8419, 16338 and so on up to 95528: 13 scattered edits, each costing a
    // literal plus the copies around it, which the 400-byte bound allows for.
    for (size_t i = 500; i < edited.size(); i += 7919) edited[i] ^= 0xFF;
    struct Pair {
        const char* name;
        Bytes base, target;
        size_t atMost;  // largest acceptable delta
    } pairs[] = {
        {"identical", a, a, 40},
        {"both empty", {}, {}, 6},
        {"empty base", {}, Slice(a, 0, 300), 320},
        {"empty target", a, {}, 6},
        {"scattered byte edits", a, edited, 400},
        {"insertions and deletions", a, Join({Slice(a, 0, 30000), Noise(10, 3), Slice(a, 30050, 50000)}), 60},
        {"blocks swapped far apart (32-bit offsets)", big,
         Join({Slice(big, 3000000, 1500000), Slice(big, 0, 3000000)}), 80},
        {"backwards copies of every distance", a,
         Join({Slice(a, 50000, 40), Slice(a, 49990, 40), Slice(a, 49000, 40), Slice(a, 30000, 40),
               Slice(a, 0, 40)}),
         60},
        {"nothing in common", Noise(5000, 4), Noise(5000, 5), 5200},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // Zlib lets the encoder compress a section when that pays; the cases use noise, so most of
        // their sections should stay plain.
        Bytes delta = EncodeDelta(p.base, p.target, Compression::Zlib);
        EXPECT_LE(delta.size(), p.atMost);
        EXPECT_EQ(delta, EncodeDelta(p.base, p.target, Compression::Zlib)) << "deterministic";
        Bytes out;
        std::string error;
        // The decoder is given the expected target size up front; on failure its error text is
        // printed.
        ASSERT_TRUE(DecodeDelta(delta.data(), delta.size(), p.base, uint32_t(p.target.size()), &out, &error))
            << error;
        // Compared through EXPECT_TRUE so that a failure does not print vectors of up to 4.5 MB.
        EXPECT_TRUE(out == p.target);
    }
}

TEST(DeltaEncoder, ShortFormsForSmallEdits) {
    // One changed byte in the middle: a copy, one literal with the next copy, and their offsets
    // in one byte each; the sections stay plain (compression would not pay).
    const Bytes a = Noise(1000, 6);
    Bytes b = a;
    b[500] ^= 1;
    // The result is read as consecutive sections, each with a header followed by its stored bytes;
    // the commands come first and the literals next.
    Bytes delta = EncodeDelta(a, b, Compression::Zlib);
    DeltaSectionHeader commands, literals;
    ASSERT_TRUE(ParseDeltaSection(delta.data(), delta.size(), &commands));
    // Zero flags: the command section is stored uncompressed.
    EXPECT_EQ(commands.flags, 0);
    // The literal section starts right after the command section's header and its stored bytes.
    ASSERT_TRUE(ParseDeltaSection(delta.data() + commands.header + commands.stored,
                                  delta.size() - commands.header - commands.stored, &literals));
    // The only literal is the flipped byte at offset 500.
    EXPECT_EQ(literals.length, 1u);
    // A copy of 500 bytes, a literal, and a copy of the remaining 499 bytes fit within 12 command
    // bytes.
    EXPECT_LE(commands.length, 12u);
}

// Each build writes setup.exe, which Entry then reads back and parses.
class DeltaBuildTest : public BuilderTest {
protected:
    // Language 0 installs old.bin, language 1 new.bin, both as app.bin.
    CommandResult BuildPair(const Bytes& old, const Bytes& now, const std::string& mode,
                            const std::string& setup = "") {
        WriteBytes("old.bin", old);
        WriteBytes("new.bin", now);
        // The entries install to the same name in different languages, so they do not clash; only
        // the second entry gets the delta mode under test.
        return Build(
            setup +
            "[[language]]\n[[language]]\n"
            "[[file]]\nsource = \"old.bin\"\ndestination = \"app.bin\"\nlanguages = [0]\n"
            "[[file]]\nsource = \"new.bin\"\ndestination = \"APP.bin\"\nlanguages = [1]\ndelta = \"" +
            mode + "\"\n");
    }
    // Returns the header of the first file in the given language; at() throws if the setup lacks
    // that language or file.
    FileEntryHeader Entry(int language) {
        SetupContents setup;
        EXPECT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        return setup.languages.at(language).files.at(0).header;
    }
};

TEST_F(DeltaBuildTest, AutoTakesTheSmallerAndTheSwitchForcesOrForbids) {
    const Bytes old = Noise(20000, 7);
    Bytes similar = old;
    similar[100] ^= 1;
    const Bytes unrelated = Noise(20000, 8);
    struct Choice {
        const char* mode;
        const Bytes* now;
        bool delta;
    } choices[] = {{"auto", &similar, true},
                   {"auto", &unrelated, false},
                   {"never", &similar, false},
                   {"always", &unrelated, true},
                   {"always", &similar, true}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(std::string(c.mode) + (c.now == &similar ? ", similar" : ", unrelated"));
        CommandResult built = BuildPair(old, *c.now, c.mode);
        ASSERT_EQ(built.code, 0) << built.err;
        FileEntryHeader h = Entry(1);
        // Only the FileKindDelta bit is compared, so other kind bits on entry 1 do not affect the
        // result.
        EXPECT_EQ(h.kind & FileKindDelta, c.delta ? FileKindDelta : 0);
        // Whether or not a delta is stored, the length and the checksum describe the new file's
        // full content, RotSum computed from 0.
        EXPECT_EQ(h.length, c.now->size());
        EXPECT_EQ(h.checksum, RotSumUpdate(0, c.now->data(), c.now->size()));
        if (c.delta) {
            // A delta entry names its base through dataEntry and dataLanguage: file 0 in language
            // 0, old.bin.
            EXPECT_EQ(std::make_pair(h.dataEntry, h.dataLanguage), std::make_pair(0u, uint16_t(0)));
        }
        EXPECT_EQ(Entry(0).kind, 0);
        CommandResult verify = Run({"inspect", Path("setup.exe"), "--verify"});
        EXPECT_EQ(verify.code, 0) << verify.err;
        // inspect names the base only for a delta entry, so the line must appear exactly when a
        // delta was chosen.
        EXPECT_EQ(verify.out.find("delta against entry 0 in language 0") != std::string::npos, c.delta);
    }
}

TEST_F(DeltaBuildTest, NoDeltasWithDataVolumes) {
    // The install reads data volumes forward only: a base in an earlier volume could not be read.
    const Bytes old = Noise(20000, 11);
    Bytes now = old;
    now[7] ^= 1;
    // The setup key volume_size splits the data into volumes; with it set, even "always" must give
    // a whole stream.
    CommandResult built = BuildPair(old, now, "always", "[setup]\nvolume_size = \"10MB\"\n");
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_EQ(Entry(1).kind & FileKindDelta, 0);
}

TEST_F(DeltaBuildTest, VerifyRebuildsTheDelta) {
    const Bytes old = Noise(20000, 9);
    Bytes now = old;
    const Bytes inserted = Noise(40, 10);  // literals that do not compress: both sections stay plain
    now.insert(now.begin() + 5000, inserted.begin(), inserted.end());
    ASSERT_EQ(BuildPair(old, now, "always").code, 0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    FileEntryHeader h = setup.languages[1].files[0].header;
    // The absolute position of entry 1's delta data in setup.exe: the start of the data area plus
    // the entry's data offset.
    const size_t at = setup.areaStart + h.dataOffset;
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
        const char* message;
    } damages[] = {
        {"command section longer than the data", 1, 0xFF, "runs past the delta data"},
        {"copy before the base", 3, 0x01, ""},  // with its offset byte below
        {"last literal byte changed", h.packedLength - 1, 0x00, "RotSum mismatch"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each damage starts from a fresh copy of the setup bytes, so one damage does not carry
        // over into the next.
        std::vector<uint8_t> bytes = setup.bytes;
        // The command section must be stored plain, so the offsets below hit raw header and
        // command bytes and not compressed data.
        ASSERT_EQ(bytes[at] & DeltaSectionCompressed, 0);
        // The last literal is XORed with the nonzero 0x5A rather than set to a value, which always
        // changes the byte even when it already equals that value.
        if (d.offset == h.packedLength - 1)
            bytes[at + d.offset] ^= 0x5A;
        else
            bytes[at + d.offset] = d.value;
        // The copy case needs two bytes: offset 3 gets 0x01 and offset 4 gets 0xBF.
        if (d.offset == 3) bytes[at + 4] = 0xBF;
        WriteBytes("damaged.exe", bytes);
        CommandResult verify = Run({"inspect", Path("damaged.exe"), "--verify"});
        EXPECT_EQ(verify.code, 4);
        EXPECT_NE(verify.err.find("language 1, file 0 (APP.bin)"), std::string::npos) << verify.err;
        // The copy case has an empty message, and find("") matches at 0 in any text, so its
        // expected message is written out here instead.
        EXPECT_NE(verify.err.find(d.offset == 3 ? "a copy lies outside the base" : d.message),
                  std::string::npos)
            << verify.err;
    }
}

}  // namespace
