// Destinations that Windows cannot create are refused where the project writes them.
#include "builder_fixture.h"
#include "format/install_path.h"

namespace {

TEST(InstallPathTest, Table) {
    struct Case {
        const char* path;
        bool folder;
        InstallPathProblem problem;
        uint32_t at;
    } cases[] = {
        {"app.exe", false, InstallPathOk, 0},
        {"bin\\sub dir\\app.v2.exe", false, InstallPathOk, 0},
        {"bin/app.exe", false, InstallPathOk, 0},
        {"cons\\nullable\\comfort\\lpt10\\com0.txt", false, InstallPathOk, 0},  // only the exact names
        {".hidden\\x..y", false, InstallPathOk, 0},
        {"\xC4pfel\\#1#.txt", false, InstallPathOk, 0},
        {"", true, InstallPathOk, 0},
        {"logs\\", true, InstallPathOk, 0},
        {"", false, InstallPathEmpty, 0},
        {"bin\\", false, InstallPathTrailingSeparator, 3},
        {"\\app.exe", false, InstallPathEmptyName, 0},
        {"bin\\\\app.exe", true, InstallPathEmptyName, 4},
        {"logs\\\\", true, InstallPathEmptyName, 5},
        {"..\\app.exe", false, InstallPathDotName, 0},
        {"bin\\.\\app.exe", false, InstallPathDotName, 4},
        {"bin\\..", true, InstallPathDotName, 4},
        {"c:\\app.exe", false, InstallPathBadCharacter, 1},
        {"a:b.txt", false, InstallPathBadCharacter, 1},
        {"a|b", false, InstallPathBadCharacter, 1},
        {"what?", false, InstallPathBadCharacter, 4},
        {"*.txt", false, InstallPathBadCharacter, 0},
        {"<a>", false, InstallPathBadCharacter, 0},
        {"say \"hi\"", false, InstallPathBadCharacter, 4},
        {"tab\there", false, InstallPathBadCharacter, 3},
        {"line\x1F", false, InstallPathBadCharacter, 4},
        {"NUL", false, InstallPathReservedName, 0},
        {"bin\\nul.txt", false, InstallPathReservedName, 4},
        {"Con", true, InstallPathReservedName, 0},
        {"aux.tar.gz", false, InstallPathReservedName, 0},
        {"prn .txt", false, InstallPathReservedName, 0},
        {"COM1", false, InstallPathReservedName, 0},
        {"lpt9.log", false, InstallPathReservedName, 0},
        {"com\xB9", false, InstallPathReservedName, 0},
        {"conout$", false, InstallPathReservedName, 0},
        {"name.", false, InstallPathEndsInSpaceOrDot, 0},
        {"bin \\app.exe", false, InstallPathEndsInSpaceOrDot, 0},
        {"bin\\app.exe ", false, InstallPathEndsInSpaceOrDot, 4},
        {"...", false, InstallPathEndsInSpaceOrDot, 0},
    };
    for (const Case& c : cases) {
        InstallPathCheck check = CheckInstallPath(c.path, uint32_t(strlen(c.path)), c.folder);
        EXPECT_EQ(int(check.problem), int(c.problem)) << c.path;
        if (c.problem != InstallPathOk) EXPECT_EQ(check.at, c.at) << c.path;
    }
    std::string longest(259, 'a'), tooLong(260, 'a');
    EXPECT_EQ(CheckInstallPath(longest.data(), 259, false).problem, InstallPathOk);
    EXPECT_EQ(CheckInstallPath(tooLong.data(), 260, false).problem, InstallPathTooLong);
}

struct DestinationCase {
    const char* name;
    const char* entry;  // the [[file]] table after its header, on line 3 of the project
    const char* where;  // expected "line:column:"
    const char* message;
};

const DestinationCase kDestinationCases[] = {
    {"Empty", "source = \"a.txt\"\ndestination = \"\"\n", "4:15:", "destination is empty"},
    {"ParentFolder", "source = \"a.txt\"\ndestination = \"../a.txt\"\n",
     "4:15:", "destination '..\\a.txt': '..' cannot be a name"},
    {"TrailingBackslash", "source = \"a.txt\"\ndestination = 'bin\\'\n",
     "4:15:", "destination 'bin\\' must name a file, not end in '\\'"},
    {"DeviceName", "source = \"a.txt\"\ndestination = \"bin/nul.txt\"\n",
     "4:15:", "destination 'bin\\nul.txt': 'nul.txt' is a device name on Windows"},
    {"Colon", "source = \"a.txt\"\ndestination = \"a:b.txt\"\n",
     "4:15:", "destination 'a:b.txt': Windows names cannot hold ':'"},
    {"ControlCharacter", "source = \"a.txt\"\ndestination = \"a\\u0001.txt\"\n",
     "4:15:", "destination 'a\\x01.txt': Windows names cannot hold the control character 0x01"},
    {"EndsInDot", "source = \"a.txt\"\ndestination = \"bin./a.txt\"\n",
     "4:15:", "destination 'bin.\\a.txt': 'bin.' ends in a dot, which Windows drops"},
    {"TooLong", "source = \"a.txt\"\ndestination = \"%LONG%\"\n",
     "4:15:", "\\bcdefghij' is longer than 259 characters"},
    {"TooLongBelowADestination", "source = \"tree\"\ndestination = \"%255%\"\n",
     "3:10:", "the name 'b.txt' gives the destination 'aaaa"},
    {"ReferenceWithDeviceName", "source = \"a.txt\"\ndestination = \"lpt1\"\nflags = [\"SourceReference\"]\n",
     "4:15:", "'lpt1' is a device name"},
    {"FolderOnlyWithParent", "destination = 'logs\\..\\..'\nflags = [\"FolderOnly\"]\n",
     "3:15:", "'..' cannot be a name"},
    {"FolderPrefix", "source = \"tree\"\ndestination = \"data?\"\n",
     "4:15:", "destination 'data?': Windows names cannot hold '?'"},
    {"FileNameInAFolder", "source = \"odd\"\n", "3:10:",
     "source 'odd': the name 'x|y.txt' gives the destination 'x|y.txt': Windows names cannot hold '|'"},
    {"FileNameUnderADestination", "source = \"odd/*.txt\"\ndestination = \"data\"\n",
     "3:10:", "source 'odd/*.txt': the name 'x|y.txt' gives the destination 'data\\x|y.txt'"},
};

class DestinationTest : public BuilderTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationTest, IsRefusedAtItsValue) {
    const DestinationCase& c = GetParam();
    Write("a.txt", "a");
    Write("tree/b.txt", "b");
    Write("odd/x|y.txt", "odd");
    std::string entry = c.entry;
    size_t at = entry.find("%LONG%");
    if (at != std::string::npos) entry.replace(at, 6, std::string(250, 'a') + "\\\\bcdefghij");
    at = entry.find("%255%");
    if (at != std::string::npos) entry.replace(at, 5, std::string(255, 'a'));
    CommandResult result = Build("[[language]]\n[[file]]\n" + entry);
    EXPECT_EQ(result.code, 1) << result.err;
    std::string where = Path("project.toml") + ":" + c.where + " error: ";
    EXPECT_NE(result.err.find(where), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinationTest, ::testing::ValuesIn(kDestinationCases),
                         [](const ::testing::TestParamInfo<DestinationCase>& info) {
                             return info.param.name;
                         });

TEST_F(BuilderTest, FolderEntriesAndOrdinaryNamesStillBuild) {
    Write("a.txt", "a");
    Write("tree/sub/b.txt", "b");
    CommandResult result = Build(R"([[language]]
[[file]]
destination = "made/by/folder-only/"
flags = ["FolderOnly"]
[[file]]
destination = "parent/not-a-folder"
flags = ["FolderOnly"]
[[file]]
source = "a.txt"
destination = "Programme (x86)/.config/#1# café.txt"
[[file]]
source = "tree"
destination = "data/"
)");
    EXPECT_EQ(result.code, 0) << result.err;
}

TEST_F(BuilderTest, UninstallerDestinationIsChecked) {
    Write("u.exe", "MZ");
    CommandResult result =
        Build("[setup]\nuninstaller = \"u.exe\"\nuninstaller_destination = \"bin/CON\"\n[[language]]\n");
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find(":3:27: error: uninstaller_destination 'bin\\CON': 'CON' is a device name"),
              std::string::npos)
        << result.err;
}

}  // namespace
