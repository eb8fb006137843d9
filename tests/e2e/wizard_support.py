"""What the wizard test groups share: setups built from project text into the group's Wine session,
the wizard's control ids, and the uiauto commands for screenshots and timing.

A page is recognised by the text of its first page control (1000), read from the setup itself:
uiauto reads texts with messages that the setup answers only from its message loop, so once that
text shows, the page has finished setting itself up (buttons, captions, choices) and its state can
be read at once. Texts to wait for are plain ASCII: uiauto compares the script's bytes with the
setup's texts in its code page, and the script file is written in the host's encoding.
"""
import os

import uiauto
from e2e_support import SetupTestCase, build_setup, path_from_env, without_uninstaller

# Button bar, banner and the page controls the page kinds use.
BACK, NEXT, CANCEL = 1045, 1, 2
BANNER_TITLE, BANNER_SUBTITLE = 1046, 1047
TEXT0, TEXT1 = 1000, 1001
ACCEPT, DECLINE = 1002, 1003
CURRENT_FILE, PERCENT = 1008, 1010
FIRST_LANGUAGE = 1021

SETUP_CLASS = "TovraClass"
DIALOG_CLASS = "#32770"  # the setup window of a full-screen setup is a top-level dialog


class WizardScript(uiauto.Script):
    """uiauto.Script with the commands the wizard tests add: screenshots and the clock."""

    def screenshot(self, name, windows_path, whole_screen=False):
        """Saves the chosen window as the screen shows it (or the whole screen) as a BMP file;
        detail: its size as WxH."""
        return self._add("screenshot", name, windows_path, *(["screen"] if whole_screen else []))

    def clock(self, name):
        """Value: milliseconds since the program was started."""
        return self._add("clock", name)

    def wait_page(self, name, text, timeout=uiauto.WINDOW_TIMEOUT):
        """Waits until the page whose control 1000 shows `text` is complete."""
        return self.wait_text(name, TEXT0, text, timeout)


class WizardTestCase(SetupTestCase):
    """A test group that builds its setups from project text and walks their wizards."""

    @classmethod
    def build(cls, name, project):
        """Builds C:\\e2e\\wizard\\<name>\\setup.exe from the project text; its Windows path."""
        folder = os.path.join(cls.session.root, "projects", name)
        os.makedirs(folder, exist_ok=True)
        project_path = os.path.join(folder, "project.toml")
        with open(project_path, "w", encoding="utf-8") as f:
            f.write(without_uninstaller(project))
        output = cls.session.drive_c("e2e", "wizard", name, "setup.exe")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        result = build_setup(project_path, "-o", output, "--engine", path_from_env("TOVRA_ENGINE"))
        if result.returncode != 0:
            raise AssertionError("the builder refused %s:\n%s%s" % (name, result.stdout, result.stderr))
        return cls.session.c_path("e2e", "wizard", name, "setup.exe")

    def started(self, path, window_class=SETUP_CLASS, first_page=None):
        """A script that starts the setup, chooses its window and waits for the first page."""
        s = WizardScript()
        s.start("setup", path)
        s.wait_window("setup", window_class)
        if first_page is not None:
            s.wait_page("setup", first_page)
        return s
