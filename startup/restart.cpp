#include "startup/restart.h"

#include <windows.h>

#include "container/block_loader.h"
#include "base/files.h"
#include "model/macros.h"
#include "engine/programs.h"
#include "resources/resource_ids.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"
#include "base/run_state.h"

HANDLE CreateTempFile(char* path, const char* nameFormat) {
    DWORD folder = GetTempPathA(kPathSize, path);
    if (folder == 0 || folder >= DWORD(kPathSize - 40)) return INVALID_HANDLE_VALUE;
    AddBackslash(path);
    char* name = path + lstrlenA(path);
    for (int n = 1; n <= 998; ++n) {
        wsprintfA(name, nameFormat, n);
        HANDLE file = FileOpenRead(path);
        if (file != INVALID_HANDLE_VALUE) {
            FileClose(&file);
            continue;
        }
        file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
    }
    return INVALID_HANDLE_VALUE;
}

namespace {

// Where the FileDataArea of the setup file starts: right after the area record and its size.
// 0 when the records cannot be walked.
uint32_t FindAreaStart(HANDLE file) {
    int32_t at = FindInstallData(file);
    if (at < 0 || !FileSeek(file, uint32_t(at), FILE_BEGIN)) return 0;
    uint64_t size = FileSize(file);
    DataBlockHeader header;
    while (FileReadExact(file, &header, sizeof header) == FileOk) {
        uint64_t next = uint64_t(FileTell(file)) + header.length;
        if (header.id == BlockAreaRecord) {
            uint64_t end = uint64_t(FileTell(file)) + 4;  // the area size follows the header
            return end <= size ? uint32_t(end) : 0;
        }
        if (next > size || !FileSeek(file, uint32_t(next), FILE_BEGIN)) break;
    }
    return 0;
}

// Copies the first `length` bytes of `source` into `copy`.
bool CopyStart(HANDLE source, HANDLE copy, uint32_t length) {
    uint8_t* buffer = nullptr;
    bool ok = length != 0 && FileSeek(source, 0, FILE_BEGIN) && BufferAlloc(&buffer, length) &&
              FileReadExact(source, buffer, length) == FileOk &&
              FileWriteExact(copy, buffer, length) == FileOk;
    BufferFree(&buffer);
    return ok;
}

}  // namespace

int RelaunchFromCopy(int showCommand, bool afterRestart) {
    char* path = Run.TempPath;
    HANDLE copy = CreateTempFile(path, "_inst%d.exe");
    if (copy == INVALID_HANDLE_VALUE) return 0;
    // A temporary copy holds the same program part as the setup file, which may be on a medium
    // that was changed meanwhile: the copy for after the restart is made from it.
    char own[kPathSize];
    const char* from = Run.sourcePath;
    if (afterRestart && Run.tempCopy && GetModuleFileNameA(nullptr, own, kPathSize)) from = own;
    HANDLE source = FileOpenRead(from);
    bool copied = source != INVALID_HANDLE_VALUE &&
                  CopyStart(source, copy, afterRestart ? Data.areaStart : FindAreaStart(source));
    FileClose(&source);
    FileClose(&copy);
    // An incomplete copy would fail where the setup itself still works: it is not started.
    if (!copied) {
        DeleteFileA(path);
        return 0;
    }

    // The copy's path is quoted: the temporary folder may hold spaces, and unquoted the copy would
    // take the rest of its path for its options.
    char command[2 * kPathSize + 32];
    if (afterRestart) {
        wsprintfA(command, "\"%s\" /B%d /DEL%s", path, Run.currentLanguage + 1,
                  Run.LaunchChecked ? "" : " /N");
        // A per-user setup comes back at its user's next logon.
        HKEY key = OpenRunOnceKey((Data.setupOptions & SetupPerUser) != 0);
        if (key) {
            char name[kRunOnceNameSize];
            if (NextRunOnceName(key, name))
                RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<BYTE*>(command),
                               DWORD(lstrlenA(command) + 1));
            RegCloseKey(key);
        }
        return 1;
    }
    wsprintfA(command, "\"%s\" /S\"%s\" /DEL", path, Run.sourcePath);
    WinExec(command, UINT(showCommand));
    return 1;
}

void DecideRestart() {
    if (!Data.presetFlag && !Run.UserCancelled && AnyProgramAfterRestart())
        RelaunchFromCopy(Run.showCommand, true);
    if (Run.Quiet) return;  // no question: the exit code tells the caller that a restart is due
    INT_PTR answer = DialogBoxParamA(Run.instance, MAKEINTRESOURCEA(IDD_RESTART_QUESTION), Wizard.setupWindow,
                                     RestartQuestionProc, 0);
    if (answer == IDOK && !Data.presetFlag) Run.RestartNeeded = RestartAccepted;
}

void RestartWindows() {
    if (Run.isNT) {
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    ExitWindowsEx(EWX_REBOOT, 0);
}
