// Shortcuts and the uninstall log against Wine's real shell: links are read back through
// IShellLinkA, the log's records are parsed from the uninstaller file.
#include "integration/shortcuts.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "container/block_loader.h"
#include "engine/file_table.h"
#include "integration/uninstall_log.h"
#include "model/language_pack.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"

namespace {

// A FileEntry: strings 0 .. 8 in order, the rest of the header as given.
struct EntrySpec {
    std::vector<std::string> strings;  // string 0 first; missing ones are empty
    // The default sets every OS bit, so the entry counts on whichever system runs the test; one
    // test clears the current system's bits to make an entry that does not count.
    uint32_t flags = FileOsMaskBits;
    uint32_t options = 0;
    uint16_t iconIndex = 0;
    uint16_t kind = 0;  // the PlacementResult after a run
    // This is the default folder kind; the uninstall log tests pass FolderWindows and FolderFonts
    // instead.
    uint32_t folderKind = FolderInstallRelative;
};

// The table is a u32 count followed by each entry's FileEntryHeader and exactly
// kFileStringsAlwaysStored NUL-terminated strings, with recordSize covering both parts. When every
// string is empty each takes one NUL, so recordSize is sizeof h + kFileStringsAlwaysStored.
Bytes Table(const std::vector<EntrySpec>& specs) {
    Bytes table;
    AppendU32(&table, uint32_t(specs.size()));
    for (const EntrySpec& spec : specs) {
        // The header is zeroed so that fields the spec does not set are 0.
        FileEntryHeader h = {};
        h.kind = spec.kind;
        h.iconIndex = spec.iconIndex;
        h.flags = spec.flags;
        h.options = spec.options;
        h.folderKind = spec.folderKind;
        std::string strings;
        for (int i = 0; i < kFileStringsAlwaysStored; ++i)
            strings += (i < int(spec.strings.size()) ? spec.strings[i] : std::string()) + '\0';
        h.recordSize = uint32_t(sizeof h + strings.size());
        // The header goes into the table byte for byte, in this program's own layout.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&h);
        table.insert(table.end(), raw, raw + sizeof h);
        table.insert(table.end(), strings.begin(), strings.end());
    }
    return table;
}

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    // The TRUE argument asks for the folder to be created if it does not exist yet.
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE)) << csidl;
    std::string folder = path;
    // A trailing backslash is dropped except on a drive root: "C:\\Apps\\" becomes "C:\\Apps",
    // while "C:\\" stays as it is.
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What a link holds, read back through the shell.
struct Link {
    bool read = false;
    std::string target, arguments, folder, icon;
    int iconIndex = -1, show = -1;
};

// The result's read field stays false if the shell link object cannot be created or the file
// cannot be loaded; the show command is read from the file either way.
Link ReadLink(const std::string& path) {
    Link result;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return result;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[MAX_PATH];
        // IPersistFile::Load takes a wide path, so the path is converted from the ANSI code page
        // first.
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char text[1024];
            // The buffer is emptied before each getter, so a getter that writes nothing yields ""
            // and not the previous field's text.
            text[0] = 0;
            // SLGP_RAWPATH returns the path as stored, without expanding environment strings.
            link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
            result.target = text;
            text[0] = 0;
            link->GetArguments(text, sizeof text);
            result.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, MAX_PATH);
            result.folder = text;
            text[0] = 0;
            link->GetIconLocation(text, MAX_PATH, &result.iconIndex);
            result.icon = text;
            result.read = true;
        }
        file->Release();
    }
    link->Release();
    // Wine's shell link does not hand the stored show command back after a load: it is read
    // from the link's header (ShowCommand, a u32 at offset 0x3C).
    Bytes bytes = ReadBytes(path);
    // Only the low two bytes are used. A file shorter than 0x40 bytes leaves show at -1.
    if (bytes.size() >= 0x40) result.show = bytes[0x3C] | (bytes[0x3D] << 8);
    return result;
}

