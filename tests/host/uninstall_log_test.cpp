// The uninstaller's reading of its log: a log as the engine writes it is accepted whole, and
// every kind of damage refuses the whole log before anything would be removed. Also the
// "UninstallString" value, written quoted when its path holds a space and read in either form.
#include "format/uninstall_log.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Fields are written low byte first, for both the u16 and the u32 writer.
void Put16(Bytes* b, uint16_t v) { b->insert(b->end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
// A length-prefixed string: u16 byte count, then the bytes with no terminator, so an embedded NUL
// is stored like any other byte.
void Text(Bytes* b, const std::string& s) {
    Put16(b, uint16_t(s.size()));
    b->insert(b->end(), s.begin(), s.end());
}
// Each record has an 8-byte header (u16 id, u16 flags, u32 payload length) followed by its
// payload.
void Record(Bytes* b, uint16_t id, uint16_t flags, const Bytes& payload) {
    Put16(b, id);
    Put16(b, flags);
    Put32(b, uint32_t(payload.size()));
    b->insert(b->end(), payload.begin(), payload.end());
}

// The depth byte 1 is what InstallFolderDepth is expected to return; with a text count of 2,
// UninstallerTextAt finds index 1 ("Remove Demo?") and refuses index 2.
Bytes Texts() {
    Bytes p = {1};  // install folder one up
    Put16(&p, 2);
    Text(&p, "Demo");
    Text(&p, "Remove Demo?");
    return p;
}

// The list holds folder/name pairs and must have an even size, since each step reads pairs[i + 1];
// each file gets its two texts and one attributes byte of 0 after a u32 count of pairs.
Bytes Files(const std::vector<std::string>& pairs) {
    Bytes p;
    Put32(&p, uint32_t(pairs.size() / 2));
    for (size_t i = 0; i < pairs.size(); i += 2) {
        Text(&p, pairs[i]);
        Text(&p, pairs[i + 1]);
        p.push_back(0);
    }
    return p;
}

// One shortcut: a u32 count of 1, a zero byte, then three texts, the middle one empty.
Bytes Shortcuts() {
    Bytes p;
    Put32(&p, 1);
    p.push_back(0);
    Text(&p, "C:\\Start Menu\\Programs\\Demo");
    Text(&p, "");
    Text(&p, "Demo.lnk");
    return p;
}

// One value: a u32 count of 1, then the key and the value name.
Bytes RegistryValue() {
    Bytes p;
    Put32(&p, 1);
    Text(&p, "Software\\Demo");
    Text(&p, "Folder");
    return p;
}

// Two installations: the second file section written over the first group's closing record.
Bytes GoodLog(const std::vector<std::string>& files = {".", "a.txt", ".\\data", "b.dat", "C:", "boot.ini"}) {
    // Each group is a file section, a shortcut section, a record with id 4700 and a registry
    // removal. The test below expects the reader to list 4700 among the group's records, like any
    // other id.
    Bytes log;
    Record(&log, LogUninstallerTexts, 0, Texts());
    for (int group = 0; group < 2; ++group) {
        Record(&log, LogFileSection, 0, Files(files));
        Record(&log, LogShortcutSection, 0, Shortcuts());
        Record(&log, 4700, 0, {'o', 'w', 'n'});
        Record(&log, RemoveRegistryValue, 0, RegistryValue());
    }
    // Only this closing record carries BlockLogEnd; a log closed with flags 0 is expected to read
    // as LogIncomplete.
    Record(&log, LogEnd, BlockLogEnd, {});
    return log;
}

LogStatus Read(const Bytes& log, UninstallLogView* view) {
    return ReadUninstallLog(log.data(), uint32_t(log.size()), view);
}

TEST(UninstallLogTest, ALogAsTheEngineWritesItIsReadWhole) {
    Bytes log = GoodLog();
    UninstallLogView view;
    ASSERT_EQ(Read(log, &view), LogOk);
    EXPECT_EQ(view.groupCount, 2u);
    EXPECT_EQ(InstallFolderDepth(&view), 1);
    LogText text;
    ASSERT_TRUE(UninstallerTextAt(&view, 1, &text));
    EXPECT_EQ(std::string(text.text, text.length), "Remove Demo?");
    EXPECT_FALSE(UninstallerTextAt(&view, 2, &text));

    // ReadLogGroup writes the offset just past each group into at, so walking all groupCount
    // groups must land exactly on the log's size.
    uint32_t at = view.firstGroup;
    for (uint32_t g = 0; g < view.groupCount; ++g) {
        LogGroup group;
        ReadLogGroup(&view, at, &group, &at);
        EXPECT_EQ(group.fileCount, 3u);
        EXPECT_EQ(group.shortcutCount, 1u);
        uint32_t record = group.files;
        LogText folder, name;
        uint8_t attributes;
        ReadFileRecord(&view, &record, &folder, &name, &attributes);
        // The second call reads the second file record; ReadFileRecord advances record past each
        // entry it reads.
        ReadFileRecord(&view, &record, &folder, &name, &attributes);
        EXPECT_EQ(std::string(folder.text, folder.length) + "|" + std::string(name.text, name.length),
                  ".\\data|b.dat");
        std::vector<uint16_t> ids;
        // records to recordsEnd spans the records after the shortcut section, and ReadLogRecord
        // steps record over each header and payload.
        for (record = group.records; record < group.recordsEnd;) {
            uint16_t id;
            uint32_t payload, length;
            ReadLogRecord(&view, &record, &id, &payload, &length);
            ids.push_back(id);
        }
        EXPECT_EQ(ids, (std::vector<uint16_t>{4700, RemoveRegistryValue}));
    }
    EXPECT_EQ(at, log.size());
}

// The file states an upgrade compares with: found only when they hold one state per file record;
// otherwise the group has none. Either way the log stays sound, and the uninstaller passes over
// the record as over any other it does not act on.
TEST(UninstallLogTest, FileStatesAreFoundOnlyWhenThereIsOnePerFileRecord) {
    // count is the u32 written first and states the number of 8-byte entries that follow; entry i
    // holds length 100 + i and rotSum 0xABCD0000 + i, so entry 1 reads 101 and 0xABCD0001.
    auto states = [](uint32_t count, uint32_t states) {
        Bytes p;
        Put32(&p, count);
        for (uint32_t i = 0; i < states; ++i) {
            Put32(&p, 100 + i);
            Put32(&p, 0xABCD0000 + i);
        }
        return p;
    };
    Bytes cutShort = states(3, 3);
    // Dropping the last byte leaves the third entry 7 bytes long.
    cutShort.pop_back();
    struct Case {
        const char* what;
        Bytes payload;
        bool found;
    } cases[] = {
        {"one per file record", states(3, 3), true},
        {"one too few", states(3, 2), false},
        {"a count that is not the file section's", states(2, 2), false},
        {"a state cut short", cutShort, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes log;
        Record(&log, LogUninstallerTexts, 0, Texts());
        // Three file records, so only a count of 3 followed by three whole entries matches.
        Record(&log, LogFileSection, 0, Files({".", "a.txt", ".\\data", "b.dat", ".\\data", ""}));
        Record(&log, LogShortcutSection, 0, Shortcuts());
        Record(&log, LogFileStates, 0, c.payload);
        Record(&log, RemoveRegistryValue, 0, RegistryValue());
        Record(&log, LogEnd, BlockLogEnd, {});
        UninstallLogView view;
        ASSERT_EQ(Read(log, &view), LogOk);
        LogGroup group;
        uint32_t next;
        ReadLogGroup(&view, view.firstGroup, &group, &next);
        ASSERT_EQ(group.states != 0, c.found);
        if (c.found) {
            LoggedFileState second;
            // group.states is an offset into view.data; adding one entry's size reaches entry 1,
            // and memcpy reads it whatever its alignment.
            memcpy(&second, view.data + group.states + sizeof second, sizeof second);
            EXPECT_EQ(second.length, 101u);
            EXPECT_EQ(second.rotSum, 0xABCD0001u);
        }
        std::vector<uint16_t> ids;
        for (uint32_t at = group.records; at < group.recordsEnd;) {
            uint16_t id;
            uint32_t payload, length;
            ReadLogRecord(&view, &at, &id, &payload, &length);
            ids.push_back(id);
        }
        // Found or not, the states record stays in the record list ahead of the registry removal.
        EXPECT_EQ(ids, (std::vector<uint16_t>{LogFileStates, RemoveRegistryValue}));
    }
}

TEST(UninstallLogTest, EveryCutIsRefused) {
    Bytes log = GoodLog();
    // Every proper prefix, from the empty log up to one byte short, must be refused.
    for (size_t size = 0; size < log.size(); ++size) {
        UninstallLogView view;
        Bytes cut(log.begin(), log.begin() + size);
        EXPECT_NE(Read(cut, &view), LogOk) << size;
    }
}

TEST(UninstallLogTest, DamageIsRefused) {
    struct Case {
        const char* what;
        Bytes log;
        LogStatus expected;
    };
    Bytes built;  // only what the builder wrote: no installation completed
    Record(&built, LogUninstallerTexts, 0, Texts());
    Record(&built, LogEnd, 0, {});
    Bytes raised = GoodLog();
    // 8-byte texts header, the texts payload, and the 8-byte file-section header: the low byte of
    // the first section's u32 file count, raised here from 3 to 4.
    size_t firstFiles = 8 + Texts().size() + 8;
    raised[firstFiles] += 1;
    Bytes unknownAfterEnd = GoodLog();
    // Appended after the BlockLogEnd record.
    Record(&unknownAfterEnd, 4700, 0, {});
    Bytes badRemoval;
    Record(&badRemoval, LogFileSection, 0, Files({".", "a"}));
    Record(&badRemoval, RemoveIniEntry, 0, {1, 0, 'x'});  // one string of three
    Record(&badRemoval, LogEnd, BlockLogEnd, {});
    Bytes compressed;
    Record(&compressed, LogFileSection, 0, Files({".", "a"}));
    // BlockCompressed on an inner record is expected to make the whole log damaged.
    Record(&compressed, 4700, BlockCompressed, {});
    Record(&compressed, LogEnd, BlockLogEnd, {});
    // 260 characters, the whole of MAX_PATH, which leaves no room for a terminating NUL.
    std::string longName(260, 'n');
    Case cases[] = {
        {"only the builder's records", built, LogIncomplete},
        {"a file count one higher", raised, LogDamaged},
        {"a record after the last closing record", unknownAfterEnd, LogDamaged},
        {"a removal record without its fields", badRemoval, LogDamaged},
        {"a compressed record", compressed, LogDamaged},
        {"a name that climbs out", GoodLog({".", ".."}), LogDamaged},
        {"a name with a folder", GoodLog({".", "..\\x"}), LogDamaged},
        {"a relative folder that climbs out", GoodLog({".\\..", "x"}), LogDamaged},
        {"a relative folder with an empty part", GoodLog({".\\a\\\\b", "x"}), LogDamaged},
        {"a folder that is neither relative nor absolute", GoodLog({"data", "x"}), LogDamaged},
        {"a name longer than a path", GoodLog({".", longName}), LogDamaged},
        {"a name with a NUL", GoodLog({".", std::string("a\0b", 3)}), LogDamaged},
        {"empty", {}, LogDamaged},
    };
    for (const Case& c : cases) {
        UninstallLogView view;
        EXPECT_EQ(Read(c.log, &view), c.expected) << c.what;
    }
}

TEST(UninstallLogTest, TheImageEndsWithItsLastSection) {
    Bytes image(0x400, 0);
    image[0] = 'M';
    image[1] = 'Z';
    // e_lfanew at 0x3C points to the PE signature at 0x80.
    image[0x3C] = 0x80;
    memcpy(&image[0x80], "PE\0\0", 4);
    // The file header starts after the 4-byte signature: NumberOfSections at 0x86 and
    // SizeOfOptionalHeader at 0x94.
    image[0x86] = 2;     // two sections
    image[0x94] = 0xE0;  // optional header size
    // Signature 4 bytes + file header 20 + optional header 0xE0 gives the section table at 0x188.
    uint32_t sections = 0x80 + 24 + 0xE0;
    uint32_t raw[2][2] = {{0x200, 0x400}, {0x1000, 0x600}};  // size, start
    for (int i = 0; i < 2; ++i) {
        // Each 40-byte section header holds SizeOfRawData at +16 and PointerToRawData at +20.
        memcpy(&image[sections + 40 * i + 16], &raw[i][0], 4);
        memcpy(&image[sections + 40 * i + 20], &raw[i][1], 4);
    }
    // The furthest raw end wins: 0x400 + 0x200 = 0x600 against 0x600 + 0x1000 = 0x1600.
    EXPECT_EQ(PeImageEnd(image.data(), uint32_t(image.size())), 0x1600u);
    image[1] = 'X';
    EXPECT_EQ(PeImageEnd(image.data(), uint32_t(image.size())), 0u);
    image[1] = 'Z';
    // With only 0x100 bytes, the section table at 0x188 lies beyond them.
    EXPECT_EQ(PeImageEnd(image.data(), 0x100), 0u) << "a section table past the bytes given";
}

// A PE32 image with one section whose raw data ends at 0x400, and, when `signatureLength` is not
// 0, a certificate table there: the WIN_CERTIFICATE header, a DER SEQUENCE of that many content
// bytes (long form), zeros to eight bytes, then `records` bytes, the table reaching the end.
Bytes SignedImage(uint32_t signatureLength, uint32_t records) {
    Bytes image(0x400, 0);
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x80;
    memcpy(&image[0x80], "PE\0\0", 4);
    image[0x86] = 1;
    image[0x94] = 0xE0;
    // Optional header magic 0x10B, stored low byte first at the header's start, 0x98.
    image[0x98] = 0x0B;  // PE32
    image[0x99] = 0x01;
    // NumberOfRvaAndSizes sits at offset 92 of a PE32 optional header.
    image[0x98 + 92] = 16;  // data directories
    // One section: 0x200 raw bytes starting at 0x200, ending at 0x400.
    uint32_t section = 0x80 + 24 + 0xE0, raw[2] = {0x200, 0x200};
    memcpy(&image[section + 16], raw, 8);
    if (signatureLength == 0) return image;
    // der counts the 4-byte SEQUENCE header; table is the 8-byte WIN_CERTIFICATE header plus der,
    // rounded up to 8, plus records. For 0x123: 8 + 4 + 0x123 = 0x12F, rounded to 0x130, plus 16
    // gives 0x140.
    uint32_t der = 4 + signatureLength, table = (8 + der + 7) / 8 * 8 + records;
    uint32_t entry[2] = {0x400, table};
    // The certificate-table directory, entry 4, at offset 96 + 4 * 8 = 128 of a PE32 optional
    // header: the file offset 0x400, then the size.
    memcpy(&image[0x98 + 128], entry, 8);
    image.resize(0x400 + table, 0);
    // dwLength, then wRevision 0x0200 and wCertificateType 0x0002, each low byte first.
    memcpy(&image[0x400], &table, 4);
    image[0x404] = 0x00, image[0x405] = 0x02, image[0x406] = 0x02;
    // 0x30 opens a SEQUENCE; 0x82 says two big-endian length bytes follow.
    image[0x408] = 0x30, image[0x409] = 0x82;
    image[0x40A] = uint8_t(signatureLength >> 8), image[0x40B] = uint8_t(signatureLength);
    return image;
}

TEST(UninstallLogTest, ASignedUninstallersRecordsStartAfterItsSignature) {
    struct Case {
        const char* what;
        Bytes file;
        uint32_t expected;
    };
    Bytes unaligned = SignedImage(0x123, 16);
    // This byte is the low byte of the table's file offset, so the table now claims to start at
    // 0x404.
    unaligned[0x98 + 128] = 0x04;  // the table at 0x404
    Bytes longer = SignedImage(0x123, 16);
    // 13 bytes past the table's end, which its length does not cover.
    longer.insert(longer.end(), 13, 0);
    Bytes noSequence = SignedImage(0x123, 16);
    noSequence[0x408] = 0x31;
    Bytes overlong = SignedImage(0x123, 16);
    // The length's high byte becomes 0x7F, giving 0x7F23 content bytes.
    overlong[0x40A] = 0x7F;  // longer than the file
    // For 0x124, 8 + 4 + 0x124 = 0x130 is already a multiple of eight, so no rounding is added.
    const Case cases[] = {
        {"unsigned: right after the image", SignedImage(0, 0), 0x400},
        {"signed: after the signature, rounded to eight", SignedImage(0x123, 24),
         0x400 + (8 + 4 + 0x123 + 7) / 8 * 8},
        {"signed without records yet", SignedImage(0x124, 0), 0x400 + 8 + 4 + 0x124},
        {"a table that is not eight-byte aligned", unaligned, 0x400},
        {"records not yet covered by the table", longer, 0x400 + (8 + 4 + 0x123 + 7) / 8 * 8},
        {"no SEQUENCE in the table", noSequence, 0x400},
        {"a signature longer than the file", overlong, 0x400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UninstallerRecordsStart(c.file.data(), uint32_t(c.file.size())), c.expected) << c.what;
    Bytes image = SignedImage(0, 0);
    // 0x30 bytes stop before e_lfanew at 0x3C.
    EXPECT_EQ(UninstallerRecordsStart(image.data(), 0x30), 0u) << "headers cut short are read no further";
}

TEST(UninstallStringTest, APathWithASpaceIsQuotedAndEitherFormNamesIt) {
    struct Case {
        const char* path;
        const char* value;
    };
    const Case cases[] = {
        {"C:\\App\\uninstall.exe", "C:\\App\\uninstall.exe"},
        {"C:\\My Tools\\uninstall.exe", "\"C:\\My Tools\\uninstall.exe\""},
        {"C:\\App\\un install.exe", "\"C:\\App\\un install.exe\""},
    };
    for (const Case& c : cases) {
        char value[64], path[64];
        ASSERT_TRUE(FormatUninstallString(c.path, value, sizeof value)) << c.path;
        EXPECT_STREQ(value, c.value);
        ASSERT_TRUE(UninstallStringPath(value, path, sizeof path)) << value;
        EXPECT_STREQ(path, c.path);
        // Setups before the quoting wrote the path bare.
        ASSERT_TRUE(UninstallStringPath(c.path, path, sizeof path)) << c.path;
        EXPECT_STREQ(path, c.path);
    }
    char out[24];
    // The path is 17 characters; quoted, 19 plus the NUL fill 20 exactly, and one more character
    // needs 21.
    EXPECT_TRUE(FormatUninstallString("C:\\A b\\uninst.exe", out, 20)) << "19 characters and the NUL";
    EXPECT_FALSE(FormatUninstallString("C:\\A b\\uninst1.exe", out, 20)) << "the quotes do not fit";
}

TEST(UninstallStringTest, AValueThatNamesNoSinglePathIsRefused) {
    char path[64];
    // Blanks after the closing quote are accepted and dropped.
    EXPECT_TRUE(UninstallStringPath("\"C:\\A B\\u.exe\"  ", path, sizeof path)) << "blanks after the quote";
    EXPECT_STREQ(path, "C:\\A B\\u.exe");
    const char* refused[] = {
        "\"C:\\A B\\u.exe",       // no closing quote
        "\"C:\\A B\\u.exe\" /X",  // arguments: no longer a path of its own
        "\"C:\\A\"B\\u.exe\"",    // a quote inside
    };
    for (const char* value : refused) EXPECT_FALSE(UninstallStringPath(value, path, sizeof path)) << value;
    // The 20-character path and its NUL need 21 bytes, not 10.
    EXPECT_FALSE(UninstallStringPath("C:\\App\\uninstall.exe", path, 10)) << "longer than the buffer";
}

}  // namespace
