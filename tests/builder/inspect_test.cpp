// inspect: JSON output, and --verify finding damage that the engine would trip over.
#include <stddef.h>
#include <string.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <zlib.h>

#include <algorithm>

#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder_fixture.h"
#include "format/install_data_checks.h"

namespace {

class InspectTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // 3000 repeated bytes give one.txt a compressed stream long enough that offset
        // StreamStart(0) + 5 lands inside it.
        Write("files/one.txt", std::string(3000, 'a') + "one");
        Write("files/two.txt", "two, bzip2");
        CommandResult result = Build(R"(
[[language]]
[[file]]
source = "files/one.txt"
[[file]]
source = "files/two.txt"
compression = "bzip2"
)");
        ASSERT_EQ(result.code, 0) << result.err;
        // Every later offset (areaStart, block offsets, file entries) comes from this parse, so a
        // failure here stops the test before any damage is computed.
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        bytes_ = setup_.bytes;
    }

    // Flips one byte of the file and runs inspect --verify on it.
    CommandResult VerifyWithFlippedByte(size_t at) {
        // The copy is taken fresh on every call, so damage from earlier cases never adds up; at()
        // throws rather than writing past the end.
        std::vector<uint8_t> damaged = bytes_;
        // XOR with a non-zero mask always changes the byte, so every case really damages the file.
        damaged.at(at) ^= 0x55;
        WriteBytes("damaged.exe", damaged);
        return Run({"inspect", Path("damaged.exe"), "--verify"});
    }

    // Returns the first block with the LanguagePack id. If there is none, the test is marked
    // failed and block 0 is returned so the caller still gets a reference; at(0) throws if there
    // are no blocks at all.
    const ReadBlockInfo& LanguagePackBlock() {
        for (const ReadBlockInfo& block : setup_.blocks)
            if (block.header.id == BlockLanguagePack) return block;
        ADD_FAILURE() << "no LanguagePack";
        return setup_.blocks.at(0);
    }

    // dataOffset is relative to the install-data area, so adding areaStart gives the stream's
    // position in the whole file. Only language 0's entries are used.
    uint32_t StreamStart(int entry) {
        return setup_.areaStart + setup_.languages[0].files[entry].header.dataOffset;
    }

    SetupContents setup_;
    std::vector<uint8_t> bytes_;
};

TEST_F(InspectTest, CleanSetupVerifies) {
    CommandResult result = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("verify: all blocks and streams are sound"), std::string::npos);
    EXPECT_NE(result.out.find("one.txt"), std::string::npos);
}

TEST_F(InspectTest, CorruptStreamsFailVerification) {
    struct Damage {
        const char* what;
        size_t at;
        const char* message;
    } cases[] = {
        {"zlib data of one.txt", StreamStart(0) + 5, "file 0 (one.txt)"},
        {"method byte of two.txt", StreamStart(1), "unknown method"},
        {"bzip2 data of two.txt", StreamStart(1) + 20, "file 1 (two.txt)"},
    };
    // Each case overwrites damaged.exe, so the plain inspect after the loop runs on the last case:
    // a flipped byte inside two.txt's bzip2 data.
    for (const Damage& damage : cases) {
        CommandResult result = VerifyWithFlippedByte(damage.at);
        EXPECT_EQ(result.code, 4) << damage.what;
        EXPECT_NE(result.err.find(damage.message), std::string::npos) << damage.what << ": " << result.err;
    }
    // Without --verify the file streams are not decoded.
    EXPECT_EQ(Run({"inspect", Path("damaged.exe")}).code, 0);
}

TEST_F(InspectTest, MalformedContainersFailWithoutVerify) {
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Keeping only two bytes past areaStart leaves the stated area running past the end of the
    // file.
    std::vector<uint8_t> cut(bytes_.begin(), bytes_.begin() + setup_.areaStart + 2);
    std::vector<uint8_t> noMagic = bytes_;
    noMagic[setup_.magicOffset] = 0;
    std::vector<uint8_t> badBlock = bytes_;
    // offset + 8 skips the block header and reaches the stated unpacked size (the field the next
    // test overwrites); the extra 4 + 3 lands on the fourth byte of the packed stream.
    badBlock[LanguagePackBlock().offset + 8 + 4 + 3] ^= 0xFF;  // inside the LanguagePack's stream
    Damage cases[] = {
        {"truncated area", cut, "runs past the end of the file"},
        {"no magic", noMagic, "no install data"},
        {"undecodable block", badBlock, "LanguagePack at offset"},
    };
    for (const Damage& damage : cases) {
        WriteBytes("damaged.exe", damage.bytes);
        CommandResult result = Run({"inspect", Path("damaged.exe")});
        EXPECT_EQ(result.code, 4) << damage.what;
        EXPECT_NE(result.err.find(damage.message), std::string::npos) << damage.what << ": " << result.err;
    }
}

