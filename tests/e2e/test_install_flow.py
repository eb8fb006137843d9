"""A whole installation through the wizard: welcome, folder (created on request), confirmation,
progress and finish. Every folder kind puts its file where it belongs, with the file times and
read-only flags the project asked for. InstallBeforeFinish installs between the folder page and
the finish page without a progress page."""
import os
import time
import unittest

from flow_support import FOLDER_EDIT, LAUNCH_CHECK, SOURCE_TIME, TEXT2, TEXT3, VIEW_BUTTON, FlowTestCase
from wizard_support import NEXT, TEXT0, TEXT1

TEXTS = '''
[language.texts]
messages = { 0 = "Flow Setup", 6 = "Create the folder?", 31 = "Damaged data.", 35 = "Required file missing." }
welcome = { 2 = "Welcome page" }
folder = { 2 = "Folder page" }
confirmation = { 2 = "Confirmation page" }
progress = { 2 = "Progress page" }
finish = { 2 = "Finish page", 3 = "All done.", 4 = "Click Next to close.", 5 = "Failed: %s" }
'''

# One file of each folder kind. The windows, temp, install and custom kinds use only the file name
# of their destination; install-relative, documents and appdata keep its folders.
FILES_TOML = '''
[[file]]
source = "files/app.bin"
destination = "app.bin"

[[file]]
source = "files/tree"
destination = "data"

[[file]]
source = "files/win.ini"
destination = 'ignored\\flowwin.ini'
folder = "windows"

[[file]]
source = "files/temp.txt"
destination = "flowtemp.txt"
folder = "temp"

[[file]]
source = "files/flat.txt"
destination = 'ignored\\flat.txt'
folder = "install"

[[file]]
source = "files/tool.dll"
destination = "tool.dll"
folder = "custom"
custom_folder = '#InstallDir#\\custom\\bin'

[[file]]
source = "files/notes.txt"
destination = 'Flow\\notes.txt'
folder = "documents"

[[file]]
source = "files/state.cfg"
destination = 'Flow\\state.cfg'
folder = "appdata"

[[file]]
source = "files/readonly.txt"
destination = "readonly.txt"
options = ["MakeReadOnly"]

[[file]]
source = "files/notimes.txt"
destination = "notimes.txt"
times = false
'''

SOURCES = {
    "files/app.bin": bytes(range(256)) * 300,
    "files/tree/a.txt": b"tree a",
    "files/tree/sub/b.txt": b"tree b",
    "files/tree/sub/deeper/c.txt": b"tree c",
    "files/win.ini": b"[flow]\r\nkind=windows\r\n",
    "files/temp.txt": b"temporary",
    "files/flat.txt": b"flat",
    "files/tool.dll": b"MZ not really a library",
    "files/notes.txt": b"notes in the documents",
    "files/state.cfg": b"state in the application data",
    "files/readonly.txt": b"do not change me",
    "files/notimes.txt": b"no stored times",
}

FULL = '''
[setup]
name = "Flow"

[[language]]
title = "Flow"
default_folder = 'C:\\e2e\\flow\\Program\\Flow'
pages = ["welcome", "folder", "confirmation", "progress", "finish"]
flags = ["FolderEditable"]
''' + TEXTS + FILES_TOML

# The same files without a progress page: welcome, folder, finish, with and without
# InstallBeforeFinish.
SHORT = '''
[setup]
name = "Short"

[[language]]
title = "Short"
default_folder = 'C:\\e2e\\short\\default'
pages = ["welcome", "folder", "finish"]
flags = ["FolderEditable"]
flags2 = FLAGS2
''' + TEXTS + '''
[[file]]
source = "files/app.bin"
destination = "app.bin"

[[file]]
source = "files/tree"
destination = "data"
'''


