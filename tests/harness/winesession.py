"""Private Wine prefixes and headless displays for the tests.

A template prefix is made once per build tree (wineboot takes ~15 s) and copied for every
session, so tests never share registry or files. Each session gets its own Xvfb display unless
TOVRA_DISPLAY names one to use (for watching tests on a real display).
"""
import fcntl
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

WINE_ENV = {
    "WINEDEBUG": "-all",
    # Wine would otherwise try to download Mono and Gecko, which fails on these machines.
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
    "WINEARCH": "win32",
}


def cache_dir():
    """Where the template prefix lives: TOVRA_WINE_CACHE, else a folder in the system temp."""
    path = os.environ.get("TOVRA_WINE_CACHE") or os.path.join(tempfile.gettempdir(), "tovra-wine-cache")
    os.makedirs(path, exist_ok=True)
    return path


def _wine_env(prefix, display=None):
    env = dict(os.environ)
    env.update(WINE_ENV)
    env["WINEPREFIX"] = prefix
    if display:
        env["DISPLAY"] = display
    return env


# Marks a finished template; its name changes whenever the way templates are made changes, so
# that an older cached template is made afresh.
TEMPLATE_READY = ".ready-2"


def template_prefix():
    """Path of the ready-made template prefix, creating it on first use (under a file lock)."""
    base = cache_dir()
    template = os.path.join(base, "template")
    with open(os.path.join(base, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(template, TEMPLATE_READY)):
            shutil.rmtree(template, ignore_errors=True)
            env = _wine_env(template)
            env.pop("DISPLAY", None)
            subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            subprocess.run(["wineserver", "-w"], env=env, timeout=300)
            _keep_user_folders_inside(template)
            open(os.path.join(template, TEMPLATE_READY), "w").close()
    return template


def _keep_user_folders_inside(prefix):
    """wineboot links the user's Desktop, Documents and the like to the Unix home folder; a test
    that installs there would write outside its prefix. They become plain folders of the prefix."""
    users = os.path.join(prefix, "drive_c", "users")
    for user in os.listdir(users) if os.path.isdir(users) else []:
        home = os.path.join(users, user)
        for name in os.listdir(home):
            path = os.path.join(home, name)
            if os.path.islink(path):
                os.unlink(path)
                os.makedirs(path)


def _start_xvfb(width, height):
    """Starts an Xvfb on a display number it finds free itself (-displayfd) and returns the
    process and the display (":n"), or (None, None). Choosing the number here by looking for
    free lock files raced with other sessions starting at the same moment: two could settle on
    one display, and the one whose Xvfb lost kept using the other's until that session ended."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                             "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.time()))
        if not ready:
            break
        chunk = os.read(read_end, 16)
        if not chunk:  # Xvfb ended without a display
            break
        number += chunk
    os.close(read_end)
    if not number.endswith(b"\n") or xvfb.poll() is not None:
        xvfb.kill()
        xvfb.wait()
        return None, None
    return xvfb, ":%d" % int(number)


# A crashing program would otherwise wait for the user in winedbg's crash dialog, and the test
# would hang until its timeout; with the dialog off it ends at once with its exception code.
_NO_CRASH_DIALOG = r"""
[Software\\Wine\\WineDbg] 1700000000
"ShowCrashDialog"=dword:00000000
"""


# Every program of the session in one Wine virtual desktop the size of the display. Without a
# window manager, Wine's X11 driver waits 2 s for each hidden window to be withdrawn and draws
# no captions; in its own desktop Wine manages windows, frames and activation itself.
_VIRTUAL_DESKTOP = r"""
[Software\\Wine\\Explorer] 1700000000
"Desktop"="Default"

[Software\\Wine\\Explorer\\Desktops] 1700000000
"Default"="%dx%d"
"""


class WineSession:
    """One private prefix (a copy of the template) and one display. Use as a context manager.

    keep_server: keep the session's wineserver (and so Wine's own services) running between
    programs until close(), instead of restarting them for every program after 3 s of idleness;
    for sessions that run many short programs one after another.
    virtual_desktop: run the session's programs in a Wine virtual desktop (see above).
    """

    def __init__(self, name="test", width=1024, height=768, keep_server=False, virtual_desktop=False):
        self.root = tempfile.mkdtemp(prefix="tovra-%s-" % name)
        self.prefix = os.path.join(self.root, "prefix")
        shutil.copytree(template_prefix(), self.prefix, symlinks=True)
        with open(os.path.join(self.prefix, "user.reg"), "a") as user_reg:
            user_reg.write(_NO_CRASH_DIALOG)
            if virtual_desktop:
                user_reg.write(_VIRTUAL_DESKTOP % (width, height))
        self.xvfb = None
        self.display = os.environ.get("TOVRA_DISPLAY")
        if not self.display:
            for _ in range(3):
                self.xvfb, self.display = _start_xvfb(width, height)
                if self.display:
                    break
            if not self.display:
                raise RuntimeError("Xvfb did not start")
        self.env = _wine_env(self.prefix, self.display)
        if keep_server:
            # Ended by close() through `wineserver -k` like every other Wine process here.
            subprocess.run(["wineserver", "-p"], env=self.env, timeout=60)

    # -- paths -------------------------------------------------------------------------------
    def drive_c(self, *parts):
        """Unix path of a file on the session's drive C:."""
        return os.path.join(self.prefix, "drive_c", *parts)

    def windows_path(self, unix_path):
        """Windows path (Z: drive) of a Unix path."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def c_path(self, *parts):
        """Windows path on drive C: of the file that drive_c(*parts) names on the Unix side."""
        return "C:\\" + "\\".join(parts)

    # -- running -----------------------------------------------------------------------------
    def popen(self, args, **kwargs):
        """Starts `wine args...` in the session; the caller waits."""
        return subprocess.Popen(["wine"] + list(args), env=self.env, **kwargs)

    def run(self, args, timeout=120):
        """Runs `wine args...` and returns the exit status as Wine reports it (low 8 bits)."""
        p = self.popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            p.kill()
            raise

    def reg(self, *args):
        """Runs Wine's reg.exe with the arguments; returns (exit status, output)."""
        p = subprocess.run(["wine", "reg"] + list(args), env=self.env, capture_output=True, text=True, timeout=120)
        return p.returncode, p.stdout

    def wait_idle(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        if self.xvfb:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if not os.environ.get("TOVRA_KEEP_PREFIX"):
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
