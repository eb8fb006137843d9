#include "commands.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include "screenshot.h"
#include "targets.h"

namespace {

const DWORD kPollInterval = 10;  // ms between two looks at the windows while waiting

typedef std::vector<std::string> Words;

CommandResult Fail(const std::string& reason, const std::string& detail = std::string()) {
    CommandResult r;
    r.ok = false;
    r.value = reason;
    r.detail = detail;
    return r;
}

CommandResult Ok(const std::string& value = std::string(), const std::string& detail = std::string()) {
    CommandResult r;
    r.value = value;
    r.detail = detail;
    return r;
}

std::string Arg(const Words& w, size_t i) { return i < w.size() ? w[i] : std::string(); }

long Number(const std::string& text) { return strtol(text.c_str(), nullptr, 0); }

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Polls `ready` every few milliseconds until it returns true or `timeout` ms have passed,
// noting the target's windows on the way. True when ready.
template <typename Ready>
bool WaitUntil(Target& target, long timeout, Ready ready) {
    DWORD start = GetTickCount();
    for (;;) {
        NoteWindowsSeen(target);
        if (ready()) return true;
        if (long(GetTickCount() - start) >= timeout) return false;
        Sleep(kPollInterval);
    }
}

// The started target named by the first argument; null with `failure` set otherwise.
Target* Started(const Words& w, CommandResult* failure) {
    Target* target = FindTarget(Arg(w, 1));
    if (!target || !target->process.hProcess) {
        *failure = Fail("no started program is called '" + Arg(w, 1) + "'");
        return nullptr;
    }
    return target;
}

// The chosen window of a started target.
Target* WithWindow(const Words& w, CommandResult* failure) {
    Target* target = Started(w, failure);
    if (target && !target->window) {
        *failure = Fail("no window of '" + target->name + "' was chosen (use wait-window first)");
        return nullptr;
    }
    if (target && !IsWindow(target->window)) {
        *failure =
            Fail("the chosen window of '" + target->name + "' no longer exists", DescribeWindows(*target));
        return nullptr;
    }
    return target;
}

// The control `id` (second argument) in the chosen window of a target.
HWND Control(const Words& w, Target** target, CommandResult* failure) {
    *target = WithWindow(w, failure);
    if (!*target) return nullptr;
    HWND control = FindControl((*target)->window, int(Number(Arg(w, 2))));
    if (!control) *failure = Fail("no control with id " + Arg(w, 2), DescribeWindows(**target));
    return control;
}

int ButtonId(const std::string& name) {
    static const struct {
        const char* name;
        int id;
    } kButtons[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                    {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    for (const auto& b : kButtons)
        if (lstrcmpiA(name.c_str(), b.name) == 0) return b.id;
    return int(Number(name));
}

CommandResult Start(const Words& w) {
    if (w.size() < 3) return Fail("usage: start NAME PATH [ARGS] [FOLDER]");
    Target& target = NamedTarget(w[1]);
    DWORD code;
    if (target.process.hProcess && !TargetEnded(target, &code))
        return Fail("'" + target.name + "' is still running");
    std::string error;
    if (!StartTarget(target, w[2], Arg(w, 3), Arg(w, 4), &error)) return Fail(error);
    return Ok(std::to_string(target.process.dwProcessId));
}

// The process whose program file is called `image` (no folder, any case) and that no target
// holds yet; 0 when none runs.
DWORD FindProcess(const std::string& image) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        const char* name = strrchr(entry.szExeFile, '\\');
        if (lstrcmpiA(name ? name + 1 : entry.szExeFile, image.c_str()) != 0) continue;
        found = entry.th32ProcessID;
        for (const Target& t : AllTargets())
            if (t.process.hProcess && t.process.dwProcessId == found) found = 0;
    }
    CloseHandle(snapshot);
    return found;
}

// A program that another one started (a setup's relaunched copy) becomes a target.
CommandResult Attach(const Words& w) {
    if (w.size() < 4) return Fail("usage: attach NAME IMAGE MS");
    Target& target = NamedTarget(w[1]);
    DWORD start = GetTickCount(), id = 0;
    while (!(id = FindProcess(w[2])) && long(GetTickCount() - start) < Number(w[3])) Sleep(kPollInterval);
    HANDLE process =
        id ? OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id) : nullptr;
    if (!process) return Fail("no program " + w[2] + " runs");
    target.process = PROCESS_INFORMATION();
    target.process.hProcess = process;
    target.process.dwProcessId = id;
    target.window = nullptr;
    target.seen.clear();
    QueryPerformanceCounter(&target.startedAt);
    return Ok(std::to_string(id));
}

