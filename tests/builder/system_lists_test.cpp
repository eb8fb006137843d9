// [[ini]], [[registry]] and [[patch]]: the lists the builder writes for each language, read back
// and descrambled here, the mistakes it refuses, and what inspect shows and checks.
#include <string.h>

#include <functional>

#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// The scrambling of the install data, written out here once more: byte i XOR low byte of i + key.
std::vector<uint8_t> Scramble(std::vector<uint8_t> bytes, uint8_t key) {
    // Byte i is XORed with uint8_t(i + key), which wraps every 256 bytes: with key 0x40, byte 192
    // is XORed with 0. Applying it twice restores the input, so the same function scrambles and
    // descrambles.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= uint8_t(i + key);
    return bytes;
}

// Plain list bytes, written field by field.
struct Plain {
    // The first two bytes are held for the 16-bit record count, so Count can be called before or
    // after the records are appended.
    std::vector<uint8_t> bytes{0, 0};
    Plain& Count(uint16_t count) {
        // Overwrites those two bytes in place, so a second call replaces the count rather than
        // adding to it.
        memcpy(bytes.data(), &count, 2);
        return *this;
    }
    Plain& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Plain& U32(uint32_t v) {
        // Least significant byte first: 0xFFFFFFFE is appended as FE FF FF FF.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Plain& Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    // Appends no terminator, unlike Str; the patch marker is written this way, with its length
    // held in a preceding field instead.
    Plain& Raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// Language 1 alone overrides compression with bzip2. The expected lists below show that entries
// without `languages` go to every language, and that `languages` takes indexes and names alike. So
// the first patch lands in languages 0 and 2, and language 1 gets no patch list.
const char kProject[] = R"(
[setup]
compression = "none"

[[language]]
name = "English"

[[language]]
name = "Deutsch"
compression = "bzip2"

[[language]]
name = "Français"

[[ini]]
file = 'conf\app.ini'
section = "Main"
key = "Folder"
value = '#InstallDir#'
only_if_absent = true

[[ini]]
file = '#Windows#\win.ini'
section = "Demo"
key = "Sprache"
value = "Deutsch é"
languages = ["Deutsch"]

[[registry]]
root = "HKLM"
key = 'Software\Demo'
value = "Path"
data = '#InstallDir#'

[[registry]]
root = "HKEY_CURRENT_USER"
key = 'Software\Demo'
value = "Count"
data = 4294967295
number = true
only_if_absent = true
languages = [0]

[[registry]]
root = "hkcr"
key = '.demo'
data = ""
languages = [0]

[[registry]]
root = "HKU"
key = '.DEFAULT\Software\Old'
delete = true
languages = [0]

[[registry]]
root = "HKCU"
key = 'Software\Demo'
value = "Gone"
delete = true
languages = [0]

[[patch]]
file = 'conf\app.ini'
text = "; end\r\n"
append = true
ensure_line_break = true
languages = [0, "Français"]

[[patch]]
file = '#InstallDir#\readme.txt'
text = "2.0"
marker = "Version: "
languages = [0]

[[patch]]
file = 'data.bin'
text = "X"
offset = 4294967294
languages = [0]
)";

class ListsTest : public BuilderTest {
protected:
    // Each test starts from a freshly built kProject and its parsed setup.exe, and stops early if
    // the reader reported any problem.
    void SetUp() override {
        BuilderTest::SetUp();
        CommandResult result = Build(kProject);
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        // The streamed message is only evaluated when the assertion fails, so problems[0] is read
        // only when the list is not empty.
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
    }

    // The payload of `id` in language `language` as stored (decoded, still scrambled), or null.
    const ReadBlockInfo* Block(uint16_t id, int language) {
        // Returns the first block with that id and language index, in file order.
        for (const ReadBlockInfo& block : setup_.blocks)
            if (block.header.id == id && block.language == language) return &block;
        return nullptr;
    }

    // Rewrites the raw list block `id` of language 0: `change` edits its plain bytes in place.
    void DamageList(uint16_t id, const std::function<void(std::vector<uint8_t>&)>& change) {
        const ReadBlockInfo* block = Block(id, 0);
        ASSERT_NE(block, nullptr);
        // Only stored blocks can be edited byte for byte; language 0 is uncompressed in every
        // project used here.
        ASSERT_EQ(block->header.flags, 0);
        // The key grows by one for each id past BlockIniEntryList, so the INI list itself uses
        // 0x40.
        uint8_t key = uint8_t(0x40 + (id - BlockIniEntryList));
        std::vector<uint8_t> plain = Scramble(block->value, key);
        // `change` must keep the length unchanged, since the rescrambled bytes are copied back
        // over the originals.
        change(plain);
        std::vector<uint8_t> stored = Scramble(plain, key);
        std::vector<uint8_t> file = setup_.bytes;
        // The payload begins 8 bytes past the block's offset.
        memcpy(file.data() + block->offset + 8, stored.data(), stored.size());
        // setup.exe is left as built; only the damaged copy is inspected.
        WriteBytes("damaged.exe", file);
    }

