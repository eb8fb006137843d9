"""Rollback under Wine. An installation over an earlier file set that fails (a damaged last
stream, a full disk, a file that cannot be placed) or is cancelled on the progress page leaves
every file, the registry (shared counts, the project's values, the renames waiting for a
restart) and the shortcuts exactly as they were, and says so on the finish page and in the log.
A wizard left after its folder page takes the folder it made away again. A run that succeeds
keeps nothing of the rollback: no backup is left, and its renames wait for the restart."""
import hashlib
import os
import random
import shutil
import stat
import subprocess
import unittest

from flow_support import TEXT3, FlowTestCase
from wizard_support import CANCEL, NEXT, PERCENT, TEXT0, WizardScript

MB = 1048576
ROLLED_BACK = "Changes undone."
SHARED_DLLS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
FONTS = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
DEJAVU = "/usr/share/fonts/truetype/dejavu/"

TEXTS = '''
[language.texts]
messages = { 0 = "Roll Setup", 6 = "", 11 = "Too little space. Install anyway?", 13 = "Stop installing?", 15 = "Not completed.", 22 = "Access denied: %s", 31 = "Damaged data." }
folder = { 2 = "Folder page" }
confirmation = { 2 = "Confirmation page" }
progress = { 2 = "Progress page" }
finish = { 2 = "Finish page", 5 = "Failed: %s", 10 = "Changes undone." }
'''