CommandResult WaitWindow(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    std::string className = Arg(w, 2), title = Arg(w, 4);
    bool anyTitle = w.size() < 5;
    HWND found = nullptr;
    DWORD exitCode = 0;
    bool ended = false;
    WaitUntil(*target, Number(Arg(w, 3)), [&] {
        for (HWND window : TopLevelWindows(*target, true)) {
            if (lstrcmpiA(ClassOf(window).c_str(), className.c_str()) == 0 &&
                (anyTitle || TextOf(window) == title)) {
                found = window;
                return true;
            }
        }
        ended = TargetEnded(*target, &exitCode);
        return ended;
    });
    if (!found) {
        if (ended)
            return Fail("the program ended with exit code " + std::to_string(int32_t(exitCode)) +
                        " without showing the window");
        return Fail("no window of class " + className + " appeared", DescribeWindows(*target));
    }
    target->window = found;
    return Ok(ClassOf(found), TextOf(found));
}

// A window that is never shown, such as the one by which a quiet run answers a second start.
CommandResult WaitHiddenWindow(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    std::string className = Arg(w, 2);
    bool found = false, ended = false;
    DWORD exitCode = 0;
    WaitUntil(*target, Number(Arg(w, 3)), [&] {
        for (HWND window : TopLevelWindows(*target, false)) {
            if (!IsWindowVisible(window) && lstrcmpiA(ClassOf(window).c_str(), className.c_str()) == 0) {
                found = true;
                return true;
            }
        }
        ended = TargetEnded(*target, &exitCode);
        return ended;
    });
    if (found) return Ok(className);
    if (ended)
        return Fail("the program ended with exit code " + std::to_string(int32_t(exitCode)) +
                    " without a hidden window");
    return Fail("no hidden window of class " + className + " appeared", DescribeWindows(*target));
}

CommandResult Caption(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    return target ? Ok(TextOf(target->window)) : failure;
}

// Whether the foreground window belongs to the target's process.
bool ForegroundIsTarget(const Target& target, std::string* description) {
    HWND foreground = GetForegroundWindow();
    DWORD owner = 0;
    if (foreground) GetWindowThreadProcessId(foreground, &owner);
    *description = foreground ? ClassOf(foreground) + " \"" + TextOf(foreground) + "\"" : "(none)";
    return foreground && owner == target.process.dwProcessId;
}

CommandResult Foreground(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    std::string description;
    bool yes = ForegroundIsTarget(*target, &description);
    return Ok(yes ? "1" : "0", description);
}

CommandResult WaitForeground(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    std::string description;
    if (!WaitUntil(*target, Number(Arg(w, 2)), [&] { return ForegroundIsTarget(*target, &description); }))
        return Fail("the foreground window is " + description);
    return Ok(description);
}

// Brings the chosen window to the front as the taskbar or Alt+Tab would.
CommandResult Activate(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    if (!SetForegroundWindow(target->window)) return Fail("SetForegroundWindow refused");
    return Ok();
}

CommandResult Find(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    return control ? Ok(ClassOf(control)) : failure;
}

CommandResult Text(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    return control ? Ok(TextOf(control)) : failure;
}

// The text as the control holds it in UTF-16, read with the wide messages, in UTF-8: the script
// and results files are bytes, whatever the code page, so texts in any script pass as hex digits.
std::string Utf8TextOf(HWND window) {
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                             &copied))
        return std::string();
    char utf8[8192] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        hex += kDigits[uint8_t(c) >> 4];
        hex += kDigits[uint8_t(c) & 15];
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

