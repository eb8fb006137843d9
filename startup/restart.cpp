#include "startup/restart.h"

#include <windows.h>

#include "container/block_loader.h"
#include "container/files.h"
#include "engine/programs.h"
#include "resources/resource_ids.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"
#include "startup/run_state.h"

int RelaunchFromCopy(int showCommand, bool afterRestart) {
    // The temporary copy comes with the relaunch work; until then the setup runs where it is.
    (void)showCommand;
    (void)afterRestart;
    return 0;
}

void DecideRestart() {
    if (!Data.presetFlag && !Run.UserCancelled && AnyProgramAfterRestart()) RelaunchFromCopy(Run.showCommand, true);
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