    // Filled by SetUp and refilled by the marker case of the damage test, which rebuilds the
    // project.
    SetupContents setup_;
};

TEST_F(ListsTest, EachLanguageGetsItsEntriesScrambled) {
    Plain ini0, ini1, ini2, registry0, registry1, patches0, patches2;
    ini0.Count(1).U8(IniOnlyIfAbsent).Str("conf\\app.ini").Str("Main").Str("Folder").Str("#InstallDir#");
    ini1.Count(2).U8(IniOnlyIfAbsent).Str("conf\\app.ini").Str("Main").Str("Folder").Str("#InstallDir#");
    // The project's UTF-8 é is stored as the single byte 0xE9.
    ini1.U8(0).Str("#Windows#\\win.ini").Str("Demo").Str("Sprache").Str("Deutsch \xE9");  // Windows-1252
    // Language 2 has the same INI list as language 0, since the second entry is for Deutsch only.
    ini2 = ini0;
    // Each registry record is a 4-byte root, a flag byte, then key, value name and data as
    // terminated strings.
    registry0.Count(5).U32(RootLocalMachine).U8(0).Str("Software\\Demo").Str("Path").Str("#InstallDir#");
    registry0.U32(RootCurrentUser).U8(RegistryNumber | RegistryOnlyIfAbsent);
    registry0.Str("Software\\Demo").Str("Count").Str("-1");  // read back as the DWORD 0xFFFFFFFF
    // An absent value name and empty data are kept as two empty strings.
    registry0.U32(RootClassesRoot).U8(0).Str(".demo").Str("").Str("");
    registry0.U32(RootUsers).U8(RegistryDelete).Str(".DEFAULT\\Software\\Old").Str("").Str("");
    registry0.U32(RootCurrentUser).U8(RegistryDelete).Str("Software\\Demo").Str("Gone").Str("");
    // Only the entry without `languages` reaches languages 1 and 2, so both share this list.
    registry1.Count(1).U32(RootLocalMachine).U8(0).Str("Software\\Demo").Str("Path").Str("#InstallDir#");
    const uint8_t appendBreak = PatchAppend | PatchEnsureLineBreak;
    // Each patch record is 13 fixed bytes (position, marker length, a third word, flags), then
    // file and text as terminated strings and the marker's raw bytes. The append patch has marker
    // length 0.
    patches0.Count(3)
        .U32(kPatchAfterMarker)
        .U32(0)
        .U32(0)
        .U8(appendBreak)
        .Str("conf\\app.ini")
        .Str("; end\r\n");
    // Marker length 9 is the byte count of "Version: ", which follows unterminated.
    patches0.U32(kPatchAfterMarker)
        .U32(9)
        .U32(0)
        .U8(0)
        .Str("#InstallDir#\\readme.txt")
        .Str("2.0")
        .Raw("Version: ");
    // In offset mode the position field holds the offset itself and the marker length is 0.
    patches0.U32(0xFFFFFFFE).U32(0).U32(0).U8(0).Str("data.bin").Str("X");
    // Language 2 gets only the append patch, through its name "Français".
    patches2.Count(1)
        .U32(kPatchAfterMarker)
        .U32(0)
        .U32(0)
        .U8(appendBreak)
        .Str("conf\\app.ini")
        .Str("; end\r\n");

    struct Case {
        uint16_t id;
        int language;
        const Plain* plain;  // null: no block
    };
    // A null entry means the builder writes no block at all for a language with an empty list.
    const Case cases[] = {
        {BlockIniEntryList, 0, &ini0},           {BlockIniEntryList, 1, &ini1},
        {BlockIniEntryList, 2, &ini2},           {BlockRegistryEntryList, 0, &registry0},
        {BlockRegistryEntryList, 1, &registry1}, {BlockRegistryEntryList, 2, &registry1},
        {BlockFilePatchList, 0, &patches0},      {BlockFilePatchList, 1, nullptr},
        {BlockFilePatchList, 2, &patches2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.id << ", language " << c.language);
        const ReadBlockInfo* block = Block(c.id, c.language);
        if (!c.plain) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->decoded);
        // Language 1 stores its blocks with bzip2, the others raw.
        EXPECT_EQ(block->header.flags, c.language == 1 ? BlockCompressed : 0);
        // Stored bytes are compared still scrambled, each list with its own key.
        EXPECT_EQ(block->value, Scramble(c.plain->bytes, uint8_t(0x40 + (c.id - BlockIniEntryList))));
    }

