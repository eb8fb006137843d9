// The uninstaller that waits for the end of a run with rollback, put in place against Wine's real
// files and pending renames.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/run_state.h"
#include "engine/install_run.h"
#include "format/install_data.h"
#include "tests/engine/test_support.h"

namespace {

// Two closing records for an uninstaller's log: the one carrying BlockLogEnd marks a finished log,
// and the one with 0 in that place marks a log cut short.
const DataBlockHeader kFinished = {LogEnd, BlockLogEnd, 0};
const DataBlockHeader kUnfinished = {LogEnd, 0, 0};

// Builds an uninstaller file as the log text followed by the raw bytes of the given closing
// record, so the test can later strip exactly sizeof(DataBlockHeader) bytes off the end and
// compare the text alone.
Bytes Uninstaller(const char* log, const DataBlockHeader* end) {
    Bytes bytes = Text(log);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(end);
    bytes.insert(bytes.end(), raw, raw + sizeof *end);
    return bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// True only when the Session Manager key opens, the value fits the 64 KiB buffer and is read, and
// the given name appears anywhere in it; a value larger than the buffer makes the query fail and
// gives false.
bool RestartRenames(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    std::string pending(65536, '\0');
    DWORD size = DWORD(pending.size());
    bool found = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&pending[0]), &size) == ERROR_SUCCESS &&
                 pending.find(path) != std::string::npos;
    RegCloseKey(key);
    return found;
}

// (case, the waiting file's closing record, the earlier uninstaller held open, what the target
// holds afterwards, a restart needed)
struct PlacementCase {
    const char* name;
    const DataBlockHeader* end;
    bool held;
    const char* result;
    bool restart;
};

// Three cases: a finished new log, a new log cut short, and a finished new log whose target is
// held open.
const PlacementCase kCases[] = {
    {"finished log replaces the earlier one", &kFinished, false, "new log", false},
    {"log cut short leaves the earlier one", &kUnfinished, false, "earlier log", false},
    {"earlier one in use is replaced at the restart", &kFinished, true, "earlier log", true},
};

TEST(PendingUninstaller, TakesThePlaceOfTheEarlierOneOnlyWithItsFinishedLog) {
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string target = ScratchPath("uninstall.exe"), waiting = ScratchPath("uninstall.$$A");
        // Every case starts from a target holding a finished "earlier log", and only the waiting
        // file's closing record and the hold differ.
        ASSERT_TRUE(WriteBytes(target, Uninstaller("earlier log", &kFinished)));
        ASSERT_TRUE(WriteBytes(waiting, Uninstaller("new log", c.end)));
        // PlacePendingUninstaller reads both paths from these globals, so they are set before the
        // call.
        lstrcpyA(::Run.UninstallerPath, target.c_str());
        lstrcpyA(PendingUninstaller, waiting.c_str());
        ::Run.RestartNeeded = RestartNone;
        HANDLE held = c.held
                          ? CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE;

        PlacePendingUninstaller();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

        // In all three cases the pending name is cleared once placement has been decided.
        EXPECT_EQ(PendingUninstaller[0], 0);
        Bytes now = ReadBytes(target);
        EXPECT_EQ(std::string(now.begin(), now.end() - sizeof(DataBlockHeader)), c.result);
        EXPECT_EQ(::Run.RestartNeeded, c.restart ? uint32_t(RestartPendingFiles) : uint32_t(RestartNone));
        // The waiting file stays only in the restart case, where the registered rename at the next
        // start still needs it as its source.
        EXPECT_EQ(Exists(waiting), c.restart) << "only the file that waits for the restart stays";
        if (c.restart) EXPECT_TRUE(RestartRenames("uninstall.$$A"));
        // Removes a waiting file left by the restart case so the next case starts without it.
        DeleteFileA(waiting.c_str());
    }
    ::Run.RestartNeeded = RestartNone;
}

}  // namespace
