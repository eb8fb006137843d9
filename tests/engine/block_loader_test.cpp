// Finding the install data, reading blocks and loading whole containers, hostile ones included.
#include "container/block_loader.h"
#include "startup/install_data_start.h"

#include <gtest/gtest.h>

#include "container/data_stream.h"
#include "base/files.h"
#include "engine/file_table.h"
#include "model/language_pack.h"
#include "base/run_state.h"
#include "tests/engine/container_writer.h"
#include "tests/engine/list_fixture.h"
#include "tests/engine/test_support.h"
#include "tests/host/pack_fixture.h"

namespace {

// The first `count` bytes of `bytes`.
Bytes Head(const Bytes& bytes, size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// The path is returned even when the write fails; that failure is recorded through EXPECT_TRUE
// rather than by stopping the test.
std::string WriteScratch(const char* name, const Bytes& bytes) {
    std::string path = ScratchPath(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
}

// --- FindInstallData ------------------------------------------------------------------------

TEST(FindInstallData, MagicMustStartWithinItsWindow) {
    // Each case puts the magic at magicAt in a file of fileSize bytes and expects the position
    // right after it (magicAt + 6) or -1, so a magic starting anywhere from 1012 to 199,994 is
    // found while one at 1011 or 199,995 is not, and in a shorter file it must fit whole before
    // the end.
    struct Case {
        const char* name;
        uint32_t fileSize;
        int64_t magicAt;  // -1: no magic
        int32_t found;
    };
    const Case cases[] = {
        {"at 1012", 210000, 1012, 1018},
        {"at 199,994", 210000, 199994, 200000},
        {"at 199,995", 210000, 199995, -1},
        {"at 1011", 210000, 1011, -1},
        {"at 1000", 210000, 1000, -1},
        {"short file, inside", 5000, 4000, 4006},
        {"short file, in its last bytes", 150000, 149994, 150000},
        {"short file, cut by its end", 150000, 149996, -1},
        {"file shorter than 1012 bytes", 1000, -1, -1},
        {"empty file", 0, -1, -1},
        {"no magic", 210000, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file(c.fileSize, 0x77);  // the magic's first byte everywhere, but never the rest
        if (c.magicAt >= 0) {
            const Bytes magic = ContainerWriter::Magic();
            // Copying stops at the end of the file, so a magic that starts near the end is only
            // written in part, which is what the "cut by its end" case needs.
            for (size_t i = 0; i < magic.size() && c.magicAt + i < file.size(); ++i)
                file[size_t(c.magicAt) + i] = magic[i];
        }
        std::string path = WriteScratch("find.bin", file);
        HANDLE h = FileOpenRead(path.c_str());
        // FindInstallData reads through the handle and does not close it; the handle is closed
        // right after the check.
        EXPECT_EQ(FindInstallData(h), c.found);
        FileClose(&h);
    }
}

TEST(FindInstallData, FirstOfTwoMagicsWins) {
    // The file is zero bytes except for the two magics written by GetInstallDataMagic, so nothing
    // else can match.
    Bytes file(30000, 0);
    GetInstallDataMagic(&file[9000]);
    GetInstallDataMagic(&file[5000]);
    std::string path = WriteScratch("find2.bin", file);
    HANDLE h = FileOpenRead(path.c_str());
    // The copy at 5000 wins although the one at 9000 was written first: the result is 5006, the
    // end of the earlier copy in the file.
    EXPECT_EQ(FindInstallData(h), 5006);
    FileClose(&h);
}

// --- ReadBlock ------------------------------------------------------------------------------

TEST(ReadBlock, PayloadsAndTheirFailures) {
    // Every successful case must hand back exactly these 20000 bytes, stored as they are or
    // unpacked from either stream.
    const Bytes value = MixedData(20000, 11);
    const Bytes zlib = ZlibStream(value), bzip2 = Bzip2Stream(value);
    struct Case {
        const char* name;
        DataBlockHeader header;
        Bytes stored;  // what follows the header in the file
        int result;
        uint32_t size;
    };
    // A compressed payload is the 4-byte unpacked size followed by the stream, which is why the
    // header lengths below are 4 plus the stream's size.
    auto packed = [](uint32_t unpacked, const Bytes& stream) {
        Bytes b;
        AppendU32(&b, unpacked);
        Append(&b, stream);
        return b;
    };
    const uint32_t n = uint32_t(value.size());
    const uint32_t zlibLength = uint32_t(4 + zlib.size()), bzip2Length = uint32_t(4 + bzip2.size());
    // Each case writes only the bytes after the header and gives ReadBlock the header itself; size
    // is the value ReadBlock must report even on failure, such as the stated unpacked size when
    // the stream is broken and 0 when the size field itself is cut short.
    const Case cases[] = {
        {"stored", {5176, 0, n}, value, BlockOk, n},
        {"zlib", {5176, BlockCompressed, zlibLength}, packed(n, zlib), BlockOk, n},
        {"bzip2", {5176, BlockCompressed, bzip2Length}, packed(n, bzip2), BlockOk, n},
        {"flag bit 1 is ignored", {5176, BlockLogEnd, n}, value, BlockOk, n},
        {"stored, payload cut short", {5176, 0, n}, Head(value, 100), BlockReadFailed, n},
        {"unpacked size cut short", {5176, BlockCompressed, zlibLength}, Bytes{1, 2}, BlockReadFailed, 0},
        {"stream cut short",
         {5176, BlockCompressed, zlibLength},
         Head(packed(n, zlib), 200),
         BlockInvalid,
         n},
        {"bad method byte",
         {5176, BlockCompressed, zlibLength},
         packed(n, Bytes(zlib.size(), 7)),
         BlockInvalid,
         n},
        {"no room for a method byte", {5176, BlockCompressed, 4}, packed(n, {}), BlockInvalid, n},
        {"unpacks to more than stated",
         {5176, BlockCompressed, zlibLength},
         packed(n - 1, zlib),
         BlockInvalid,
         n - 1},
        {"huge unpacked size",
         {5176, BlockCompressed, zlibLength},
         packed(0xFFFFFFF0u, zlib),
         BlockNoMemory,
         0xFFFFFFF0u},
        // The stated size bounds the output; the stream must deliver exactly that many bytes,
        // and no buffer of the stated size is made before it does.
        {"unpacks to less than stated",
         {5176, BlockCompressed, zlibLength},
         packed(n + 1, zlib),
         BlockInvalid,
         n + 1},
        {"bzip2, unpacks to less than stated",
         {5176, BlockCompressed, bzip2Length},
         packed(n + 1, bzip2),
         BlockInvalid,
         n + 1},
        {"unpacked size of 2 GB",
         {5176, BlockCompressed, zlibLength},
         packed(0x7FFFFFF0u, zlib),
         BlockInvalid,
         0x7FFFFFF0u},
        {"stored length near 4 GB", {5176, 0, 0xFFFFFFF0u}, value, BlockNoMemory, 0xFFFFFFF0u},
        // A stored payload must lie in the file before a buffer is made for it.
        {"stored length of 2 GB", {5176, 0, 0x7FFFFFF0u}, value, BlockReadFailed, 0x7FFFFFF0u},
        {"stored length one byte beyond the file", {5176, 0, n + 1}, value, BlockReadFailed, n + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteScratch("block.bin", c.stored);
        HANDLE h = FileOpenRead(path.c_str());
        // Both outputs start with values ReadBlock would not produce, so the checks below show
        // that it wrote them, including nullptr on each failure.
        uint8_t* payload = reinterpret_cast<uint8_t*>(1);
        uint32_t size = 0x12345678;
        EXPECT_EQ(ReadBlock(h, c.header, &payload, &size), c.result);
        EXPECT_EQ(size, c.size);
        if (c.result == BlockOk) {
            ASSERT_NE(payload, nullptr);
            EXPECT_EQ(memcmp(payload, value.data(), n), 0);
            EXPECT_EQ(payload[n], 0);  // guard NUL after the payload
            // A successful read hands over a buffer that the caller frees with BufferFree.
            BufferFree(&payload);
        } else {
            EXPECT_EQ(payload, nullptr);  // nothing half-read is left behind
        }
        FileClose(&h);
    }
}

// --- LoadInstallData ------------------------------------------------------------------------

// A language pack with a name and default folder. Text 7/31 stays empty throughout: a failed
// area check would otherwise show a message box and stop the test program.
Bytes Pack(const char* name, const char* folder = nullptr) {
    // The pack's name is also text 0 of TextsMessages, which lets tests see from GetText which
    // pack is current.
    PackFixture f;
    f.header.languageName = f.AddString(name);
    if (folder) f.header.defaultFolder = f.AddString(folder);
    f.Texts(TextsMessages, {name});
    return f.Build();
}

// A file table of `count` entries without content (nine empty strings each).
Bytes FileTable(uint32_t count) {
    // The table begins with its 32-bit entry count; each entry is a zeroed header whose recordSize
    // covers the header plus kFileStringsAlwaysStored zero bytes, with length set to the entry's
    // index.
    Bytes table;
    AppendU32(&table, count);
    for (uint32_t i = 0; i < count; ++i) {
        FileEntryHeader h;
        memset(&h, 0, sizeof h);
        h.recordSize = sizeof h + kFileStringsAlwaysStored;
        h.length = i;
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&h);
        table.insert(table.end(), raw, raw + sizeof h);
        table.resize(table.size() + kFileStringsAlwaysStored, 0);
    }
    return table;
}

// The page comes first and the language index second, both 16-bit, as the start preset test reads
// them back.
Bytes Preset(uint16_t page, uint16_t language) {
    Bytes b;
    AppendU16(&b, page);
    AppendU16(&b, language);
    return b;
}

// A 32-bit variant count, then the width and height of each variant as 32-bit values.
Bytes Variants(const std::vector<ScreenVariant>& variants) {
    Bytes b;
    AppendU32(&b, uint32_t(variants.size()));
    for (const ScreenVariant& v : variants) {
        AppendU32(&b, uint32_t(v.width));
        AppendU32(&b, uint32_t(v.height));
    }
    return b;
}

// A BackgroundPicture block: a 14-byte bitmap file header, then a packed DIB of `width` x 2
// pixels of `bits` bits (with a colour table of `colours` entries for 8 bits or fewer).
Bytes BackgroundBmp(int32_t width, uint16_t bits = 24, uint32_t colours = 0) {
    Bytes b = {'B', 'M'};
    b.resize(14, 0);
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biClrUsed = colours;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&h);
    b.insert(b.end(), raw, raw + sizeof h);
    // Only pictures of 8 bits or fewer carry a colour table, of biClrUsed entries or 2^bits when
    // that is 0: 4 bits with 0 colours gives 16 entries of 4 bytes.
    uint32_t table = bits > 8 ? 0 : (colours ? colours : 1u << bits);
    // Rows are padded to whole DWORDs: width 5 at 24 bits is 120 bits, rounded up to 128, which is
    // 16 bytes.
    uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    b.resize(b.size() + 4 * table + 2 * stride, 0x5A);
    return b;
}

int32_t BackgroundWidth() {
    BITMAPINFOHEADER h;
    // The DIB header follows the 14-byte file header in the loaded block; it is copied out before
    // biWidth is read.
    memcpy(&h, Data.backgroundPicture + 14, sizeof h);
    return h.biWidth;
}

class LoadInstallDataTest : public testing::Test {
protected:
    // The loader works on the globals Data and Run, so each test starts and ends with them reset
    // and no load leaks into the next test.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        // CloseInstallData frees whatever an earlier load left; the Run fields set below are the
        // ones the loader reads when choosing a language.
        CloseInstallData();
        ::Run.currentLanguage = -1;
        ::Run.currentFolder[0] = 0;
        ::Run.restartLanguage = 0;
    }

    // Loads `file` as the setup file; `afterRestart` runs the loader as /B1 would.
    static int Load(const Bytes& file, bool afterRestart = false) {
        // Every load starts from a reset state and points Run.sourcePath at a fresh scratch copy
        // of the bytes, so OpenInstallData reads exactly this file; the cases below expect 1 for a
        // load and 0 for a refusal.
        Reset();
        std::string path = WriteScratch("setup.exe", file);
        lstrcpynA(::Run.sourcePath, path.c_str(), kPathSize);
        ::Run.restartLanguage = afterRestart ? 1 : 0;
        return OpenInstallData();
    }
};

TEST_F(LoadInstallDataTest, HostileContainers) {
    const Bytes pack = Pack("English");
    const Bytes noFiles = FileTable(0);
    // base() is the smallest container that loads, one language pack followed by its empty file
    // table; each case builds on a fresh one.
    auto base = [&]() {
        return ContainerWriter().Block(BlockLanguagePack, pack).Block(BlockFileTable, noFiles);
    };
    struct Case {
        const char* name;
        Bytes file;
        bool afterRestart;
        int result;
    };
    // The area cases show that the area may fall short of the bytes behind it (10 with 50 more
    // loads) but not claim more than the file holds (1000 with 999 refuses), while after a restart
    // a file ending at the size field is accepted and a whole file is refused.
    std::vector<Case> cases = {
        {"minimal", base().Area(100).bytes, false, 1},
        {"compressed pack and table",
         ContainerWriter().Packed(BlockLanguagePack, pack).Packed(BlockFileTable, noFiles).Area(10).bytes,
         false, 1},
        {"bzip2 pack and table",
         ContainerWriter()
             .Packed(BlockLanguagePack, pack, StreamBzip2)
             .Packed(BlockFileTable, noFiles, StreamBzip2)
             .Area(10)
             .bytes,
         false, 1},
        {"empty area", base().Area(0).bytes, false, 1},
        {"magic at 199,994",
         ContainerWriter(199994).Block(BlockLanguagePack, pack).Block(BlockFileTable, noFiles).Area(5).bytes,
         false, 1},
        {"magic at 199,995",
         ContainerWriter(199995).Block(BlockLanguagePack, pack).Block(BlockFileTable, noFiles).Area(5).bytes,
         false, 0},
        {"magic at 1011",
         ContainerWriter(1011).Block(BlockLanguagePack, pack).Block(BlockFileTable, noFiles).Area(5).bytes,
         false, 0},
        {"no records after the magic", ContainerWriter().bytes, false, 0},
        {"header cut short", base().Raw({0x7F, 0x7F, 0, 0}).bytes, false, 0},
        {"no area record", base().bytes, false, 0},
        {"area size field missing", base().Header(BlockAreaRecord, 0, 0).Raw({1, 0}).bytes, false, 0},
        {"area larger than the file", base().AreaRecordOnly(1000).Raw(Bytes(999, 0)).bytes, false, 0},
        {"area smaller than the file", base().Area(10).Raw(Bytes(50, 0)).bytes, false, 1},
        {"payload cut short", base().Header(BlockBackgroundTitle, 0, 100).Raw(Bytes(50, 'x')).bytes, false,
         0},
        {"bad method byte", base().PackedStream(BlockBackgroundTitle, Bytes{3, 1, 2, 3}, 10).Area(1).bytes,
         false, 0},
        {"compressed block without a stream",
         base().Header(BlockBackgroundTitle, BlockCompressed, 4).Raw({10, 0, 0, 0}).Area(1).bytes, false, 0},
        {"unpacks to more than stated",
         base().PackedAs(BlockBackgroundTitle, Text("title text"), 5).Area(1).bytes, false, 0},
        // A stream that delivers less than the stated size is broken, not padded.
        {"unpacks to less than stated",
         base().PackedAs(BlockBackgroundTitle, Text("title"), 50).Area(1).bytes, false, 0},
        {"20 bytes stating 2 GB",
         base().PackedAs(BlockUninstallerImage, Bytes(5, 0), 0x7FFFFFF0u).Area(1).bytes, false, 0},
        {"huge unpacked size", base().PackedAs(BlockBackgroundTitle, Text("x"), 0xFFFFFFF0u).Area(1).bytes,
         false, 0},
        {"huge stored length", base().Header(BlockUninstallerImage, 0, 0x7FFFFFF0u).Area(1).bytes, false, 0},
        // Empty records: the next header follows right behind, even for ids that would open a slot.
        {"length-0 records",
         ContainerWriter()
             .Header(BlockLanguagePack, 0, 0)
             .Header(BlockFileTable, 0, 0)
             .Header(5177, 0, 0)
             .Block(BlockLanguagePack, pack)
             .Header(BlockSetupLayout, BlockCompressed, 0)
             .Block(BlockFileTable, noFiles)
             .Area(3)
             .bytes,
         false, 1},
        {"unknown ids skipped by their length",
         base()
             .Block(5177, Bytes(30, 0xFF))
             .Block(5180, Text("garbage"))
             .Block(5187, ContainerWriter().AreaRecordOnly(0).bytes)
             .Block(0x1234, Bytes(5000, 0))
             .Block(0xFFFF, Bytes{1})
             .Area(3)
             .bytes,
         false, 1},
        {"unknown id with a length beyond the file", base().Header(0x1234, 0, 0x10000000).Area(3).bytes,
         false, 0},
        {"no language pack", ContainerWriter().Block(BlockBackgroundTitle, Text("t")).Area(1).bytes, false,
         0},
        {"per-language block before the first pack",
         ContainerWriter().Block(BlockFileTable, FileTable(0)).Block(BlockLanguagePack, pack).Area(1).bytes,
         false, 0},
        {"malformed language pack", ContainerWriter().Block(BlockLanguagePack, Bytes(100, 0)).Area(1).bytes,
         false, 0},
        {"file table of the pack before it", base().Block(BlockFileTable, FileTable(2)).Area(1).bytes, false,
         1},
        {"file table with a record beyond its end",
         base().Block(BlockFileTable, Head(FileTable(2), FileTable(2).size() - 1)).Area(1).bytes, false, 0},
        // Every language needs its file table: without one it would install nothing and succeed.
        {"language without a file table", ContainerWriter().Block(BlockLanguagePack, pack).Area(1).bytes,
         false, 0},
        {"second language without a file table", base().Block(BlockLanguagePack, pack).Area(1).bytes, false,
         0},
        {"file table with a damaged id",
         ContainerWriter().Block(BlockLanguagePack, pack).Block(BlockFileTable - 1, noFiles).Area(1).bytes,
         false, 0},
        {"file table as an empty record",
         ContainerWriter().Block(BlockLanguagePack, pack).Header(BlockFileTable, 0, 0).Area(1).bytes, false,
         0},
        {"first language without a file table",
         ContainerWriter()
             .Block(BlockLanguagePack, pack)
             .Block(BlockLanguagePack, pack)
             .Block(BlockFileTable, noFiles)
             .Area(1)
             .bytes,
         false, 0},
        {"preset language out of range",
         base().Block(BlockStartPreset, Preset(kNoPresetPage, 1)).Area(1).bytes, false, 0},
        {"start preset cut short", base().Header(BlockStartPreset, 0, 4).Raw({0xFF, 0xFF, 0}).bytes, false,
         0},
        // After a restart the copy ends right after the area size field.
        {"after restart, copy without the area", base().AreaRecordOnly(500).bytes, true, 1},
        {"after restart, whole file", base().Area(500).bytes, true, 0},
        {"after restart, empty area and nothing after it", base().Area(0).bytes, true, 1},
    };

    // 16 language packs fit, 17 do not.
    ContainerWriter sixteen, seventeen;
    // Each language is a pack followed by a one-entry file table; the loop fills both writers at
    // once, so they differ only by the seventeenth language.
    for (int i = 0; i < 17; ++i) {
        if (i < 16) sixteen.Block(BlockLanguagePack, pack).Block(BlockFileTable, FileTable(1));
        seventeen.Block(BlockLanguagePack, pack).Block(BlockFileTable, FileTable(1));
    }
    cases.push_back({"16 language packs", sixteen.Area(1).bytes, false, 1});
    cases.push_back({"17 language packs", seventeen.Area(1).bytes, false, 0});

    // Each case goes through Load, which resets the globals first, so the order of the cases does
    // not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.file, c.afterRestart), c.result);
    }
}

// Loads `path` in load_child.exe (beside this program); false when the child has not ended after
// `seconds` (it is then ended).
bool LoadInChild(const std::string& path, bool afterRestart, DWORD seconds, DWORD* exitCode) {
    // The child is load_child.exe in this program's own folder; both paths are quoted so spaces in
    // them survive, and after-restart follows as a further argument.
    char child[MAX_PATH];
    GetModuleFileNameA(nullptr, child, MAX_PATH);
    *strrchr(child, '\\') = 0;
    std::string commandLine = std::string("\"") + child + "\\load_child.exe\" \"" + path + "\"";
    if (afterRestart) commandLine += " after-restart";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return false;
    }
    // A timeout is the failure these tests look for: the child is then ended with code 255 and
    // waited on for up to 10 seconds before its exit code is read.
    bool ended = WaitForSingleObject(process.hProcess, seconds * 1000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, 10000);
    }
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return ended;
}

