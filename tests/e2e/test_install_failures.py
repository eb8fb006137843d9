"""Installations that fail or are cancelled, under Wine: a damaged stream, a file missing beside
the setup, a full disk, and Cancel on the progress page. Every time, files placed before stay,
files that were there before keep their content, and no temporary file is left beside a target."""
import os
import random
import unittest

from flow_support import FlowTestCase
from wizard_support import CANCEL, NEXT, TEXT0, WizardScript

MB = 1048576

TEXTS = '''
[language.texts]
messages = { 0 = "Fail Setup", 6 = "", 11 = "Too little space. Install anyway?", 13 = "Stop installing?", 15 = "Not completed.", 19 = "Cannot write %s.", 20 = "Disk full.", 31 = "Damaged data." }
buttons = { 5 = "Stop" }
folder = { 2 = "Folder page" }
progress = { 2 = "Progress page" }
finish = { 2 = "Finish page", 5 = "Failed: %s" }
'''


def project(name, folder, files, pages='["progress", "finish"]'):
    text = '''
[setup]
name = "%s"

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


CORRUPT_SOURCES = {"files/one.txt": b"one", "files/two.bin": noise(100000, 2), "files/three.txt": b"three"}
CORRUPT = project("Corrupt", r"C:\e2e\fail\corrupt", [
    'source = "files/one.txt"\ndestination = "one.txt"',
    'source = "files/two.bin"\ndestination = "two.bin"',
    'source = "files/three.txt"\ndestination = "three.txt"',
])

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

# Enough data that the run is still going when Cancel is clicked.
SLOW_COUNT = 40
SLOW_SOURCES = {"files/slow/%02d.bin" % i: noise(MB // 2, 100 + i) for i in range(SLOW_COUNT)}
SLOW = project("Slow", r"C:\e2e\fail\slow", ['source = "files/slow"\ndestination = ""'])


class InstallFailures(FlowTestCase):
    session_name = "e2e-install-failures"

    @classmethod
    def prepare(cls):
        cls.corrupt = cls.build_with_files("corrupt", CORRUPT, CORRUPT_SOURCES)
        cls.corrupt = cls.damaged_copy("corrupt", "corrupt-damaged", "two.bin")
        cls.missing = cls.build_with_files("missing", MISSING, CORRUPT_SOURCES)
        cls.full = cls.build_with_files("full", FULL, FULL_SOURCES)
        cls.slow = cls.build_with_files("slow", SLOW, SLOW_SOURCES)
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

    def test_a_damaged_stream_stops_the_run(self):
        target = self.session.drive_c("e2e", "fail", "corrupt")
        self.write(os.path.join(target, "two.bin"), b"old two")
        self.write(os.path.join(target, "three.txt"), b"old three")
        shown, code = self.run_to_finish(self.corrupt)
        self.assertEqual(shown, "Failed: two.bin: Damaged data. (error 11FD)")
        self.assertEqual(code, 31)
        self.assertContent(os.path.join(target, "one.txt"), b"one")
        self.assertContent(os.path.join(target, "two.bin"), b"old two")
        self.assertContent(os.path.join(target, "three.txt"), b"old three")
        self.assertEqual(self.temporaries(target), [])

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
        target = self.session.drive_c("e2e", "fail", "slow")
        last = "%02d.bin" % (SLOW_COUNT - 1)
        for answer in ["no", "yes"]:
            with self.subTest(answer):
                if os.path.isdir(target):
                    for name in os.listdir(target):
                        os.remove(os.path.join(target, name))
                self.write(os.path.join(target, last), b"old last")
                s = WizardScript()
                s.start("setup", self.slow)
                s.wait_window("setup")
                s.wait_page("setup", "Progress page")
                caption = s.text("setup", CANCEL)
                s.click("setup", CANCEL)
                question = s.messagebox("setup", answer)
                if answer == "yes":
                    information = s.messagebox("setup", "ok")
                else:
                    s.wait_page("setup", "Finish page", timeout=60000)
                    s.click("setup", NEXT)
                code = s.wait_exit("setup")
                r = self.run_script(s)

                self.assertEqual(r.value(caption), "Stop")
                self.assertEqual(r.detail(question), "Stop installing?")
                self.assertEqual(self.temporaries(target), [])
                # Every file there is either complete or the one that was there before.
                placed = [n for n in sorted(os.listdir(target)) if not (n == last and answer == "yes")]
                for name in placed:
                    self.assertContent(os.path.join(target, name), SLOW_SOURCES["files/slow/" + name])
                self.assertEqual(r.exit_code(code), 0)
                if answer == "no":
                    self.assertEqual(len(placed), SLOW_COUNT, "the run went on to its end")
                else:
                    # The wizard ends at once; the run's status stays 0, a cancel is not a failure.
                    self.assertEqual(r.detail(information), "Not completed.")
                    self.assertContent(os.path.join(target, last), b"old last")
                    self.assertLess(len(placed), SLOW_COUNT - 1, "the run stopped before its end")


if __name__ == "__main__":
    unittest.main()