class InstallFlow(FlowTestCase):
    session_name = "e2e-install-flow"

    @classmethod
    def prepare(cls):
        cls.full = cls.build_with_files("full", FULL, SOURCES)
        cls.short = {}
        for name, flags2 in [("before", '["InstallBeforeFinish"]'), ("plain", "[]")]:
            cls.short[name] = cls.build_with_files("short-" + name, SHORT.replace("FLAGS2", flags2),
                                                   SOURCES)
        cls.short["before-damaged"] = cls.damaged_copy("short-before", "short-before-damaged", "app.bin")
        unstartable = SHORT.replace("FLAGS2", '["InstallBeforeFinish"]').replace('"folder", ', "")
        unstartable = unstartable.replace('name = "Short"', "name = \"Short\"\nrequired_path = 'C:\\nowhere\\*.key'")
        cls.unstartable = cls.build_with_files("short-unstartable", unstartable, SOURCES)

    def walk_to_folder_page(self, setup):
        s = self.started(setup, first_page="Welcome page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Folder page")
        return s

    def test_full_installation_places_every_folder_kind(self):
        target = self.session.drive_c("e2e", "flow", "Program", "Flow")
        started = time.time()
        s = self.walk_to_folder_page(self.full)
        s.click("setup", NEXT)
        question = s.messagebox("setup", "yes")
        s.wait_page("setup", "Confirmation page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Finish page", timeout=60000)
        texts = [s.text("setup", c) for c in (TEXT0, TEXT1, TEXT2, TEXT3)]
        offers = [s.visible("setup", c) for c in (VIEW_BUTTON, LAUNCH_CHECK)]
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)

        self.assertEqual(r.detail(question), "Create the folder?")
        self.assertEqual([r.value(t) for t in texts], ["Finish page", "All done.", "Click Next to close.", ""])
        self.assertEqual([r.value(v) for v in offers], ["0", "0"], "neither OfferView nor OfferRun")
        self.assertEqual(r.exit_code(code), 0)

        windows = self.session.drive_c("windows")
        places = {
            "files/app.bin": os.path.join(target, "app.bin"),
            "files/tree/a.txt": os.path.join(target, "data", "a.txt"),
            "files/tree/sub/b.txt": os.path.join(target, "data", "sub", "b.txt"),
            "files/tree/sub/deeper/c.txt": os.path.join(target, "data", "sub", "deeper", "c.txt"),
            "files/win.ini": os.path.join(windows, "flowwin.ini"),
            "files/temp.txt": self.user_folder("Temp", "flowtemp.txt"),
            "files/flat.txt": os.path.join(target, "flat.txt"),
            "files/tool.dll": os.path.join(target, "custom", "bin", "tool.dll"),
            "files/notes.txt": self.user_folder("Documents", "Flow", "notes.txt"),
            "files/state.cfg": self.user_folder("AppData", "Roaming", "Flow", "state.cfg"),
            "files/readonly.txt": os.path.join(target, "readonly.txt"),
            "files/notimes.txt": os.path.join(target, "notimes.txt"),
        }
        for source, place in places.items():
            with self.subTest(source):
                # The time first: reading the file could move its access time.
                if os.path.exists(place):
                    written = os.stat(place).st_mtime
                    if source == "files/notimes.txt":
                        self.assertGreaterEqual(written, started - 5, "a file without stored times is written now")
                    else:
                        self.assertEqual(written, SOURCE_TIME, "the stored last-write time")
                self.assertContent(place, SOURCES[source])
                writable = os.stat(place).st_mode & 0o222
                self.assertEqual(not writable, source == "files/readonly.txt", "read-only only with MakeReadOnly")
        self.assertFalse(os.path.exists(os.path.join(windows, "ignored")), "the windows kind keeps only the name")
        self.assertFalse(os.path.exists(os.path.join(target, "ignored")), "the install kind keeps only the name")
        self.assertEqual(self.temporaries(target, windows, self.user_folder()), [])

    def test_install_before_finish_installs_without_a_progress_page(self):
        # (setup, finish page's first text, files installed)
        cases = [
            ("before", "Finish page", True),
            ("plain", "Finish page", False),
            ("before-damaged", "Failed: app.bin: Damaged data. (error 11FD)", False),
        ]
        for name, finish, installed in cases:
            with self.subTest(name):
                target = self.session.drive_c("e2e", "short", name)
                s = self.walk_to_folder_page(self.short[name])
                s.set_text("setup", FOLDER_EDIT, self.session.c_path("e2e", "short", name))
                s.click("setup", NEXT)
                s.messagebox("setup", "yes")
                s.wait_text("setup", TEXT0, finish.split(":")[0], timeout=60000)
                shown = s.text("setup", TEXT0)
                s.click("setup", NEXT)
                code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual(r.value(shown), finish)
                self.assertEqual(r.exit_code(code), 31 if name == "before-damaged" else 0)
                self.assertEqual(os.path.exists(os.path.join(target, "data", "sub", "b.txt")), installed)
                self.assertEqual(self.temporaries(target), [])
                if name == "before-damaged":
                    self.assertFalse(os.path.exists(os.path.join(target, "app.bin")))


    def test_install_before_finish_that_cannot_start(self):
        # Welcome, finish: the run cannot begin (its required file is missing); the finish page
        # still follows and reports why.
        s = self.started(self.unstartable, first_page="Welcome page")
        s.click("setup", NEXT)
        s.wait_text("setup", TEXT0, "Failed")
        shown = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(shown), "Failed: Required file missing.")
        self.assertEqual(r.exit_code(code), 35)
        self.assertFalse(os.path.exists(self.session.drive_c("e2e", "short", "default")))

if __name__ == "__main__":
    unittest.main()
