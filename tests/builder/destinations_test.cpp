// Destinations that Windows cannot create are refused where the project writes them.
#include "builder_fixture.h"
#include "format/install_path.h"

namespace {

// Counts every occurrence, overlapping ones included, because each search resumes one byte after
// the previous match: "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(InstallPathTest, Table) {
    struct Case {
        const char* path;
        bool folder;
        InstallPathProblem problem;
        // For a problem about a character, at is that character's index, as with 1 for the ':' in
        // "c:\app.exe". For a problem about a name, it is where the name starts: 4 for "nul.txt"
        // in "bin\nul.txt", and also 4 for the trailing space in "bin\app.exe ". For a trailing
        // separator, it is the separator's index.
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
    // The folder flag lets an empty path or a trailing separator pass. Reserved names match
    // regardless of case and regardless of anything after the first dot or a trailing space
    // ("aux.tar.gz", "prn .txt"). "..." is refused as ending in a dot rather than as a dot name.
    for (const Case& c : cases) {
        // The length is passed explicitly; the checker is given the byte count from strlen.
        InstallPathCheck check = CheckInstallPath(c.path, uint32_t(strlen(c.path)), c.folder);
        EXPECT_EQ(int(check.problem), int(c.problem)) << c.path;
        // at is only checked for refused paths; for accepted ones its value is not part of the
        // contract tested here.
        if (c.problem != InstallPathOk) EXPECT_EQ(check.at, c.at) << c.path;
    }
    // The limit lies between 259 and 260 bytes: 259 passes and 260 is refused.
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
    // Absolute paths: the message says how to reach a folder outside the install folder.
    {"DrivePath", "source = \"a.txt\"\ndestination = 'C:\\Tools\\x.dll'\n", "4:15:",
     "destination 'C:\\Tools\\x.dll' is an absolute path, but a destination is relative to its 'folder' "
     "(the install folder unless 'folder' names another). To install outside the install folder, write "
     "folder = \"custom\", custom_folder = 'C:\\Tools' (macros allowed) and destination = 'x.dll', or use "
     "one "
     "of the folder kinds windows, shared-system, fonts, desktop, common-desktop, temp, documents, appdata"},
    {"DriveRoot", "source = \"a.txt\"\ndestination = \"c:/x.dll\"\n",
     "4:15:", "custom_folder = 'c:\\' (macros allowed) and destination = 'x.dll'"},
    {"RootOfTheDrive", "source = \"a.txt\"\ndestination = \"/x.dll\"\n", "4:15:",
     "destination '\\x.dll' is an absolute path, but a destination is relative to its 'folder' (the install "
     "folder unless 'folder' names another). To install outside the install folder, use folder = \"custom\" "
     "and give that folder as custom_folder (macros allowed), or use one of the folder kinds windows"},
    {"NetworkShare", "source = \"a.txt\"\ndestination = '\\\\server\\share\\x.dll'\n",
     "4:15:", "custom_folder = '\\\\server\\share' (macros allowed) and destination = 'x.dll'"},
    {"FolderSourceIntoADrive", "source = \"tree\"\ndestination = 'D:\\Data'\n", "4:15:",
     "destination 'D:\\Data' is an absolute path, but a destination is relative to its 'folder' (the install "
     "folder unless 'folder' names another). To install outside the install folder, use folder = \"custom\" "
     "and give that folder as custom_folder"},
    {"AbsoluteFolderOnly", "destination = 'C:\\Logs\\'\nflags = [\"FolderOnly\"]\n",
     "3:15:", "use folder = \"custom\" and give that folder as custom_folder"},
};

class DestinationTest : public BuilderTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationTest, IsRefusedAtItsValue) {
    const DestinationCase& c = GetParam();
    Write("a.txt", "a");
    Write("tree/b.txt", "b");
    Write("odd/x|y.txt", "odd");
    // The placeholders keep the case table readable. %LONG% becomes 250 'a' characters, one
    // escaped backslash and "bcdefghij", which makes a destination of 260 characters. %255%
    // becomes 255 characters, and under it tree's b.txt gives 261 characters, so the fault is
    // reported at the source.
    std::string entry = c.entry;
    size_t at = entry.find("%LONG%");
    if (at != std::string::npos) entry.replace(at, 6, std::string(250, 'a') + "\\\\bcdefghij");
    at = entry.find("%255%");
    if (at != std::string::npos) entry.replace(at, 5, std::string(255, 'a'));
    // The project is always one language and one file entry, which fixes the line numbers the
    // cases expect.
    CommandResult result = Build("[[language]]\n[[file]]\n" + entry);
    // Exit code 1 means the project was refused.
    EXPECT_EQ(result.code, 1) << result.err;
    // Errors are expected as "<project path>:<line>:<column>: error: "; each case's where already
    // ends in ':'.
    std::string where = Path("project.toml") + ":" + c.where + " error: ";
    EXPECT_NE(result.err.find(where), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

// Test names come from each case's name field, so names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Cases, DestinationTest, ::testing::ValuesIn(kDestinationCases),
                         [](const ::testing::TestParamInfo<DestinationCase>& info) {
                             return info.param.name;
                         });

// These are the near misses of the refusal cases, and all must build: FolderOnly paths with and
// without a trailing separator, and names with spaces, parentheses, a leading dot, '#' and
// non-ASCII letters. Also included is a folder source under a destination that ends in '/'.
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

// Two entries that write the same file in one run, compared as Windows compares paths. The
// project has the languages 0 "English" and 1 "Deutsch"; the entries start on line 4.
struct ClashCase {
    const char* name;
    const char* entries;
    const char* where;    // "line:column" of the later entry, "" when the project builds
    const char* first;    // "line:column" of the earlier entry named in the message
    const char* message;  // expected part of the message; PROJECT stands for the project file
};

const ClashCase kClashCases[] = {
    {"SameDestination",
     "[[file]]\nsource = \"a.txt\"\ndestination = 'bin\\app.exe'\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = 'bin\\app.exe'\n",
     "9:15", "6:15",
     "'b.txt' and 'a.txt' (PROJECT:6:15) both install to 'bin\\app.exe' in the install folder in language 0 "
     "'English': the later one would replace the earlier. Give one of them another destination, or "
     "different 'languages' or 'systems'"},
    {"CaseAndSlashes",
     "[[file]]\nsource = \"a.txt\"\ndestination = 'Bin/App.exe'\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = 'bin\\app.EXE'\n",
     "9:15", "6:15", "both install to 'bin\\app.EXE' in the install folder"},
    {"AccentedCase",
     "[[file]]\nsource = \"a.txt\"\ndestination = \"\xC3\x84pfel.txt\"\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"\xC3\xA4pfel.txt\"\n",
     "9:15", "6:15", "both install to '\xC3\xA4pfel.txt'"},
    {"DefaultNames", "[[file]]\nsource = \"a.txt\"\n[[file]]\nsource = \"dir/A.TXT\"\n", "7:10", "5:10",
     "'dir/A.TXT' and 'a.txt' (PROJECT:5:10) both install to 'A.TXT'"},
    {"AFolderSourceAndAFile",
     "[[file]]\nsource = \"tree\"\n[[file]]\nsource = \"a.txt\"\ndestination = 'sub\\B.txt'\n", "8:15",
     "5:10", "'a.txt' and 'sub/b.txt' of source 'tree' (PROJECT:5:10) both install to 'sub\\B.txt'"},
    {"NameOnlyKind",
     "[[file]]\nsource = \"a.txt\"\ndestination = 'one\\x.dll'\nfolder = \"windows\"\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = 'two\\x.dll'\nfolder = \"windows\"\n",
     "10:15", "6:15", "both install to 'x.dll' in the Windows folder"},
    {"InstallAndInstallRelative",
     "[[file]]\nsource = \"a.txt\"\ndestination = 'x.dll'\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = 'sub\\x.dll'\nfolder = \"install\"\n",
     "9:15", "6:15", "both install to 'x.dll' in the install folder"},
    {"SameCustomFolder",
     "[[file]]\nsource = \"a.txt\"\nfolder = \"custom\"\ncustom_folder = 'C:\\Tools\\'\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\nfolder = \"custom\"\n"
     "custom_folder = 'c:/tools'\n",
     "10:15", "5:10", "both install to 'a.txt' in the custom folder 'c:/tools'"},
    {"ACopyFromBesideTheSetup",
     "[[file]]\nsource = \"a.txt\"\n[[file]]\ndestination = \"a.txt\"\n"
     "flags = [\"CopyFromSource\"]\n",
     "7:15", "5:10", "the entry 'a.txt' and 'a.txt' (PROJECT:5:10)"},
    {"SharedLanguage",
     "[[file]]\nsource = \"a.txt\"\nlanguages = [0, 1]\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\nlanguages = [\"Deutsch\"]\n",
     "9:15", "5:10", "in language 1 'Deutsch'"},
    {"SharedSystem",
     "[[file]]\nsource = \"a.txt\"\nsystems = [\"win98\", \"winxp\"]\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\nsystems = [\"winxp\", \"vista\"]\n",
     "9:15", "5:10", "both install to 'a.txt'"},
    {"TheUninstaller", "[[file]]\nsource = \"a.txt\"\ndestination = \"Uninstall.EXE\"\n", "6:15", "",
     "'a.txt' installs to 'Uninstall.EXE' in the install folder, where the uninstaller goes "
     "(uninstaller_destination): it would replace the uninstaller"},
    // Entries that never meet in one run, or do not write the same file.
    {"OtherLanguages",
     "[[file]]\nsource = \"a.txt\"\nlanguages = [0]\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\nlanguages = [1]\n",
     "", "", ""},
    {"OtherSystems",
     "[[file]]\nsource = \"a.txt\"\nsystems = [\"win95\", \"win98\", \"winme\"]\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\nsystems = [\"nt4\", \"winxp\"]\n",
     "", "", ""},
    {"OtherFolderKinds",
     "[[file]]\nsource = \"a.txt\"\n[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\n"
     "folder = \"windows\"\n[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\n"
     "folder = \"custom\"\ncustom_folder = '#Windows#\\Sub'\n",
     "", "", ""},
    {"OtherSubfolders",
     "[[file]]\nsource = \"a.txt\"\ndestination = 'one\\x.txt'\nfolder = \"documents\"\n"
     "[[file]]\nsource = \"b.txt\"\ndestination = 'two\\x.txt'\nfolder = \"documents\"\n",
     "", "", ""},
    {"NothingWritten",
     "[[file]]\nsource = \"a.txt\"\n[[file]]\ndestination = \"a.txt\"\n"
     "flags = [\"SourceReference\"]\n[[file]]\ndestination = 'a.txt\\'\nflags = [\"FolderOnly\"]\n"
     "[[file]]\ndestination = 'a.txt\\'\nflags = [\"FolderOnly\"]\n",
     "", "", ""},
};

class ClashTest : public BuilderTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(ClashTest, IsRefusedAtTheLaterEntry) {
    const ClashCase& c = GetParam();
    Write("a.txt", "a");
    Write("b.txt", "b");
    Write("dir/A.TXT", "A");
    Write("tree/sub/b.txt", "b");
    // Sets defaultUninstaller_ to the engine.exe path before every build; TheUninstaller expects
    // the uninstaller's destination to be taken.
    defaultUninstaller_ = Path("engine.exe");
    CommandResult result = Build("[[language]]\n[[language]]\nname = \"Deutsch\"\n" + std::string(c.entries));
    // An empty where marks a project that has to build without errors.
    if (!*c.where) {
        EXPECT_EQ(result.code, 0) << result.err;
        return;
    }
    EXPECT_EQ(result.code, 1) << result.err;
    std::string project = Path("project.toml");
    std::string message = c.message;
    size_t at = message.find("PROJECT");
    // PROJECT is replaced by the real project path, which depends on the test's folder.
    if (at != std::string::npos) message.replace(at, 7, project);
    // The cases' where carries no trailing ':', so the separator is added here.
    EXPECT_NE(result.err.find(project + ":" + c.where + ": error: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    // The earlier entry appears in parentheses, so its position must be followed by ')'.
    if (*c.first) {
        EXPECT_NE(result.err.find(project + ":" + c.first + ")"), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClashTest, ::testing::ValuesIn(kClashCases),
                         [](const ::testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

TEST_F(BuilderTest, EachEntryClashesOnce) {
    // Three files on one target: the second and the third each name the first, once, though
    // they meet in both languages.
    Write("a.txt", "a");
    Write("b.txt", "b");
    CommandResult result = Build(
        "[setup]\nuninstaller = false\n[[language]]\n[[language]]\nname = \"Deutsch\"\n"
        "[[file]]\nsource = \"a.txt\"\n[[file]]\nsource = \"b.txt\"\ndestination = \"a.txt\"\n"
        "[[file]]\nsource = \"b.txt\"\ndestination = \"A.txt\"\n[[file]]\nsource = \"a.txt\"\n"
        "destination = \"uninstall.exe\"\n");
    EXPECT_EQ(result.code, 1);
    std::string first = "(" + Path("project.toml") + ":7:10)";
    // Exactly two errors, each naming the first entry's position once: no clash is reported per
    // language and none between the second and third entries.
    EXPECT_EQ(Count(result.err, "error:"), 2u) << result.err;
    EXPECT_EQ(Count(result.err, first), 2u) << result.err;
    EXPECT_NE(result.err.find(":10:15: error: 'b.txt' and 'a.txt'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(":13:15: error: 'b.txt' and 'a.txt'"), std::string::npos) << result.err;
}

TEST_F(BuilderTest, UninstallerDestinationIsChecked) {
    Write("u.exe", "MZ");
    CommandResult result =
        Build("[setup]\nuninstaller = \"u.exe\"\nuninstaller_destination = \"bin/CON\"\n[[language]]\n");
    EXPECT_EQ(result.code, 1);
    // "uninstaller_destination = " takes 26 columns, so the value starts at 3:27. The '/' is shown
    // as '\', and the device name is caught in the last path part.
    EXPECT_NE(result.err.find(":3:27: error: uninstaller_destination 'bin\\CON': 'CON' is a device name"),
              std::string::npos)
        << result.err;
}

}  // namespace