CommandResult WideText(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    return Ok(Hex(Utf8TextOf(control)), IsWindowUnicode(control) ? "unicode window" : "ANSI window");
}

// Like wait-text, with the text as hex digits of its UTF-8, compared with the control's UTF-16 text.
CommandResult WaitWideText(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    std::string wanted = FromHex(Arg(w, 3)), last;
    bool found = WaitUntil(*target, Number(Arg(w, 4)), [&] {
        HWND control = FindControl(target->window, id);
        last = control ? Utf8TextOf(control) : std::string();
        return control && last.find(wanted) != std::string::npos;
    });
    return found ? Ok(Hex(last)) : Fail("control " + Arg(w, 2) + " shows (hex of UTF-8) " + Hex(last));
}

CommandResult Enabled(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    return control ? Ok(IsWindowEnabled(control) ? "1" : "0") : failure;
}

CommandResult Visible(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    return control ? Ok(IsWindowVisible(control) ? "1" : "0") : failure;
}

CommandResult Checked(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    DWORD_PTR state = 0;
    SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 3000, &state);
    return Ok(std::to_string(state));
}

// A click as the user makes it: refused on hidden or disabled controls. It returns at once; wait
// for its effect with the wait-* commands. Push buttons notify their parent directly (posted, so
// a message box that the click opens cannot block us); check boxes and radio buttons get
// BM_CLICK, which also changes their state.
CommandResult Click(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    if (!IsWindowVisible(control)) return Fail("control " + Arg(w, 2) + " is hidden");
    if (!IsWindowEnabled(control)) return Fail("control " + Arg(w, 2) + " is disabled");
    LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    bool pushButton = lstrcmpiA(ClassOf(control).c_str(), "Button") == 0 &&
                      (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    if (pushButton)
        PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    else
        PostMessageA(control, BM_CLICK, 0, 0);
    return Ok();
}

CommandResult SetText(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    std::string text = Arg(w, 3);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                             3000, &answer))
        return Fail("the control did not take the text");
    return Ok();
}

CommandResult WaitText(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    std::string wanted = Arg(w, 3), last;
    bool found = WaitUntil(*target, Number(Arg(w, 4)), [&] {
        HWND control = FindControl(target->window, id);
        last = control ? TextOf(control) : "(no control)";
        return control && last.find(wanted) != std::string::npos;
    });
    return found ? Ok(last)
                 : Fail("control " + Arg(w, 2) + " shows \"" + last + "\"", DescribeWindows(*target));
}

// wait-text for one of two texts: a page that may pass before it is seen, or the one after it.
CommandResult WaitEitherText(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    std::string one = Arg(w, 3), other = Arg(w, 4), last;
    bool found = WaitUntil(*target, Number(Arg(w, 5)), [&] {
        HWND control = FindControl(target->window, id);
        last = control ? TextOf(control) : "(no control)";
        return control && (last.find(one) != std::string::npos || last.find(other) != std::string::npos);
    });
    return found ? Ok(last)
                 : Fail("control " + Arg(w, 2) + " shows \"" + last + "\"", DescribeWindows(*target));
}

// Waits until a control's state (read by `state`) equals the third argument.
template <typename State>
CommandResult WaitState(const Words& w, State state) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    std::string wanted = Arg(w, 3), last;
    bool reached = WaitUntil(*target, Number(Arg(w, 4)), [&] {
        HWND control = FindControl(target->window, id);
        last = control ? state(control) : "(no control)";
        return last == wanted;
    });
    return reached ? Ok(last) : Fail("control " + Arg(w, 2) + " is " + last, DescribeWindows(*target));
}

CommandResult WaitChecked(const Words& w) {
    return WaitState(w, [](HWND control) {
        DWORD_PTR state = 0;
        SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 3000, &state);
        return std::to_string(state);
    });
}

CommandResult WaitEnabled(const Words& w) {
    return WaitState(w, [](HWND control) { return std::string(IsWindowEnabled(control) ? "1" : "0"); });
}