// One shortcut record of a 4662 section.
struct LoggedLink {
    // In the folder-part cases below this is 1 for two-level sub-paths such as "Suite\\Part" and 0
    // for one level or none.
    int depth;
    std::string folder, actual, name;
    bool operator==(const LoggedLink& o) const {
        return depth == o.depth && folder == o.folder && actual == o.actual && name == o.name;
    }
};

// gtest uses this to print records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const LoggedLink& l) {
    return out << "{" << l.depth << ", " << l.folder << ", '" << l.actual << "', " << l.name << "}";
}

// The reader takes little-endian fields from bytes, starting at at and moving past each one. U32
// and U16 go through bytes.at, so reading past the end throws.
struct Reader {
    const Bytes& bytes;
    size_t at;
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes.at(at + i)) << (8 * i);
        at += 4;
        return v;
    }
    uint16_t U16() {
        uint16_t v = uint16_t(bytes.at(at) | (bytes.at(at + 1) << 8));
        at += 2;
        return v;
    }
    // A text is a u16 length followed by that many bytes with no terminator: the bytes 03 00 'k'
    // 'e' 'y' give "key" and move at forward by 5.
    std::string Text() {
        uint16_t length = U16();
        std::string text(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        return text;
    }
};

class Shortcuts : public testing::Test {
protected:
    void SetUp() override {
        install_ = ScratchPath("App");
        CreateDirectoryA(install_.c_str(), nullptr);
        // currentFolder keeps its trailing backslash here, and the expected targets such as
        // install_ + "\\prog.exe" still have only one separator.
        lstrcpyA(::Run.currentFolder, (install_ + "\\").c_str());
        // The OS mask and family are saved because tests change isNT, and TearDown puts both back.
        savedOs_ = ::Run.OsMask;
        savedNT_ = ::Run.isNT;
    }
    // Tests also call TearDown between loop cases, so it must work when repeated. It empties the
    // file table, deletes the links recorded by Made, removes their folders deepest first, and
    // puts the current directory back at the scratch folder.
    void TearDown() override {
        ::Run.OsMask = savedOs_;
        ::Run.isNT = savedNT_;
        CurrentFiles.count = 0;
        CurrentFiles.firstEntry = nullptr;
        for (const std::string& path : made_) DeleteFileA(path.c_str());
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryA(it->c_str());
        SetCurrentDirectoryA(ScratchFolder().c_str());
    }

    // The table is kept in table_ because CurrentFiles points into those bytes until the next Use
    // or until TearDown clears it.
    void Use(const std::vector<EntrySpec>& specs) {
        table_ = Table(specs);
        SelectFileTable(table_.data(), uint32_t(table_.size()), &CurrentFiles);
    }

    // Creates the shortcuts with a log file and returns the shortcut section's records (none when
    // no section was written).
    std::vector<LoggedLink> CreateLogged(bool* sectionWritten = nullptr) {
        std::string path = ScratchPath("log.bin");
        // The file is opened with CREATE_ALWAYS, so each call starts from an empty log.
        HANDLE log =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(log, INVALID_HANDLE_VALUE);
        CreateShortcuts(log);
        CloseHandle(log);
        Bytes bytes = ReadBytes(path);
        DeleteFileA(path.c_str());
        std::vector<LoggedLink> links;
        // An empty file means CreateShortcuts wrote no section at all.
        if (sectionWritten) *sectionWritten = !bytes.empty();
        if (bytes.empty()) return links;
        Reader r{bytes, 0};
        // The section starts with a u16 kind, a u16 of 0, a u32 length of everything after these 8
        // bytes, and then a u32 record count.
        EXPECT_EQ(r.U16(), LogShortcutSection);
        EXPECT_EQ(r.U16(), 0);
        EXPECT_EQ(r.U32(), bytes.size() - 8) << "the section's length";
        uint32_t count = r.U32();
        for (uint32_t i = 0; i < count; ++i) {
            LoggedLink link;
            // Each record is one depth byte followed by the folder, actual and name texts; actual
            // is empty in every expected record.
            link.depth = bytes.at(r.at++);
            link.folder = r.Text();
            link.actual = r.Text();
            link.name = r.Text();
            links.push_back(link);
        }
        EXPECT_EQ(r.at, bytes.size()) << "the count covers every record";
        return links;
    }

