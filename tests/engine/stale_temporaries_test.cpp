// What a killed run left beside its targets, against Wine's real folders and pending renames.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "base/restart_schedule.h"
#include "base/run_state.h"
#include "base/stale_temporaries.h"
#include "tests/engine/test_support.h"

namespace {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

class StaleTemporaries : public testing::Test {
protected:
    void SetUp() override {
        ::Run.isNT = true;
        folder_ = ScratchPath("stale\\");
        CreateDirectoryA(folder_.c_str(), nullptr);
        for (const std::string& name : Names(folder_)) DeleteFileA((folder_ + name).c_str());
    }
    void Plant(std::initializer_list<const char*> names) {
        for (const char* name : names) ASSERT_TRUE(WriteBytes(folder_ + name, Text("x")));
    }
    std::string folder_;
};

// Only "<stem of the target>.$$<letter>" and ".$A<letter>" go, whatever the letter's case and the
// target's extension; other names of the same look, and other stems, stay.
TEST_F(StaleTemporaries, OnlyTheTargetsOwnTemporaryNamesGo) {
    Plant({"app.exe", "app.$$A", "app.$$b", "APP.$$Z", "app.$AC", "app.$$", "app.$$AB", "app.$$1", "app.$BA",
           "app.$A", "app.x.$$A", "apps.$$A", "ap.$$A", "readme.$$C", "data.tar.$$D", ".$$E", "other.$$A"});
    StaleScan scan = {};
    for (const char* target : {"app.exe", "README", "data.tar.gz", ".profile", "missing\\deeper.txt"})
        RemoveStaleTemporaries(&scan, (folder_ + target).c_str(), true);
    EXPECT_EQ(Names(folder_),
              (std::set<std::string>{"app.exe", "app.$$", "app.$$AB", "app.$$1", "app.$BA", "app.$A",
                                     "app.x.$$A", "apps.$$A", "ap.$$A", "other.$$A"}));
}

// A folder is listed when it is first asked about, and what it held is remembered while the
// targets stay in it: a folder met again after another one is listed again, and one that held
// nothing at first (the targets of a folder without stale names) costs no search per target.
TEST_F(StaleTemporaries, AFolderMetAgainIsListedAgain) {
    Plant({"one.$$A", "two.$$A"});
    std::string elsewhere = ScratchPath("stale-elsewhere\\");
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(elsewhere + "one.$$A", Text("x")));
    StaleScan scan = {};
    RemoveStaleTemporaries(&scan, (folder_ + "one.txt").c_str(), true);
    RemoveStaleTemporaries(&scan, (elsewhere + "one.txt").c_str(), true);
    RemoveStaleTemporaries(&scan, (folder_ + "two.txt").c_str(), true);
    EXPECT_EQ(Names(folder_), std::set<std::string>{});
    EXPECT_EQ(Names(elsewhere), std::set<std::string>{});
}

// A file that a rename at the restart still needs stays for the setup, and goes for the
// uninstaller (the product is being removed: the rename would bring the file back).
TEST_F(StaleTemporaries, AFileScheduledForTheRestartStaysUnlessAskedOtherwise) {
    Plant({"busy.dll", "busy.$$A", "busy.$$B"});
    std::string target = folder_ + "busy.dll", waiting = folder_ + "busy.$$B";
    ASSERT_EQ(ScheduleAtRestart(target.c_str(), waiting.c_str()), 1);
    EXPECT_TRUE(AwaitsRestart(waiting.c_str()));
    EXPECT_TRUE(AwaitsRestart(target.c_str()));
    EXPECT_FALSE(AwaitsRestart((folder_ + "busy.$$A").c_str()));

    StaleScan scan = {};
    RemoveStaleTemporaries(&scan, target.c_str(), true);
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"busy.dll", "busy.$$B"}));
    RemoveStaleTemporaries(&scan, target.c_str(), false);
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"busy.dll"}));
}

// Windows 9x names its pending renames by short names in WININIT.INI and removes the file once
// its start has worked through it: while the file is there, every stale file stays.
TEST_F(StaleTemporaries, OnWindows9xTheyStayWhileWininitWaits) {
    ::Run.isNT = false;
    char windows[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    std::string wininit = std::string(windows) + "\\WININIT.INI";
    Plant({"busy.$$A"});
    std::string stale = folder_ + "busy.$$A", target = folder_ + "busy.dll";
    ASSERT_TRUE(WriteBytes(wininit, Text("[Rename]\r\nC:\\OTHER.DLL=C:\\OTHER.$$A\r\n")));
    EXPECT_TRUE(AwaitsRestart(stale.c_str()));
    StaleScan scan = {};
    RemoveStaleTemporaries(&scan, target.c_str(), true);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"busy.$$A"});

    DeleteFileA(wininit.c_str());
    EXPECT_FALSE(AwaitsRestart(stale.c_str()));
    RemoveStaleTemporaries(&scan, target.c_str(), true);
    EXPECT_EQ(Names(folder_), std::set<std::string>{});
    ::Run.isNT = true;
}

}  // namespace
