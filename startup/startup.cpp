#include "startup/startup.h"

#include <windows.h>
#include <ole2.h>

#include "container/download.h"
#include "base/files.h"
#include "engine/destinations.h"
#include "engine/install_run.h"
#include "format/install_data.h"
#include "base/os_version.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "base/system_libraries.h"
#include "wizard/layout/setup_windows.h"
#include "wizard/markup/render_markup.h"

namespace {

// The TovraClass window of a running copy of this setup file, or null. Every such window is
// asked: with several different setups running, the first one found need not be ours.
HWND FindRunningCopy() {
    for (HWND window = FindWindowExA(nullptr, nullptr, kBackgroundClassName, nullptr); window;
         window = FindWindowExA(nullptr, window, kBackgroundClassName, nullptr)) {
        LRESULT answer =
            SendMessageA(window, kInstanceQueryMessage, kInstanceQueryWParam, kInstanceQueryLParam);
        if (uint32_t(answer) == Run.instanceToken) return window;
    }
    return nullptr;
}

// True (and that window brought forward) when a running copy of this setup file answers.
bool BringRunningCopyForward() {
    HWND other = FindRunningCopy();
    if (!other) return false;  // no setup, or only other setup files: this one runs
    // A quiet run's window is never shown: there is nothing to bring up, and activating it would
    // only take the focus from the program in front.
    if (!IsWindowVisible(other) && GetLastActivePopup(other) == other) return true;
    SetForegroundWindow(other);
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    HWND popup = GetLastActivePopup(other);
    if (popup && popup != other) SetForegroundWindow(popup);
    return true;
}

void ClassifyThisWindows() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    bool known = GetVersionExA(&info) != 0;
    WindowsVersion v = ClassifyWindows(known, info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
    Run.OsMask = v.osMask;
    Run.isNT = v.isNT;
    Run.isNT4 = v.isNT4;
    Run.isNT6 = v.isNT6;
}

void LoadUserInterfaceLibraries() {
    LoadSystemFunctions(LibTheme);
    // comctl32 by its bare name, so that the manifest supplies version 6.
    if (LoadSystemFunctions(LibCommonControls)) System.initCommonControls();
    Run.richEditLibrary = LoadSystemLibrary("RICHED20.DLL");
    Run.richEdit20 = Run.richEditLibrary != nullptr;
    if (!Run.richEditLibrary) Run.richEditLibrary = LoadSystemLibrary("RICHED32.DLL");
}

char** const kRunBuffers[] = {&Run.dataPath,        &Run.currentFolder,   &Run.TempPath,
                              &Failure.ErrorDetail, &Run.UninstallerPath, &Run.UninstallerFolder};

}  // namespace

StartUpResult StartUp() {
    if (!BufferAllocZeroed(&Run.sourcePath, kPathSize)) return StartUpFailed;
    GetModuleFileNameA(nullptr, Run.sourcePath, kPathSize);
    Run.instanceToken = RotSumUpdate(0, Run.sourcePath, lstrlenA(Run.sourcePath));
    if (BringRunningCopyForward()) {
        BufferFree(&Run.sourcePath);
        return StartUpAnotherCopyRunning;
    }

    Run.currentLanguage = -1;
    ClassifyThisWindows();
    OleInitialize(nullptr);
    LoadUserInterfaceLibraries();

    bool allocated = BufferAllocZeroed(&Run.TargetPath, kTargetPathSize);
    for (char** buffer : kRunBuffers) allocated = BufferAllocZeroed(buffer, kPathSize) && allocated;
    return allocated ? StartUpGoOn : StartUpFailed;
}

void ShutDown() {
    RemoveDownloadFolder();
    ReleasePartFileQueue();
    BufferFree(&Run.sourcePath);
    BufferFree(&Run.TargetPath);
    for (char** buffer : kRunBuffers) BufferFree(buffer);
    if (Run.richEditLibrary) FreeLibrary(Run.richEditLibrary);
    Run.richEditLibrary = nullptr;
    ClearLinks();
    FreeSystemLibraries();
    OleUninitialize();
}

const char* GetCommandLineArguments() {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    return p;
}

void InstallScreenSaver() {
    ResolveDestination(Run.ScreenSaverEntry);
    // The display settings install it. rundll32 by its full path (the Windows folder on 9x), so
    // that no program of that name beside the setup is started instead.
    char folder[kPathSize];
    UINT used = Run.isNT ? GetSystemDirectoryA(folder, kPathSize) : GetWindowsDirectoryA(folder, kPathSize);
    if (used == 0 || used >= UINT(kPathSize)) return;
    char command[kPathSize + kTargetPathSize + 64];
    wsprintfA(command, "\"%s\\rundll32.exe\" desk.cpl,InstallScreenSaver %s", folder, Run.TargetPath);
    WinExec(command, SW_SHOWNORMAL);
}