    // Remembers a link (and the folders made for it) for removal after the test.
    std::string Made(const std::string& folder, const std::string& name, int newFolders = 0) {
        std::string path = folder + "\\" + name;
        made_.push_back(path);
        std::string f = folder;
        for (int i = 0; i < newFolders; ++i) {
            folders_.insert(folders_.begin(), f);
            f = f.substr(0, f.rfind('\\'));
        }
        return path;
    }

    std::string install_;
    Bytes table_;
    std::vector<std::string> made_, folders_;
    uint32_t savedOs_;
    bool savedNT_;
};

TEST_F(Shortcuts, FolderPartsPlaceAndLogEachLink) {
    const std::string menu = ShellFolder(CSIDL_STARTMENU), programs = ShellFolder(CSIDL_PROGRAMS);
    const std::string startup = ShellFolder(CSIDL_STARTUP), desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    // No CSIDL is used for Quick Launch; its folder is built under the application data folder.
    const std::string quick = ShellFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch";
    struct Case {
        const char* folderPart;
        std::vector<LoggedLink> logged;  // in order; name "a.lnk" each
        int newFolders;                  // folders made for the first link
    } cases[] = {
        {"#Start Menu#\\Programs\\Tools;#Startup#",
         {{1, menu + "\\Programs\\Tools", "", "a.lnk"}, {0, startup, "", "a.lnk"}},
         1},
        {"Tools", {{0, programs + "\\Tools", "", "a.lnk"}}, 1},
        // "#Startup#" is a keyword only as the whole folder part.
        {"#Startup#\\x", {{1, programs + "\\#Startup#\\x", "", "a.lnk"}}, 2},
        {"", {{0, programs, "", "a.lnk"}}, 0},
        {"Suite\\Part;", {{1, programs + "\\Suite\\Part", "", "a.lnk"}}, 2},  // a trailing ';' ends the list
        {"#desktop#\\Sub", {{0, desktop + "\\Sub", "", "a.lnk"}}, 1},         // keywords in any case
        {"#QuickLaunch#", {{0, quick, "", "a.lnk"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderPart);
        // The spec's strings are the target, the folder part and the link name.
        Use({{{"prog.exe", c.folderPart, "a.lnk"}}});
        EXPECT_EQ(CreateLogged(), c.logged);
        for (size_t i = 0; i < c.logged.size(); ++i) {
            // Only the first link's folders are counted as new, because the other folders in these
            // cases already exist.
            std::string path = Made(c.logged[i].folder, "a.lnk", i == 0 ? c.newFolders : 0);
            Link link = ReadLink(path);
            EXPECT_TRUE(link.read) << path;
            EXPECT_EQ(link.target, install_ + "\\prog.exe");
        }
        // TearDown runs here so the next case starts clean; the fixture runs it once more at the
        // end.
        TearDown();
    }
}

TEST_F(Shortcuts, LinksCarryTargetArgumentsFolderIconAndShowCommand) {
    const std::string programs = ShellFolder(CSIDL_PROGRAMS), desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    EntrySpec entry;
    // The eight strings are the target, the menu folder, the menu link name, its arguments, its
    // icon, the desktop link name, its arguments and its icon.
    entry.strings = {"bin\\tool.exe",   "Tool Kit",         "Tool.lnk", "/config \"#InstallDir#\\tool.ini\"",
                     "icons\\tool.ico", "Tool on desk.lnk", "/desk",    "icons\\desk.ico"};
    entry.iconIndex = 3;
    // Bits 0-1 of options give the menu link's show command and bits 2-3 the desktop link's. As
    // the checks below show, 1 becomes SW_SHOWMINNOACTIVE, 2 becomes SW_SHOWMAXIMIZED, and 0 or 3
    // becomes SW_SHOWNORMAL.
    entry.options = 1 | (2 << 2);  // start-menu link minimised, desktop link maximised
    EntrySpec plain;
    plain.strings = {"plain.exe", "Tool Kit", "Plain.lnk", "", "", "Plain.lnk"};
    plain.options = 3 | (0 << 2);  // 3 counts as normal
    Use({entry, plain});
    auto logged = CreateLogged();
    // Each entry makes a menu link and a desktop link, so the two entries log four records.
    EXPECT_EQ(logged.size(), 4u);

    Link menu = ReadLink(Made(programs + "\\Tool Kit", "Tool.lnk", 1));
    ASSERT_TRUE(menu.read);
    EXPECT_EQ(menu.target, install_ + "\\bin\\tool.exe");
    // The working folder is the folder of the target.
    EXPECT_EQ(menu.folder, install_ + "\\bin");
    // #InstallDir# is expanded inside the arguments as well.
    EXPECT_EQ(menu.arguments, "/config \"" + install_ + "\\tool.ini\"");
    EXPECT_EQ(menu.icon, install_ + "\\icons\\tool.ico");
    EXPECT_EQ(menu.iconIndex, 3);
    EXPECT_EQ(menu.show, SW_SHOWMINNOACTIVE);

    Link desk = ReadLink(Made(desktop, "Tool on desk.lnk"));
    ASSERT_TRUE(desk.read);
    EXPECT_EQ(desk.target, install_ + "\\bin\\tool.exe");
    EXPECT_EQ(desk.arguments, "/desk");
    EXPECT_EQ(desk.icon, install_ + "\\icons\\desk.ico");
    EXPECT_EQ(desk.iconIndex, 0) << "the desktop link always takes icon 0";
    EXPECT_EQ(desk.show, SW_SHOWMAXIMIZED);

    Link bare = ReadLink(Made(programs + "\\Tool Kit", "Plain.lnk"));
    ASSERT_TRUE(bare.read);
    EXPECT_EQ(bare.arguments, "");
    EXPECT_EQ(bare.icon, "") << "no icon file and index 0: no icon location";
    EXPECT_EQ(bare.show, SW_SHOWNORMAL);
    Link bareDesk = ReadLink(Made(desktop, "Plain.lnk"));
    EXPECT_EQ(bareDesk.show, SW_SHOWNORMAL);

    // A second installation over the first replaces the links with its own.
    entry.strings[3] = "/second";
    entry.iconIndex = 5;
    entry.options = 0;
    Use({entry});
    EXPECT_EQ(CreateLogged().size(), 2u);
    menu = ReadLink(programs + "\\Tool Kit\\Tool.lnk");
    EXPECT_EQ(menu.arguments, "/second");
    EXPECT_EQ(menu.iconIndex, 5);
    EXPECT_EQ(menu.show, SW_SHOWNORMAL);
}

TEST_F(Shortcuts, AllUsersFoldersOnlyOnTheNTFamily) {
    EntrySpec entry;
    entry.strings = {"prog.exe", "Common", "c.lnk", "", "", "c-desk.lnk"};
    // Both the menu and desktop all-users flags are set.
    entry.flags |= FileShortcutAllUsers | FileDesktopShortcutAllUsers;
    struct Case {
        bool nt;
        int menu, desktop;
    } cases[] = {{true, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY},
                 {false, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nt ? "NT" : "9x");
        ::Run.isNT = c.nt;
        Use({entry});
        std::vector<LoggedLink> expected = {{0, ShellFolder(c.menu) + "\\Common", "", "c.lnk"},
                                            {0, ShellFolder(c.desktop), "", "c-desk.lnk"}};
        EXPECT_EQ(CreateLogged(), expected);
        EXPECT_TRUE(ReadLink(Made(expected[0].folder, "c.lnk", 1)).read);
        EXPECT_TRUE(ReadLink(Made(expected[1].folder, "c-desk.lnk")).read);
        TearDown();
    }
    // The per-user folders got nothing on NT, the all-users folders nothing on 9x.
    EXPECT_FALSE(Exists(ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\c-desk.lnk"));
}

TEST_F(Shortcuts, WhatIsLoggedAndWhatIsMade) {
    const std::string programs = ShellFolder(CSIDL_PROGRAMS);
    EntrySpec logged, unlogged, otherWindows, none;
    logged.strings = {"a.exe", "Set", "logged.lnk"};
    unlogged.strings = {"b.exe", "Set", "unlogged.lnk"};
    unlogged.flags |= FileNoUninstall;
    otherWindows.strings = {"c.exe", "Set", "other.lnk"};
    // Only the bits of other systems are left, so this entry does not count on the running system.
    otherWindows.flags = FileOsMaskBits & ~::Run.OsMask;
    // This entry has a target but no shortcut name.
    none.strings = {"d.exe"};

    // NoUninstall: made, not logged; another Windows: neither.
    Use({none, logged, unlogged, otherWindows});
    EXPECT_EQ(CreateLogged(), (std::vector<LoggedLink>{{0, programs + "\\Set", "", "logged.lnk"}}));
    EXPECT_TRUE(Exists(Made(programs + "\\Set", "logged.lnk", 1)));
    EXPECT_TRUE(Exists(Made(programs + "\\Set", "unlogged.lnk")));
    EXPECT_FALSE(Exists(programs + "\\Set\\other.lnk"));

    // A section is started by any entry with a shortcut name, and holds a count of 0 when none
    // of them is logged; entries without names start none.
    bool written = false;
    Use({unlogged});
    EXPECT_TRUE(CreateLogged(&written).empty());
    EXPECT_TRUE(written);
    Use({none, otherWindows});
    EXPECT_TRUE(CreateLogged(&written).empty());
    EXPECT_FALSE(written);

    // Without a log the links are made all the same.
    Use({logged});
    DeleteFileA((programs + "\\Set\\logged.lnk").c_str());
    // INVALID_HANDLE_VALUE stands for running without a log.
    CreateShortcuts(INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(programs + "\\Set\\logged.lnk"));
}

TEST_F(Shortcuts, IconFilesOfReferencesLieBesideTheSetup) {
    char path[MAX_PATH];
    IconFilePath(path, "", 0);
    EXPECT_STREQ(path, "");
    // A relative icon file is joined to the install folder with a single backslash.
    IconFilePath(path, "icons\\a.ico", 0);
    EXPECT_EQ(std::string(path), install_ + "\\icons\\a.ico");
    // With FileSourceReference the icon is looked for in the folder of sourcePath instead: a
    // source path of "D:\\setup.exe" would give "D:\\a.ico".
    IconFilePath(path, "a.ico", FileSourceReference);
    std::string setup = ::Run.sourcePath;
    EXPECT_EQ(std::string(path), setup.substr(0, setup.rfind('\\') + 1) + "a.ico");
}

// -- the log of a finished run ---------------------------------------------------------------

class UninstallLogFile : public testing::Test {
protected:
    void SetUp() override {
        uninstaller_ = ScratchPath("App\\uninst.exe");
        CreateDirectoryA(ScratchPath("App").c_str(), nullptr);
        lstrcpyA(::Run.currentFolder, ScratchPath("App\\").c_str());
        lstrcpyA(::Run.UninstallerPath, uninstaller_.c_str());
        lstrcpyA(::Run.UninstallerFolder, ScratchPath("App\\").c_str());
        pack_ = LanguagePack();
        pack_.PackFlags = 0;
        pack_.Title = "";
        // CurrentPack is replaced by an empty pack with no flags and an empty title, and TearDown
        // puts the saved pointer back.
        savedPack_ = CurrentPack;
        CurrentPack = &pack_;
        savedCount_ = Data.languageCount;
        Data.languageCount = 1;
        ::Run.currentLanguage = 0;
    }
    void TearDown() override {
        CurrentPack = savedPack_;
        Data.languageCount = savedCount_;
        // The slot's records point at a test's local bytes, so they are cleared before those bytes
        // go away.
        Data.slots[0].uninstallRecords = nullptr;
        Data.slots[0].uninstallRecordsSize = 0;
        CurrentFiles.count = 0;
        CurrentFiles.firstEntry = nullptr;
        ::Run.UninstallerPath[0] = ::Run.UninstallerFolder[0] = 0;
        SetCurrentDirectoryA(ScratchFolder().c_str());
    }

    LanguagePack pack_;
    const LanguagePack* savedPack_;
    int savedCount_;
    std::string uninstaller_;
};

TEST_F(UninstallLogFile, FileRecordFolders) {
    // The uninstaller folder ends with a backslash. "C:\\Apple\\b.txt" therefore does not count as
    // inside "C:\\App\\" and keeps its absolute folder.
    lstrcpyA(::Run.UninstallerFolder, "C:\\App\\");
    struct Case {
        const char* target;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\App\\readme.txt", ".", "readme.txt"},
        {"c:\\app\\data\\maps\\a.map", ".\\data\\maps", "a.map"},  // ASCII case does not matter
        {"C:\\Windows\\system32\\x.dll", "C:\\Windows\\system32", "x.dll"},
        {"C:\\Apple\\b.txt", "C:\\Apple", "b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        lstrcpyA(::Run.TargetPath, c.target);
        std::string path = ScratchPath("record.bin");
        HANDLE log = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // A file record is the folder text, the name text and then the given byte, which is 0x0C
        // here.
        WriteFileRecord(log, 0x0C);
        CloseHandle(log);
        Bytes bytes = ReadBytes(path);
        Reader r{bytes, 0};
        EXPECT_EQ(r.Text(), c.folder);
        EXPECT_EQ(r.Text(), c.name);
        EXPECT_EQ(bytes.at(r.at), 0x0C);
        EXPECT_EQ(r.at + 1, bytes.size());
    }
}

TEST_F(UninstallLogFile, FileSectionOverTheClosingRecordThenRecordsAndTheEnd) {
    // The uninstaller file is an image followed by an 8-byte closing record: a u16 LogEnd, a u16
    // of 0 and a u32 of 0.
    Bytes image = Text("MZ image");
    Bytes file = image;
    AppendU16(&file, LogEnd);
    AppendU16(&file, 0);
    AppendU32(&file, 0);
    ASSERT_TRUE(WriteBytes(uninstaller_, file));
    // These bytes form a record with a 3-byte payload, and the log is expected to copy them
    // unchanged after the file section.
    Bytes records;  // copied unchanged
    AppendU16(&records, 4700);
    AppendU16(&records, 0);
    AppendU32(&records, 3);
    Append(&records, Text("key"));
    Data.slots[0].uninstallRecords = records.data();
    Data.slots[0].uninstallRecordsSize = uint32_t(records.size());

    // The helper builds an entry already marked with a placement result, which is what a finished
    // run would have left.
    auto placed = [](uint16_t kind, uint32_t flags = 0, uint32_t folderKind = FolderInstallRelative,
                     uint32_t options = 0) {
        EntrySpec e;
        e.kind = kind;
        e.flags = FileOsMaskBits | flags;
        e.folderKind = folderKind;
        e.options = options;
        return e;
    };
    std::vector<EntrySpec> entries = {
        placed(PlacementNone),  // the uninstaller entry itself
        placed(PlacementCreated),
        placed(PlacementReplaced, FileCheckInUse),
        placed(PlacementUnchanged),
        placed(PlacementRestartPending),
        placed(PlacementNotPlaced),
        placed(PlacementCreated, FileNoUninstall),
        placed(PlacementCreated, FileCountShared, FolderWindows),
        placed(PlacementCreated, FileCountShared),
        placed(PlacementCreated, 0, FolderFonts),
        placed(PlacementCreated, FileSelfRegister),
        placed(PlacementCreated, FileSelfRegister, FolderInstallRelative, OptionRegisterByImport),
        placed(PlacementCreated, FileSelfRegister, FolderInstallRelative, OptionRegisterTypeLibrary),
        placed(PlacementNone, FileFolderOnly | FileCheckInUse),
    };
    // Each name is the entry's only string; the trailing backslash of "folder\\" goes with its
    // FolderOnly flag.
    const char* names[] = {"uninst.exe", "created",     "replaced", "unchanged",    "restart",
                           "notplaced",  "nouninstall", "shared",   "local-shared", "font.ttf",
                           "self",       "import",      "typelib",  "folder\\"};
    for (size_t i = 0; i < entries.size(); ++i) entries[i].strings = {names[i]};
    Bytes table = Table(entries);
    SelectFileTable(table.data(), uint32_t(table.size()), &CurrentFiles);
    WriteUninstallLog(::Run.UninstallerPath);

    Bytes bytes = ReadBytes(uninstaller_);
    // The file must have grown past the image and the 8 bytes of the old closing record, which the
    // section overwrites.
    ASSERT_GT(bytes.size(), image.size() + 8);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + image.size()), image);
    Reader r{bytes, image.size()};
    EXPECT_EQ(r.U16(), LogFileSection) << "written over the closing record";
    EXPECT_EQ(r.U16(), 0);
    // The length counts from the count field to the end of the records, as the check after the
    // loop confirms.
    uint32_t length = r.U32();
    size_t sectionStart = r.at;
    uint32_t count = r.U32();
    std::vector<std::pair<std::string, int>> recorded;
    for (uint32_t i = 0; i < count; ++i) {
        std::string folder = r.Text();
        std::string name = r.Text();
        recorded.push_back({folder + "|" + name, bytes.at(r.at++)});
    }
    EXPECT_EQ(r.at - sectionStart, length);
    char windows[MAX_PATH], fonts[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    SHGetSpecialFolderPathA(nullptr, fonts, CSIDL_FONTS, FALSE);
    // The uninstaller entry, the unplaced entry and the NoUninstall entry leave no record. The
    // flag bytes follow the entries: 0x01 for the shared file in the Windows folder, 0x02 for the
    // font, 0x04 for plain self-registration and 0x08 for the in-use check. The shared file in the
    // install folder, and the self-registering entries with the import or type-library option, get
    // 0.
    std::vector<std::pair<std::string, int>> expected = {
        {".|created", 0},
        {".|replaced", 0x08},
        {".|unchanged", 0},
        {".|restart", 0},
        {std::string(windows) + "|shared", 0x01},
        {".|local-shared", 0},
        {std::string(fonts) + "|font.ttf", 0x02},
        {".|self", 0x04},
        {".|import", 0},
        {".|typelib", 0},
        {".\\folder|", 0},  // a FolderOnly entry, with attributes 0
    };
    EXPECT_EQ(recorded, expected);
    // No shortcut section (no entry has a shortcut name), the records, the closing record.
    EXPECT_EQ(Bytes(bytes.begin() + r.at, bytes.begin() + r.at + records.size()), records);
    r.at += records.size();
    EXPECT_EQ(r.U16(), LogEnd);
    // The second u16 of the new closing record is BlockLogEnd, while the old one held 0.
    EXPECT_EQ(r.U16(), BlockLogEnd);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.at, bytes.size());
}

TEST_F(UninstallLogFile, AFileTooShortForAClosingRecordGetsNoLog) {
    // Two bytes are too few to hold the 8-byte closing record, so WriteUninstallLog must leave the
    // file exactly as it was.
    ASSERT_TRUE(WriteBytes(uninstaller_, Text("MZ")));
    Bytes table = Table({});
    SelectFileTable(table.data(), uint32_t(table.size()), &CurrentFiles);
    WriteUninstallLog(::Run.UninstallerPath);
    EXPECT_EQ(ReadBytes(uninstaller_), Text("MZ"));
}

}  // namespace