CommandResult WaitControl(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    HWND control = nullptr;
    bool found = WaitUntil(*target, Number(Arg(w, 3)), [&] {
        control = FindControl(target->window, id);
        return control && IsWindowVisible(control);
    });
    return found ? Ok(ClassOf(control), TextOf(control))
                 : Fail("no visible control with id " + Arg(w, 2), DescribeWindows(*target));
}

// Waits until no visible control with the id is left in the chosen window (a page that went).
CommandResult WaitGone(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    bool gone = WaitUntil(*target, Number(Arg(w, 3)), [&] {
        HWND control = FindControl(target->window, id);
        return !control || !IsWindowVisible(control);
    });
    return gone ? Ok() : Fail("control " + Arg(w, 2) + " is still there", DescribeWindows(*target));
}

CommandResult PostClose(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    PostMessageA(target->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return Ok();
}

// Waits for a message box (or another modal dialog), reads its caption and message, and
// presses the named button unless the button is "none".
CommandResult MessageBoxCommand(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    std::string button = Arg(w, 2);
    HWND dialog = nullptr;
    DWORD exitCode = 0;
    bool ended = false;
    WaitUntil(*target, Number(Arg(w, 3)), [&] {
        dialog = FindModalDialog(*target);
        ended = !dialog && TargetEnded(*target, &exitCode);
        return dialog || ended;
    });
    if (!dialog) {
        if (ended)
            return Fail("the program ended with exit code " + std::to_string(int32_t(exitCode)) +
                        " without a message box");
        return Fail("no message box appeared", DescribeWindows(*target));
    }
    std::string caption = TextOf(dialog), message = DialogMessage(dialog);
    if (lstrcmpiA(button.c_str(), "none") == 0) return Ok(caption, message);

    int id = ButtonId(button);
    HWND control = GetDlgItem(dialog, id);
    if (!control) return Fail("the message box has no button " + button, DescribeWindows(*target));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    if (!WaitUntil(*target, 5000, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }))
        return Fail("the message box stayed after pressing " + button, DescribeWindows(*target));
    return Ok(caption, message);
}