// Each load runs in a child process because a loader that keeps returning to the same record would
// hang the test program itself.
TEST_F(LoadInstallDataTest, LengthsThatWrapThePositionAroundDoNotLoop) {
    // A header at position p with length 2^32 - 8 leads the skip back to p itself.
    const uint32_t backToItself = 0xFFFFFFF8u;
    const Bytes pack = Pack("English");
    struct Case {
        const char* name;
        Bytes file;
        bool afterRestart;
    };
    // A record at p ends at p + 8 + length, which with this length wraps round to p; the second
    // case also subtracts the first header and the pack, so its skip lands back on the language
    // pack at the start of the records.
    const Case cases[] = {
        {"unknown id",
         ContainerWriter().Header(0x1234, 0, backToItself).Block(BlockLanguagePack, pack).Area(1).bytes,
         false},
        {"unknown id, back to the first record",
         ContainerWriter()
             .Block(BlockLanguagePack, pack)
             .Header(5177, 0, backToItself - uint32_t(8 + pack.size()))
             .Area(1)
             .bytes,
         false},
        {"start preset",
         ContainerWriter()
             .Block(BlockLanguagePack, pack)
             .Header(BlockStartPreset, 0, backToItself)
             .Raw(Preset(kNoPresetPage, 0))
             .Area(1)
             .bytes,
         false},
        {"background picture without a variant table",
         ContainerWriter()
             .Block(BlockLanguagePack, pack)
             .Header(BlockBackgroundPicture, 0, backToItself)
             .Area(1)
             .bytes,
         false},
        {"picture table after a restart",
         ContainerWriter()
             .Block(BlockLanguagePack, pack)
             .Header(BlockPictureTable, 0, backToItself)
             .AreaRecordOnly(1)
             .bytes,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same scratch name is written anew for each case before the child loads it.
        std::string path = WriteScratch("wrap.exe", c.file);
        DWORD result = 0;
        EXPECT_TRUE(LoadInChild(path, c.afterRestart, 10, &result))
            << "the loader keeps reading the same records";
        // Besides ending in time, the child must exit with 0.
        EXPECT_EQ(result, 0u);
    }
}

// Per-language blocks belong to the nearest pack before them, whatever once-only blocks lie
// between; the checks below follow each list into its own slot.
TEST_F(LoadInstallDataTest, PerLanguageBlocksGoToThePrecedingPack) {
    // The argument of each ListWriter is the key its list is scrambled with, the same key the
    // damaged-list test pairs with each kind.
    const ListWriter ini = ListWriter(0x40).Ini(0, "a.ini", "S", "K", "ini 0");
    const ListWriter registry = ListWriter(0x41).Registry(1, 0, "Software\\T", "V", "reg 1");
    const ListWriter patches = ListWriter(0x42).Patch(0, PatchAppend, "a.txt", "patch 1");
    ContainerWriter w;
    w.Block(BlockLanguagePack, Pack("English", "C:\\English"))
        .Block(BlockFileTable, FileTable(1))
        .Packed(BlockIniEntryList, ini.Stored())
        .Block(BlockUninstallerImage, Text("uninstaller"))  // once-only blocks between do not matter
        .Block(BlockLanguagePack, Pack("Deutsch", "C:\\Deutsch"))
        .Packed(BlockFileTable, FileTable(2), StreamBzip2)
        .Block(BlockRegistryEntryList, registry.Stored())
        .Block(BlockFilePatchList, patches.Stored())
        .Block(BlockUninstallRecords, Text("records 1"));
    // NextAreaStart is read before Area writes the area record, so it is where the area's bytes
    // begin; the size field is the 4 bytes just before it.
    uint32_t areaStart = w.NextAreaStart();
    w.Area(64);
    ASSERT_EQ(Load(w.bytes), 1);

    EXPECT_EQ(Data.languageCount, 2);
    // After a load, language 0 is selected: CurrentPack, CurrentFiles, the texts and the current
    // folder all come from the first pack.
    EXPECT_EQ(::Run.currentLanguage, 0);
    EXPECT_EQ(CurrentPack, &Data.slots[0].pack);
    EXPECT_EQ(CurrentFiles.count, 1u);
    EXPECT_STREQ(GetText(TextsMessages, 0), "English");
    EXPECT_STREQ(::Run.currentFolder, "C:\\English");

    const LanguageSlot& s0 = Data.slots[0];
    const LanguageSlot& s1 = Data.slots[1];
    EXPECT_STREQ(s0.pack.LanguageName, "English");
    EXPECT_STREQ(s1.pack.LanguageName, "Deutsch");
    EXPECT_STREQ(s0.installFolder, "C:\\English");
    EXPECT_STREQ(s1.installFolder, "C:\\Deutsch");
    ASSERT_NE(s0.fileTable, nullptr);
    ASSERT_NE(s1.fileTable, nullptr);
    EXPECT_EQ(s0.fileTableSize, FileTable(1).size());
    EXPECT_EQ(s1.fileTableSize, FileTable(2).size());
    // The lists are held descrambled.
    auto held = [](const LanguageSlot& slot, SystemList kind) {
        const uint8_t* list = slot.systemLists[kind];
        return list ? Bytes(list, list + slot.systemListSizes[kind]) : Bytes();
    };
    EXPECT_EQ(held(s0, ListIni), ini.Plain());
    EXPECT_EQ(s0.systemLists[ListRegistry], nullptr);
    EXPECT_EQ(s0.systemLists[ListPatches], nullptr);
    EXPECT_EQ(s1.systemLists[ListIni], nullptr);
    EXPECT_EQ(held(s1, ListRegistry), registry.Plain());
    EXPECT_EQ(held(s1, ListPatches), patches.Plain());
    // 9 and 11 are the lengths of "records 1" and "uninstaller"; the held sizes count no
    // terminator.
    EXPECT_EQ(s1.uninstallRecordsSize, 9u);
    EXPECT_EQ(Data.uninstallerImageSize, 11u);

    EXPECT_FALSE(Data.presetFlag);
    EXPECT_EQ(Data.presetPage, kNoPresetPage);
    EXPECT_EQ(Data.areaStart, areaStart);
    EXPECT_EQ(Data.areaSizePos, areaStart - 4);
    EXPECT_EQ(Data.areaSize, 64u);
    // With a single area of 64 bytes, the data stream starts at volume 0, with its base at 0 and
    // all 64 bytes still left.
    EXPECT_EQ(DataStream.volumeNumber, 0u);
    EXPECT_EQ(DataStream.volumeSize, 64u);
    EXPECT_EQ(DataStream.bytesLeft, 64u);
    EXPECT_EQ(DataStream.volumeBase, 0u);
}

TEST_F(LoadInstallDataTest, DamagedSystemListsAreRefused) {
    // Whole lists of each kind, then the same cut or miscounted. A damaged list refuses the
    // install data, as a damaged file table does: nothing of it is ever applied.
    const ListWriter ini = ListWriter(0x40).Ini(1, "a.ini", "S", "K", "V").Ini(0, "b.ini", "S", "K", "");
    const ListWriter registry = ListWriter(0x41)
                                    .Registry(2, 0, "Software\\A", "", "x")
                                    .Registry(1, RegistryDelete, "Software\\B", "", "");
    const ListWriter patches = ListWriter(0x42)
                                   .Patch(kPatchAfterMarker, 0, "a.txt", "t", "mark")
                                   .Patch(0, PatchAppend, "b.txt", "u");
    struct Kind {
        uint16_t id;
        uint8_t key;
        ListWriter list;
    };
    const Kind kinds[] = {{BlockIniEntryList, 0x40, ini},
                          {BlockRegistryEntryList, 0x41, registry},
                          {BlockFilePatchList, 0x42, patches}};
    // Each kind is loaded behind a valid pack and table, its key taken from kinds; only the whole
    // list, an empty one and one with trailing bytes may load.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.id);
        const Bytes plain = k.list.Plain();
        auto load = [&](const Bytes& stored) {
            return Load(ContainerWriter()
                            .Block(BlockLanguagePack, Pack("English"))
                            .Block(BlockFileTable, FileTable(0))
                            .Block(k.id, stored)
                            .Area(1)
                            .bytes);
        };
        auto stored = [&](const Bytes& p) { return ListWriter::Scrambled(p, k.key); };
        struct Case {
            const char* name;
            Bytes stored;
            int result;
        };
        Bytes noTerminator = plain;  // every list ends with the NUL of its last string
        noTerminator.pop_back();
        Bytes trailing = plain;
        trailing.push_back(0x55);
        // Each list holds two records, so Count(3) makes the loader run out of bytes in the third
        // record, and 65535 does so far sooner.
        const Case cases[] = {
            {"whole", k.list.Stored(), 1},
            {"no records", ListWriter(k.key).Stored(), 1},
            {"bytes after the last record", stored(trailing), 1},
            {"one byte", stored(Bytes{0}), 0},
            {"cut inside the last record", stored(Head(plain, plain.size() - 2)), 0},
            {"cut after the count", stored(Head(plain, 2)), 0},
            {"last string without its terminator", stored(noTerminator), 0},
            {"count past the records", ListWriter(k.list).Count(3).Stored(), 0},
            {"count of 65535", ListWriter(k.list).Count(0xFFFF).Stored(), 0},
            {"stored unscrambled", plain, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(load(c.stored), c.result);
        }
    }
    // A marker that claims more bytes than the list holds.
    Bytes longMarker = ListWriter(0x42).Patch(kPatchAfterMarker, 0, "a.txt", "t", "mark").Plain();
    longMarker[2 + 4] = 5;  // MarkerLength 5 of the 4 bytes there
    // The marker's stated length runs past the list's end, so the whole install data is refused.
    EXPECT_EQ(Load(ContainerWriter()
                       .Block(BlockLanguagePack, Pack("English"))
                       .Block(BlockFileTable, FileTable(0))
                       .Block(BlockFilePatchList, ListWriter::Scrambled(longMarker, 0x42))
                       .Area(1)
                       .bytes),
              0);
}

// The preset names language 1, so the second pack and its two-entry table become current, and with
// a preset the area check is skipped although AreaRecordOnly claims far more than follows.
TEST_F(LoadInstallDataTest, StartPresetSelectsItsLanguageAndOverridesTheAreaCheck) {
    ContainerWriter w;
    w.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(1))
        .Block(BlockLanguagePack, Pack("Deutsch"))
        .Block(BlockFileTable, FileTable(2))
        .Block(BlockStartPreset, Preset(kNoPresetPage, 1))
        .AreaRecordOnly(100000);  // far more area than the file holds
    ASSERT_EQ(Load(w.bytes), 1);
    EXPECT_TRUE(Data.presetFlag);
    EXPECT_EQ(Data.presetPage, kNoPresetPage);
    EXPECT_EQ(::Run.currentLanguage, 1);
    EXPECT_EQ(CurrentPack, &Data.slots[1].pack);
    EXPECT_EQ(CurrentFiles.count, 2u);
    EXPECT_STREQ(GetText(TextsMessages, 0), "Deutsch");

    // Only the first four stored bytes count, whatever the flags say.
    ContainerWriter page;
    page.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(0))
        .Header(BlockStartPreset, BlockCompressed, 6)
        .Raw({PageFinish, 0, 0, 0, 0xEE, 0xEE})
        .Area(1);
    // The load succeeds although the header says compressed and the last two bytes are no stream:
    // the first two bytes give PageFinish and the next two give language 0.
    ASSERT_EQ(Load(page.bytes), 1);
    EXPECT_EQ(Data.presetPage, PageFinish);
    EXPECT_EQ(::Run.currentLanguage, 0);
}

