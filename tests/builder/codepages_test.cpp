// Languages in code pages other than Windows-1252: conversion, the pack fields, tables shared by
// languages of different code pages, the dialog font's character set, errors and inspect.
#include <stddef.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/codepage.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

TEST(CodePageConversion, ToCodePageAndBack) {
    struct Case {
        uint32_t codePage;
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {932, "表示", "\x95\x5C\x8E\xA6"},  // a trail byte 0x5C, as '\' has
        {932, "ポ", "\x83\x7C"},            // a trail byte '|'
        {936, "中文", "\xD6\xD0\xCE\xC4"},
        {949, "한국", "\xC7\xD1\xB1\xB9"},
        {950, "中文", "\xA4\xA4\xA4\xE5"},
        {874, "ไทย", "\xE4\xB7\xC2"},
        {1250, "Łódź", "\xA3\xF3\x64\x9F"},
        {1251, "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {1253, "Ωμέγα", "\xD9\xEC\xDD\xE3\xE1"},
        {1254, "Ğış", "\xD0\xFD\xFE"},
        {1257, "Ąž", "\xC0\xFE"},
        {1252, "Grüß €", "Gr\xFC\xDF \x80"},
    };
    for (const Case& c : cases) {
        std::string out, bad;
        EXPECT_TRUE(Utf8ToCodePage(c.utf8, c.codePage, &out, &bad))
            << c.codePage << " " << c.utf8 << ": " << bad;
        EXPECT_EQ(out, c.bytes) << c.codePage << " " << c.utf8;
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
    }
    EXPECT_EQ(CodePageToUtf8("\xE9", 0), "é");  // 0: a pack that names none, read as 1252
}

TEST(CodePageConversion, NamesTheCharacterTheCodePageLacks) {
    struct Case {
        uint32_t codePage;
        const char* utf8;
        const char* bad;
    } cases[] = {
        {932, "a€b", "€"},  {1251, "Grüße", "ü"}, {1252, "Привет", "П"}, {936, "ok\xC3", "invalid UTF-8"},
        {1250, "中", "中"},
    };
    for (const Case& c : cases) {
        std::string out, bad;
        EXPECT_FALSE(Utf8ToCodePage(c.utf8, c.codePage, &out, &bad)) << c.codePage << " " << c.utf8;
        EXPECT_EQ(bad, c.bad) << c.codePage << " " << c.utf8;
    }
}

TEST(CodePageConversion, MaskHidesTrailBytesOfTwoByteCharacters) {
    EXPECT_EQ(SingleByteMask("a\\\x95\x5C.txt", 932), "a\\xx.txt");
    EXPECT_EQ(SingleByteMask("\xCF\\x", 1251), "\xCF\\x");  // one byte each: as they are
}

class CodePageBuildTest : public BuilderTest {
protected:
    SetupContents BuildAndRead(const std::string& project) {
        SetupContents setup;
        CommandResult result = Build(project);
        EXPECT_EQ(result.code, 0) << project << "\n" << result.err;
        if (result.code == 0) EXPECT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        return setup;
    }
};

// Which code page and language identifier a [[language]] gets, and its title in that code page.
TEST_F(CodePageBuildTest, EachLanguageHasItsCodePage) {
    struct Case {
        const char* keys;
        uint32_t codePage;
        uint16_t languageId;
        std::string title;  // bytes of "title" as stored
        uint8_t charset;    // of the dialog font, this language alone
    } cases[] = {
        {"name = \"Русский\"\ncodepage = 1251\ntitle = \"Привет\"", 1251, 0x0419, "\xCF\xF0\xE8\xE2\xE5\xF2",
         204},
        {"language_id = 0x0411\ntitle = \"表示\"", 932, 0x0411, "\x95\x5C\x8E\xA6", 128},
        {"language_id = 0x0405\ntitle = \"Žluť\"", 1250, 0x0405, "\x8Elu\x9D", 238},
        {"language_id = 0x0804\ntitle = \"中文\"", 936, 0x0804, "\xD6\xD0\xCE\xC4", 134},
        {"language_id = 0x0404\ntitle = \"中文\"", 950, 0x0404, "\xA4\xA4\xA4\xE5", 136},
        {"language_id = 0x0412\ntitle = \"한국\"", 949, 0x0412, "\xC7\xD1\xB1\xB9", 129},
        {"language_id = 0x0C1A\ntitle = \"Ђ\"", 1251, 0x0C1A, "\x80", 204},  // Serbian in Cyrillic
        {"language_id = 0x081A\ntitle = \"Đ\"", 1250, 0x081A, "\xD0", 238},  // Serbian in Latin
        {"name = \"Deutsch\"\ntitle = \"Grüße\"", 1252, 0x0407,
         "Gr\xFC\xDF"
         "e",
         0},
        {"language_id = 0x0411\ncodepage = 1252\ntitle = \"é\"", 1252, 0x0411, "\xE9", 0},  // codepage wins
        {"title = \"plain\"", 1252, 0x0409, "plain", 0},  // the English defaults
    };
    for (const Case& c : cases) {
        SetupContents setup = BuildAndRead(std::string("[[language]]\n") + c.keys + "\n");
        if (setup.languages.size() != 1) continue;
        const ReadLanguage& language = setup.languages[0];
        EXPECT_EQ(language.header.codePage, c.codePage) << c.keys;
        EXPECT_EQ(language.header.languageId, c.languageId) << c.keys;
        EXPECT_EQ(language.title, c.title) << c.keys;
        EXPECT_EQ(setup.layout.font.charSet, c.charset) << c.keys;
    }
}

// A [[file]] and a [[registry]] for languages of two code pages: each language's table holds
// the strings in its own code page, the content is stored once, and the font leaves the
// character set to the system.
TEST_F(CodePageBuildTest, SharedTablesAreConvertedPerLanguage) {
    Write("files/a.txt", "content");
    SetupContents setup = BuildAndRead(R"(
[[language]]
name = "Русский"
codepage = 1251
[[language]]
name = "日本語"
codepage = 932
[[language]]
name = "Русский 2"
codepage = 1251
[[file]]
source = "files/a.txt"
destination = "Папка\\файл.txt"
shortcut_name = "Файл.lnk"
[[registry]]
root = "HKCU"
key = "Software\\Пример"
value = "Путь"
data = "Значение"
)");
    ASSERT_EQ(setup.languages.size(), 3u);
    EXPECT_EQ(setup.layout.font.charSet, 1);  // DEFAULT_CHARSET
    for (size_t k = 0; k < 3; ++k) {
        const ReadLanguage& language = setup.languages[k];
        uint32_t codePage = language.header.codePage;
        EXPECT_EQ(codePage, k == 1 ? 932u : 1251u);
        std::string destination, shortcut, data;
        ASSERT_TRUE(Utf8ToCodePage("Папка\\файл.txt", codePage, &destination, nullptr));
        ASSERT_TRUE(Utf8ToCodePage("Файл.lnk", codePage, &shortcut, nullptr));
        ASSERT_TRUE(Utf8ToCodePage("Значение", codePage, &data, nullptr));
        const FileTableEntry& file = language.files.back();
        EXPECT_EQ(file.strings[FileStringPath], destination) << k;
        EXPECT_EQ(file.strings[FileStringShortcutName], shortcut) << k;
        EXPECT_EQ(file.header.dataOffset, setup.languages[0].files.back().header.dataOffset) << k;
        ASSERT_EQ(language.lists[ListRegistry].records.size(), 1u) << k;
        EXPECT_EQ(language.lists[ListRegistry].records[0].strings[2], data) << k;
    }
    EXPECT_NE(setup.languages[0].files.back().strings[FileStringPath],
              setup.languages[1].files.back().strings[FileStringPath]);

    CommandResult shown = Run({"inspect", Path("setup.exe"), "--texts"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    for (const char* text :
         {"language 1: 日本語", "code page: 932, language id: 0x0411",
          "code page: 1251, language id: not given", "Папка\\файл.txt", "Значение", "Software\\Пример"})
        EXPECT_NE(shown.out.find(text), std::string::npos) << text << "\n" << shown.out;
    CommandResult json = Run({"inspect", Path("setup.exe"), "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("\"code_page\":932"), std::string::npos) << json.out.substr(0, 2000);
    EXPECT_NE(json.out.find("\"name\":\"日本語\""), std::string::npos);
}

// A pack that names no code page (0, as setups of other builders have) is read as Windows-1252.
TEST_F(CodePageBuildTest, InspectReadsAPackWithoutCodePageAsWindows1252) {
    SetupContents setup = BuildAndRead("[[language]]\ncompression = \"none\"\ntitle = \"Café\"\n");
    ASSERT_EQ(setup.languages.size(), 1u);
    ASSERT_EQ(setup.languages[0].header.codePage, 1252u);
    std::vector<uint8_t> bytes = setup.bytes;
    for (const ReadBlockInfo& block : setup.blocks) {
        if (block.header.id != BlockLanguagePack) continue;
        ASSERT_FALSE(block.header.flags & BlockCompressed);
        size_t field = block.offset + sizeof(DataBlockHeader) + offsetof(LanguagePackHeader, codePage);
        std::fill(bytes.begin() + field, bytes.begin() + field + 4, 0);
    }
    WriteBytes("setup.exe", bytes);
    CommandResult shown = Run({"inspect", Path("setup.exe")});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("title: Café"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("code page: 1252 (not given)"), std::string::npos) << shown.out;
}

// A language's variant of a file may be a delta against the same file of a language in another
// code page: their destinations are one path, though their bytes differ.
TEST_F(CodePageBuildTest, DeltasFindTheSameFileAcrossCodePages) {
    std::string old = NoiseBytes(20000, 3), now = old;
    now[100] ^= 1;
    Write("old.bin", old);
    Write("new.bin", now);
    SetupContents setup = BuildAndRead(R"(
[[language]]
codepage = 1251
[[language]]
codepage = 932
[[file]]
source = "old.bin"
destination = "Папка\\файл.bin"
languages = [0]
[[file]]
source = "new.bin"
destination = "Папка\\файл.BIN"
languages = [1]
delta = "always"
)");
    ASSERT_EQ(setup.languages.size(), 2u);
    const FileEntryHeader& h = setup.languages[1].files.at(0).header;
    EXPECT_EQ(h.kind & FileKindDelta, FileKindDelta);
    EXPECT_EQ(std::make_pair(h.dataEntry, h.dataLanguage), std::make_pair(0u, uint16_t(0)));
}

// Destinations in a code page of two-byte characters: a trail byte is neither a forbidden
// character nor a letter to fold, while letters of one code page still match in any case.
TEST_F(CodePageBuildTest, DestinationsAreComparedInTheirCodePage) {
    std::string small = CodePageToUtf8("\x83\x61", 932);  // trail byte 'a'; "\x83\x41" has 'A'
    struct Case {
        uint32_t codePage;
        std::string first, second;
        bool clash;
    } cases[] = {
        {932, "ポ.txt", "表/x.txt", false},    {932, "ア.txt", small + ".txt", false},
        {932, "a.txt", "A.TXT", true},         {1251, "Файл.txt", "ФАЙЛ.txt", true},
        {1251, "Файл.txt", "Фаил.txt", false},
    };
    Write("files/a.txt", "a");
    for (const Case& c : cases) {
        std::string project = "[[language]]\ncodepage = " + std::to_string(c.codePage) +
                              "\n[[file]]\nsource = \"files/a.txt\"\ndestination = \"" + c.first +
                              "\"\n[[file]]\nsource = \"files/a.txt\"\ndestination = \"" + c.second + "\"\n";
        CommandResult result = Build(project);
        EXPECT_EQ(result.code != 0, c.clash) << c.first << " / " << c.second << "\n" << result.err;
        if (c.clash) {
            EXPECT_NE(result.err.find("project.toml:8:15: error:"), std::string::npos) << result.err;
        }
    }
}

TEST_F(CodePageBuildTest, ErrorsNameTheKeyAndTheCharacter) {
    struct Case {
        const char* project;
        const char* message;
    } cases[] = {
        {"[[language]]\ncodepage = 1255\n", ":2:12: error: code page 1255 (Hebrew) is written right to left"},
        {"[[language]]\nlanguage_id = 0x0401\n",
         ":2:15: error: code page 1256 (Arabic) is written right to left"},
        {"[[language]]\ncodepage = 437\n",
         ":2:12: error: code page 437 is not supported (expected one of 874, 932"},
        {"[[language]]\ncodepage = 932\ntitle = \"ÿ\"\n",
         ":3:9: error: character 'ÿ' has no code in code page 932"},
        {"[[language]]\ncodepage = 1251\n[[file]]\ndestination = \"ü\"\nflags = [\"FolderOnly\"]\n",
         ":4:15: error: character 'ü' has no code in code page 1251"},
        {"[setup]\npublisher = \"Привет\"\n[[language]]\ncodepage = 1251\n[[language]]\n",
         ":2:13: error: character 'П' has no Windows-1252 code (a text that languages of code pages 1251 and "
         "1252 "
         "share)"},
        {"[setup]\npublisher = \"Ł\"\n[[language]]\ncodepage = 1250\n[[language]]\ncodepage = 1257\n",
         ":2:13: error: text is stored differently in code pages 1250 and 1257"},
    };
    for (const Case& c : cases) {
        CommandResult result = Build(c.project);
        EXPECT_NE(result.code, 0) << c.project;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.project << "\n" << result.err;
    }
    // A character both code pages store alike is fine in a shared text.
    CommandResult alike =
        Build("[setup]\nuninstaller_destination = \"é.exe\"\n[[language]]\ncodepage = 1250\n[[language]]\n");
    EXPECT_EQ(alike.code, 0) << alike.err;
}

}  // namespace