// Ends a setup the way a user closes it: the close box, then Yes (or OK) to every question and
// message that follows, until the program ends. Value: exit code; detail: the messages answered.
CommandResult Close(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    PostMessageA(target->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::vector<std::string> answered;
    DWORD exitCode = 0;
    bool ended = WaitUntil(*target, Number(Arg(w, 2)), [&] {
        if (TargetEnded(*target, &exitCode)) return true;
        HWND dialog = FindModalDialog(*target);
        if (dialog) {
            HWND yes = GetDlgItem(dialog, IDYES);
            int id = yes ? IDYES : IDOK;
            HWND button = yes ? yes : GetDlgItem(dialog, IDOK);
            if (button) {
                answered.push_back(DialogMessage(dialog));
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
                WaitUntil(*target, 5000, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
            }
        }
        return false;
    });
    if (!ended) return Fail("the program did not end after closing", DescribeWindows(*target));
    std::string messages;
    for (const std::string& m : answered) messages += (messages.empty() ? "" : "\n") + m;
    return Ok(std::to_string(int32_t(exitCode)), messages);
}

CommandResult Minimize(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    PostMessageA(target->window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!WaitUntil(*target, Number(Arg(w, 2)), [&] { return IsIconic(target->window) != 0; }))
        return Fail("the window was not minimized");
    return Ok();
}

CommandResult Iconic(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    return target ? Ok(IsIconic(target->window) ? "1" : "0") : failure;
}

CommandResult WaitExit(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    bool noWindows = Arg(w, 3) == "no-windows";
    DWORD exitCode = 0;
    bool windowShown = false;
    bool ended = WaitUntil(*target, Number(Arg(w, 2)), [&] {
        if (TargetEnded(*target, &exitCode)) return true;
        windowShown = noWindows && !TopLevelWindows(*target, true).empty();
        return windowShown;
    });
    if (windowShown) return Fail("the program showed a window", DescribeWindows(*target));
    if (!ended) return Fail("the program did not end in time", DescribeWindows(*target));
    return Ok(std::to_string(int32_t(exitCode)), Join(target->seen));
}

CommandResult SleepCommand(const Words& w) {
    Sleep(DWORD(Number(Arg(w, 1))));
    return Ok();
}

CommandResult Dump(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    return target ? Ok(std::string(), DescribeWindows(*target)) : failure;
}

CommandResult Kill(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    return Ok(KillTarget(*target) ? "killed" : "had ended");
}

// The chosen window as the screen shows it (or the whole screen with "screen"), as a BMP file.
CommandResult Screenshot(const Words& w) {
    if (w.size() < 3) return Fail("usage: screenshot NAME PATH [screen]");
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT area = screen;
    if (Arg(w, 3) != "screen") {
        RECT window;
        GetWindowRect(target->window, &window);
        IntersectRect(&area, &window, &screen);  // a window partly off the screen: its visible part
    }
    std::string error;
    if (!SaveScreenArea(area, w[2], &error)) return Fail(error);
    return Ok(w[2], std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
}

// Milliseconds since the program was started, read from the performance counter.
CommandResult Clock(const Words& w) {
    CommandResult failure;
    Target* target = Started(w, &failure);
    if (!target) return failure;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    double ms = double(now.QuadPart - target->startedAt.QuadPart) * 1000.0 / double(frequency.QuadPart);
    char text[32];
    snprintf(text, sizeof text, "%.1f", ms);
    return Ok(text);
}

// How long the chosen window takes to answer: WM_NULL every 10 ms, each allowed 2 s, until control
// 1000 shows TEXT (the last page) or MS pass. Value: the longest answer in ms; detail: how many
// answers, how many were not given within 2 s, and whether TEXT showed.
CommandResult Responsiveness(const Words& w) {
    if (w.size() < 4) return Fail("usage: responsiveness NAME MS TEXT");
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    const UINT kAnswerTimeout = 2000;
    std::string wanted = Arg(w, 3);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double longest = 0;
    long answers = 0, unanswered = 0;
    bool shown = false;
    WaitUntil(*target, Number(Arg(w, 2)), [&] {
        if (!IsWindow(target->window)) return true;
        LARGE_INTEGER before, after;
        DWORD_PTR result = 0;
        QueryPerformanceCounter(&before);
        LRESULT answered =
            SendMessageTimeoutA(target->window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeout, &result);
        QueryPerformanceCounter(&after);
        double ms = double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart);
        if (ms > longest) longest = ms;
        ++answers;
        if (!answered) ++unanswered;
        HWND control = FindControl(target->window, 1000);
        shown = control && TextOf(control).find(wanted) != std::string::npos;
        return shown;
    });
    char text[32];
    snprintf(text, sizeof text, "%.1f", longest);
    std::string detail = std::to_string(answers) + " answers, " + std::to_string(unanswered) +
                         " not within 2000 ms, " + (shown ? "page shown" : "page not shown");
    if (!shown)
        return Fail("control 1000 did not show \"" + wanted + "\" (longest answer " + text + " ms)", detail);
    return Ok(text, detail);
}

// The positions a progress bar takes: PBM_GETPOS of control ID at every poll until control 1000
// shows TEXT (the last page) or MS pass. Value: each position that differs from the one before,
// in order, parted by commas.
CommandResult Positions(const Words& w) {
    if (w.size() < 5) return Fail("usage: positions NAME ID MS TEXT");
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    int id = int(Number(Arg(w, 2)));
    std::string wanted = Arg(w, 4), seen;
    long last = -1;
    bool shown = false;
    WaitUntil(*target, Number(Arg(w, 3)), [&] {
        if (!IsWindow(target->window)) return true;
        HWND bar = FindControl(target->window, id);
        DWORD_PTR position = 0;
        if (bar && SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &position) &&
            long(position) != last) {
            last = long(position);
            seen += (seen.empty() ? "" : ",") + std::to_string(last);
        }
        HWND control = FindControl(target->window, 1000);
        shown = control && TextOf(control).find(wanted) != std::string::npos;
        return shown;
    });
    if (!shown) return Fail("control 1000 did not show \"" + wanted + "\"", seen);
    return Ok(seen);
}

// A control's rectangle in its parent's client coordinates: "left,top,right,bottom".
CommandResult Rect(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return Ok(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
              std::to_string(r.bottom));
}

// How wide the control's caption is drawn in the font FACE of LOGFONT height HEIGHT and CHARSET (the
// setup's dialog font, made again here: a font handle is the setup's own) against the width of the
// control's client area. The "&" of an access key is not drawn, as in a button.
CommandResult TextWidth(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    LOGFONTA logFont = {};
    logFont.lfHeight = LONG(Number(Arg(w, 4)));
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = BYTE(Number(Arg(w, 5)));
    lstrcpynA(logFont.lfFaceName, Arg(w, 3).c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&logFont);
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT drawn = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &drawn, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    RECT client;
    GetClientRect(control, &client);
    return Ok(std::to_string(drawn.right - drawn.left) + "," + std::to_string(client.right - client.left));
}

CommandResult Style(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(GetWindowLongA(control, GWL_STYLE)));
    return Ok(text);
}

