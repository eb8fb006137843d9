// The full name of TrueType fonts: a real font of the system, and small fonts made here that are
// damaged one way or another (they must give an empty name, never a read outside the bytes).
#include "engine/font_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Bytes hold a font in file order, with every multi-byte field big-endian as Put16 and Put32 write
// them.
typedef std::vector<uint8_t> Bytes;

// Writes the high byte first; only the low 16 bits of v are kept.
void Put16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v >> 8));
    b->push_back(uint8_t(v));
}
// Writes the high half first, so 0x00010000 comes out as 00 01 00 00.
void Put32(Bytes* b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

struct NameRecord {
    uint16_t platform, nameId;
    std::string text;
};

// A "name" table: header, records, then the strings one after the other.
Bytes NameTable(const std::vector<NameRecord>& records) {
    Bytes table, strings;
    Put16(&table, 0);
    Put16(&table, uint32_t(records.size()));
    // Strings start right after the 6-byte header and the 12-byte records, so four records give a
    // string offset of 6 + 48 = 54.
    Put16(&table, uint32_t(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        Put16(&table, r.platform);
        // Windows records get encoding 1 and language 0x409, and every other platform gets 0 for
        // both.
        Put16(&table, r.platform == 3 ? 1 : 0);
        Put16(&table, r.platform == 3 ? 0x409 : 0);
        Put16(&table, r.nameId);
        Put16(&table, uint32_t(r.text.size()));
        // Each string's offset counts from the start of the string area, not from the start of the
        // table.
        Put16(&table, uint32_t(strings.size()));
        strings.insert(strings.end(), r.text.begin(), r.text.end());
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// A font file: the offset table, `tables` table records ("name" the last of them), the name table.
Bytes Font(const Bytes& nameTable, uint32_t tables = 3) {
    Bytes font;
    Put32(&font, 0x00010000);
    Put16(&font, tables);
    Put16(&font, 0);
    Put16(&font, 0);
    Put16(&font, 0);
    // The first table byte comes after the 12-byte offset table and 16 bytes per record, so 3
    // tables give 60, the nameAt of the tests.
    uint32_t offset = 12 + 16 * tables;
    // Writes tables - 1 placeholder records of length 0 that all point at the name table's offset,
    // so only the last record is "name".
    for (uint32_t i = 0; i + 1 < tables; ++i) {
        font.insert(font.end(), {'g', 'l', 'y', uint8_t('a' + i % 26)});
        Put32(&font, 0);
        Put32(&font, offset);
        Put32(&font, 0);
    }
    font.insert(font.end(), {'n', 'a', 'm', 'e'});
    Put32(&font, 0);
    Put32(&font, offset);
    Put32(&font, uint32_t(nameTable.size()));
    font.insert(font.end(), nameTable.begin(), nameTable.end());
    return font;
}

// Overwrites 4 bytes big-endian in place, for damaging a built font at a known field.
void Set32(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (24 - 8 * i));
}
void Set16(Bytes* b, size_t at, uint32_t v) {
    (*b)[at] = uint8_t(v >> 8);
    (*b)[at + 1] = uint8_t(v);
}

// What ReadFontFullName does with a file: the head, then the "name" table, bounded by the file.
std::string FullName(const Bytes& font) {
    // The first byte is set to a non-empty mark, so an expected empty name shows that
    // FullNameFromNameTable wrote the terminator itself.
    char name[kFontNameSize];
    name[0] = 'x';
    uint32_t size = uint32_t(font.size()), offset = 0, length = 0;
    // Only the first kFontHeadSize bytes, or fewer in a shorter file, reach FindFontNameTable.
    Bytes head(font.begin(), font.begin() + std::min<size_t>(font.size(), kFontHeadSize));
    if (!FindFontNameTable(head.data(), uint32_t(head.size()), &offset, &length) || offset >= size)
        return "<none>";
    // offset < size holds here, so the subtraction cannot wrap, and a length of 0xFFFFFFFF is cut
    // to the bytes left in the file.
    if (length > size - offset) length = size - offset;
    // Exactly the table's bytes, so that a read past them shows under a memory checker.
    Bytes table(font.begin() + offset, font.begin() + offset + length);
    FullNameFromNameTable(table.data(), length, name);
    return name;
}

// Three Macintosh records (family, subfamily, full name), then a Windows full name whose 6 bytes
// are "Abc" in UTF-16BE.
const std::vector<NameRecord> kUsual = {
    {1, 1, "Abc"}, {1, 2, "Regular"}, {1, 4, "Abc Regular"}, {3, 4, std::string("\0A\0b\0c", 6)}};

TEST(FontFullName, SmallFonts) {
    // With three tables the name table starts at byte 60, and its record (the third) starts at
    // byte 44; that record's offset sits at +8 and its length at +12.
    const size_t nameAt = 12 + 16 * 3;  // the name table of Font(...)
    const size_t nameRecord = 12 + 16 * 2;
    struct Case {
        const char* what;
        Bytes font;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"the Macintosh full name", Font(NameTable(kUsual)), "Abc Regular"});
    cases.push_back(
        {"only a Windows full name", Font(NameTable({{3, 4, std::string("\0A", 2)}, {1, 1, "Abc"}})), ""});
    cases.push_back(
        {"a later full name wins", Font(NameTable({{1, 4, "First"}, {1, 4, "Second"}})), "Second"});
    cases.push_back({"an empty name table", Font(NameTable({})), ""});
    // With 41 tables the name record is the 41st, so the lookup finds no name table.
    cases.push_back({"no name table among the first 40", Font(NameTable(kUsual), 41), "<none>"});
    cases.push_back({"the name table as the 40th", Font(NameTable(kUsual), 40), "Abc Regular"});
    Bytes noTables = Font(NameTable(kUsual));
    // The table count sits at bytes 4 and 5 of the offset table.
    Set16(&noTables, 4, 0);
    cases.push_back({"a table count of 0", noTables, "<none>"});
    Bytes head = Font(NameTable(kUsual));
    // The file ends after the name record's tag and checksum, before its offset.
    head.resize(12 + 16 * 2 + 8);
    cases.push_back({"a file that ends inside the table records", head, "<none>"});
    cases.push_back({"a file of 5 bytes", Bytes(5, 0), "<none>"});
    Bytes pastEnd = Font(NameTable(kUsual));
    Set32(&pastEnd, nameRecord + 8, uint32_t(pastEnd.size()));
    cases.push_back({"a name table that starts at the end of the file", pastEnd, "<none>"});
    Bytes farPastEnd = Font(NameTable(kUsual));
    Set32(&farPastEnd, nameRecord + 8, 0xFFFFFFF0u);
    cases.push_back({"a name table offset far past the end", farPastEnd, "<none>"});
    Bytes longTable = Font(NameTable(kUsual));
    Set32(&longTable, nameRecord + 12, 0xFFFFFFFFu);
    cases.push_back({"a table length past the end (cut to the file)", longTable, "Abc Regular"});
    Bytes truncated = Font(NameTable(kUsual));
    // The file ends 4 bytes into the third name record (byte 94), and the table length is cut to
    // match.
    truncated.resize(nameAt + 6 + 12 * 2 + 4);
    cases.push_back({"a file cut inside the name records", truncated, ""});
    Bytes cutString = Font(NameTable(kUsual));
    // The last 8 bytes are the 6 Windows bytes plus the final 2 of "Abc Regular", so the Macintosh
    // full name runs past the table.
    cutString.resize(cutString.size() - 8);
    cases.push_back({"a file cut inside the full name", cutString, ""});
    Bytes manyRecords = Font(NameTable(kUsual));
    Set16(&manyRecords, nameAt + 2, 0xFFFF);
    cases.push_back({"more name records than the table holds", manyRecords, ""});
    Bytes stringsPastEnd = Font(NameTable(kUsual));
    Set16(&stringsPastEnd, nameAt + 4, 0xFFFF);
    cases.push_back({"a string offset past the table", stringsPastEnd, ""});
    Bytes lengthPastEnd = Font(NameTable(kUsual));
    // The length field of the third record, the Macintosh full name; fields sit at 0, 2, 4, 6, 8
    // and 10 within each record.
    Set16(&lengthPastEnd, nameAt + 6 + 12 * 2 + 8, 0xFFFF);
    cases.push_back({"a full name longer than the table", lengthPastEnd, ""});
    Bytes shortTable = Font(NameTable(kUsual));
    // A table length of 5 is one byte short of the 6-byte header.
    Set32(&shortTable, nameRecord + 12, 5);
    cases.push_back({"a name table shorter than its header", shortTable, ""});
    std::string longName(700, 'N');
    longName[518] = 'L';
    longName[519] = 'X';
    // The 700-character name is cut to kFontNameSize - 1 characters, leaving room for the
    // terminator.
    cases.push_back({"a name longer than the buffer is cut", Font(NameTable({{1, 4, longName}})),
                     longName.substr(0, kFontNameSize - 1)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FullName(c.font), c.expected);
    }
}

TEST(FontFullName, EveryCutOfASmallFontStaysInside) {
    Bytes font = Font(NameTable(kUsual));
    // Every prefix of the font from 0 bytes to the whole file must give one of the three outcomes
    // and never read outside it.
    for (size_t size = 0; size <= font.size(); ++size) {
        Bytes cut(font.begin(), font.begin() + size);
        std::string name = FullName(cut);
        EXPECT_TRUE(name == "<none>" || name == "" || name == "Abc Regular") << size << ": " << name;
    }
}

TEST(FontFullName, RealFont) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream file(path, std::ios::binary);
    // The test is skipped rather than failed when the system font is absent.
    if (!file) GTEST_SKIP() << path << " is missing (fonts-dejavu-core)";
    Bytes font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FullName(font), "DejaVu Sans");
}

}  // namespace
