// The program entry: runs one setup from start to exit code.
#include <windows.h>
#include <ole2.h>

#include "container/block_loader.h"
#include "container/download.h"
#include "base/files.h"
#include "format/install_data.h"
#include "startup/command_line.h"
#include "base/os_version.h"
#include "base/restart_schedule.h"
#include "startup/install_data_start.h"
#include "startup/restart.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "startup/startup.h"
#include "engine/language_selection.h"
#include "base/system_libraries.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
#include "engine/programs.h"
#include "engine/run_journal.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "base/run_log.h"
#include "wizard/pages/pages.h"
#include "wizard/layout/setup_windows.h"
#include "wizard/sequencer/sequencer.h"
#include "wizard/wizard_state.h"

namespace {

const int kExitFailure = -1;
const int kExitRestart = -2;

// `o` lives on the caller's stack for the whole run (a static would take room in the image).
void ApplyCommandLine(const char* text, CommandLineOptions* o) {
    ParseCommandLine(text, o);
    const CommandLineOptions& options = *o;
    Run.autoRunCheck = options.autoRunCheck;
    Run.restartLanguage = options.restartLanguage;
    Run.tempCopy = options.tempCopy;
    Run.RegisterUnchanged = options.registerUnchanged;
    Run.LaunchChecked = options.launchChecked;
    Run.AcceptChecksumErrors = options.acceptChecksumErrors;
    if (options.sourceGiven) lstrcpynA(Run.sourcePath, options.sourcePath, kPathSize);
    // A quiet run starts nothing from the finish page, now or after a restart.
    Run.Quiet = options.quiet;
    if (Run.Quiet) Run.LaunchChecked = false;
    OpenRunLog(options.logPath);
    LogLine("setup: %s", Run.sourcePath);
    while (*text == ' ') ++text;
    LogLine("options: %s", text);
}

// The end of the log's account of the run: the files whose lines the run did not write as it
// went (all of them when it never started), and the reason of a failure.
void LogOutcome() {
    if (!RunLogOpen()) return;  // resolving every destination is work for the log alone
    LogRemainingFileLines();
    if (Journal.undone) LogLine("rolled back: %u changes undone", Journal.undone);
    if (Failure.RunError == MsgNoSpace) {
        // Its message is the question whether to install anyway, which was answered No.
        LogLine("error %d: not enough free disk space", Failure.RunError);
    } else if (Failure.RunError != 0) {
        char reason[kStatusTextSize];
        BuildFailureReason(reason);
        LogLine("error %d: %s", Failure.RunError, reason);
    }
}

// /A: true when the key that marks an existing installation can be opened.
bool InstalledKeyExists() {
    if (!Data.layout || Data.layout->installedKeyRoot == 0) return false;
    const char* path = LayoutString(Data.layout->installedKeyPath);
    HKEY key;
    if (RegOpenKeyExA(reinterpret_cast<HKEY>(uintptr_t(Data.layout->installedKeyRoot)), path ? path : "", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A setup started from a floppy disk or CD-ROM continues from a temporary copy.
bool StartedFromRemovableMedia() {
    char root[kPathSize];
    if (!GetModuleFileNameA(nullptr, root, kPathSize)) return false;
    if (root[0] && root[1] == ':' && !(root[0] == '\\' && root[1] == '\\')) root[3] = 0;
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// /DEL: this program is a temporary copy; its own file goes at the next restart.
void ScheduleOwnDeletion() {
    char ownPath[kPathSize];
    if (GetModuleFileNameA(nullptr, ownPath, kPathSize)) ScheduleAtRestart(nullptr, ownPath);
}

// The run after a restart shows no window; it only starts the programs that wait for it.
void RunAfterRestart() {
    // A language the install data does not have was not the one installed: nothing runs.
    if (int(Run.restartLanguage) > Data.languageCount) return;
    SelectLanguage(int(Run.restartLanguage) - 1);
    for (int stage = 1; stage <= 3; ++stage) RunStagePrograms(stage, StageAllEntries, true);
    if (Run.LaunchChecked) RunStagePrograms(4, StageProgramsOnly, true);
}

// Everything between the command line and the shut-down: the run after a restart, or loading,
// the wizard and the end-of-program actions. Returns false when the run fails with exit code -1.
// `loaded` tells whether OpenInstallData was run (and so must be freed).
bool RunPhases(bool* loaded, const CommandLineOptions& options) {
    if (Run.restartLanguage != 0 || Run.autoRunCheck) {
        *loaded = true;
        if (!OpenInstallData()) return false;
        if (Run.restartLanguage != 0) {
            RunAfterRestart();
            return true;
        }
    }
    if (!RegisterBackgroundClass()) return false;
    // A second start of this setup file must find a quiet run too (without it the run goes on).
    if (Run.Quiet) OpenInstanceWindow();
    if (Run.autoRunCheck && InstalledKeyExists()) return true;
    // A quiet run goes on from the medium: no disk is asked for, and the caller gets its exit code.
    if (!Run.tempCopy && !Run.Quiet && StartedFromRemovableMedia() &&
        RelaunchFromCopy(Run.showCommand, false) == 1)
        return true;
    if (!*loaded) {
        *loaded = true;
        if (!OpenInstallData()) return false;
    }

    if (options.installFolderGiven) {  // /D=: the folder of every language (empty: none usable)
        const char* folder = options.installFolder;
        for (int i = 0; i < Data.languageCount; ++i)
            if (Data.slots[i].installFolder) lstrcpynA(Data.slots[i].installFolder, folder, kPathSize);
        lstrcpynA(Run.currentFolder, folder, kPathSize);
    }
    // The folder checks may create the install folder before the run: the journal starts first.
    Journal.open = (Data.setupOptions & SetupRollback) != 0;
    if (Run.Quiet) {
        RunQuietly();
    } else {
        if (!(Data.layout && (Data.layout->frameFlags & FrameKeepVisualStyles)) &&
            System.setThemeAppProperties)
            System.setThemeAppProperties(1);  // visual styles for window frames only
        if (!OpenSetupWindows()) return false;
        RunWizard();
    }
    // What a wizard left before or without its run (the install folder it made) goes as well.
    RollBackInstallRun();

    // The screen saver's settings would open a window: a quiet run leaves that to the user.
    if (!Data.presetFlag && Failure.RunError == 0 && Run.ScreenSaverEntry && !Run.Quiet) InstallScreenSaver();
    if (Wizard.backgroundWindow) ShowWindow(Wizard.backgroundWindow, SW_HIDE);
    if (Run.RestartNeeded != RestartNone && Failure.RunError == 0) DecideRestart();
    if (Wizard.backgroundWindow) {
        // A window already destroyed (WM_CLOSE from outside) has posted its quit long ago.
        if (DestroyWindow(Wizard.backgroundWindow) && Run.RestartNeeded != RestartAccepted) {
            // Let the windows finish their destruction; the background window posts the quit.
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        }
        Wizard = WizardState();
    }
    if (!Data.presetFlag && Run.RestartNeeded == RestartNone && !Run.UserCancelled && Failure.RunError == 0) {
        RunStagePrograms(3, StageAllEntries, false);
        if (Run.LaunchChecked) RunStagePrograms(4, StageProgramsOnly, false);
    }
    LogOutcome();
    return true;
}

int RunSetup() {
    Run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    Run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    CommandLineOptions options;
    ApplyCommandLine(GetCommandLineArguments(), &options);
    if (Run.tempCopy) ScheduleOwnDeletion();

    bool loaded = false;
    bool ok = RunPhases(&loaded, options);

    // The end of every path: free, shut down once, restart last.
    if (loaded) CloseInstallData();
    ShutDown();
    int code = Run.RestartNeeded != RestartNone ? kExitRestart : ok ? Failure.RunError : kExitFailure;
    LogLine("exit code: %d", code);
    CloseRunLog();
    if (Run.RestartNeeded == RestartAccepted) RestartWindows();
    return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    RestrictLibrarySearch();
    Run.instance = instance;
    Run.showCommand = showCommand;
    StartUpResult start = StartUp();
    if (start == StartUpAnotherCopyRunning) return 0;
    if (start == StartUpFailed) {
        ShutDown();
        return kExitFailure;
    }
    return RunSetup();
}

// The image's entry point, in place of the C runtime's start-up code (the engine needs none of it:
// no global constructors, no arguments vector, no exit handlers).
extern "C" void WinMainCRTStartup() {
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(UINT(WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), show)));
}
