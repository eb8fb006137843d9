// Mistakes in project files: each is reported with the project file, the line of the value at
// fault and exit code 1, and no setup is written.
#include "builder_fixture.h"

namespace {

// One project that must fail the build. It holds the text to build, the line the report must point
// at and a piece of the message. Its name becomes the test's suffix through the name generator
// given to INSTANTIATE_TEST_SUITE_P, so each name must be unique and made only of letters, digits
// and underscores.
struct ErrorCase {
    const char* name;
    const char* project;
    int line;             // expected line in "project.toml:LINE:"
    // Matched with find, so a leading piece of a long message is enough. That is why several
    // entries stop in mid-sentence, such as "unknown page 'welcom' (expected one of welcome,
    // information".
    const char* message;  // expected part of the message
};

const ErrorCase kErrorCases[] = {
    {"BadToml", "[setup]\nwidth = \n", 2, "error:"},
    {"UnknownPage", "[[language]]\npages = [\"welcome\",\n  \"welcom\"]\n", 3,
     "unknown page 'welcom' (expected one of welcome, information"},
    {"UnknownPackFlag", "[[language]]\n\nflags = [\"FolderEditabel\"]\n", 3,
     "unknown language flag 'FolderEditabel'"},
    {"UnknownFileFlag", "[[language]]\n[[file]]\nsource = \"a.txt\"\nflags = [\"CheckInUse\", \"Bogus\"]\n",
     4, "unknown file flag 'Bogus'"},
    {"UnknownFolder", "[[language]]\n[[file]]\nsource = \"a.txt\"\nfolder = \"program-files\"\n", 4,
     "unknown folder 'program-files' (expected one of install-relative, windows"},
    {"UnknownDeltaMode", "[[language]]\n[[file]]\nsource = \"a.txt\"\ndelta = \"sometimes\"\n", 4,
     "delta must be \"auto\", \"always\" or \"never\""},
    {"MissingSource", "[[language]]\n[[file]]\nsource = \"missing.txt\"\n", 3,
     "source 'missing.txt': no such file"},
    {"PatternMatchesNothing", "[[language]]\n[[file]]\nsource = \"*.none\"\n", 3, "no file matches"},
    {"BadFolderRoot", "[[language]]\nfolder_registry = { root = \"HKLN\", key = 'Software\\X' }\n", 2,
     "unknown registry root 'HKLN'"},
    {"BadInstalledKeyRoot", "[setup]\ninstalled_key = { root = \"HKEY_LOCAL\", path = 'X' }\n[[language]]\n",
     2, "unknown registry root 'HKEY_LOCAL'"},
    {"UnknownPrivileges", "[setup]\nprivileges = \"root\"\n[[language]]\n", 2,
     "privileges 'root' is neither \"admin\" nor \"user\""},
    {"UnknownProgress", "[setup]\n\nprogress = \"percent\"\n[[language]]\n", 3,
     "progress 'percent' is neither \"bytes\" nor \"files\""},
    {"RollbackNotABoolean", "[setup]\nrollback = \"yes\"\n[[language]]\n", 2, "error:"},
    {"MagicOffsetInsideImage", "[setup]\nmagic_offset = 1500\n[[language]]\n", 2,
     "magic_offset 1500 is inside the engine image (2000 bytes)"},
    {"MagicOffsetOutsideSearch", "[setup]\nmagic_offset = 199995\n[[language]]\n", 2,
     "'magic_offset' must be from 1012 to 199994"},
    // An unknown key names the nearest known one when it is close, else every known key.
    {"UnknownKey", "[[language]]\ntitel = \"Typo\"\n", 2,
     "unknown key 'titel' in [[language]]; did you mean `title`?"},
    {"UnknownTopLevel", "[[language]]\n[[files]]\nsource = \"a.txt\"\n", 2,
     "unknown key 'files' in the project; did you mean `file`?"},
    {"KeyInTheWrongCase", "[setup]\nName = \"x\"\n[[language]]\n", 2,
     "unknown key 'Name' in [setup]; did you mean `name`?"},
    {"KeyWithTwoTypos", "[[language]]\n[[file]]\nsource = \"a.txt\"\ndestnaton = \"x\"\n", 4,
     "unknown key 'destnaton' in [[file]]; did you mean `destination`?"},
    {"KeyFarFromAnyOther", "[[language]]\ncolour = \"red\"\n", 2,
     "unknown key 'colour' in [[language]] (expected one of name, title, default_folder"},
    {"ShortKeyFarFromAnyOther", "[[language]]\nnm = 1\n", 2, "unknown key 'nm' in [[language]] (expected"},
    {"NoLanguage", "[setup]\nname = \"x\"\n", 1, "the project has no [[language]]"},
    {"WrongType", "[setup]\nwidth = \"wide\"\n[[language]]\n", 2, "'width' must be an integer"},
    {"PresetLanguageMissing", "[setup]\npreset = { page = \"none\", language = 2 }\n[[language]]\n", 2,
     "preset language 2 does not exist"},
    {"UnknownTextSection", "[[language]]\n[language.texts]\nmesages = { 0 = \"x\" }\n", 3,
     "unknown text section 'mesages'; did you mean `messages`?"},
    {"TwoStringsInAStatusText", "[[language]]\n[language.texts]\nmessages = { 16 = \"%s and %s\" }\n", 3,
     "text 7/16 may hold at most one '%s'"},
    {"StringInANumberFormat", "[[language]]\n[language.texts]\nfolder = { 8 = \"%s MB\" }\n", 3,
     "text 3/8 may not hold '%s'"},
    {"NotInCodePage", "[[language]]\ntitle = \"\xE6\x97\xA5\"\n", 2, "has no Windows-1252 code"},
    {"CustomFolderWithoutString", "[[language]]\n[[file]]\nsource = \"a.txt\"\nfolder = \"custom\"\n", 2,
     "needs a 'custom_folder'"},
    {"FolderOnlyWithoutDestination", "[[language]]\n[[file]]\nflags = [\"FolderOnly\"]\n", 2,
     "needs a 'destination'"},
    {"NoSuchLanguage", "[[language]]\n[[file]]\nsource = \"a.txt\"\nlanguages = [0, 1]\n", 4,
     "no such language"},
    {"BadVersion", "[[language]]\n[[file]]\nsource = \"a.txt\"\nversion = \"1.x\"\n", 4,
     "version must look like"},
    {"RegistrationOptionWithoutSelfRegister",
     "[[language]]\n[[file]]\nsource = \"a.txt\"\n\noptions = [\"RegisterByImport\"]\n", 5,
     "options 'RegisterByImport' and 'RegisterTypeLibrary' need the flag 'SelfRegister'"},
    {"RunStageTooLarge", "[[language]]\n[[file]]\nsource = \"a.txt\"\nrun_stage = 5\n", 4, "from 0 to 4"},
    {"EngineMissing", "[setup]\nengine = \"nowhere.exe\"\n[[language]]\n", 2, "engine image"},
    {"ColourTooShort", "[setup]\nbanner_colour = \"#12345\"\n[[language]]\n", 2,
     "'banner_colour' must be a colour \"#RRGGBB\" or \"default\""},
    {"ColourByName", "[setup]\n\npage_text_colour = \"red\"\n[[language]]\n", 3,
     "'page_text_colour' must be a colour"},
    {"ColourNotAString", "[setup]\nedit_colour = 0xFFFFFF\n[[language]]\n", 2,
     "'edit_colour' must be a string"},
    {"BackgroundHasNoSystemColour",
     "[setup]\nfull_screen = true\nbackground_colour = \"default\"\n[[language]]\n", 3,
     "'background_colour' must be a colour \"#RRGGBB\"\n"},
    {"FullScreenNotABoolean", "[setup]\nfull_screen = 1\n[[language]]\n", 2,
     "'full_screen' must be true or false"},
    {"PictureMissing", "[setup]\nside_picture = \"art/none.png\"\n[[language]]\n", 2,
     "side_picture 'art/none.png': cannot be read"},
    {"PictureNotAnImage", "[setup]\nname = \"x\"\nbanner_picture = \"a.txt\"\n[[language]]\n", 3,
     "banner_picture 'a.txt': not a BMP or PNG file"},
    {"UnknownDefaultTexts", "[[language]]\ndefault_texts = \"klingon\"\n", 2,
     "unknown default texts 'klingon' (expected one of English, German, French, Spanish, Italian, "
     "PortugueseBrazil, Dutch, Polish, Czech, Russian, Turkish, Japanese, ChineseSimplified, Korean)"},
    {"BadVolumeSizeUnit", "[setup]\nvolume_size = \"1.44XB\"\n[[language]]\n", 2,
     "'volume_size' must be a number of bytes or a size such as \"1.44MB\""},
    {"NegativeVolumeSize", "[setup]\nvolume_size = -1\n[[language]]\n", 2, "'volume_size' must be a number"},
    {"VolumeWithoutRoomForData", "[setup]\nvolume_size = 4\n[[language]]\n", 2,
     "'volume_size' must be from 5 to 4294967295 bytes"},
    {"VolumeSizeBeyond4GB", "[setup]\nfirst_volume_size = \"4GB\"\n[[language]]\n", 2,
     "'first_volume_size' must be from 0 to 4294967295 bytes"},
    {"SetupFileLargerThanItsVolume", "[setup]\nvolume_size = 1000\n[[language]]\n", 2,
     "more than volume_size (1000); set first_volume_size for the setup file"},
    {"FirstVolumeSmallerThanTheInstallData",
     "[setup]\nvolume_size = \"1MB\"\nfirst_volume_size = 2100\n[[language]]\n", 3,
     "bytes before its file data, more than first_volume_size (2100)"},
    {"DownloadWithoutBase", "[[language]]\n[[file]]\nsource = \"a.txt\"\ndownload = true\n", 4,
     "downloaded files need [setup] 'download_base'"},
    {"SetupWideDownloadWithoutBase", "[setup]\ndownload = true\n[[language]]\n", 2,
     "downloaded files need [setup] 'download_base'"},
    {"DownloadAFolder",
     "[setup]\ndownload_base = \"x/\"\n[[language]]\n[[file]]\ndestination = \"logs\"\nflags = "
     "[\"FolderOnly\"]\ndownload = true\n",
     7, "only a file whose content is stored can be downloaded"},
    {"UninstallerMissing", "[setup]\nuninstaller = \"tools/nowhere.exe\"\n[[language]]\n", 2,
     "uninstaller 'tools/nowhere.exe' cannot be read"},
    {"UninstallerIsAFolder", "[setup]\n\nuninstaller = \".\"\n[[language]]\n", 3,
     "uninstaller '.' is a folder, not a file"},
    // Folders and devices where a file's contents are read.
    {"EngineIsAFolder", "[setup]\nengine = \".\"\n[[language]]\n", 2,
     "engine image '.' is a folder, not a file"},
    {"TextFileIsAFolder", "[[language]]\n[language.texts]\nagreement = { 3 = { file = \".\" } }\n", 3,
     "text file '.' is a folder, not a file"},
    {"TextFileIsADevice", "[[language]]\n[language.texts]\nagreement = { 3 = { file = \"/dev/zero\" } }\n", 3,
     "text file '/dev/zero' is a device, not a file"},
    {"PictureIsAFolder", "[setup]\nbanner_picture = \".\"\n[[language]]\n", 2,
     "banner_picture '.': is a folder, not a file"},
    {"UninstallerIsADevice", "[setup]\nuninstaller = \"/dev/zero\"\n[[language]]\n", 2,
     "uninstaller '/dev/zero' is a device, not a file"},
    {"SourceIsADevice", "[[language]]\n[[file]]\nsource = \"/dev/zero\"\n", 3,
     "source '/dev/zero': is a device, not a file"},
    {"ReferenceSourceIsAFolder",
     "[[language]]\n[[file]]\nsource = \".\"\ndestination = \"x\"\nflags = [\"SourceReference\"]\n", 3,
     "source '.': is a folder, not a file"},
    {"UninstallerEmpty", "[setup]\nuninstaller = \"empty.exe\"\n[[language]]\n", 2,
     "uninstaller 'empty.exe' is empty"},
    {"UninstallerDestinationWithoutUninstaller",
     "[setup]\nuninstaller = false\nuninstaller_destination = \"x.exe\"\n[[language]]\n", 3,
     "'uninstaller_destination' has no use with uninstaller = false"},
    {"UninstallerDestinationAbsolute",
     "[setup]\nuninstaller = \"a.txt\"\nuninstaller_destination = 'C:\\Tools\\u.exe'\n[[language]]\n", 3,
     "uninstaller_destination 'C:\\Tools\\u.exe' is an absolute path; the uninstaller goes below the install "
     "folder"},
    {"UninstallerTrue", "[setup]\nuninstaller = true\n[[language]]\n", 2,
     "'uninstaller' is a path, or false for none"},
    {"UninstallerTextPastTheLast", "[[language]]\nuninstaller_texts = { 7 = \"x\", 8 = \"y\" }\n", 2,
     "uninstaller text index '8' must be a number from 0 to 7"},
    {"UninstallerDestinationAFolder",
     "[setup]\nuninstaller = \"a.txt\"\nuninstaller_destination = \"bin/\"\n[[language]]\n", 3,
     "uninstaller_destination 'bin\\' must name a file"},
    // Shortcut keys the setup would ignore, and names it could not save as links.
    {"ShortcutArgumentsWithoutName", "[[language]]\n[[file]]\nsource = \"a.txt\"\nshortcut_args = \"/x\"\n",
     4, "'shortcut_args' needs 'shortcut_name'"},
    {"IconIndexWithoutName", "[[language]]\n[[file]]\nsource = \"a.txt\"\nicon_index = 2\n", 4,
     "'icon_index' needs 'shortcut_name'"},
    {"DesktopShowWithoutName", "[[language]]\n[[file]]\nsource = \"a.txt\"\ndesktop_show = \"maximized\"\n",
     4, "'desktop_show' needs 'desktop_name'"},
    {"AllUsersWithoutName",
     "[[language]]\n[[file]]\nsource = \"a.txt\"\nflags = [\"DesktopShortcutAllUsers\"]\n", 4,
     "DesktopShortcutAllUsers needs 'desktop_name'"},
    {"LinkNameWithoutExtension", "[[language]]\n[[file]]\nsource = \"a.txt\"\nshortcut_name = \"App\"\n", 4,
     "'shortcut_name' must end with .lnk"},
    {"LinkNameWithAFolder", "[[language]]\n[[file]]\nsource = \"a.txt\"\ndesktop_name = 'Sub\\App.lnk'\n", 4,
     "'desktop_name' is a file name"},
    // Uninstall records: only with an uninstaller, whole records, none of the setup's own.
    {"RecordsWithoutUninstaller",
     "[setup]\nuninstaller = false\n[[language]]\nuninstall_records = [{ id = 4700, text = \"x\" }]\n", 4,
     "'uninstall_records' has no use with uninstaller = false"},
    {"RemovalRecordWithoutItsFields",
     "[setup]\nuninstaller = \"a.txt\"\n[[language]]\nuninstall_records = [{ id = 4671, text = \"HKCU\" }]\n",
     4, "record 4671 does not hold the fields of a removal record"},
    {"RecordWithTheSetupsOwnId",
     "[setup]\nuninstaller = \"a.txt\"\n[[language]]\nuninstall_records = [{ id = 32639, text = \"x\" }]\n",
     4, "record id 32639 is one the setup writes itself"},
    {"RecordWithoutPayload",
     "[setup]\nuninstaller = \"a.txt\"\n[[language]]\nuninstall_records = [{ id = 4700 }]\n", 4,
     "needs either 'text' or 'file'"},
    {"RecordsFileNotWholeRecords",
     "[setup]\nuninstaller = \"a.txt\"\n[[language]]\nuninstall_records = \"a.txt\"\n", 4,
     "uninstall records file 'a.txt' ends inside a record header"},
    // What a per-user setup cannot do without administrator rights, named at its key.
    {"UserFileInSystemFolder",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "folder = \"shared-system\"\n",
     6,
     "a file in the shared system folder needs administrator rights, which a setup with "
     "privileges = \"user\" never has; install it below the install folder, or use privileges = \"admin\""},
    {"UserFontFile",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "folder = \"fonts\"\n",
     6, "a file in the fonts folder needs administrator"},
    {"UserCommonDesktop",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "folder = \"common-desktop\"\n",
     6, "the desktop of all users"},
    {"UserCustomFolderInSystem",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "folder = \"custom\"\ncustom_folder = '#system#\\x'\n",
     7, "a path in #System# needs administrator rights"},
    {"UserAllUsersShortcut",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "shortcut_name = \"A.lnk\"\nflags = [\"ShortcutAllUsers\"]\n",
     7, "a shortcut for all users needs administrator rights"},
    {"UserSharedCount",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "folder = \"custom\"\ncustom_folder = '#AppData#\\x'\nflags = [\"CountShared\"]\n",
     8, "a shared-use count (CountShared) needs administrator rights"},
    {"UserSelfRegister",
     "[setup]\nprivileges = \"user\"\n[[language]]\n[[file]]\nsource = \"a.txt\"\n"
     "flags = [\"SelfRegister\"]\n",
     6, "registering a component"},
    {"UserDefaultFolderInProgramFiles",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "default_folder = '#Program Files#\\X'\n",
     4, "a path in #Program Files# needs administrator rights"},
    {"UserFolderRegistryUnderHklm",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "folder_registry = { root = \"HKLM+HKCU\", key = 'Software\\X' }\n",
     4, "remembering the folder outside HKCU needs administrator rights"},
    {"UserFolderIniInWindows",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "folder_ini = { file = \"app.ini\", section = \"s\", key = \"k\" }\n",
     4, "an INI file in the Windows folder needs administrator rights"},
    {"UserRegistryUnderHklm",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "[[registry]]\nroot = \"HKLM\"\nkey = 'Software\\X'\nvalue = \"v\"\ndata = \"d\"\n",
     5, "a registry entry outside HKCU needs administrator rights"},
    {"UserRegistryUnderHkcr",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "[[registry]]\nroot = \"HKCR\"\nkey = '.x'\nvalue = \"\"\ndata = \"d\"\n",
     5, "a registry entry outside HKCU"},
    {"UserIniInWindows",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "[[ini]]\nfile = \"win.ini\"\nsection = \"s\"\nkey = \"k\"\nvalue = \"v\"\n",
     5, "an INI file in the Windows folder needs administrator rights"},
    {"UserPatchInWindows",
     "[setup]\nprivileges = \"user\"\n[[language]]\n"
     "[[patch]]\nfile = '#Windows#\\system.ini'\ntext = \"x\"\nappend = true\n",
     5, "a path in #Windows# needs administrator rights"},
};

// Joins the BuilderTest fixture, which supplies Write, Build, Path and Run, with gtest's value
// parameter. Each ErrorCase runs as its own test on a fresh fixture.
class ProjectErrorTest : public BuilderTest, public ::testing::WithParamInterface<ErrorCase> {};

// For one case, checks four things: exit code 1, the "project.toml:LINE:" location in stderr, the
// message piece in stderr, and that no setup file was left behind.
TEST_P(ProjectErrorTest, NamesFileAndLine) {
    const ErrorCase& c = GetParam();
    // Gives the cases that name source = "a.txt" a readable file, so they do not also report a
    // missing source.
    Write("a.txt", "a");
    // The zero-length file that UninstallerEmpty points the uninstaller at.
    Write("empty.exe", "");
    // Build's CommandResult carries the exit code and the captured stderr that every check below
    // reads.
    CommandResult result = Build(c.project);
    // On a mismatch the whole stderr is printed, which shows what the builder actually reported.
    EXPECT_EQ(result.code, 1) << result.err;
    std::string where = Path("project.toml") + ":" + std::to_string(c.line) + ":";
    // The location and the message are searched for separately across all of stderr. The test
    // therefore does not prove that both sit in the same report line.
    EXPECT_NE(result.err.find(where), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // No setup may be written for a failed project. This proves it only while the fixture folder
    // starts without a setup.exe.
    EXPECT_FALSE(std::filesystem::exists(Path("setup.exe")));
}

// The generator returns info.param.name, so results read as
// Cases/ProjectErrorTest.NamesFileAndLine/UnknownPage.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(BuilderTest, EveryMistakeIsReportedInOneRun) {
    CommandResult result =
        Build("[[language]]\npages = [\"x\"]\nflags = [\"y\"]\n[[file]]\nsource = \"nothing\"\n");
    EXPECT_EQ(result.code, 1);
    // Only ":LINE:" is searched for, without the file name, so any report that names that line
    // satisfies the check.
    EXPECT_NE(result.err.find(":2:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(":3:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(":5:"), std::string::npos) << result.err;
}

// Counts how often what occurs in text, overlapping matches included. Because the next search
// starts one past the previous match, "aa" counts 3 in "aaaa". An empty what would give
// text.size() + 1.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// One bad value that reaches several places must give one error, while separate bad values each
// give their own error.
TEST_F(BuilderTest, EachDistinctErrorIsReportedOnce) {
    // The title goes into the default folder and into many default texts: one mistake.
    CommandResult title = Build(
        "[[language]]\ntitle = \"\xE6\x97\xA5\"\n[language.texts]\nwelcome = { 2 = \"Welcome to {title}\" "
        "}\n");
    // The title's character cannot be converted, and it also flows into the default folder and
    // into the {title} in a welcome text.
    EXPECT_EQ(title.code, 1);
    // The count relies on each report carrying "error:" exactly once, and on no message containing
    // that word itself.
    EXPECT_EQ(Count(title.err, "error:"), 1u) << title.err;
    EXPECT_NE(title.err.find(":2:9: error: character '\xE6\x97\xA5' has no Windows-1252 code"),
              std::string::npos)
        << title.err;
    // Two file names with the same character are two mistakes, each naming its file.
    Write("files/\xE6\x97\xA5.txt", "1");
    Write("files/sub/\xE6\x97\xA5.txt", "2");
    Write("files/plain.txt", "3");
    // The source is a folder, and the builder walks it including sub, as the 'sub/...' name in the
    // report shows.
    CommandResult names = Build("[[language]]\n[[file]]\nsource = \"files\"\n");
    EXPECT_EQ(names.code, 1);
    // Exactly two errors are expected: one per bad name, with plain.txt adding nothing.
    EXPECT_EQ(Count(names.err, "error:"), 2u) << names.err;
    // The name is given relative to the source folder and with '/' separators.
    EXPECT_NE(names.err.find("'sub/\xE6\x97\xA5.txt'"), std::string::npos) << names.err;
}

}  // namespace