def writable(path):
    """Not read-only for Windows (os.access says yes to root whatever the mode)."""
    return bool(os.stat(path).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def noise(size, seed):
    """Bytes that do not compress, the same on every run."""
    return random.Random(seed).randbytes(size)


SLOW_COUNT = 30
SOURCES = {
    "files/app.exe": b"new app",
    "files/readme.txt": b"new readme",
    "files/new.txt": b"new file",
    "files/deep.txt": b"new deep",
    "files/held.dll": b"new held",
    "files/count.dll": b"new counted",
    "files/shared.dll": b"new shared",
    "files/big.bin": noise(2 * MB, 1),
    "files/font.ttf": read(DEJAVU + "DejaVuSans.ttf"),
}
OLD_FONT = read(DEJAVU + "DejaVuSansMono.ttf")
# Decoded slowly enough (bzip2 of repeated noise) that Cancel comes while the run goes on.
SOURCES.update({"files/slow/%02d.bin" % i: noise(MB // 8, 10 + i) * 4 for i in range(SLOW_COUNT)})


def project(name, folder, last, pages='["progress", "finish"]', rollback=True):
    """Replaces an earlier version's files (one of them read-only, one held open, a font),
    creates files and folders, raises a shared count that exists and one that does not, and ends
    with `last`; at its end a link and a registry value would be written."""
    text = '''
[setup]
name = "%(name)s"
rollback = %(rollback)s

[[language]]
title = "Roll"
default_folder = '%(folder)s'
pages = %(pages)s
''' % {"name": name, "folder": folder, "pages": pages, "rollback": "true" if rollback else "false"}
    text += TEXTS
    text += '''
[[file]]
source = "files/app.exe"
shortcut_folders = "Roll %(name)s"
shortcut_name = "App.lnk"

[[file]]
source = "files/readme.txt"

[[file]]
source = "files/new.txt"

[[file]]
source = "files/deep.txt"
destination = 'sub\\deep\\deep.txt'

[[file]]
source = "files/held.dll"

[[file]]
source = "files/count.dll"
destination = "rbcount-%(name)s.dll"
folder = "windows"
flags = ["CountShared"]

[[file]]
source = "files/shared.dll"
destination = "rbshared-%(name)s.dll"
folder = "windows"
flags = ["CountShared"]

[[file]]
source = "files/font.ttf"
destination = "rb-%(name)s.ttf"
folder = "fonts"

[[file]]
%(last)s

[[registry]]
root = "HKCU"
key = 'Software\\E2E Roll %(name)s'
value = "Folder"
data = "#InstallDir#"
''' % {"name": name, "last": last}
    return text


BIG = 'source = "files/big.bin"'
SLOW = 'source = "files/slow"\ndestination = "slow"\ncompression = "bzip2"'


class Rollback(FlowTestCase):
    session_name = "e2e-install-rollback"
    maxDiff = None  # a difference of the machine shows in full

    @classmethod
    def prepare(cls):
        cls.drive = cls.small_drive("t", MB)
        cls.setups = {
            "good": cls.build_with_files("good", project("good", r"C:\e2e\roll\good", BIG), SOURCES),
            "full": cls.build_with_files("full", project("full", r"T:\App", BIG, '["folder", "progress", "finish"]'),
                                         SOURCES),
            "slow": cls.build_with_files("slow", project("slow", r"C:\e2e\roll\slow", SLOW), SOURCES),
        }
        cls.setups["damaged"] = cls.damaged_copy("good", "damaged", "big.bin")
        cls.windows = cls.session.drive_c("windows")

    # -- the machine before and after ----------------------------------------------------------
    def reg_query(self, *args):
        """reg query's output (through a file: Wine's services would hold a pipe open)."""
        path = os.path.join(self.session.root, "reg-output.txt")
        with open(path, "wb") as out:
            process = self.session.popen(["reg", "query"] + list(args), stdout=out, stderr=subprocess.DEVNULL)
            process.wait(timeout=120)
        with open(path, encoding="latin-1") as f:
            return f.read()

    def reg(self, *args, check=True):
        process = self.session.popen(["reg"] + list(args), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code = process.wait(timeout=120)
        if check:
            self.assertEqual(code, 0, args)

    def earlier_version(self, name, folder):
        """The earlier version's files in `folder` (Unix path), a user's own file beside them, and
        the shared files with their counts; nothing of this version's own."""
        if os.path.isdir(folder):
            for base, _, names in os.walk(folder):
                for n in names:
                    os.chmod(os.path.join(base, n), 0o644)
            shutil.rmtree(folder)
        for relative, data in [("app.exe", b"old app"), ("readme.txt", b"old readme"), ("held.dll", b"old held"),
                               ("mine.txt", b"the user's own"), ("data/old.dat", b"old data")]:
            self.write(os.path.join(folder, *relative.split("/")), data)
        os.chmod(os.path.join(folder, "readme.txt"), 0o444)
        shared = os.path.join(self.windows, "rbshared-%s.dll" % name)
        self.write(shared, b"old shared")
        counted = os.path.join(self.windows, "rbcount-%s.dll" % name)
        if os.path.exists(counted):
            os.remove(counted)
        self.reg("add", SHARED_DLLS, "/v", r"C:\windows\rbshared-%s.dll" % name, "/t", "REG_DWORD", "/d", "3", "/f")
        self.reg("delete", SHARED_DLLS, "/v", r"C:\windows\rbcount-%s.dll" % name, "/f", check=False)
        self.write(os.path.join(self.windows, "Fonts", "rb-%s.ttf" % name), OLD_FONT)
        self.reg("add", FONTS, "/v", "DejaVu Sans Mono (TrueType)", "/d", "rb-%s.ttf" % name, "/f")

    def machine(self, name, folder):
        """What a run may change: every file below the install folder (content and read-only
        state), the shared files, the links anywhere in the profile folders, and the registry."""
        files = {}
        for base in [folder, self.session.drive_c("users"), self.session.drive_c("ProgramData")]:
            for root, dirs, names in os.walk(base):
                for n in names:
                    path = os.path.join(root, n)
                    if base != folder and not n.endswith(".lnk"):
                        continue
                    with open(path, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()
                    files[path] = (digest, writable(path))
                if base == folder:
                    files.update({os.path.join(root, d) + "/": "folder" for d in dirs})
        for dll in ["rbshared-%s.dll", "rbcount-%s.dll", "Fonts/rb-%s.ttf"]:
            path = os.path.join(self.windows, dll % name)
            files[path] = None
            if os.path.exists(path):
                with open(path, "rb") as f:
                    files[path] = f.read()
        registry = [self.reg_query(SHARED_DLLS),
                    self.reg_query(r"HKCU\Software\E2E Roll %s" % name), self.reg_query(FONTS),
                    self.reg_query(SESSION_MANAGER, "/v", "PendingFileRenameOperations")]
        return files, registry

    # -- the runs ----------------------------------------------------------------------------
    def run_failing(self, setup, held, walk=None, args=""):
        """Runs the setup with `held` open to its end: the finish page's reason and rollback
        text, then Next (no restart question may follow). Returns (reason, text 3, exit code)."""
        s = WizardScript()
        s.hold_file(held)
        s.start("setup", setup, args)
        s.wait_window("setup")
        if walk:
            walk(s)
        s.wait_text("setup", TEXT0, "Failed", timeout=60000)
        reason, note = s.text("setup", TEXT0), s.text("setup", TEXT3)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        return r.value(reason), r.value(note), r.exit_code(code)

    def test_a_failed_or_cancelled_run_leaves_the_machine_as_it_was(self):
        def folder_page(s):
            s.wait_page("setup", "Folder page")
            s.click("setup", NEXT)
            s.messagebox("setup", "yes")  # too little space: install anyway

        # (case, setup, install folder, Windows form of it, what is in the way, walk, reason, code)
        drive = self.drive.path("App")
        cases = [
            ("a damaged last stream", "damaged", "good", self.session.drive_c("e2e", "roll", "good"),
             r"C:\e2e\roll\good", None, None, "Failed: big.bin: Damaged data. (error 11FD)", 31),
            ("a full disk", "full", "full", drive, r"T:\App", None, folder_page, None, (19, 20)),
            ("a folder in the file's place", "good", "good", self.session.drive_c("e2e", "roll", "good"),
             r"C:\e2e\roll\good", "big.bin", None, r"Failed: Access denied: C:\e2e\roll\good\big.bin", 22),
        ]
        for case, setup, name, folder, windows_folder, in_the_way, walk, reason, code in cases:
            with self.subTest(case):
                self.earlier_version(name, folder)
                if in_the_way:
                    os.makedirs(os.path.join(folder, in_the_way, "inside"))
                before = self.machine(name, folder)
                shown, note, exit_code = self.run_failing(self.setups[setup], windows_folder + r"\held.dll", walk)
                self.assertEqual(self.machine(name, folder), before)
                if reason:
                    self.assertEqual(shown, reason)
                    self.assertEqual(exit_code, code)
                else:
                    self.assertIn(exit_code, code)
                self.assertEqual(note, ROLLED_BACK)

    def test_cancel_on_the_progress_page_undoes_the_run(self):
        folder = self.session.drive_c("e2e", "roll", "slow")
        self.earlier_version("slow", folder)
        before = self.machine("slow", folder)
        s = WizardScript()
        s.hold_file(r"C:\e2e\roll\slow\held.dll")
        s.start("setup", self.setups["slow"])
        s.wait_window("setup")
        s.wait_page("setup", "Progress page")
        s.wait_text("setup", PERCENT, "%")  # the files before the slow ones are placed
        s.click("setup", CANCEL)
        question = s.messagebox("setup", "yes")
        information = s.messagebox("setup", "ok")
        code = s.wait_exit("setup")  # no restart question: the held file's rename was never made
        r = self.run_script(s)
        self.assertEqual((r.detail(question), r.detail(information)), ("Stop installing?", "Not completed."))
        self.assertEqual(r.exit_code(code), 0)
        self.assertEqual(self.machine("slow", folder), before)

    def test_a_quiet_run_that_fails_logs_the_rollback(self):
        folder = self.session.drive_c("e2e", "roll", "good")
        self.earlier_version("good", folder)
        before = self.machine("good", folder)
        log = self.session.drive_c("e2e", "roll", "quiet.log")
        s = WizardScript()
        s.hold_file(r"C:\e2e\roll\good\held.dll")
        s.start("setup", self.setups["damaged"], r"/Q /L=C:\e2e\roll\quiet.log")
        code = s.wait_exit("setup", no_windows=True)
        r = self.run_script(s)
        self.assertEqual(r.exit_code(code), 31)
        self.assertEqual(self.machine("good", folder), before)
        with open(log, encoding="latin-1") as f:
            lines = f.read().splitlines()
        # The files placed before the failure are listed as the run left them, then undone.
        self.assertIn(r"file: replaced: C:\e2e\roll\good\app.exe", lines)
        self.assertTrue(any(line.startswith("rolled back: ") for line in lines), lines)
        self.assertLess(lines.index(r"file: replaced: C:\e2e\roll\good\app.exe"),
                        next(i for i, line in enumerate(lines) if line.startswith("rolled back: ")))

    def test_a_successful_run_keeps_no_backup_and_waits_for_the_restart(self):
        folder = self.session.drive_c("e2e", "roll", "good")
        self.earlier_version("good", folder)
        s = WizardScript()
        s.hold_file(r"C:\e2e\roll\good\held.dll")
        s.start("setup", self.setups["good"])
        s.wait_window("setup")
        s.wait_text("setup", TEXT0, "Finish page", timeout=60000)
        note = s.text("setup", TEXT3)
        s.click("setup", NEXT)
        s.messagebox("setup", "cancel")  # the restart question: not now
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(code), -2)
        self.assertEqual(r.value(note), "")
        for relative, data in [("app.exe", b"new app"), ("readme.txt", b"new readme"), ("new.txt", b"new file"),
                               ("sub/deep/deep.txt", b"new deep"), ("mine.txt", b"the user's own"),
                               ("held.dll", b"old held")]:
            self.assertContent(os.path.join(folder, *relative.split("/")), data)
        self.assertFalse(writable(os.path.join(folder, "readme.txt")), "read-only again")
        # Only the held file's new content waits beside it; the backups are gone.
        self.assertEqual([os.path.basename(p) for p in self.temporaries(folder)], ["held.$$A"])
        self.assertIn(r"C:\windows\rbshared-good.dll    REG_DWORD    0x4", self.reg_query(SHARED_DLLS))
        self.assertIn(r"C:\windows\rbcount-good.dll    REG_DWORD    0x1", self.reg_query(SHARED_DLLS))
        self.assertIn(r"held.$$A", self.reg_query(SESSION_MANAGER, "/v", "PendingFileRenameOperations"))
        self.assertIn(r"C:\e2e\roll\good", self.reg_query(r"HKCU\Software\E2E Roll good", "/v", "Folder"))
        self.assertContent(os.path.join(self.windows, "Fonts", "rb-good.ttf"), SOURCES["files/font.ttf"])
        fonts = self.reg_query(FONTS)
        self.assertIn("DejaVu Sans (TrueType)    REG_SZ    rb-good.ttf", fonts)
        self.assertNotIn("DejaVu Sans Mono (TrueType)", fonts)

    def test_a_wizard_left_after_the_folder_page_takes_the_folder_away(self):
        # With rollback the folder the page made goes when the wizard is left; without, it stays.
        for rollback in [True, False]:
            with self.subTest(rollback=rollback):
                name = "left-%s" % rollback
                text = project(name, r"C:\e2e\roll\%s\made\deeper" % name, BIG,
                               '["folder", "confirmation", "progress", "finish"]', rollback)
                setup = self.build_with_files(name, text, SOURCES)
                s = WizardScript()
                s.start("setup", setup)
                s.wait_window("setup")
                s.wait_page("setup", "Folder page")
                s.click("setup", NEXT)
                s.wait_page("setup", "Confirmation page")
                s.click("setup", CANCEL)
                s.messagebox("setup", "yes")
                s.messagebox("setup", "ok")
                code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual(r.exit_code(code), 0)
                made = self.session.drive_c("e2e", "roll", name)
                self.assertEqual(os.path.isdir(os.path.join(made, "made", "deeper")), not rollback)
                self.assertEqual(os.path.exists(made), not rollback)


if __name__ == "__main__":
    unittest.main()
