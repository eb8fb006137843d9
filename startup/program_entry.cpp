// The program entry: runs one setup from start to exit code.
#include <windows.h>
#include <ole2.h>

#include "container/block_loader.h"
#include "container/download.h"
#include "container/files.h"
#include "format/install_data.h"
#include "startup/command_line.h"
#include "startup/os_version.h"
#include "startup/restart.h"
#include "startup/run_state.h"
#include "startup/startup.h"
#include "startup/language_selection.h"
#include "startup/system_libraries.h"
#include "engine/programs.h"
#include "wizard/layout/setup_windows.h"
#include "wizard/sequencer/sequencer.h"
#include "wizard/wizard_state.h"

namespace {

const int kExitFailure = -1;
const int kExitRestart = -2;

void ApplyCommandLine(const char* text) {
    CommandLineOptions options;
    ParseCommandLine(text, &options);
    Run.autoRunCheck = options.autoRunCheck;
    Run.restartLanguage = options.restartLanguage;
    Run.tempCopy = options.tempCopy;
    Run.RegisterUnchanged = options.registerUnchanged;
    Run.LaunchChecked = options.launchChecked;
    Run.AcceptChecksumErrors = options.acceptChecksumErrors;
    if (options.sourceGiven) lstrcpynA(Run.sourcePath, options.sourcePath, kPathSize);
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

// Step 8: a setup started from a floppy disk or CD-ROM continues from a temporary copy.
bool StartedFromRemovableMedia() {
    char root[kPathSize];
    if (!GetModuleFileNameA(nullptr, root, kPathSize)) return false;
    if (root[0] && root[1] == ':' && !(root[0] == '\\' && root[1] == '\\')) root[3] = 0;
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// Step 5: the run after a restart shows no window; it only starts the programs that wait for it.
void RunAfterRestart() {
    SelectLanguage(int(Run.restartLanguage) - 1);
    for (int stage = 1; stage <= 3; ++stage) RunStagePrograms(stage, StageAllEntries, true);
    if (Run.LaunchChecked) RunStagePrograms(4, StageProgramsOnly, true);
}

int RunSetup() {
    int exitCode = 0;
    bool failed = false;
    bool loaded = false;  // LoadInstallData was run
    bool usable = false;

    Run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    Run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ApplyCommandLine(GetCommandLineArguments());
    if (Run.tempCopy) ScheduleAtRestart(nullptr, Run.sourcePath);

    do {
        if (Run.restartLanguage != 0 || Run.autoRunCheck) {
            loaded = true;
            usable = LoadInstallData() != 0;
            if (!usable) {
                failed = true;
                break;
            }
            if (Run.restartLanguage != 0) {
                RunAfterRestart();
                break;
            }
        }
        if (!RegisterBackgroundClass()) {
            failed = true;
            break;
        }
        if (Run.autoRunCheck && InstalledKeyExists()) break;
        if (!Run.tempCopy && StartedFromRemovableMedia() && RelaunchFromCopy(Run.showCommand, false) == 1) break;
        if (!loaded) {
            loaded = true;
            usable = LoadInstallData() != 0;
            if (!usable) {
                failed = true;
                break;
            }
        }
        if (!(Data.layout && (Data.layout->frameFlags & FrameKeepVisualStyles)) && Run.setThemeAppProperties)
            Run.setThemeAppProperties(1);  // visual styles for window frames only
        if (!OpenSetupWindows()) {
            failed = true;
            break;
        }
        RunWizard();
        if (!Data.presetFlag && Run.RunError == 0 && Run.ScreenSaverEntry) InstallScreenSaver();
        if (Wizard.backgroundWindow) ShowWindow(Wizard.backgroundWindow, SW_HIDE);
        if (Run.RestartNeeded != RestartNone && Run.RunError == 0) DecideRestart();
        if (Wizard.backgroundWindow) {
            DestroyWindow(Wizard.backgroundWindow);
            if (Run.RestartNeeded != RestartAccepted) {
                MSG msg;
                while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            }
            Wizard = WizardState();
        }
        if (!Data.presetFlag && Run.RestartNeeded == RestartNone && !Run.UserCancelled && Run.RunError == 0) {
            RunStagePrograms(3, StageAllEntries, false);
            if (Run.LaunchChecked) RunStagePrograms(4, StageProgramsOnly, false);
        }
    } while (false);

    // Step 16: the end of every path.
    if (loaded) FreeInstallData();
    ShutDown();
    if (Run.RestartNeeded == RestartAccepted) RestartWindows();

    exitCode = failed ? kExitFailure : Run.RunError;
    if (Run.RestartNeeded != RestartNone) exitCode = kExitRestart;
    return exitCode;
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