// For this screen the loader chooses variant 2, the one of w + 10 by h + 10, and reads only the
// third picture after the table, the 12-pixel bzip2 one; plain text in the other picture blocks
// does no harm because they are never read.
TEST_F(LoadInstallDataTest, ScreenVariantTableChoosesOneBackgroundPicture) {
    const int32_t w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ContainerWriter c;
    c.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(0))
        .Block(BlockBackgroundPicture, Text("too early"))  // no table yet: never read
        .Block(BlockScreenVariantTable,
               Variants({{w * 2, h * 2}, {w / 2, h / 2}, {w + 10, h + 10}, {w + 20, h + 20}}))
        .Block(BlockBackgroundPicture, Text("picture 0"))  // not chosen: never read or checked
        .Packed(BlockBackgroundPicture, BackgroundBmp(11))
        .Packed(BlockBackgroundPicture, BackgroundBmp(12), StreamBzip2)
        .Block(BlockBackgroundPicture, Text("picture 3"))
        .Area(1);
    ASSERT_EQ(Load(c.bytes), 1);
    ASSERT_NE(Data.backgroundPicture, nullptr);
    EXPECT_EQ(BackgroundWidth(), 12);
    // The size held is the unpacked size, not the size of the stored bzip2 stream.
    EXPECT_EQ(Data.backgroundPictureSize, BackgroundBmp(12).size());

    ContainerWriter none;
    none.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(0))
        .Block(BlockBackgroundPicture, BackgroundBmp(10))
        .Block(BlockScreenVariantTable, Variants({}))  // an empty table chooses nothing
        .Block(BlockBackgroundPicture, BackgroundBmp(11))
        .Area(1);
    ASSERT_EQ(Load(none.bytes), 1);
    EXPECT_EQ(Data.backgroundPicture, nullptr);
}