TEST_F(InspectTest, StatedSizeThatTheStreamDoesNotFill) {
    // The engine refuses such a block, so the file is malformed; a huge size costs no memory.
    for (uint32_t stated : {LanguagePackBlock().unpackedSize + 10, 0xFFFFFFF0u}) {
        std::vector<uint8_t> damaged = bytes_;
        memcpy(damaged.data() + LanguagePackBlock().offset + 8, &stated, 4);
        WriteBytes("damaged.exe", damaged);
        // Both modes must refuse, because block decoding happens in plain inspect too, not only
        // under --verify.
        for (bool verify : {false, true}) {
            CommandResult result = verify ? Run({"inspect", Path("damaged.exe"), "--verify"})
                                          : Run({"inspect", Path("damaged.exe")});
            EXPECT_EQ(result.code, 4) << stated;
            EXPECT_NE(result.err.find("bytes, not " + std::to_string(stated)), std::string::npos)
                << result.err;
        }
    }
}

TEST_F(InspectTest, AStreamOfHundredsOfMegabytesIsVerifiedInLittleMemory) {
    // File 0 made to name a stream of a fifth of a megabyte that unpacks to 200 MiB of zeros
    // (RotSum 0). Verify decodes it chunk by chunk instead of into a buffer of its Length.
    const uint32_t length = 200u << 20;
    // The stream starts with its one method byte, followed by raw deflate output. Input and output
    // both move through 64 KiB buffers.
    std::vector<uint8_t> stream = {StreamZlib}, zeros(1 << 16), out(1 << 16);
    z_stream zs = {};
    ASSERT_EQ(deflateInit(&zs, Z_BEST_SPEED), Z_OK);
    // 200 MiB is fed in 64 KiB chunks, 3200 of them. Z_FINISH is passed only with the last chunk.
    // The inner loop keeps draining while deflate fills the whole output buffer, so nothing is
    // left behind in zlib.
    for (uint32_t left = length; left;) {
        zs.next_in = zeros.data();
        zs.avail_in = uInt(std::min<size_t>(left, zeros.size()));
        left -= zs.avail_in;
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, left ? Z_NO_FLUSH : Z_FINISH);
            stream.insert(stream.end(), out.begin(), out.end() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);

    SetupContents crafted = setup_;
    FileEntryHeader& h = crafted.languages[0].files[0].header;
    // The crafted stream is appended after the existing bytes and file 0 is pointed at it. The old
    // stream stays in place but is no longer referenced.
    h.dataOffset = uint32_t(crafted.bytes.size() - crafted.areaStart);
    h.packedLength = uint32_t(stream.size());
    h.length = length;
    // The comment above states that the checksum of all zeros is 0, so this value is correct for
    // the crafted data.
    h.checksum = 0;
    crafted.bytes.insert(crafted.bytes.end(), stream.begin(), stream.end());
    // The area is widened to cover the appended stream; otherwise the entry would point past the
    // area.
    crafted.areaSize = h.dataOffset + h.packedLength;
    std::vector<std::string> failures;
#ifdef _WIN32
    VerifySetup(crafted, &failures);
    // gtest evaluates the streamed message only on failure, so at(0) is only reached when failures
    // is not empty.
    EXPECT_TRUE(failures.empty()) << failures.at(0);
#else
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    VerifySetup(crafted, &failures);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_TRUE(failures.empty()) << failures.at(0);
    // ru_maxrss is the peak resident size, so this is the growth of the peak. The 64 MiB limit is
    // far below the 200 MiB a whole-stream buffer would need.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
#endif

    // With Length one byte short, the stream unpacks to more than stated. Exactly one failure is
    // expected, and it must name the real size of 200 MiB.
    h.length = length - 1;  // more than Length is an error all the same
    failures.clear();
    VerifySetup(crafted, &failures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unpacks to " + std::to_string(length) + " bytes"), std::string::npos)
        << failures[0];
}

TEST_F(InspectTest, ALanguageWithoutItsFileTableIsMalformed) {
    // A damaged id hides the table. The engine refuses such a file: it would install nothing and
    // report success.
    std::vector<uint8_t> damaged = bytes_;
    const uint16_t skippedId = 5177;
    int tables = 0;
    for (const ReadBlockInfo& block : setup_.blocks)
        if (block.header.id == BlockFileTable && ++tables)
            memcpy(damaged.data() + block.offset, &skippedId, 2);
    // Exactly one FileTable is expected, because the project has one language.
    ASSERT_EQ(tables, 1);
    WriteBytes("damaged.exe", damaged);
    CommandResult result = Run({"inspect", Path("damaged.exe")});
    EXPECT_EQ(result.code, 4);
    EXPECT_NE(result.err.find("language 0 has no FileTable"), std::string::npos) << result.err;
}

TEST_F(InspectTest, ThePictureTableIsCheckedAsTheEngineChecksIt) {
    // The PictureTable replaced by a stored one of a single 64 x 64 picture of 16 bytes.
    struct Case {
        const char* what;
        uint32_t bits, compression;
        bool accepted;
    } cases[] = {
        {"run-length stream", 8, 1, true},
        // Windows would read whole rows of a bit-field picture, whatever its stated size.
        {"bit fields", 32, 3, false},
    };
    const ReadBlockInfo* pictures = nullptr;
    for (const ReadBlockInfo& block : setup_.blocks)
        if (block.header.id == BlockPictureTable) pictures = &block;
    ASSERT_NE(pictures, nullptr);
    for (const Case& c : cases) {
        StoredBitmapInfoHeader h = {};
        h.size = sizeof h;
        h.width = h.height = 64;
        h.planes = 1;
        h.bitCount = uint16_t(c.bits);
        h.compression = c.compression;
        h.sizeImage = 16;
        std::vector<uint8_t> table = {1, 0, 0, 0, 8, 0, 0, 0};
        table.insert(table.end(), reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
        // Room for the colour table that DibColourTableBytes derives from the header, plus the 16
        // pixel bytes that sizeImage states.
        table.resize(table.size() + DibColourTableBytes(h) + 16, 0);
        DataBlockHeader header = {BlockPictureTable, 0, uint32_t(table.size())};
        // The file is spliced together from the bytes before the old PictureTable, the new header
        // and table, and everything after the old block's header and stated length.
        std::vector<uint8_t> damaged(bytes_.begin(), bytes_.begin() + pictures->offset);
        damaged.insert(damaged.end(), reinterpret_cast<uint8_t*>(&header),
                       reinterpret_cast<uint8_t*>(&header) + sizeof header);
        damaged.insert(damaged.end(), table.begin(), table.end());
        damaged.insert(damaged.end(),
                       bytes_.begin() + pictures->offset + sizeof header + pictures->header.length,
                       bytes_.end());
        WriteBytes("damaged.exe", damaged);
        CommandResult result = Run({"inspect", Path("damaged.exe"), "--verify"});
        // Exit code 0 means the engine-style check accepts the picture, and 4 means the file is
        // reported malformed.
        EXPECT_EQ(result.code, c.accepted ? 0 : 4) << c.what << ": " << result.err;
        if (!c.accepted) {
            EXPECT_NE(result.err.find("PictureTable at offset"), std::string::npos)
                << c.what << ": " << result.err;
        }
    }
}

TEST_F(BuilderTest, StoredPendingPathIsAVerifyWarning) {
    // The builder writes 0; the engine never reads the field, so a file that carries another
    // value still installs: noted, not failed. Blocks are stored raw to reach the field.
    Write("files/a.txt", "a");
    Write("files/b.txt", "b");
    // With compression "none" the FileTable is stored raw, so the field can be overwritten in
    // place at a fixed offset.
    ASSERT_EQ(Build("[setup]\ncompression = \"none\"\n[[language]]\n[[file]]\nsource = \"files/a.txt\"\n"
                    "[[file]]\nsource = \"files/b.txt\"\n")
                  .code,
              0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_EQ(setup.languages[0].files[1].header.pendingPath, 0u);
    CommandResult clean = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(clean.err.find("warning"), std::string::npos) << clean.err;

    std::vector<uint8_t> damaged = setup.bytes;
    for (const ReadBlockInfo& block : setup.blocks) {
        if (block.header.id != BlockFileTable) continue;
        const uint32_t garbage = 0x41414141;
        uint32_t at =
            block.offset + 8 + setup.languages[0].files[1].offset + offsetof(FileEntryHeader, pendingPath);
        memcpy(damaged.data() + at, &garbage, 4);
    }
    WriteBytes("damaged.exe", damaged);
    CommandResult result = Run({"inspect", Path("damaged.exe"), "--verify"});
    // The damaged file still passes: the PendingPath value appears only as a warning on stderr and
    // in the JSON warnings array.
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("verify: warning: language 0, file 1 (b.txt): PendingPath is 0x41414141"),
              std::string::npos)
        << result.err;
    CommandResult json = Run({"inspect", Path("damaged.exe"), "--verify", "--json"});
    EXPECT_NE(json.out.find("\"warnings\":[\"language 0, file 1 (b.txt)"), std::string::npos) << json.out;
}

TEST_F(InspectTest, JsonIsOneObject) {
    CommandResult result = Run({"inspect", Path("setup.exe"), "--json", "--verify"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string& json = result.out;
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
    EXPECT_NE(json.find("\"magic_offset\":2000"), std::string::npos);
    EXPECT_NE(json.find("\"name\":\"LanguagePack\""), std::string::npos);
    // The first string is the file's name and the remaining eight are empty.
    EXPECT_NE(json.find("\"strings\":[\"one.txt\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]"),
              std::string::npos);
    // A clean setup still reports the verify object, with ok true and both lists present but
    // empty.
    EXPECT_NE(json.find("\"verify\":{\"ok\":true,\"failures\":[],\"warnings\":[]}"), std::string::npos);
    // Texts are in the JSON; a line break is escaped.
    EXPECT_NE(json.find("Setup could not complete the installation:\\n%s"), std::string::npos);
}

TEST_F(BuilderTest, InspectOfAMissingFileIsAnIoError) {
    // This is the same I/O exit code the command line gives for a folder or device named where a
    // file is expected.
    EXPECT_EQ(Run({"inspect", Path("nothing.exe")}).code, 3);
}

}  // namespace
