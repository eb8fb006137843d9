"""Installations without rollback that fail or are cancelled, under Wine: a damaged stream, a file
missing beside the setup, a full disk, and Cancel on the progress page. Every time, files placed
before stay, files that were there before keep their content, and no temporary file is left beside
a target. (test_install_rollback has the same failures with rollback.)"""
import os
import random
import shutil
import unittest

from flow_support import FOLDER_EDIT, FlowTestCase
from wizard_support import CANCEL, NEXT, PERCENT, TEXT0, WizardScript

MB = 1048576

TEXTS = '''
[language.texts]
messages = { 0 = "Fail Setup", 6 = "", 10 = "In use: %s", 11 = "Too little space. Install anyway?", 13 = "Stop installing?", 14 = "Leave?", 15 = "Not completed.", 19 = "Cannot write %s.", 20 = "Disk full.", 31 = "Damaged data.", 35 = "Required file missing." }
buttons = { 5 = "Stop" }
folder = { 2 = "Folder page" }
progress = { 2 = "Progress page" }
finish = { 2 = "Finish page", 5 = "Failed: %s" }
'''


def project(name, folder, files, pages='["progress", "finish"]'):
    # Without rollback: these runs show what the base format's engine leaves behind.
    text = '''
[setup]
name = "%s"
rollback = false

[[language]]
title = "Fail"
default_folder = '%s'
pages = %s
''' % (name, folder, pages) + TEXTS
    for entry in files:
        text += "\n[[file]]\n" + entry + "\n"
    return text


def noise(size, seed):
    """Bytes that do not compress, the same on every run."""
    return random.Random(seed).randbytes(size)


# two.bin: noise repeated, which both methods shrink (content that does not shrink is stored as
# zlib, and the bzip2 case needs a bzip2 stream).
CORRUPT_SOURCES = {"files/one.txt": b"one", "files/two.bin": noise(20000, 2) * 5, "files/three.txt": b"three",
                   "files/shared.dll": b"new shared"}
# A shared system file waits for the end of the run, so a failure must remove its temporary file.
SHARED = 'source = "files/shared.dll"\ndestination = "flowshared.dll"\nfolder = "shared-system"'
CORRUPT = project("Corrupt", r"C:\e2e\fail\corrupt", [
    'source = "files/one.txt"\ndestination = "one.txt"',
    SHARED,
    'source = "files/two.bin"\ndestination = "two.bin"',
    'source = "files/three.txt"\ndestination = "three.txt"',
])

CORRUPT_BZIP2 = CORRUPT.replace('destination = "two.bin"', 'destination = "two.bin"\ncompression = "bzip2"')

MISSING = project("Missing", r"C:\e2e\fail\missing", [
    'source = "files/one.txt"\ndestination = "one.txt"',
    'destination = "beside.txt"\nflags = ["CopyFromSource"]',
])

FULL_DRIVE_SIZE = MB
FULL_SOURCES = {"files/small.txt": b"small", "files/big.bin": noise(2 * MB, 3)}
FULL = project("Full", r"T:\App", [
    'source = "files/small.txt"\ndestination = "small.txt"',
    'source = "files/big.bin"\ndestination = "big.bin"',
], pages='["folder", "progress", "finish"]')

