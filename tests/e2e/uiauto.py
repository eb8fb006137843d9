"""The Python side of uiauto.exe: a script is built with method calls, each of which returns a
handle, and the results are looked up by those handles after the run.

    script = Script()
    script.start("setup", r"C:\\e2e\\setup.exe")
    script.wait_window("setup")
    caption = script.caption("setup")
    code = script.close("setup")
    results = run(session, uiauto_exe, script)
    results.check()
    results.value(caption), results.exit_code(code)

Walking a wizard: controls are found by id anywhere inside the chosen window (the button bar's
Back 1045, Next 1 and Cancel 2, the banner's title 1046, a page's controls from 1000). A click
returns at once, so wait for what it changes:

    script.wait_text("setup", 1046, "Destination folder")
    script.set_text("setup", 1001, r"C:\Target")
    script.click("setup", 1)
    script.messagebox("setup", "yes")      # the folder does not exist: create it?
    script.wait_text("setup", 1046, "Ready to install")

Times are in milliseconds. A command that fails stops the script; uiauto then ends every program
it started, so a run never outlives its script.
"""
import os
import subprocess

WINDOW_TIMEOUT = 20000
EXIT_TIMEOUT = 30000


class Script:
    def __init__(self):
        self.lines = []
        self.waiting_ms = 0  # the sum of all waits, to bound the whole run

    def _add(self, *words, wait=0):
        words = [str(w) for w in words]
        for w in words:
            if "\t" in w or "\n" in w or "\r" in w:
                raise ValueError("uiauto arguments cannot hold tabs or line breaks: %r" % w)
        self.lines.append("\t".join(words))
        self.waiting_ms += wait
        return len(self.lines)  # the line number, which uiauto reports back

    # -- programs ----------------------------------------------------------------------------
    def start(self, name, path, args="", folder=""):
        """Starts a program; `folder` is its current folder (default: the program's own)."""
        return self._add("start", name, path, args, folder)

    def attach(self, name, image, timeout=WINDOW_TIMEOUT):
        """Takes a program that runs already (started by another, such as a setup's relaunched
        copy), found by its file name, as `name`; value: its process id."""
        return self._add("attach", name, image, timeout, wait=timeout)

    def wait_exit(self, name, timeout=EXIT_TIMEOUT, no_windows=False):
        """Value: the exit code; detail: classes of the windows seen. With `no_windows` the wait
        fails as soon as the program shows any window."""
        words = ["wait-exit", name, timeout] + (["no-windows"] if no_windows else [])
        return self._add(*words, wait=timeout)

    def kill(self, name):
        return self._add("kill", name)

    def clock(self, name):
        """Value: milliseconds since the program was started."""
        return self._add("clock", name)

    # -- windows -----------------------------------------------------------------------------
    def wait_window(self, name, window_class="TovraClass", timeout=WINDOW_TIMEOUT, title=None):
        """Chooses the program's visible top-level window of that class (and title)."""
        words = ["wait-window", name, window_class, timeout] + ([title] if title is not None else [])
        return self._add(*words, wait=timeout)

    def wait_hidden_window(self, name, window_class="TovraClass", timeout=WINDOW_TIMEOUT):
        """Waits for a top-level window of the class that the program has but does not show (the
        chosen window stays as it was)."""
        return self._add("wait-hidden-window", name, window_class, timeout, wait=timeout)

    def caption(self, name):
        return self._add("caption", name)

    def foreground(self, name):
        """Value "1" when the foreground window belongs to the program; detail: that window."""
        return self._add("foreground", name)

    def wait_foreground(self, name, timeout=WINDOW_TIMEOUT):
        return self._add("wait-foreground", name, timeout, wait=timeout)

    # -- keyboard ----------------------------------------------------------------------------
    def keys(self, *chords):
        """Types key chords through SendInput ("enter", "esc", "tab", "shift+tab", "alt+n"): they
        reach whatever control has the focus in the foreground window, as typed keys do."""
        return self._add("keys", *chords)

    def focus(self, name):
        """Value: the id of the control of the chosen window that has the keyboard focus ("window"
        for the window itself, "none", or "outside" it); detail: the focused and active windows."""
        return self._add("focus", name)

    def wait_focus(self, name, control_id="any", timeout=5000):
        """Waits until the control `control_id` (any control with "any") of the chosen window has
        the focus; value: its id."""
        return self._add("wait-focus", name, control_id, timeout, wait=timeout)

    def activate(self, name):
        """Brings the chosen window to the front, as the taskbar or Alt+Tab would."""
        return self._add("activate", name)

    def minimize(self, name, timeout=WINDOW_TIMEOUT):
        return self._add("minimize", name, timeout, wait=timeout)

    def iconic(self, name):
        return self._add("iconic", name)

    def post_close(self, name):
        """The close box: WM_SYSCOMMAND/SC_CLOSE to the chosen window."""
        return self._add("post-close", name)

    def close(self, name, timeout=EXIT_TIMEOUT):
        """The close box, then Yes or OK to every message, until the program ends. Value: exit
        code; detail: the messages answered."""
        return self._add("close", name, timeout, wait=timeout)

    def messagebox(self, name, button="ok", timeout=WINDOW_TIMEOUT):
        """Waits for a message box; value: its caption, detail: its message. Presses `button`
        (ok, cancel, yes, no, abort, retry, ignore, a control id, or none)."""
        return self._add("messagebox", name, button, timeout, wait=timeout)

    def dump(self, name):
        return self._add("dump", name)

    # -- controls of the chosen window -------------------------------------------------------
    def find(self, name, control_id):
        return self._add("find", name, control_id)

    def text(self, name, control_id):
        return self._add("text", name, control_id)

    def wide_text(self, name, control_id):
        """Value: the control's text read with GetWindowTextW, as hex of its UTF-8 (decode it
        with wide_value); detail: whether the control is a Unicode window."""
        return self._add("wide-text", name, control_id)

    def enabled(self, name, control_id):
        return self._add("enabled", name, control_id)

    def visible(self, name, control_id):
        return self._add("visible", name, control_id)

    def checked(self, name, control_id):
        return self._add("checked", name, control_id)

    def click(self, name, control_id):
        """Clicks a visible, enabled control; returns at once (wait for the effect)."""
        return self._add("click", name, control_id)

    def set_text(self, name, control_id, text):
        return self._add("set-text", name, control_id, text)

    def wait_text(self, name, control_id, text, timeout=WINDOW_TIMEOUT):
        return self._add("wait-text", name, control_id, text, timeout, wait=timeout)

    def wait_either_text(self, name, control_id, text, other, timeout=WINDOW_TIMEOUT):
        """Until the control shows `text` or `other`; value: the text shown."""
        return self._add("wait-either-text", name, control_id, text, other, timeout, wait=timeout)

    def wait_wide_text(self, name, control_id, text, timeout=WINDOW_TIMEOUT):
        """wait_text for a text in any script: compared with the control's UTF-16 text."""
        return self._add("wait-wide-text", name, control_id, text.encode("utf-8").hex(), timeout, wait=timeout)

    def wait_checked(self, name, control_id, state, timeout=WINDOW_TIMEOUT):
        return self._add("wait-checked", name, control_id, state, timeout, wait=timeout)

    def wait_enabled(self, name, control_id, enabled=True, timeout=WINDOW_TIMEOUT):
        return self._add("wait-enabled", name, control_id, 1 if enabled else 0, timeout, wait=timeout)

    def wait_control(self, name, control_id, timeout=WINDOW_TIMEOUT):
        return self._add("wait-control", name, control_id, timeout, wait=timeout)

    def wait_gone(self, name, control_id, timeout=WINDOW_TIMEOUT):
        """Waits until no visible control with the id is left (the page that held it went)."""
        return self._add("wait-gone", name, control_id, timeout, wait=timeout)

    def sleep(self, ms):
        return self._add("sleep", ms, wait=ms)

    def positions(self, name, control_id, text, timeout=WINDOW_TIMEOUT):
        """Value: the positions progress bar `control_id` took, each that differs from the one
        before, parted by commas, until control 1000 shows `text`."""
        return self._add("positions", name, control_id, timeout, text, wait=timeout)

    def rect(self, name, control_id):
        """Value: "left,top,right,bottom" of the control in its parent's client area."""
        return self._add("rect", name, control_id)

    def text_width(self, name, control_id, face, height, charset):
        """Value: "caption width,client width" in pixels, the caption drawn in the font of that
        face, LOGFONT height and character set (as the setup makes its dialog font from its
        layout), without the "&" of an access key."""
        return self._add("text-width", name, control_id, face, height, charset)

    def style(self, name, control_id):
        """Value: the control's window style as "0x%08X"."""
        return self._add("style", name, control_id)

    def view(self, name, control_id):
        """Value: "first visible line,selection start,selection end" of an edit or rich text
        control (positions up to 65,535)."""
        return self._add("view", name, control_id)

    # -- files -------------------------------------------------------------------------------
    def hold_file(self, path, share=None):
        """Keeps the file open until release_file or the end of the script, as a program that
        uses it would: no other program may open it, or with share="read" others may only read it."""
        return self._add(*(["hold-file", path] + ([share] if share else [])))

    def release_file(self, path):
        return self._add("release-file", path)


