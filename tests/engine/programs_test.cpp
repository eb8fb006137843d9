// Which entries a stage runs, and the relaunch copy with its RunOnce registration, against Wine's
// real processes, files and registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "container/block_loader.h"
#include "engine/file_table.h"
#include "engine/programs.h"
#include "format/install_data.h"
#include "base/restart_schedule.h"
#include "startup/restart.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"

namespace {

// Opened under HKEY_LOCAL_MACHINE by the Relaunch fixture.
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A file table of one entry: "prog.exe" in the install folder, run with arguments that make a
// copy of this test program end at once.
std::vector<uint8_t> OneEntryTable(uint32_t flags) {
    // The table is a 4-byte entry count followed by one header and its strings; recordSize covers
    // the header and the strings.
    FileEntryHeader h = {};
    h.flags = flags;
    // The first of the eight zero bytes ends the name; the filter "-*" excludes every test, so the
    // copied program runs none.
    std::string strings = std::string("prog.exe") + std::string(8, '\0') + "--gtest_filter=-*" + '\0';
    h.recordSize = uint32_t(sizeof h + strings.size());
    std::vector<uint8_t> table(4 + sizeof h);
    uint32_t count = 1;
    memcpy(table.data(), &count, 4);
    memcpy(table.data() + 4, &h, sizeof h);
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// Stage(0) is 0, so no stage bits are set for it.
uint32_t Stage(int n) { return uint32_t(n) << kRunStageShift; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class StagePrograms : public testing::Test {
protected:
    // prog.exe is placed in the scratch folder, and currentFolder is set to that folder.
    void SetUp() override {
        lstrcpyA(::Run.currentFolder, ScratchFolder().c_str());
        program_ = ScratchPath("prog.exe");
        Data.presetFlag = false;
    }
    // Clears the selected table before table_ can be freed or replaced, and deletes the copy when
    // the entry did not run.
    void TearDown() override {
        SelectFileTable(nullptr, 0, &CurrentFiles);
        ::Run.RestartNeeded = RestartNone;
        DeleteFileA(program_.c_str());
    }

    // Runs `stage` over a table holding `flags`; true when the program ran. It is waited for and
    // deleted after the run, so a program that ran is gone.
    bool Ran(uint32_t flags, int stage, RunStageMode mode, uint32_t restart, bool afterRestart) {
        // This test program is copied as prog.exe, so running it starts a real process.
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        EXPECT_TRUE(CopyFileA(self, program_.c_str(), FALSE));
        // Every case adds wait-and-delete, so the file is gone after the call only if the entry
        // ran.
        table_ = OneEntryTable(flags | FileWaitForExit | FileDeleteAfterRun);
        SelectFileTable(table_.data(), uint32_t(table_.size()), &CurrentFiles);
        ::Run.RestartNeeded = restart;
        RunStagePrograms(stage, mode, afterRestart);
        return !Exists(program_);
    }

    std::string program_;
    // Kept in the fixture because SelectFileTable is handed a pointer into it, which must stay
    // valid while the table is selected.
    std::vector<uint8_t> table_;
};

TEST_F(StagePrograms, EachStageRunsItsEntriesByTheRulesOfTheNormalAndTheAfterRestartRun) {
    // "all" sets every OS bit so that the OS check passes; the last case sets only OsWin95 and
    // expects no run.
    const uint32_t later = FileRunAfterRestart, all = FileOsMaskBits, pending = RestartPendingFiles;
    struct Case {
        uint32_t flags;
        int stage;
        RunStageMode mode;
        uint32_t restart;
        bool afterRestart, ran;
    } cases[] = {
        {Stage(1) | all, 1, StageAllEntries, RestartNone, false, true},
        {Stage(1) | all, 1, StageAllEntries, pending, false, true},  // nothing holds it back
        {Stage(1) | all, 2, StageAllEntries, RestartNone, false, false},
        {Stage(1) | all, 1, StageDocumentsOnly, RestartNone, false, false},
        {Stage(1) | all | later, 1, StageAllEntries, RestartNone, false, true},
        {Stage(1) | all | later, 1, StageAllEntries, pending, false, false},
        {Stage(2) | all | later, 2, StageAllEntries, pending, false, false},
        {Stage(1) | all, 1, StageAllEntries, RestartNone, true, false},  // ran before the restart
        {Stage(1) | all | later, 1, StageAllEntries, RestartNone, true, true},
        {Stage(3) | all, 3, StageAllEntries, RestartNone, false, true},
        {Stage(3) | all, 3, StageAllEntries, pending, false, false},
        {Stage(3) | all, 3, StageAllEntries, RestartNone, true, true},
        {Stage(4) | all, 4, StageProgramsOnly, pending, false, false},
        {Stage(4) | all, 4, StageProgramsOnly, RestartNone, true, true},
        {Stage(0) | all, 1, StageAllEntries, RestartNone, false, false},     // stage 0 is never run
        {Stage(1) | OsWin95, 1, StageAllEntries, RestartNone, true, false},  // another Windows
    };
    for (const Case& c : cases) {
        // Each case's flags and arguments are written into the trace, because the cases have no
        // names.
        SCOPED_TRACE(testing::Message()
                     << "flags 0x" << std::hex << c.flags << std::dec << " stage " << c.stage << " mode "
                     << c.mode << " restart " << c.restart << " after " << c.afterRestart);
        EXPECT_EQ(Ran(c.flags, c.stage, c.mode, c.restart, c.afterRestart), c.ran);
    }
    // With the preset flag set, an entry that runs in the first case must not run.
    Data.presetFlag = true;
    EXPECT_FALSE(Ran(Stage(1) | all, 1, StageAllEntries, RestartNone, false))
        << "a preset setup runs nothing";
}

// Stages 1 and 2 count only with FileRunAfterRestart; stage 3 and later count whatever the flags;
// the flag on its own, with stage 0, does not count.
TEST_F(StagePrograms, AnEntryForAfterTheRestartIsStageOneOrTwoHeldBackOrAnyLaterStage) {
    struct Case {
        uint32_t flags;
        bool any;
    } cases[] = {{0, false},
                 {Stage(1), false},
                 {Stage(2), false},
                 {Stage(1) | FileRunAfterRestart, true},
                 {Stage(2) | FileRunAfterRestart, true},
                 {FileRunAfterRestart, false},
                 {Stage(3), true},
                 {Stage(4) | FileOpenAsDocument, true}};
    for (const Case& c : cases) {
        table_ = OneEntryTable(c.flags);
        SelectFileTable(table_.data(), uint32_t(table_.size()), &CurrentFiles);
        EXPECT_EQ(AnyProgramAfterRestart(), c.any) << std::hex << c.flags;
    }
    // With no table selected there is nothing to run after a restart.
    SelectFileTable(nullptr, 0, &CurrentFiles);
    EXPECT_FALSE(AnyProgramAfterRestart());
}

// The quote inside the path is enough for the program not to start.
TEST_F(StagePrograms, AProgramPathWithAQuoteIsNotStarted) {
    EXPECT_FALSE(RunProgram("C:\\windows\\system32\\cmd.exe\" /c echo", "", true));
}

class Relaunch : public testing::Test {
protected:
    void SetUp() override {
        // The temporary folder name holds a space and ends with a backslash, so the expected paths
        // are temp_ plus a file name.
        temp_ = ScratchPath("temp dir\\");
        CreateDirectoryA(temp_.c_str(), nullptr);
        // The old TMP is saved so TearDown can restore it for later tests.
        GetEnvironmentVariableA("TMP", savedTmp_, MAX_PATH);
        SetEnvironmentVariableA("TMP", temp_.c_str());
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRunOnce, &key_), ERROR_SUCCESS);
        // QZLaunch000 to QZLaunch003 are cleared before and after each test, so leftovers from an
        // earlier run cannot occupy the names.
        for (int n = 0; n < 4; ++n) RegDeleteValueA(key_, Name(n).c_str());
        ::Run.RunOnceCounter = 0;
    }
    void TearDown() override {
        for (int n = 0; n < 4; ++n) RegDeleteValueA(key_, Name(n).c_str());
        RegCloseKey(key_);
        SetEnvironmentVariableA("TMP", savedTmp_);
    }
    static std::string Name(int n) {
        char name[16];
        // %03d pads the number, so 1 gives "QZLaunch001".
        wsprintfA(name, "QZLaunch%03d", n);
        return name;
    }
    std::string Value(int n) {
        char value[600] = "";
        DWORD size = sizeof value;
        if (RegQueryValueExA(key_, Name(n).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                             &size) != ERROR_SUCCESS)
            return "<none>";
        return value;
    }

    std::string temp_;
    char savedTmp_[MAX_PATH] = "";
    HKEY key_ = nullptr;
};

TEST_F(Relaunch, TheFirstFreeTemporaryNameIsTaken) {
    // _inst1 and _inst2 already exist, so the first free number is 3.
    ASSERT_TRUE(WriteBytes(temp_ + "_inst1.exe", Text("one")));
    ASSERT_TRUE(WriteBytes(temp_ + "_inst2.exe", Text("two")));
    char path[kPathSize];
    HANDLE file = CreateTempFile(path, "_inst%d.exe");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(std::string(path), temp_ + "_inst3.exe");
    for (const char* name : {"_inst1.exe", "_inst2.exe", "_inst3.exe"}) DeleteFileA((temp_ + name).c_str());
}

TEST_F(Relaunch, RunOnceNamesSkipTakenOnesAndUseUpEveryNumberTried) {
    ASSERT_EQ(RegSetValueExA(key_, "QZLaunch000", 0, REG_SZ, reinterpret_cast<const BYTE*>("taken"), 6),
              ERROR_SUCCESS);
    char name[kRunOnceNameSize];
    // 000 is taken, so 001 is returned.
    ASSERT_TRUE(NextRunOnceName(key_, name));
    EXPECT_STREQ(name, "QZLaunch001");
    ASSERT_TRUE(NextRunOnceName(key_, name));
    EXPECT_STREQ(name, "QZLaunch002") << "001 was tried, so it is used up";
    ::Run.RunOnceCounter = 100;
    // At a counter of 100 no name is handed out, as the fixture's QZLaunch%03d numbering stops at
    // three digits.
    EXPECT_FALSE(NextRunOnceName(key_, name));
}

TEST_F(Relaunch, TheCopyForAfterTheRestartHoldsTheProgramPartAndIsRegistered) {
    // 5000 bytes with areaStart 3000: the copy must hold exactly the first 3000 bytes, the part
    // before the data area.
    Bytes setup = MixedData(5000, 7);
    std::string source = ScratchPath("setup.exe");
    ASSERT_TRUE(WriteBytes(source, setup));
    char savedSource[kPathSize];
    lstrcpyA(savedSource, ::Run.sourcePath);
    lstrcpyA(::Run.sourcePath, source.c_str());
    Data.areaStart = 3000;
    ::Run.currentLanguage = 1;
    ::Run.LaunchChecked = false;
    // 000 is taken, so the registration is expected under QZLaunch001.
    ASSERT_EQ(RegSetValueExA(key_, "QZLaunch000", 0, REG_SZ, reinterpret_cast<const BYTE*>("taken"), 6),
              ERROR_SUCCESS);

    EXPECT_EQ(RelaunchFromCopy(SW_SHOWNORMAL, true), 1);
    std::string copy = temp_ + "_inst1.exe";
    EXPECT_EQ(ReadBytes(copy), Bytes(setup.begin(), setup.begin() + 3000));
    EXPECT_EQ(Value(1), "\"" + copy + "\" /B2 /DEL /N");

    // Without anything to copy nothing is left behind.
    Data.areaStart = 0;
    EXPECT_EQ(RelaunchFromCopy(SW_SHOWNORMAL, true), 0);
    EXPECT_FALSE(Exists(temp_ + "_inst2.exe"));
    EXPECT_EQ(Value(2), "<none>");

    // A temporary copy makes it from its own file: the setup file's medium may have been changed.
    ::Run.tempCopy = true;
    // sourcePath names a file in a missing folder, so a copy that succeeds proves it was not read.
    lstrcpyA(::Run.sourcePath, ScratchPath("gone\\setup.exe").c_str());
    Data.areaStart = 3000;
    EXPECT_EQ(RelaunchFromCopy(SW_SHOWNORMAL, true), 1);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    Bytes own = ReadBytes(self);
    // The copy is compared with the first 3000 bytes of this running test program.
    EXPECT_EQ(ReadBytes(temp_ + "_inst2.exe"), Bytes(own.begin(), own.begin() + 3000));
    ::Run.tempCopy = false;
    DeleteFileA((temp_ + "_inst2.exe").c_str());

    // Restores the shared run state that later tests read.
    DeleteFileA(copy.c_str());
    lstrcpyA(::Run.sourcePath, savedSource);
    ::Run.currentLanguage = -1;
    ::Run.LaunchChecked = true;
}

}  // namespace
