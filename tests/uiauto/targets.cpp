/*
 * Keeps the script's named programs in one list and answers questions about their windows.
 * StartTarget launches a process and resets the target's window state. The window queries match
 * windows by the target's process id, so they find nothing before it starts. Texts are read with
 * timed messages, so a hung target makes a query come back empty instead of blocking.
 */
#include "targets.h"

#include <stdio.h>

#include <algorithm>

namespace {

const UINT kMessageTimeout = 3000;  // ms for a message to another process

// NamedTarget appends here, which can move the elements. A Target reference or pointer taken
// before a new name is added must not be used after it.
std::vector<Target> targets;

struct WindowSearch {
    DWORD processId;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Returning TRUE keeps EnumWindows going, so every matching top-level window is collected.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && (!search->visibleOnly || IsWindowVisible(window)))
        search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// EnumChildWindows visits all descendants, not only direct children. A null root gives an empty
// list.
std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> children;
    if (root) EnumChildWindows(root, CollectChildren, reinterpret_cast<LPARAM>(&children));
    return children;
}

// Counts parent steps up to root: a direct child gives 1, its child 2.
int Depth(HWND window, HWND root) {
    int depth = 0;
    for (HWND w = window; w && w != root; w = GetParent(w)) ++depth;
    return depth;
}

// Indents two spaces per depth level and cuts the text to 200 characters. snprintf truncates a
// line that still exceeds the 600-byte buffer.
void Describe(HWND window, int depth, std::string* out) {
    char line[600];
    snprintf(line, sizeof line, "%*s%08lx class=%s id=%d %s%s text=\"%s\"\n", depth * 2, "",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), ClassOf(window).c_str(),
             GetDlgCtrlID(window), IsWindowVisible(window) ? "visible" : "hidden",
             IsWindowEnabled(window) ? "" : " disabled", TextOf(window).substr(0, 200).c_str());
    *out += line;
}

}  // namespace

std::vector<Target>& AllTargets() { return targets; }

Target* FindTarget(const std::string& name) {
    for (Target& t : targets)
        if (t.name == name) return &t;
    return nullptr;
}

// An existing target of that name is returned, so naming it twice never adds a duplicate.
Target& NamedTarget(const std::string& name) {
    if (Target* t = FindTarget(name)) return *t;
    targets.push_back(Target());
    targets.back().name = name;
    return targets.back();
}

bool StartTarget(Target& target, const std::string& path, const std::string& args, const std::string& folder,
                 std::string* error) {
    std::string commandLine = "\"" + path + "\"";
    if (!args.empty()) commandLine += " " + args;
    // Without a folder, the program's own folder is used with its trailing separator:
    // C:\a\setup.exe runs in C:\a\. A bare file name leaves the directory null, so the process
    // starts in uiauto's current folder.
    std::string directory = folder;
    if (directory.empty()) {
        size_t slash = path.find_last_of("\\/");
        if (slash != std::string::npos) directory = path.substr(0, slash + 1);
    }
    // CreateProcessA may write into its command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    QueryPerformanceCounter(&target.startedAt);
    if (!CreateProcessA(path.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        *error = "CreateProcess failed with error " + std::to_string(GetLastError()) + " for " + commandLine;
        return false;
    }
    // Only the process handle is kept. The window and seen classes from an earlier start of this
    // target are cleared.
    CloseHandle(info.hThread);
    info.hThread = nullptr;
    target.process = info;
    target.window = nullptr;
    target.seen.clear();
    return true;
}

bool TargetEnded(const Target& target, DWORD* exitCode) {
    if (!target.process.hProcess) return false;
    // A zero wait only polls: a running target gives false without blocking.
    if (WaitForSingleObject(target.process.hProcess, 0) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(target.process.hProcess, exitCode) != 0;
}

bool KillTarget(Target& target) {
    DWORD code;
    // Returns false when the target was never started or has already ended. Otherwise it
    // terminates the process with code 1 and waits up to 5 seconds for it to end.
    if (!target.process.hProcess || TargetEnded(target, &code)) return false;
    TerminateProcess(target.process.hProcess, 1);
    WaitForSingleObject(target.process.hProcess, 5000);
    return true;
}

std::vector<HWND> TopLevelWindows(const Target& target, bool visibleOnly) {
    WindowSearch search{target.process.dwProcessId, visibleOnly, {}};
    if (target.process.hProcess) EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void NoteWindowsSeen(Target& target) {
    for (HWND window : TopLevelWindows(target, true)) {
        std::string name = ClassOf(window);
        // A window that went away between the enumeration and the question has no class left.
        if (name.empty()) continue;
        // Each class is added once, in the order first noticed, so repeated calls while waiting
        // only add new classes.
        if (std::find(target.seen.begin(), target.seen.end(), name) == target.seen.end())
            target.seen.push_back(name);
    }
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeout, &length))
        return std::string();
    // Two spare bytes beyond the reported length leave room for the terminator. The string ends at
    // the first NUL, and either timed-out message gives an empty text.
    std::vector<char> text(length + 2, 0);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kMessageTimeout, &copied))
        return std::string();
    return std::string(text.data());
}

HWND FindControl(HWND root, int id) {
    HWND hidden = nullptr;
    // Returns the first visible match in enumeration order, or else the first hidden one.
    for (HWND child : Descendants(root)) {
        if (GetDlgCtrlID(child) != id) continue;
        if (IsWindowVisible(child)) return child;
        if (!hidden) hidden = child;
    }
    return hidden;
}

HWND FindModalDialog(const Target& target) {
    // Message boxes and the setup's own modal dialogs have their buttons as direct children; the
    // full-screen setup window, also a top-level dialog, holds only its strips and pages.
    for (HWND window : TopLevelWindows(target, true)) {
        // #32770 is the system dialog class. FindWindowExA with a null child searches only direct
        // children for a Button.
        if (window != target.window && ClassOf(window) == "#32770" && IsWindowEnabled(window) &&
            FindWindowExA(window, nullptr, "Button", nullptr))
            return window;
    }
    return nullptr;
}

std::string DialogMessage(HWND dialog) {
    std::string message;
    for (HWND child : Descendants(dialog)) {
        if (lstrcmpiA(ClassOf(child).c_str(), "Static") != 0) continue;
        LONG style = GetWindowLongA(child, GWL_STYLE);
        // Icon statics show an image, not message text.
        if ((style & SS_TYPEMASK) == SS_ICON) continue;
        std::string text = TextOf(child);
        if (text.empty()) continue;
        if (!message.empty()) message += "\n";
        message += text;
    }
    return message;
}

std::string DescribeWindows(const Target& target) {
    std::string out;
    // Hidden windows are listed too, each top-level window followed by its descendants indented by
    // depth.
    for (HWND window : TopLevelWindows(target, false)) {
        Describe(window, 0, &out);
        for (HWND child : Descendants(window)) Describe(child, Depth(child, window), &out);
    }
    if (out.empty()) out = "(no windows)";
    return out;
}
