// Run-wide state: everything that lives for the whole run of the setup program.
#pragma once

#include <windows.h>
#include <stdint.h>

static const int kPathSize = 260;        // characters of every path buffer
static const int kTargetPathSize = 520;  // TargetPath

// RestartNeeded values.
enum RestartState : uint32_t {
    RestartNone = 0,
    RestartPendingFiles = 1,  // a file waits for the restart
    RestartAccepted = 16,     // the user accepted the restart
};

struct RunState {
    // Buffers allocated zero-filled at start-up, released at shut-down.
    char* sourcePath;     // file carrying the install data (own file, or /S)
    char* dataPath;       // data volume in use
    char* currentFolder;  // install folder of the current language
    char* TargetPath;     // destination of the file being handled (520 bytes)
    char* TempPath;       // temporary file; also the previous-folder lookup's work buffer
    // ErrorDetail, allocated with these, is a field of the failure record (base/run_failure.h).
    char* UninstallerPath;
    char* UninstallerFolder;

    uint32_t instanceToken;  // RotSum of the program's own path, answers message 0x8001
    uint32_t OsMask;         // one OsMaskBits bit
    bool isNT, isNT4, isNT6;
    int screenWidth, screenHeight;

    HMODULE richEditLibrary;
    bool richEdit20;  // "RICHED20.DLL" was loaded

    int currentLanguage;  // -1 until the first SelectLanguage

    // Command-line flags.
    bool autoRunCheck;          // /A
    uint32_t restartLanguage;   // /B<n>
    bool tempCopy;              // /DEL
    bool RegisterUnchanged;     // /F
    bool LaunchChecked;         // cleared by /N; the finish page's run check box
    bool AcceptChecksumErrors;  // /R
    bool Quiet;                 // /Q: no window, no question (ShowMessage answers)

    uint32_t RestartNeeded;  // RestartState
    bool UserCancelled;
    const uint8_t* ScreenSaverEntry;  // FileEntry of an installed screen saver, or null
    uint32_t RunOnceCounter;  // next RunOnce value number to try (0 .. 99); every number tried is used up

    HINSTANCE instance;
    int showCommand;
};

extern RunState Run;

// RunOnce values "QZLaunch000" .. "QZLaunch099", shared by the relaunch after a restart and the
// registrations deferred to it.
static const int kRunOnceNameSize = 12;

// The RunOnce key of HKEY_LOCAL_MACHINE (created when missing), else that of HKEY_CURRENT_USER;
// with `userOnly` (a per-user setup) only the latter. Null when none can be opened. The caller
// closes it.
HKEY OpenRunOnceKey(bool userOnly = false);

// The next value name of the run-wide counter that `key` does not hold yet, into `name`
// (kRunOnceNameSize characters). False when all 100 names are used up.
bool NextRunOnceName(HKEY key, char* name);
