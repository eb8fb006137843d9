// The placement rules against Wine's real files, registry and pending renames.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "format/install_data.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"

namespace {

// Builds one file-table record in this order: the header, then a VersionBlock only when version or
// language comparison is flagged, then "file.dat" and nine zero bytes. For example, without those
// flags recordSize is sizeof(FileEntryHeader) + 8 + 9.
std::vector<uint8_t> Entry(uint32_t length, uint32_t flags = 0, uint32_t versionHigh = 0,
                           uint32_t versionLow = 0) {
    FileEntryHeader h = {};
    h.flags = flags;
    h.length = length;
    std::vector<uint8_t> record(sizeof h);
    if (flags & (FileCompareVersion | FileCompareLanguage)) {
        VersionBlock v = {};
        v.versionHigh = versionHigh;
        v.versionLow = versionLow;
        record.insert(record.end(), reinterpret_cast<uint8_t*>(&v),
                      reinterpret_cast<uint8_t*>(&v) + sizeof v);
    }
    std::string strings = std::string("file.dat") + std::string(9, '\0');
    record.insert(record.end(), strings.begin(), strings.end());
    h.recordSize = uint32_t(record.size());
    // The header is copied in last because recordSize is known only once the whole record has been
    // built; until then the vector's first bytes stay zero.
    memcpy(record.data(), &h, sizeof h);
    return record;
}

// CommitFile writes the placement kind back into the entry's header, and this reads it out of the
// record.
uint16_t KindOf(const std::vector<uint8_t>& entry) { return EntryHeader(entry.data())->kind; }

std::string Read(const std::string& path) {
    // An absent path reads as "<missing>", so a missing file can be told apart from an empty one.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "<missing>";
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteBytes(path, Bytes(text.begin(), text.end())));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Placement : public testing::Test {
protected:
    void SetUp() override {
        target_ = ScratchPath("target.dat");
        temp_ = ScratchPath("target.$$A");
        // The read-only attribute is cleared first because DeleteFileA fails on a read-only file,
        // and one test leaves the target read-only.
        SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target_.c_str());
        DeleteFileA(temp_.c_str());
        lstrcpyA(::Run.TargetPath, target_.c_str());
        ::Run.RestartNeeded = RestartNone;
        ClearRunError();
    }
    void TearDown() override {
        SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target_.c_str());
        DeleteFileA(temp_.c_str());
        ::Run.RestartNeeded = RestartNone;
    }
    std::string target_, temp_;
};

TEST_F(Placement, NewFileIsCreatedAndAnOldOneReplaced) {
    auto entry = Entry(3);
    Write(temp_, "new");
    // On the first call GetFileAttributesA returns INVALID_FILE_ATTRIBUTES because no target
    // exists, and that gives Created; the second call finds the first result and gives Replaced.
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    EXPECT_EQ(KindOf(entry), PlacementCreated);
    EXPECT_EQ(Read(target_), "new");
    EXPECT_FALSE(Exists(temp_));

    Write(temp_, "newer");
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    EXPECT_EQ(KindOf(entry), PlacementReplaced);
    EXPECT_EQ(Read(target_), "newer");
}

// A new file takes its name through the handle that wrote it, but never a name already taken:
// an existing file (read-only, in use, or a folder) is left to the placement rules.
TEST_F(Placement, OpenFileTakesOnlyAFreeName) {
    // isNT selects whether a rename through the handle is tried, so it is saved here and restored
    // at the end.
    bool savedNT = ::Run.isNT;
    ::Run.isNT = true;
    auto writeTemp = [&](const char* text) {
        // CREATE_NEW fails when the temporary file already exists, which is why both files are
        // deleted before the third write. DELETE access is what a rename through the handle needs.
        HANDLE file = CreateFileA(temp_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
        return file;
    };
    HANDLE file = writeTemp("new");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PlaceOpenFile(file, ::Run.TargetPath));
    CloseHandle(file);
    EXPECT_EQ(Read(target_), "new");
    EXPECT_FALSE(Exists(temp_));

    file = writeTemp("newer");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The target now exists, so nothing moves: the target keeps "new" and the temporary file keeps
    // "newer".
    EXPECT_FALSE(PlaceOpenFile(file, ::Run.TargetPath));
    CloseHandle(file);
    EXPECT_EQ(Read(target_), "new");
    EXPECT_EQ(Read(temp_), "newer");

    // The old way is kept where the system has no rename through a handle.
    DeleteFileA(target_.c_str());
    DeleteFileA(temp_.c_str());
    ::Run.isNT = false;
    file = writeTemp("nine");
    // With isNT false the call returns false even though the target name is free, and no target
    // appears.
    EXPECT_FALSE(PlaceOpenFile(file, ::Run.TargetPath));
    CloseHandle(file);
    EXPECT_FALSE(Exists(target_));
    ::Run.isNT = savedNT;
}