class Result:
    def __init__(self, number, ok, command, value, detail):
        self.number, self.ok, self.command, self.value, self.detail = number, ok, command, value, detail

    def __repr__(self):
        state = "ok" if self.ok else "FAIL"
        return "%d %s %s %r %r" % (self.number, state, self.command, self.value, self.detail)


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class UiautoError(AssertionError):
    pass


class Results:
    def __init__(self, script, results, complete):
        self.script = script
        self.results = {r.number: r for r in results}
        self.complete = complete  # uiauto wrote its end line

    def failure(self):
        """The failed command, or None."""
        for r in self.results.values():
            if not r.ok:
                return r
        return None

    def transcript(self):
        lines = []
        for number, line in enumerate(self.script.lines, 1):
            r = self.results.get(number)
            state = "not run" if r is None else ("ok" if r.ok else "FAILED")
            lines.append("%3d %-7s %s" % (number, state, line.replace("\t", " | ")))
            if r is not None and (r.value or r.detail):
                lines.append("            -> %r" % r.value)
                for detail_line in r.detail.splitlines():
                    lines.append("               " + detail_line)
        if not self.complete:
            lines.append("(uiauto did not finish its results)")
        return "\n".join(lines)

    def check(self):
        """Raises with the whole transcript when a command failed or uiauto did not finish."""
        if self.failure() is not None or not self.complete:
            raise UiautoError("uiauto script failed:\n" + self.transcript())
        return self

    def __getitem__(self, handle):
        if handle not in self.results:
            raise UiautoError("line %d was not run:\n%s" % (handle, self.transcript()))
        return self.results[handle]

    def value(self, handle):
        return self[handle].value

    def detail(self, handle):
        return self[handle].detail

    def wide_value(self, handle):
        """The text of a wide_text command."""
        return bytes.fromhex(self[handle].value).decode("utf-8")

    def exit_code(self, handle):
        return int(self[handle].value)


_run_counter = [0]


def run(session, uiauto_exe, script):
    """Runs the script in the Wine session and returns its Results (not checked)."""
    _run_counter[0] += 1
    base = os.path.join(session.root, "uiauto-%d" % _run_counter[0])
    with open(base + ".script", "w", newline="\n") as f:
        f.write("\n".join(script.lines) + "\n")
    results_path = base + ".results"
    timeout = script.waiting_ms / 1000.0 + 60
    with open(base + ".log", "wb") as log:
        process = session.popen([uiauto_exe, session.windows_path(base + ".script"),
                                 session.windows_path(results_path)], stdout=log, stderr=subprocess.STDOUT)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    results, complete = [], False
    if os.path.exists(results_path):
        with open(results_path, encoding="latin-1", newline="\n") as f:
            for line in f.read().split("\n"):
                fields = line.split("\t")
                if fields[0] == "end":
                    complete = True
                elif len(fields) == 5:
                    results.append(Result(int(fields[0]), fields[1] == "ok", fields[2], _unescape(fields[3]),
                                          _unescape(fields[4])))
    return Results(script, results, complete)