// Where an edit or rich text control shows its text from, and what is selected. Both messages carry
// no pointers, so they work across processes; EM_GETSEL packs positions up to 65,535.
CommandResult View(const Words& w) {
    CommandResult failure;
    Target* target;
    HWND control = Control(w, &target, &failure);
    if (!control) return failure;
    DWORD_PTR line = 0, selection = 0;
    if (!SendMessageTimeoutA(control, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &line) ||
        !SendMessageTimeoutA(control, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selection))
        return Fail("the control did not answer");
    return Ok(std::to_string(line) + "," + std::to_string(LOWORD(selection)) + "," +
              std::to_string(HIWORD(selection)));
}

// The virtual key of a key name: a letter or digit, or one of the names below.
WORD VirtualKey(const std::string& name) {
    static const struct {
        const char* name;
        WORD key;
    } kKeys[] = {{"enter", VK_RETURN}, {"esc", VK_ESCAPE},   {"tab", VK_TAB}, {"space", VK_SPACE},
                 {"left", VK_LEFT},    {"right", VK_RIGHT},  {"up", VK_UP},   {"down", VK_DOWN},
                 {"shift", VK_SHIFT},  {"ctrl", VK_CONTROL}, {"alt", VK_MENU}};
    for (const auto& k : kKeys)
        if (lstrcmpiA(name.c_str(), k.name) == 0) return k.key;
    if (name.size() == 1 && isalnum(static_cast<unsigned char>(name[0])))
        return WORD(toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

// Types key chords through SendInput, as the keyboard would: they go to the control that has
// the focus in the foreground window, whichever program owns it. A chord is keys joined by "+"
// ("enter", "shift+tab", "alt+n"): pressed in order, released in reverse.
CommandResult Keys(const Words& w) {
    if (w.size() < 2) return Fail("usage: keys CHORD...");
    for (size_t i = 1; i < w.size(); ++i) {
        std::vector<WORD> chord;
        size_t start = 0;
        for (;;) {
            size_t plus = w[i].find('+', start);
            std::string name =
                w[i].substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            WORD key = VirtualKey(name);
            if (!key) return Fail("unknown key '" + name + "' in '" + w[i] + "'");
            chord.push_back(key);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        std::vector<INPUT> inputs;
        for (size_t k = 0; k < chord.size() * 2; ++k) {
            bool up = k >= chord.size();
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = chord[up ? chord.size() * 2 - 1 - k : k];
            input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        }
        if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
            return Fail("SendInput refused '" + w[i] + "' (error " + std::to_string(GetLastError()) + ")");
        Sleep(kPollInterval);  // one chord at a time, as typed
    }
    return Ok();
}

// Where the keyboard focus of the chosen window's thread is: the control id of the focused window
// when it lies inside the chosen window, "window" for the chosen window itself, "none" when the
// thread has no focus, "outside" for a window elsewhere. Detail: that window and the thread's
// active window.
std::string FocusOf(const Target& target, std::string* detail) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(target.window, nullptr);
    if (!GetGUIThreadInfo(thread, &info)) {
        *detail = "GetGUIThreadInfo failed with error " + std::to_string(GetLastError());
        return "none";
    }
    auto describe = [](HWND window) {
        return window ? ClassOf(window) + " id=" + std::to_string(GetDlgCtrlID(window)) + " \"" +
                            TextOf(window) + "\""
                      : std::string("(none)");
    };
    *detail = "focus: " + describe(info.hwndFocus) + "\nactive: " + describe(info.hwndActive);
    if (!info.hwndFocus) return "none";
    if (info.hwndFocus == target.window) return "window";
    if (!IsChild(target.window, info.hwndFocus)) return "outside";
    return std::to_string(GetDlgCtrlID(info.hwndFocus));
}

CommandResult Focus(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    std::string detail, focus = FocusOf(*target, &detail);
    return Ok(focus, detail);
}

// Waits until a control of the chosen window with the id (any of them with "any") has the focus.
CommandResult WaitFocus(const Words& w) {
    CommandResult failure;
    Target* target = WithWindow(w, &failure);
    if (!target) return failure;
    std::string wanted = Arg(w, 2), focus, detail;
    bool any = wanted == "any";
    bool found = WaitUntil(*target, Number(Arg(w, 3)), [&] {
        focus = FocusOf(*target, &detail);
        bool control = focus != "none" && focus != "window" && focus != "outside";
        return any ? control : focus == std::to_string(Number(wanted));
    });
    return found ? Ok(focus, detail) : Fail("the focus is " + focus + ", not " + wanted, detail);
}

// Files held open as a program that uses them would: without sharing, or with "read" letting
// others only read them. Released by release-file or when uiauto ends.
std::vector<std::pair<std::string, HANDLE>>& HeldFiles() {
    static std::vector<std::pair<std::string, HANDLE>> held;
    return held;
}

CommandResult HoldFile(const Words& w) {
    if (w.size() < 2) return Fail("usage: hold-file PATH [read]");
    DWORD share = Arg(w, 2) == "read" ? FILE_SHARE_READ : 0;
    HANDLE file = CreateFileA(w[1].c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail("cannot open " + w[1] + " (error " + std::to_string(GetLastError()) + ")");
    HeldFiles().push_back(std::make_pair(w[1], file));
    return Ok();
}

CommandResult ReleaseFile(const Words& w) {
    auto& held = HeldFiles();
    for (size_t i = 0; i < held.size(); ++i) {
        if (lstrcmpiA(held[i].first.c_str(), Arg(w, 1).c_str()) != 0) continue;
        CloseHandle(held[i].second);
        held.erase(held.begin() + long(i));
        return Ok();
    }
    return Fail(Arg(w, 1) + " is not held");
}

const struct {
    const char* name;
    CommandResult (*run)(const Words&);
    const char* usage;
} kCommands[] = {
    {"start", Start, "start NAME PATH [ARGS] [FOLDER]      starts a program; value: process id"},
    {"attach", Attach, "attach NAME IMAGE MS                 a running program (by file name) as NAME"},
    {"wait-window", WaitWindow, "wait-window NAME CLASS MS [TITLE]    chooses a visible top-level window"},
    {"wait-hidden-window", WaitHiddenWindow,
     "wait-hidden-window NAME CLASS MS     until NAME has a hidden top-level window of CLASS"},
    {"caption", Caption, "caption NAME                         value: the chosen window's title"},
    {"foreground", Foreground,
     "foreground NAME                      value: 1 when NAME owns the foreground window"},
    {"wait-foreground", WaitForeground,
     "wait-foreground NAME MS              until NAME owns the foreground window"},
    {"activate", Activate, "activate NAME                        brings the chosen window to the front"},
    {"find", Find, "find NAME ID                         value: the control's class"},
    {"text", Text, "text NAME ID                         value: the control's text"},
    {"wide-text", WideText,
     "wide-text NAME ID                    value: the control's UTF-16 text as hex of its UTF-8"},
    {"wait-wide-text", WaitWideText,
     "wait-wide-text NAME ID HEX MS        until the control's UTF-16 text contains the UTF-8 of HEX"},
    {"enabled", Enabled, "enabled NAME ID                      value: 1 or 0"},
    {"visible", Visible, "visible NAME ID                      value: 1 or 0"},
    {"checked", Checked, "checked NAME ID                      value: 0, 1 or 2"},
    {"click", Click, "click NAME ID                        clicks a visible, enabled control"},
    {"set-text", SetText, "set-text NAME ID TEXT                replaces the control's text"},
    {"wait-text", WaitText, "wait-text NAME ID TEXT MS            until the control's text contains TEXT"},
    {"wait-either-text", WaitEitherText,
     "wait-either-text NAME ID TEXT OTHER MS until the text contains TEXT or OTHER; value: the text"},
    {"wait-checked", WaitChecked,
     "wait-checked NAME ID STATE MS        until the control's check state is STATE"},
    {"wait-enabled", WaitEnabled,
     "wait-enabled NAME ID 1|0 MS          until the control is enabled (1) or disabled (0)"},
    {"wait-control", WaitControl, "wait-control NAME ID MS              until a visible control ID exists"},
    {"wait-gone", WaitGone, "wait-gone NAME ID MS                 until no visible control ID is left"},
    {"post-close", PostClose,
     "post-close NAME                      posts WM_SYSCOMMAND/SC_CLOSE to the window"},
    {"messagebox", MessageBoxCommand,
     "messagebox NAME BUTTON MS            value: caption, detail: message; "
     "BUTTON ok|cancel|yes|no|abort|retry|ignore|ID|none"},
    {"close", Close,
     "close NAME MS                        close box, then Yes/OK to every message; value: exit code"},
    {"minimize", Minimize, "minimize NAME MS                     minimizes the chosen window"},
    {"iconic", Iconic, "iconic NAME                          value: 1 when the chosen window is minimized"},
    {"wait-exit", WaitExit,
     "wait-exit NAME MS [no-windows]       value: exit code, detail: window classes seen"},
    {"sleep", SleepCommand, "sleep MS"},
    {"dump", Dump, "dump NAME                            detail: all windows of NAME"},
    {"kill", Kill, "kill NAME                            ends NAME when it still runs"},
    {"screenshot", Screenshot,
     "screenshot NAME PATH [screen]        saves the chosen window (or the screen) as a BMP; detail: WxH"},
    {"clock", Clock, "clock NAME                           value: ms since NAME was started"},
    {"responsiveness", Responsiveness,
     "responsiveness NAME MS TEXT          WM_NULL every 10 ms until control 1000 shows TEXT; "
     "value: the longest answer in ms"},
    {"positions", Positions,
     "positions NAME ID MS TEXT            progress bar ID at every poll until control 1000 shows TEXT; "
     "value: its positions"},
    {"rect", Rect, "rect NAME ID                         value: left,top,right,bottom in its parent"},
    {"text-width", TextWidth,
     "text-width NAME ID FACE HEIGHT CHARSET value: caption width,client width in pixels, in that font"},
    {"style", Style, "style NAME ID                        value: the control's window style (hex)"},
    {"view", View, "view NAME ID                         value: first visible line,selection start,end"},
    {"keys", Keys,
     "keys CHORD...                        types keys (enter, esc, tab, shift+tab, alt+n, ...)"},
    {"focus", Focus,
     "focus NAME                           value: id of the focused control (window, none, outside)"},
    {"wait-focus", WaitFocus, "wait-focus NAME ID|any MS            until that control has the focus"},
    {"hold-file", HoldFile,
     "hold-file PATH [read]                opens the file without sharing (or read only)"},
    {"release-file", ReleaseFile, "release-file PATH                    closes a file of hold-file"},
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& words) {
    for (const auto& command : kCommands)
        if (words[0] == command.name) return command.run(words);
    return Fail("unknown command '" + words[0] + "'");
}

const char* CommandHelp() {
    static std::string help;
    if (help.empty()) {
        help = "usage: uiauto SCRIPT RESULTS\nscript lines: command and arguments separated by tabs\n";
        for (const auto& command : kCommands) help += std::string("  ") + command.usage + "\n";
    }
    return help.c_str();
}
