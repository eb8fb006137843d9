// The run's journal against Wine's real files: backups by hard link and by copy, their names
// beside the other temporary files, and undoing folders and files newest first.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/run_failure.h"
#include "base/run_state.h"
#include "base/system_libraries.h"
#include "engine/folder_checks.h"
#include "engine/placement.h"
#include "engine/run_journal.h"
#include "tests/engine/test_support.h"

namespace {

std::string Read(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "<missing>";
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void Write(const std::string& path, const std::string& text) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteBytes(path, Bytes(text.begin(), text.end())));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in the scratch folder, sorted.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(ScratchPath("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

class Journaled : public testing::Test {
protected:
    void SetUp() override {
        RemoveScratchFolder();
        CreateDirectoryA(ScratchFolder().c_str(), nullptr);
        LoadSystemFunctions(LibKernel);
        savedHardLink_ = System.createHardLink;
        ClearRunError();
        journal_ = {nullptr, true, 0};
    }
    void TearDown() override {
        UndoJournal(&journal_);
        System.createHardLink = savedHardLink_;
    }
    // Replaces `target` (read-only, "old") by "new" as the placement does, with its backup kept.
    void ReplaceReadOnly(const std::string& target) {
        Write(target, "old");
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
        std::string temp = ScratchPath("new.tmp");
        Write(temp, "new");
        DWORD attributes = GetFileAttributesA(target.c_str());
        ASSERT_TRUE(KeepBackup(&journal_, target.c_str(), attributes));
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // as CommitFile does
        ASSERT_TRUE(ReplaceTarget(temp.c_str(), target.c_str()));
        EXPECT_EQ(Read(target), "new");
    }
    // The run's own journal: the folder checks record into it.
    RunJournal& journal_ = ::Journal;
    decltype(System.createHardLink) savedHardLink_;
};

// Both ways of keeping the old content give it back with its attributes at the undo, and leave
// nothing behind at the commit: a hard link, and the copy of a system without them.
TEST_F(Journaled, ReplacedFileComesBackOrItsBackupGoes) {
    for (bool hardLinks : {true, false}) {
        for (bool undo : {true, false}) {
            SCOPED_TRACE(std::string(hardLinks ? "hard link" : "copy") + (undo ? ", undone" : ", committed"));
            System.createHardLink = hardLinks ? savedHardLink_ : nullptr;
            journal_ = {nullptr, true, 0};
            std::string target = ScratchPath("file.dll");
            ReplaceReadOnly(target);
            EXPECT_EQ(Names(), (std::vector<std::string>{"file.$$R", "file.dll"}));
            if (undo) {
                EXPECT_TRUE(UndoJournal(&journal_));
                EXPECT_EQ(Read(target), "old");
                EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
                EXPECT_EQ(journal_.undone, 1u);
            } else {
                EXPECT_TRUE(CommitJournal(&journal_));
                EXPECT_EQ(Read(target), "new");
                EXPECT_FALSE(UndoJournal(&journal_)) << "a committed journal is closed";
            }
            EXPECT_EQ(Names(), std::vector<std::string>{"file.dll"});
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(target.c_str());
        }
    }
}

// Files of the same stem that hold every backup letter from R on: the backup takes a free name
// of the other temporary files, and the files already there are left alone either way.
TEST_F(Journaled, BackupNamesPassOverFilesAlreadyThere) {
    std::vector<std::string> taken;
    for (char letter = 'R'; letter <= 'Z'; ++letter) {
        taken.push_back(std::string("file.$$") + letter);
        Write(ScratchPath(taken.back()), "someone's");
    }
    std::string target = ScratchPath("file.dll");
    ReplaceReadOnly(target);
    EXPECT_EQ(Read(ScratchPath("file.$$A")), "old");
    EXPECT_TRUE(UndoJournal(&journal_));
    EXPECT_EQ(Read(target), "old");
    for (const std::string& name : taken) EXPECT_EQ(Read(ScratchPath(name)), "someone's") << name;
    EXPECT_FALSE(Exists(ScratchPath("file.$$A")));
}

// Folders (as the folder checks make them) and files come off newest first; a folder that holds
// something else stays. Nothing is recorded by a journal that is not open.
TEST_F(Journaled, FoldersAndFilesAreUndoneNewestFirst) {
    CreateFolderPath(ScratchPath("a\\b\\c\\file.txt").c_str());
    ASSERT_TRUE(Exists(ScratchPath("a\\b\\c")));
    Write(ScratchPath("a\\b\\c\\file.txt"), "new");
    JournalAdd(&journal_, JournalFileMade, ScratchPath("a\\b\\c\\file.txt").c_str());
    CreateFolderPath(ScratchPath("a\\d\\file.txt").c_str());
    Write(ScratchPath("a\\d\\mine.txt"), "the user's");  // put there during the run by someone else
    EXPECT_TRUE(UndoJournal(&journal_));
    EXPECT_FALSE(Exists(ScratchPath("a\\b")));
    EXPECT_EQ(Read(ScratchPath("a\\d\\mine.txt")), "the user's");

    journal_ = {nullptr, false, 0};
    CreateFolderPath(ScratchPath("e\\file.txt").c_str());
    EXPECT_FALSE(UndoJournal(&journal_));
    EXPECT_TRUE(Exists(ScratchPath("e")));
    EXPECT_EQ(journal_.newest, nullptr);
}

}  // namespace