TEST_F(Placement, ReadOnlyTargetIsReplacedAndReadOnlyAgain) {
    auto entry = Entry(3);
    Write(target_, "old");
    SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_READONLY);
    Write(temp_, "new");
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    EXPECT_EQ(KindOf(entry), PlacementReplaced);
    EXPECT_EQ(Read(target_), "new");
    EXPECT_TRUE(GetFileAttributesA(target_.c_str()) & FILE_ATTRIBUTE_READONLY);
}

// FILE_SHARE_READ alone keeps the target from being replaced while it is held. Because the content
// matches, the entry counts as Replaced, the temporary file is removed and no restart is asked
// for.
TEST_F(Placement, LockedTargetWithTheSameContentCountsAsReplaced) {
    auto entry = Entry(4);
    Write(target_, "same");
    Write(temp_, "same");
    HANDLE held =
        CreateFileA(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    CloseHandle(held);
    EXPECT_EQ(KindOf(entry), PlacementReplaced);
    EXPECT_FALSE(Exists(temp_));
    EXPECT_EQ(::Run.RestartNeeded, uint32_t(RestartNone));
}

TEST_F(Placement, LockedTargetWithOtherContentWaitsForTheRestart) {
    auto entry = Entry(4);
    Write(target_, "olds");
    Write(temp_, "news");
    HANDLE held =
        CreateFileA(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    CloseHandle(held);
    // When the content differs, the placement is handed to the next start: the kind is
    // RestartPending and the run needs a restart.
    EXPECT_EQ(KindOf(entry), PlacementRestartPending);
    EXPECT_EQ(::Run.RestartNeeded, uint32_t(RestartPendingFiles));
    EXPECT_EQ(Read(target_), "olds");  // untouched until the restart
    EXPECT_EQ(Read(temp_), "news");    // the new content waits beside it
    // The system holds the rename for the next start.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    std::vector<char> pending(65536);
    DWORD size = DWORD(pending.size());
    EXPECT_EQ(RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(pending.data()), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Only the first `size` bytes returned by the query are the value, so the string stops there
    // and not at the first NUL.
    std::string operations(pending.data(), size);
    // The temporary name is searched for because it is the source of the pending rename.
    EXPECT_NE(operations.find("target.$$A"), std::string::npos);
}

TEST_F(Placement, TargetInAMissingFolderIsNotPlacedAndNothingIsLost) {
    auto entry = Entry(3);
    Write(temp_, "new");
    lstrcpyA(::Run.TargetPath, ScratchPath("no such folder\\target.dat").c_str());
    CommitFile(entry.data(), temp_.c_str(), ::Run.TargetPath, GetFileAttributesA(::Run.TargetPath));
    // The missing folder stops the placement, and the temporary file keeps its content.
    EXPECT_EQ(KindOf(entry), PlacementNotPlaced);
    EXPECT_EQ(Read(temp_), "new");
}

// A deferred entry's temporary file is run state of the engine's own. The PendingPath field of a
// stored entry is never read: neither a value that looks like a path buffer nor a wild one is
// deleted, freed or placed.
TEST_F(Placement, StoredPendingPathIsNeverRead) {
    const std::string victim = ScratchPath("victim.dat");
    Write(victim, "stays");
    char* lure = nullptr;
    // A real buffer holding the victim's path; its address, cut to 32 bits, and a second arbitrary
    // value are stored as the two entries' pendingPath.
    ASSERT_TRUE(BufferAlloc(&lure, kPathSize));
    lstrcpyA(lure, victim.c_str());
    std::vector<uint8_t> table(4, 0);
    for (uint32_t stored : {uint32_t(reinterpret_cast<uintptr_t>(lure)), 0x41414141u}) {
        std::vector<uint8_t> entry = Entry(3);
        reinterpret_cast<FileEntryHeader*>(entry.data())->pendingPath = stored;
        table.insert(table.end(), entry.begin(), entry.end());
    }
    // The first byte of the table's four-byte prefix is set to 2, the number of entries appended
    // after it.
    table[0] = 2;
    SelectFileTable(table.data(), uint32_t(table.size()), &CurrentFiles);
    // Entries name "file.dat", which resolves under currentFolder, so it points at the scratch
    // folder; any earlier file.dat is removed first.
    lstrcpyA(::Run.currentFolder, ScratchPath("").c_str());
    DeleteFileA(ScratchPath("file.dat").c_str());

    // Nothing has been registered through SetPendingPath, so both calls must leave every file
    // alone, record no error and leave the kind at PlacementNone.
    DiscardPendingFiles();
    CommitPendingFiles();
    EXPECT_EQ(Read(victim), "stays");
    EXPECT_EQ(Failure.RunError, 0);
    EXPECT_FALSE(Exists(ScratchPath("file.dat")));
    EXPECT_EQ(EntryHeader(CurrentFiles.firstEntry)->kind, PlacementNone);

    // What the run defers is kept apart and placed by its entry number.
    Write(temp_, "new");
    // Pending paths are kept by entry index: only entry 1 has one. Committing moves the temporary
    // file onto file.dat and forgets the path.
    ASSERT_TRUE(SetPendingPath(1, temp_.c_str()));
    EXPECT_STREQ(PendingPathOf(1), temp_.c_str());
    EXPECT_EQ(PendingPathOf(0), nullptr);
    CommitPendingFiles();
    EXPECT_EQ(Read(ScratchPath("file.dat")), "new");
    EXPECT_FALSE(Exists(temp_));
    EXPECT_EQ(PendingPathOf(1), nullptr);

    // ... or discarded with its file.
    Write(temp_, "new");
    ASSERT_TRUE(SetPendingPath(0, temp_.c_str()));
    // Discarding deletes the temporary file and leaves the earlier placed file.dat unchanged.
    DiscardPendingFiles();
    EXPECT_FALSE(Exists(temp_));
    EXPECT_EQ(Read(ScratchPath("file.dat")), "new");

    BufferFree(&lure);
    DeleteFileA(ScratchPath("file.dat").c_str());
    DeleteFileA(victim.c_str());
    // Deselecting the table keeps CurrentFiles from pointing into the local vector once the test
    // returns.
    SelectFileTable(nullptr, 0, &CurrentFiles);
}

TEST_F(Placement, WholeFileChecksum) {
    std::string content(50000, 'x');
    // Byte i holds i*7 modulo 256 (i = 37 gives 259, stored as 3), so the content is not uniform.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    Write(target_, content);
    HANDLE file =
        CreateFileA(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The checksum read from the open file must equal RotSumUpdate started at 0 over the same
    // 50000 bytes.
    EXPECT_EQ(FileRotSum(file), RotSumUpdate(0, content.data(), content.size()));
    CloseHandle(file);
}

TEST_F(Placement, SharedUseCountsOneThenTwo) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The value is named by the full target path and is deleted first, so counting starts from
    // nothing. If the query fails, the lambda returns 0.
    RegDeleteValueA(key, target_.c_str());
    auto count = [&]() {
        DWORD value = 0, size = sizeof value;
        RegQueryValueExA(key, target_.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        return value;
    };
    CountSharedUse(::Run.TargetPath);
    EXPECT_EQ(count(), 1u);
    CountSharedUse(::Run.TargetPath);
    EXPECT_EQ(count(), 2u);
    RegDeleteValueA(key, target_.c_str());
    RegCloseKey(key);
}

TEST_F(Placement, ChecksumMismatchIsAcceptedWithTheSwitch) {
    ::Run.AcceptChecksumErrors = true;
    // With AcceptChecksumErrors set, the mismatch is accepted without asking. The flag is reset so
    // it does not reach later tests.
    EXPECT_TRUE(ConfirmChecksumMismatch(::Run.TargetPath));
    ::Run.AcceptChecksumErrors = false;
}

// The failure that stops the run is the one reported: a later one records nothing over it.
TEST_F(Placement, TheFirstFailureIsTheOneReported) {
    const char kMissing[] = "no-such-file.dat";
    // The failed copy records ERROR_FILE_NOT_FOUND with the missing name, and the refused checksum
    // question that follows leaves that record in place.
    EXPECT_FALSE(CopyFromSourceFolder(temp_.c_str(), kMissing));
    ::Run.Quiet = true;  // the checksum question is answered No
    EXPECT_FALSE(ConfirmChecksumMismatch(::Run.TargetPath));
    EXPECT_EQ(Failure.RunError, kRunErrorSystem);
    EXPECT_EQ(Failure.SystemError, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(Failure.ErrorDetail, kMissing);

    // A run that starts afresh records its own.
    ClearRunError();
    // Once the error is cleared, the refusal records MsgChecksumError with the target path as its
    // detail.
    EXPECT_FALSE(ConfirmChecksumMismatch(::Run.TargetPath));
    ::Run.Quiet = false;
    EXPECT_EQ(Failure.RunError, MsgChecksumError);
    EXPECT_STREQ(Failure.ErrorDetail, target_.c_str());
}

TEST_F(Placement, VersionComparison) {
    // The system's own kernel32 carries a version resource; a copy of it stands as the target.
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    std::string source = std::string(system) + "\\kernel32.dll";
    // FALSE lets the copy overwrite an existing target.
    ASSERT_TRUE(CopyFileA(source.c_str(), target_.c_str(), FALSE));
    // Newer than anything on disk: overwritten without a question.
    auto newer = Entry(0, FileCompareVersion, 0xFFFF0000, 0);
    EXPECT_TRUE(CheckExistingVersion(newer.data(), ::Run.TargetPath));
    // Older, with no question text in the current pack: the newer file on disk stays.
    auto older = Entry(0, FileCompareVersion, 0, 1);
    EXPECT_FALSE(CheckExistingVersion(older.data(), ::Run.TargetPath));
    // A file without version information is always overwritten.
    Write(target_, "plain");
    EXPECT_TRUE(CheckExistingVersion(older.data(), ::Run.TargetPath));
}

}  // namespace
