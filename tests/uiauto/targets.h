// The programs that a script starts (targets) and the windows they show.
//
// Every target is started by uiauto itself with CreateProcess, so its windows are recognised by
// process id and its exact 32-bit exit code is read with GetExitCodeProcess.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct Target {
    std::string name;                  // the script's name for it
    PROCESS_INFORMATION process = {};  // hProcess is null until started
    HWND window = nullptr;             // the window chosen by wait-window; controls are looked up in it
    std::vector<std::string> seen;     // classes of the visible top-level windows noticed while waiting
    LARGE_INTEGER startedAt = {};      // performance counter just before CreateProcess
};

// The target called `name`, or null.
Target* FindTarget(const std::string& name);

// The target called `name`, created when it does not exist yet.
Target& NamedTarget(const std::string& name);

// Every target the script named, in order.
std::vector<Target>& AllTargets();

// Starts `path` with the command line "path" args, in `folder` (empty: the program's folder).
// False with a reason when CreateProcess fails.
bool StartTarget(Target& target, const std::string& path, const std::string& args, const std::string& folder,
                 std::string* error);

// True when the target was started and has ended; `exitCode` receives its exit code.
bool TargetEnded(const Target& target, DWORD* exitCode);

// Ends a target that still runs; true when it had to be ended.
bool KillTarget(Target& target);

// Top-level windows of the target's process (visible ones only when `visibleOnly`).
std::vector<HWND> TopLevelWindows(const Target& target, bool visibleOnly);

// Remembers the classes of the target's visible top-level windows in target.seen.
void NoteWindowsSeen(Target& target);

// The window class and the text of a window (text through WM_GETTEXT, so it works for edit
// and rich text controls of another process too).
std::string ClassOf(HWND window);
std::string TextOf(HWND window);

// The descendant of `root` with control id `id`, preferring a visible one; null when none.
HWND FindControl(HWND root, int id);

// A visible, enabled dialog window (class "#32770") of the target with buttons of its own, other
// than its chosen window: a message box or another modal dialog (the topmost one). Null when none
// is shown.
HWND FindModalDialog(const Target& target);

// The message of a message box: the texts of its static controls that are not icons.
std::string DialogMessage(HWND dialog);

// A readable list of the target's windows with their children (class, id, state, text).
std::string DescribeWindows(const Target& target);
