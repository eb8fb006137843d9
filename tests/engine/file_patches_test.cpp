// File patches applied to real files under Wine: appends, fixed offsets and markers, the marker
// search across its 32768-byte window, and records that are skipped.
#include "integration/file_patches.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "container/block_loader.h"
#include "startup/install_data_start.h"
#include "base/run_state.h"
#include "tests/engine/list_fixture.h"
#include "tests/engine/test_support.h"

namespace {

const char kMissing[] = "<missing>";

std::string ReadText(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return kMissing;
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class Patches : public testing::Test {
protected:
    void SetUp() override {
        folder_ = ScratchPath("patches");
        CreateDirectoryA(folder_.c_str(), nullptr);
        target_ = folder_ + "\\target.txt";
        Reset(kMissing);
    }
    void TearDown() override {
        Reset(kMissing);
        CloseInstallData();
    }
    // Gives the target `content`, or removes it for kMissing.
    void Reset(const std::string& content) {
        DeleteFileA(target_.c_str());
        if (content != kMissing) ASSERT_TRUE(WriteBytes(target_, Bytes(content.begin(), content.end())));
    }
    // Applies `list`, with the install folder (without its backslash) as #InstallDir#.
    void Apply(const ListWriter& list) {
        ASSERT_EQ(LoadOneLanguage(
                      {{BlockFileTable, FileTableOf({"target.txt"})}, {BlockFilePatchList, list.Stored()}}),
                  1);
        lstrcpyA(::Run.currentFolder, folder_.c_str());
        ApplyFilePatches();
    }
    std::string folder_, target_;
};

TEST_F(Patches, EveryKindOnSmallFiles) {
    const uint8_t append = PatchAppend, appendBreak = PatchAppend | PatchEnsureLineBreak;
    const uint32_t afterMarker = kPatchAfterMarker;
    struct Case {
        const char* name;
        std::string before;
        uint32_t offset;
        uint8_t flags;
        std::string text, marker, after;
    };
    const Case cases[] = {
        {"append", "abc", 0, append, "XY", "", "abcXY"},
        {"append ignores the offset", "abc", 1, append, "XY", "", "abcXY"},
        {"append to a missing file creates it", kMissing, 0, append, "XY", "", "XY"},
        {"append to an empty file", "", 0, appendBreak, "XY", "", "XY"},
        {"line break kept: CR LF", "ab\r\n", 0, appendBreak, "XY", "", "ab\r\nXY"},
        {"line break kept: LF CR", "ab\n\r", 0, appendBreak, "XY", "", "ab\n\rXY"},
        {"line break added after a lone LF", "ab\n", 0, appendBreak, "XY", "", "ab\n\r\nXY"},
        {"line break added after text", "ab", 0, appendBreak, "XY", "", "ab\r\nXY"},
        {"one-byte file is not looked at", "a", 0, appendBreak, "XY", "", "aXY"},
        {"no line break to a missing file", kMissing, 0, appendBreak, "XY", "", "XY"},
        {"line break flag alone does not append", "abcdef", 2, PatchEnsureLineBreak, "XY", "", "abXYef"},
        {"offset overwrites", "abcdef", 2, 0, "XY", "", "abXYef"},
        {"offset 0", "abcdef", 0, 0, "XY", "", "XYcdef"},
        {"offset runs past the end", "abcdef", 5, 0, "XYZ", "", "abcdeXYZ"},
        {"offset at the end", "abcde", 5, 0, "XY", "", "abcdeXY"},
        {"offset past the end: the gap holds zeros", "abcde", 10, 0, "XY", "",
         std::string("abcde\0\0\0\0\0XY", 12)},
        {"offset on a missing file", kMissing, 0, 0, "XY", "", kMissing},
        {"marker", "key=old;", afterMarker, 0, "new", "key=", "key=new;"},
        {"marker at the very end", "abc=", afterMarker, 0, "xyz", "=", "abc=xyz"},
        {"marker twice: the first wins", "a=1 b=2", afterMarker, 0, "9", "=", "a=9 b=2"},
        {"marker is the whole file", "mark", afterMarker, 0, "!", "mark", "mark!"},
        {"marker absent", "abcdef", afterMarker, 0, "XY", "zz", "abcdef"},
        {"marker longer than the file", "ab", afterMarker, 0, "XY", "abc", "ab"},
        {"marker of length 0", "abcdef", afterMarker, 0, "XY", "", "abcdef"},
        {"marker in an empty file", "", afterMarker, 0, "XY", "a", ""},
        {"marker with a NUL byte", std::string("a\0b=c", 5), afterMarker, 0, "X", std::string("\0b=", 3),
         std::string("a\0b=X", 5)},
        {"marker on a missing file", kMissing, afterMarker, 0, "XY", "a", kMissing},
        {"text with macros", "[dir]", afterMarker, 0, "#InstallDir#", "[", "[" + folder_},
        {"text expanding to nothing: file untouched", "abc", 0, append, "#NoSuchMacro#", "", "abc"},
        {"text expanding to nothing: no file created", kMissing, 0, append, "#NoSuchMacro#", "", kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.before);
        Apply(ListWriter(0x42).Patch(c.offset, c.flags, target_, c.text, c.marker));
        EXPECT_EQ(ReadText(target_), c.after);
    }
}

TEST_F(Patches, RecordsApplyInOrderAndNameFilesByEntry) {
    Reset("value=1\r\n");
    ListWriter list(0x42);
    list.Patch(kPatchAfterMarker, 0, "TARGET.TXT", "2", "value=")  // the entry's destination
        .Patch(0, PatchAppend | PatchEnsureLineBreak, "#InstallDir#\\target.txt", "more=3")
        .Patch(0, PatchAppend | PatchEnsureLineBreak, "#InstallDir#\\target.txt", "last")
        .Patch(0, PatchAppend, "#InstallDir#\\no-such-folder\\x.txt", "skipped")
        .Patch(0, PatchAppend, "#InstallDir#", "a folder is no file")
        .Patch(1, 0, "target.txt", "V");
    Apply(list);
    EXPECT_EQ(ReadText(target_), "vVlue=2\r\nmore=3\r\nlast");
}

TEST_F(Patches, EmptyOrAbsentListChangesNothing) {
    Reset("abc");
    Apply(ListWriter(0x42));
    ASSERT_EQ(LoadOneLanguage({}), 1);
    ApplyFilePatches();
    EXPECT_EQ(ReadText(target_), "abc");
}

// A file of `size` bytes that never holds the marker "<mark>", though it holds its pieces.
std::string Filler(size_t size) {
    static const char kPieces[] = "<mar <ma mark> <m <mark k> ";
    std::string text;
    while (text.size() < size) text += kPieces;
    text.resize(size);
    return text;
}

TEST_F(Patches, MarkerSearchAcrossTheWindow) {
    // The window holds 32768 bytes and moves on by 16384; while bytes remain unread, only the
    // first 16384 positions of the window are tried, so a marker is found wherever it starts.
    const std::string marker = "<mark>";
    struct Case {
        size_t size, at;
    };
    const Case cases[] = {
        {100000, 0},     {100000, 16381},  // runs over the 16384-byte boundary of the first window
        {100000, 16383},                   // the last start tried in the first window
        {100000, 16384},                   // the first start of the second window
        {100000, 32765},                   // runs over the end of the first buffer
        {100000, 49150}, {100000, 65530},
        {100000, 99990}, {100000, 100000 - 6},  // at the very end: the text extends the file
        {32768, 32762},                         // a file of one buffer, marker at its end
        {32769, 32763},                         // one byte more: read in two windows
        {49152, 49146},                         // the second read fills the buffer exactly
        {49153, 32767},  {5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, marker at " << c.at);
        std::string before = Filler(c.size);
        before.replace(c.at, marker.size(), marker);
        Reset(before);
        Apply(ListWriter(0x42).Patch(kPatchAfterMarker, 0, target_, "@@", marker));
        std::string expected = before;
        size_t end = c.at + marker.size();
        expected.replace(end, std::min<size_t>(2, expected.size() - end), "@@");
        std::string after = ReadText(target_);
        ASSERT_EQ(after.size(), expected.size());
        size_t differs = 0;
        while (differs < after.size() && after[differs] == expected[differs]) ++differs;
        EXPECT_EQ(differs, after.size()) << "first difference: " << after.substr(differs, 12);
    }
}

TEST_F(Patches, FirstOfTwoMarkersInDifferentWindowsWins) {
    std::string before = Filler(100000);
    before.replace(70000, 6, "<mark>");
    before.replace(40000, 6, "<mark>");
    Reset(before);
    Apply(ListWriter(0x42).Patch(kPatchAfterMarker, 0, target_, "@@", "<mark>"));
    std::string after = ReadText(target_);
    EXPECT_EQ(after.substr(40006, 2), "@@");
    EXPECT_EQ(after.substr(70006, 2), before.substr(70006, 2));
}

TEST_F(Patches, LongMarkers) {
    // 16384 bytes are the longest marker searched for, found even where it straddles two
    // windows; a longer one skips its record.
    std::string longest(16384, 'L');
    std::string before = Filler(100000);
    before.replace(30000, longest.size(), longest);
    Reset(before);
    Apply(ListWriter(0x42).Patch(kPatchAfterMarker, 0, target_, "@@", longest));
    EXPECT_EQ(ReadText(target_).substr(30000 + 16384, 2), "@@");

    before.replace(30000, 16385, std::string(16385, 'L'));
    Reset(before);
    Apply(ListWriter(0x42).Patch(kPatchAfterMarker, 0, target_, "@@", std::string(16385, 'L')));
    EXPECT_TRUE(ReadText(target_) == before);
}

}  // namespace