# Enough data that the run is still going when Cancel is clicked, after a shared system file
# (placed at the end of the run) and, in the locked variant, a file with LockCancel.
SLOW_COUNT = 40
# Noise repeated, compressed with bzip2: the data is decoded (slow enough to be cancelled), not
# stored as it is, which a faster engine copies before the click arrives.
SLOW_SOURCES = {"files/slow/%02d.bin" % i: noise(MB // 8, 100 + i) * 4 for i in range(SLOW_COUNT)}
SLOW_SOURCES["files/shared.dll"] = b"new shared"
SLOW_SOURCES["files/lock.txt"] = b"lock"
SLOW_FILES = 'source = "files/slow"\ndestination = ""\ncompression = "bzip2"'
SLOW = project("Slow", r"C:\e2e\fail\slow", [SHARED, SLOW_FILES])
BEFORE = project("Before", r"C:\e2e\fail\before", [SHARED, SLOW_FILES],
                 pages='["folder", "finish"]')
BEFORE = BEFORE.replace("[language.texts]", 'flags2 = ["InstallBeforeFinish"]\n[language.texts]')
LOCKED = project("Locked", r"C:\e2e\fail\locked", [
    'source = "files/lock.txt"\ndestination = "lock.txt"\nflags = ["LockCancel"]', SHARED,
    SLOW_FILES])

# The checks of the folder page, made by the run itself when there is no folder page.
CHECKED_SOURCES = {"files/used.txt": b"used", "files/big.bin": bytes(2 * MB)}
CHECKED = {
    "in-use": ('[setup]', 'source = "files/used.txt"\ndestination = "used.txt"\nflags = ["CheckInUse"]'),
    "space": ('[setup]', 'source = "files/big.bin"\ndestination = "big.bin"'),
    "required": ("[setup]\nrequired_path = 'C:\\e2e\\nowhere\\*.key'",
                 'source = "files/used.txt"\ndestination = "used.txt"'),
}


class InstallFailures(FlowTestCase):
    session_name = "e2e-install-failures"

    @classmethod
    def prepare(cls):
        cls.corrupt = cls.build_with_files("corrupt", CORRUPT, CORRUPT_SOURCES)
        cls.build_with_files("corrupt-bzip2", CORRUPT_BZIP2, CORRUPT_SOURCES)
        cls.corrupt = {"zlib": cls.damaged_copy("corrupt", "corrupt-damaged", "two.bin"),
                       "bzip2": cls.damaged_copy("corrupt-bzip2", "corrupt-bzip2-damaged", "two.bin")}
        cls.missing = cls.build_with_files("missing", MISSING, CORRUPT_SOURCES)
        cls.full = cls.build_with_files("full", FULL, FULL_SOURCES)
        cls.slow = cls.build_with_files("slow", SLOW, SLOW_SOURCES)
        cls.locked = cls.build_with_files("locked", LOCKED, SLOW_SOURCES)
        cls.before = cls.build_with_files("before", BEFORE, SLOW_SOURCES)
        cls.checked = {}
        for name, (setup, entry) in CHECKED.items():
            folder = r"T:\Checked" if name == "space" else "C:\\e2e\\fail\\" + name
            text = project("Checked", folder, [entry]).replace("[setup]", setup, 1)
            cls.checked[name] = cls.build_with_files("checked-" + name, text, CHECKED_SOURCES)
        cls.drive = cls.small_drive("t", FULL_DRIVE_SIZE)

    def run_to_finish(self, setup, walk=None):
        """Starts the setup, lets `walk` take it to the progress page, and reads the finish page's
        first text. Returns (that text, the exit code)."""
        s = WizardScript()
        s.start("setup", setup)
        s.wait_window("setup")
        if walk:
            walk(s)
        s.wait_text("setup", TEXT0, "Fail", timeout=60000)  # "Failed: ..."
        shown = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        return r.value(shown), r.exit_code(code)

    def shared_target(self):
        return self.session.drive_c("windows", "system32", "flowshared.dll")

    def test_a_damaged_stream_stops_the_run(self):
        # The decoder's own code follows the reason: zlib's and bzip2's data errors (-3, -4) while
        # decoding into a file.
        target = self.session.drive_c("e2e", "fail", "corrupt")
        for method, error in [("zlib", "11FD"), ("bzip2", "21FC")]:
            with self.subTest(method):
                shutil.rmtree(target, ignore_errors=True)
                self.write(os.path.join(target, "two.bin"), b"old two")
                self.write(os.path.join(target, "three.txt"), b"old three")
                self.write(self.shared_target(), b"old shared")
                shown, code = self.run_to_finish(self.corrupt[method])
                self.assertEqual(shown, "Failed: two.bin: Damaged data. (error %s)" % error)
                self.assertEqual(code, 31)
                self.assertContent(os.path.join(target, "one.txt"), b"one")
                self.assertContent(os.path.join(target, "two.bin"), b"old two")
                self.assertContent(os.path.join(target, "three.txt"), b"old three")
                self.assertContent(self.shared_target(), b"old shared")
                self.assertEqual(self.temporaries(target, self.session.drive_c("windows")), [])

    def test_the_run_checks_the_folder_without_a_folder_page(self):
        used = self.session.drive_c("e2e", "fail", "in-use", "used.txt")
        self.write(used, b"old used")
        cases = [
            ("in-use", r"Failed: In use: C:\e2e\fail\in-use\used.txt", 10),
            ("space", "Failed: Too little space. Install anyway?", 11),
            ("required", "Failed: Required file missing.", 35),
        ]
        for name, shown, code in cases:
            with self.subTest(name):
                s = WizardScript()
                s.hold_file(r"C:\e2e\fail\in-use\used.txt")
                s.start("setup", self.checked[name])
                s.wait_window("setup")
                s.wait_text("setup", TEXT0, "Failed")
                text = s.text("setup", TEXT0)
                s.click("setup", NEXT)
                exit_code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual(r.value(text), shown)
                self.assertEqual(r.exit_code(exit_code), code)
        self.assertContent(used, b"old used")
        self.assertFalse(os.path.exists(self.drive.path("Checked", "big.bin")))

    def test_a_file_missing_beside_the_setup_is_a_system_error(self):
        target = self.session.drive_c("e2e", "fail", "missing")
        self.write(os.path.join(target, "beside.txt"), b"old beside")
        shown, code = self.run_to_finish(self.missing)
        # The reason is the entry's name and the system's own message for its error.
        self.assertRegex(shown, r"^Failed: beside\.txt: \S")
        self.assertEqual(code, 1000, "the exit code is the run's status")
        self.assertContent(os.path.join(target, "beside.txt"), b"old beside")
        self.assertEqual(self.temporaries(target), [])

    def test_a_full_disk_stops_the_run(self):
        self.write(self.drive.path("App", "big.bin"), b"old big")
        self.write(self.drive.path("App", "keep.txt"), b"keep")

        def walk(s):
            s.wait_page("setup", "Folder page")
            s.click("setup", NEXT)
            s.messagebox("setup", "yes")  # too little space: install anyway

        shown, code = self.run_to_finish(self.full, walk)
        self.assertIn(shown, ["Failed: Cannot write big.bin.", "Failed: Disk full."])
        self.assertIn(code, [19, 20])
        self.assertContent(self.drive.path("App", "small.txt"), b"small")
        self.assertContent(self.drive.path("App", "big.bin"), b"old big")
        self.assertContent(self.drive.path("App", "keep.txt"), b"keep")
        self.assertEqual(self.temporaries(self.drive.path()), [])

    def test_cancel_on_the_progress_page(self):
        # (setup, the close box or Cancel, answer to the question, its text): No goes on; Yes
        # stops the run, and once a LockCancel file is placed Cancel asks whether to leave the
        # wizard instead.
        cases = [
            ("slow", "Cancel", "no", "Stop installing?"),
            ("slow", "Cancel", "yes", "Stop installing?"),
            ("slow", "the close box", "yes", "Stop installing?"),
            ("locked", "Cancel", "yes", "Leave?"),
        ]
        last = "%02d.bin" % (SLOW_COUNT - 1)
        for name, leave, answer, asked in cases:
            with self.subTest(setup=name, leave=leave, answer=answer):
                target = self.session.drive_c("e2e", "fail", name)
                shutil.rmtree(target, ignore_errors=True)
                self.write(os.path.join(target, last), b"old last")
                self.write(self.shared_target(), b"old shared")
                s = WizardScript()
                s.start("setup", getattr(self, name))
                s.wait_window("setup")
                s.wait_page("setup", "Progress page")
                caption = s.text("setup", CANCEL)
                if name == "locked":
                    s.wait_text("setup", PERCENT, "%")  # the LockCancel file is placed
                if leave == "Cancel":
                    s.click("setup", CANCEL)
                else:
                    s.post_close("setup")
                question = s.messagebox("setup", answer)
                if answer == "yes":
                    information = s.messagebox("setup", "ok")
                else:
                    s.wait_page("setup", "Finish page", timeout=60000)
                    s.click("setup", NEXT)
                code = s.wait_exit("setup")
                r = self.run_script(s)

                self.assertEqual(r.value(caption), "Stop")
                self.assertEqual(r.detail(question), asked)
                self.assertEqual(self.temporaries(target, self.session.drive_c("windows")), [])
                # Every file there is either complete or the one that was there before.
                placed = [n for n in sorted(os.listdir(target)) if not (n == last and answer == "yes")]
                for name_placed in placed:
                    source = "files/lock.txt" if name_placed == "lock.txt" else "files/slow/" + name_placed
                    self.assertContent(os.path.join(target, name_placed), SLOW_SOURCES[source])
                # The run's status stays 0: a cancel is not a failure.
                self.assertEqual(r.exit_code(code), 0)
                if answer == "no":
                    self.assertEqual(len(placed), SLOW_COUNT, "the run went on to its end")
                    self.assertContent(self.shared_target(), b"new shared")
                else:
                    self.assertEqual(r.detail(information), "Not completed.")
                    self.assertContent(os.path.join(target, last), b"old last")
                    self.assertContent(self.shared_target(), b"old shared")
                    if name == "slow":
                        self.assertLess(len(placed), SLOW_COUNT - 1, "the run stopped before its end")

    def test_cancel_while_installing_before_the_finish_page(self):
        # Without a progress page the buttons of the folder page still answer: a confirmed Cancel
        # stops the run and the finish page reports it with text 7/15 alone.
        target = self.session.drive_c("e2e", "fail", "before")
        self.write(self.shared_target(), b"old shared")
        s = WizardScript()
        s.start("setup", self.before)
        s.wait_window("setup")
        s.wait_page("setup", "Folder page")
        s.click("setup", NEXT)
        s.wait_gone("setup", FOLDER_EDIT)  # the folder page has gone: the run has begun
        s.click("setup", CANCEL)
        question = s.messagebox("setup", "yes")
        information = s.messagebox("setup", "ok")
        s.wait_text("setup", TEXT0, "Not completed.")
        shown = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(question), "Leave?")
        self.assertEqual(r.detail(information), "Not completed.")
        self.assertEqual(r.value(shown), "Not completed.")
        self.assertEqual(r.exit_code(code), 15)
        self.assertEqual(self.temporaries(target, self.session.drive_c("windows")), [])
        self.assertContent(self.shared_target(), b"old shared")
        placed = sorted(os.listdir(target))
        self.assertLess(len(placed), SLOW_COUNT, "the run stopped before its end")
        for name in placed:
            self.assertContent(os.path.join(target, name), SLOW_SOURCES["files/slow/" + name])

if __name__ == "__main__":
    unittest.main()