// Each case puts one background block behind a one-variant table of 640 x 480; the refusals of the
// broken pictures show that the picture block is read and checked.
TEST_F(LoadInstallDataTest, DamagedBackgroundBlocksAreRefused) {
    Bytes style(sizeof(BackgroundTitleStyle), 'A');  // a face name without its NUL
    Bytes cut = BackgroundBmp(8);
    cut.pop_back();
    Bytes wrongHeader = BackgroundBmp(8);
    wrongHeader[14] = 12;  // a core header is not a packed DIB
    Bytes noWidth = BackgroundBmp(8);
    // Offset 18 is biWidth: the 14-byte file header plus the 4-byte biSize.
    memset(&noWidth[18], 0, 4);
    struct Case {
        const char* name;
        uint16_t id;
        Bytes value;
        int result;
    } cases[] = {
        {"24-bit picture", BlockBackgroundPicture, BackgroundBmp(5), 1},
        {"32-bit picture", BlockBackgroundPicture, BackgroundBmp(5, 32), 1},
        {"8-bit picture, short colour table", BlockBackgroundPicture, BackgroundBmp(5, 8, 16), 1},
        {"4-bit picture, full colour table", BlockBackgroundPicture, BackgroundBmp(5, 4), 1},
        {"pixel bits cut short", BlockBackgroundPicture, cut, 0},
        {"only a file header", BlockBackgroundPicture, Bytes(14, 'B'), 0},
        {"header of another size", BlockBackgroundPicture, wrongHeader, 0},
        {"width 0", BlockBackgroundPicture, noWidth, 0},
        {"colour table longer than the bit count allows", BlockBackgroundPicture, BackgroundBmp(5, 4, 17), 0},
        {"5-bit picture", BlockBackgroundPicture, BackgroundBmp(5, 5), 0},
        {"title style", BlockBackgroundTitleStyle, style, 1},
        {"title style cut short", BlockBackgroundTitleStyle, Head(style, style.size() - 1), 0},
        {"title without its NUL", BlockBackgroundTitle, Bytes(40, 'T'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerWriter w;
        w.Block(BlockLanguagePack, Pack("English"))
            .Block(BlockFileTable, FileTable(0))
            .Block(BlockScreenVariantTable, Variants({{640, 480}}))
            .Block(c.id, c.value)
            .Area(1);
        EXPECT_EQ(Load(w.bytes), c.result);
    }
    // Loaded blocks are safe to use as strings: the face name and the title end inside them.
    EXPECT_EQ(strlen(Data.backgroundTitle), 40u);
    ContainerWriter w;
    w.Block(BlockLanguagePack, Pack("English")).Block(BlockFileTable, FileTable(0));
    w.Block(BlockBackgroundTitleStyle, style).Area(1);
    ASSERT_EQ(Load(w.bytes), 1);
    // The style is all 'A', so the face name's last byte must be the terminator the loader puts
    // there, leaving 31 of its characters.
    EXPECT_EQ(strlen(reinterpret_cast<BackgroundTitleStyle*>(Data.backgroundTitleStyle)->font.faceName), 31u);
}

TEST_F(LoadInstallDataTest, AfterRestartSkipsTheWizardsPictures) {
    // Blocks that would fail to load if they were read at all.
    const Bytes broken = {3, 0, 0, 0};
    // Each broken block claims 100 unpacked bytes over a stream whose method byte is 3, the same
    // kind of stream the "bad method byte" cases refuse.
    ContainerWriter c;
    c.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(1))
        .PackedStream(BlockPictureTable, broken, 100)
        .PackedStream(BlockScreenVariantTable, broken, 100)
        .PackedStream(BlockBackgroundPicture, broken, 100)
        .Block(BlockLanguagePack, Pack("Deutsch"))
        .Block(BlockFileTable, FileTable(2))
        .AreaRecordOnly(4096);
    // After a restart the picture table, the variant table and the background picture are skipped
    // unread, both packs still load, and the area size comes from the record although nothing
    // follows its size field.
    ASSERT_EQ(Load(c.bytes, true), 1);
    EXPECT_EQ(Data.pictureTable, nullptr);
    EXPECT_EQ(Data.backgroundPicture, nullptr);
    EXPECT_EQ(Data.languageCount, 2);
    EXPECT_EQ(Data.areaSize, 4096u);

    // The same blocks in a normal run are read, and refuse the install data.
    EXPECT_EQ(Load(c.bytes, false), 0);
}

// The load fails at the title block cut short, after the pack and a three-entry table have already
// been read; CloseInstallData must then free them, and a second call must find nothing left to
// free.
TEST_F(LoadInstallDataTest, FreeInstallDataAfterAFailedLoadIsSafe) {
    ContainerWriter c;
    c.Block(BlockLanguagePack, Pack("English"))
        .Block(BlockFileTable, FileTable(3))
        .Header(BlockBackgroundTitle, 0, 99);
    EXPECT_EQ(Load(c.bytes), 0);
    CloseInstallData();
    CloseInstallData();
    EXPECT_EQ(Data.languageCount, 0);
    EXPECT_EQ(Data.slots[0].packRecord, nullptr);
    EXPECT_EQ(Data.slots[0].fileTable, nullptr);
}

}  // namespace
