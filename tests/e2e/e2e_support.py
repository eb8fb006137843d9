"""What every end-to-end test group shares: the paths CTest passes in, one Wine session per
group, placing files on the session's drive C:, and the usual ways of running a setup.

CTest passes the paths by environment:
    TOVRA_BUILDER         the builder, tovra-build
    TOVRA_ENGINE          the engine image, setup-engine.exe
    TOVRA_UIAUTO          uiauto.exe
    TOVRA_UIAUTO_FIXTURE  uiauto_fixture.exe (the window of uiauto's own tests)
    TOVRA_PLANTED         the folder with planted.dll and load_library_probe.exe
    TOVRA_OBJDUMP         the mingw objdump (the engine's import table)
    TOVRA_HARNESS         tests/harness (winesession.py)
    TOVRA_COMPONENTS      the folder with component.dll, font_listener.exe and test_library.tlb
"""
import contextlib
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.environ.get("TOVRA_HARNESS") or
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from winesession import WineSession  # noqa: E402

import uiauto  # noqa: E402


@contextlib.contextmanager
def locale_environment(locale):
    """LANG and LC_ALL set to `locale` while the block runs: a Wine session started inside it
    takes its ANSI code page from that locale, and keeps it for all its programs."""
    saved = {name: os.environ.get(name) for name in ("LANG", "LC_ALL")}
    os.environ["LANG"] = os.environ["LC_ALL"] = locale
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def path_from_env(name):
    path = os.environ.get(name)
    if not path:
        raise unittest.SkipTest("%s is not set: run the end-to-end tests through CTest" % name)
    return path


def engine_image():
    """The bytes of the engine image."""
    with open(path_from_env("TOVRA_ENGINE"), "rb") as f:
        return f.read()


def builder_path():
    path = path_from_env("TOVRA_BUILDER")
    if not os.path.exists(path):
        raise AssertionError("the builder has not been built: %s" % path)
    return path


def without_uninstaller(project):
    """The project text with `uninstaller = false` unless it names an uninstaller: the builder's
    own would add a file entry (and its bytes) that these tests do not count on."""
    if re.search(r"^\s*uninstaller\s*=", project, re.M):
        return project
    if re.search(r"^\[setup\][ \t]*$", project, re.M):
        return re.sub(r"^\[setup\][ \t]*$", "[setup]\nuninstaller = false", project, count=1, flags=re.M)
    return "[setup]\nuninstaller = false\n" + project


def build_setup(project_path, *extra):
    """Runs `tovra-build build PROJECT --quiet ...`; returns the CompletedProcess."""
    return subprocess.run([builder_path(), "build", project_path, "--quiet"] + list(extra),
                          capture_output=True, text=True, timeout=300)


class SetupTestCase(unittest.TestCase):
    """A test group with its own Wine session (made once for the class)."""

    session_name = "e2e"

    @classmethod
    def setUpClass(cls):
        cls.uiauto_exe = path_from_env("TOVRA_UIAUTO")
        cls.session = WineSession(cls.session_name, keep_server=True, virtual_desktop=True)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    # -- files -------------------------------------------------------------------------------
    def place(self, relative, data):
        """Writes `data` to C:\\e2e\\<relative> (backslashes separate folders); returns the
        Windows path."""
        parts = ["e2e"] + relative.split("\\")
        unix_path = self.session.drive_c(*parts)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, "wb") as f:
            f.write(data)
        return self.session.c_path(*parts)

    def unix_path(self, relative):
        return self.session.drive_c(*(["e2e"] + relative.split("\\")))

    # -- running -----------------------------------------------------------------------------
    def run_script(self, script):
        """Runs a uiauto script and fails the test (with the transcript) when a command failed."""
        return uiauto.run(self.session, self.uiauto_exe, script).check()

    def start_and_close(self, path, args=""):
        """Starts a setup, waits for its window and closes it. Returns (caption, exit code)."""
        s = uiauto.Script()
        s.start("setup", path, args)
        s.wait_window("setup")
        caption = s.caption("setup")
        code = s.close("setup")
        r = self.run_script(s)
        return r.value(caption), r.exit_code(code)

    def exit_code_without_window(self, path, args=""):
        """Starts a setup that must end by itself without showing any window; its exit code."""
        s = uiauto.Script()
        s.start("setup", path, args)
        code = s.wait_exit("setup", no_windows=True)
        return self.run_script(s).exit_code(code)