    // The loader's order: each language's LanguagePack, FileTable, then its lists.
    std::vector<uint16_t> ids;
    // Blocks are collected in file order; language 1 has no FilePatchList, so its order ends with
    // the registry list.
    for (const ReadBlockInfo& block : setup_.blocks)
        if (block.language == 1) ids.push_back(block.header.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{BlockLanguagePack, BlockFileTable, BlockIniEntryList,
                                          BlockRegistryEntryList}));
}

TEST_F(ListsTest, InspectShowsTheListsDescrambled) {
    CommandResult text = Run({"inspect", Path("setup.exe"), "--verify"});
    ASSERT_EQ(text.code, 0) << text.err;
    const char* lines[] = {
        "  INI entries: 1\n    0: conf\\app.ini [Main] Folder = \"#InstallDir#\" (OnlyIfAbsent)\n",
        "    1: #Windows#\\win.ini [Demo] Sprache = \"Deutsch \xC3\xA9\"\n",
        "    1: HKCU Software\\Demo, value \"Count\" = \"-1\" (OnlyIfAbsent Number)\n",
        "    2: HKCR .demo, value \"\" = \"\"\n",
        "    3: HKU .DEFAULT\\Software\\Old: delete the key with its sub-keys (Delete)\n",
        "    4: HKCU Software\\Demo: delete the value \"Gone\" (Delete)\n",
        "    0: conf\\app.ini: append \"; end\\r\\n\" (Append EnsureLineBreak)\n",
        "    1: #InstallDir#\\readme.txt: after the marker \"Version: \" write \"2.0\"\n",
        "    2: data.bin: at offset 4294967294 write \"X\"\n",
    };
    // Each line is searched as a substring; the order between them is not checked.
    for (const char* line : lines) EXPECT_NE(text.out.find(line), std::string::npos) << line << text.out;

    CommandResult json = Run({"inspect", Path("setup.exe"), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    // Offset 2 is where the first record starts, after the 2-byte count. Backslashes are doubled
    // once by JSON and once more by the C++ literal.
    const char* parts[] = {
        "\"registry\":{\"count\":5,\"entries\":[{\"offset\":2,\"flags\":0,\"flag_names\":[],\"root\":2,"
        "\"root_name\":\"HKLM\",\"key\":\"Software\\\\Demo\",\"value\":\"Path\",\"data\":\"#InstallDir#\"}",
        "\"flags\":0,\"flag_names\":[],\"position\":4294967294,\"file\":\"data.bin\",\"text\":\"X\","
        "\"marker\":\"\"}",
        "\"ini\":{\"count\":1,",
        "\"patches\":null",  // language 1 has none
    };
    for (const char* part : parts)
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
}

TEST_F(ListsTest, DamagedListsAreMalformedAndSkippedRecordsFailVerify) {
    struct Damage {
        const char* what;
        uint16_t id;
        std::function<void(std::vector<uint8_t>&)> change;
        bool malformed;       // inspect fails even without --verify
        const char* message;  // on standard error
    };
    // The first two cases apply the same damage and check two parts of one message; raising the
    // count from 5 to 6 makes the zero-based record 5 lie past the end.
    const Damage cases[] = {
        {"count past the records", BlockRegistryEntryList, [](std::vector<uint8_t>& p) { p[0] = 6; }, true,
         "RegistryEntryList of language 0 at offset"},
        {"count past the records, where", BlockRegistryEntryList, [](std::vector<uint8_t>& p) { p[0] = 6; },
         true, "record 5 of 6 does not lie inside the list"},
        {"string without its end", BlockIniEntryList, [](std::vector<uint8_t>& p) { p.back() = '!'; }, true,
         "IniEntryList of language 0 at offset"},
        {"marker past the end", BlockFilePatchList,
         // The second patch's MarkerLength (the first patch: 13 fixed bytes and two strings).
         [](std::vector<uint8_t>& p) { p[2 + 13 + 13 + 8 + 4] = 0xFF; }, true,
         "record 1 of 3 does not lie inside"},
        {"delete of an empty key path", BlockRegistryEntryList,
         [](std::vector<uint8_t>& p) {
             // Record 4 is HKCU "Software\Demo" value "Gone": its key path and value name
             // emptied; the rest of it becomes its data and bytes after the last record.
             size_t at = p.size() - (5 + 14 + 5 + 1);
             // Record 4 is the last and takes 5 + 14 + 5 + 1 = 25 bytes: root and flags,
             // "Software\Demo", "Gone" and the empty data, each string with its terminator.
             // Zeroing its first two string bytes empties the key path and the value name.
             p[at + 5] = 0;
             p[at + 5 + 1] = 0;
         },
         false, "registry entry 4: deletes no key"},
        {"marker of 16385 bytes", BlockFilePatchList, nullptr, false, "is longer than the 16384"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        if (d.change) {
            DamageList(d.id, d.change);
        } else {
            // A marker one byte longer than any the engine searches for: built with the longest
            // allowed, then the text's last byte handed to it.
            Build(
                "[setup]\ncompression = \"none\"\n[[language]]\n[[patch]]\nfile = \"a\"\ntext = "
                "\"ab\"\nmarker = \"" +
                std::string(16384, 'M') + "\"\n");
            ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
            DamageList(BlockFilePatchList, [](std::vector<uint8_t>& p) {
                // The marker length sits after the 2-byte count and the 4-byte position.
                uint32_t length = 16385;
                memcpy(p.data() + 2 + 4, &length, 4);
                // The text starts after the count, the 13 fixed bytes and "a" with its terminator.
                // Ending the text after "a" hands its 'b' to the marker, which grows from 16384 to
                // 16385 bytes while the list keeps its size.
                size_t text = 2 + 13 + 2;  // "a\0" then "ab\0"
                p[text + 1] = 0;
                p[text + 2] = 'b';
            });
        }
        CommandResult plain = Run({"inspect", Path("damaged.exe")});
        // Without --verify, only structural damage makes inspect fail; a record the reader can
        // parse but that is flagged as unusable fails only under --verify. Both fail with code 4.
        EXPECT_EQ(plain.code, d.malformed ? 4 : 0) << plain.err;
        CommandResult verify = Run({"inspect", Path("damaged.exe"), "--verify"});
        EXPECT_EQ(verify.code, 4);
        EXPECT_NE(verify.err.find(d.message), std::string::npos) << verify.err;
    }
}

struct ErrorCase {
    const char* name;
    const char* tables;  // after a [[language]] on line 1
    int line;
    const char* message;
};

// The number range spans both signed and unsigned 32-bit values, so 4294967296 is one past it. An
// offset of 4294967295 is refused, the largest allowed being 4294967294. The only language in
// these projects has no name, so "Deutsch" matches none.
const ErrorCase kErrorCases[] = {
    {"IniWithoutFile", "[[ini]]\nsection = \"S\"\nkey = \"K\"\nvalue = \"v\"\n", 2, "[[ini]] needs a 'file'"},
    {"IniWithoutValue", "[[ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"K\"\n", 2,
     "[[ini]] needs a 'value'"},
    {"IniEmptyKey", "[[ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"\"\nvalue = \"v\"\n", 5,
     "'key' must not be empty"},
    {"IniLineBreak", "[[ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"K\"\nvalue = \"a\\nb\"\n", 6,
     "'value' must not hold a line break"},
    {"IniDelete", "[[ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"K\"\nvalue = \"\"\ndelete = true\n", 7,
     "unknown key 'delete' in [[ini]]"},
    {"RegistryWithoutRoot", "[[registry]]\nkey = 'Software\\X'\ndata = \"d\"\n", 2,
     "[[registry]] needs a 'root'"},
    {"RegistryRootWithFallback", "[[registry]]\nroot = \"HKLM+HKCU\"\nkey = 'S'\ndata = \"d\"\n", 3,
     "unknown registry root 'HKLM+HKCU'"},
    {"RegistryRootNumber", "[[registry]]\nroot = 9\nkey = 'S'\ndata = \"d\"\n", 3,
     "registry root must be a name"},
    {"RegistryWithoutData", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\nvalue = \"V\"\n", 2,
     "needs a 'data' (or delete = true)"},
    {"RegistryLeadingBackslash", "[[registry]]\nroot = \"HKCU\"\nkey = '\\Software'\ndata = \"d\"\n", 4,
     "no backslash in front"},
    {"RegistryEmptyKey", "[[registry]]\nroot = \"HKCU\"\nkey = ''\ndelete = true\n", 4,
     "'key' must not be empty"},
    {"RegistryNumberWithoutFlag", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndata = 12\n", 5,
     "a number as 'data' needs number = true"},
    {"RegistryNumberTooLarge", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndata = 4294967296\nnumber = true\n",
     5, "'data' must be from -2147483648 to 4294967295"},
    {"RegistryDataBoolean", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndata = true\n", 5,
     "'data' must be a string"},
    {"RegistryDeleteWithData", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndelete = true\ndata = \"d\"\n", 6,
     "'data' has no use with delete = true"},
    {"RegistryDeleteOnlyIfAbsent",
     "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndelete = true\nonly_if_absent = true\n", 6,
     "'only_if_absent' has no use with delete = true"},
    {"RegistryFlagNotBoolean", "[[registry]]\nroot = \"HKCU\"\nkey = 'S'\ndata = \"1\"\nnumber = 1\n", 6,
     "'number' must be true or false"},
    {"PatchWithoutMode", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\n", 2,
     "exactly one of append = true, 'offset' and 'marker'"},
    {"PatchTwoModes", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\noffset = 3\nmarker = \"m\"\n", 2,
     "exactly one of append = true, 'offset' and 'marker'"},
    {"PatchAppendFalseIsNoMode", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\nappend = false\n", 2,
     "exactly one of"},
    {"PatchLineBreakWithoutAppend",
     "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\noffset = 0\nensure_line_break = true\n", 6,
     "'ensure_line_break' needs append = true"},
    {"PatchOffsetNegative", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\noffset = -1\n", 5,
     "'offset' must be from 0 to 4294967294"},
    {"PatchOffsetOfTheMarkerMode", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\noffset = 4294967295\n", 5,
     "'offset' must be from 0 to 4294967294"},
    {"PatchEmptyText", "[[patch]]\nfile = \"a.txt\"\ntext = \"\"\nappend = true\n", 4,
     "'text' must not be empty"},
    {"PatchEmptyMarker", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\nmarker = \"\"\n", 5,
     "'marker' must not be empty"},
    {"PatchWithoutFile", "[[patch]]\ntext = \"x\"\nappend = true\n", 2, "[[patch]] needs a 'file'"},
    {"PatchUnknownKey", "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\nappend = true\nposition = 3\n", 6,
     "unknown key 'position' in [[patch]]"},
    {"ListNoSuchLanguage",
     "[[patch]]\nfile = \"a.txt\"\ntext = \"x\"\nappend = true\nlanguages = [\"Deutsch\"]\n", 6,
     "no such language"},
    {"ListNotATable", "[ini]\nfile = \"a.ini\"\n", 2, "'ini' must be written as [[ini]] tables"},
};

class ListErrorTest : public BuilderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ListErrorTest, NamesFileAndLine) {
    const ErrorCase& c = GetParam();
    // A failed build must exit with 1, give the project file with the line number, and write no
    // setup.exe.
    CommandResult result = Build(std::string("[[language]]\n") + c.tables);
    EXPECT_EQ(result.code, 1) << result.err;
    std::string where = Path("project.toml") + ":" + std::to_string(c.line) + ":";
    EXPECT_NE(result.err.find(where), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(Path("setup.exe")));
}

// Test names come from `name`, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ListErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(BuilderTest, MarkersLongerThanTheEngineSearchesForAreRefused) {
    std::string project = "[[language]]\n[[patch]]\nfile = \"a\"\ntext = \"x\"\nmarker = \"";
    // 16384 bytes is the largest marker accepted; one more is refused.
    EXPECT_EQ(Build(project + std::string(16384, 'M') + "\"\n").code, 0);
    CommandResult result = Build(project + std::string(16385, 'M') + "\"\n");
    EXPECT_EQ(result.code, 1);
    // Column 10 is where the quoted string starts on `marker = "`, the fifth line of the project.
    EXPECT_NE(
        result.err.find(":5:10: error: 'marker' has 16385 bytes; the engine searches for at most 16384"),
        std::string::npos)
        << result.err;
}

TEST_F(BuilderTest, AtMost65535EntriesPerLanguage) {
    std::string tables;
    // All 65536 tables go to language 1, six lines each, so that one language's list overflows.
    for (int i = 0; i < 65536; ++i)
        tables += "[[ini]]\nfile='a'\nsection='s'\nkey='k'\nvalue=''\nlanguages=[1]\n";
    // The second [[language]] gives index 1; the last table, for language 0, comes after the one
    // the error is reported on.
    CommandResult result = Build("[[language]]\n[[language]]\n" + tables +
                                 "[[ini]]\nfile='a'\nsection='s'\nkey='k'\nvalue=''\nlanguages=[0]\n");
    EXPECT_EQ(result.code, 1);
    // The 65,536th table of language 1 begins on line 3 + 65535 x 6.
    EXPECT_NE(result.err.find(":" + std::to_string(3 + 65535 * 6) +
                              ":1: error: a language's list holds at most 65535"),
              std::string::npos)
        << result.err.substr(0, 300);
}

}  // namespace
