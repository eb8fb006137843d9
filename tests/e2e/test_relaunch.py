"""The relaunch and the run after a restart, under Wine: a setup started from a CD-ROM drive
continues from a copy in the temporary folder (a folder with a space here), which reads its data
from the CD, asks for a missing data volume and is deleted at the next restart; a setup that needs
a restart while programs wait registers a copy under RunOnce, which `wineboot -r` runs as Windows
would after its restart: it starts the waiting programs of the chosen language (/B2 for the
second), without a window, and is deleted at the restart after that (through WININIT.INI under
win98)."""
import glob
import os
import shutil
import subprocess
import unittest

import uiauto
from e2e_support import build_setup, path_from_env
from install_support import NEXT, TEXT0, InstallTestCase
from program_support import LaunchLog, recorder_bytes
from wizard_support import FIRST_LANGUAGE

TEMP = r"C:\temp folder"
RUN_ONCE = r"HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce"
MESSAGES = {28: "Insert disk %d", 13: "Give up?", 15: "Given up."}

# Two languages, each with its own programs; the second replaces held.txt, which the tests keep in
# use, so a restart is pending from the first entry on.
TWO_LANGUAGES = '''
[setup]
name = "Later"

[[language]]
name = "First"
title = "Later"
default_folder = 'TARGET\\first'
pages = ["language", "progress", "finish"]
[language.texts]
messages = { 0 = "Later Setup", 6 = "" }
finish = { 2 = "END: ok" }

[[language]]
name = "Second"
title = "Later"
default_folder = 'TARGET\\second'
pages = ["language", "progress", "finish"]
[language.texts]
messages = { 0 = "Later Setup", 6 = "" }
finish = { 2 = "END: ok" }
'''

# (destination, languages, run stage, flags)
LATER_PROGRAMS = [
    ("first-later.exe", [0], 3, ["WaitForExit"]),
    ("now.exe", [1], 1, ["WaitForExit"]),
    ("later1.exe", [1], 1, ["RunAfterRestart", "WaitForExit"]),
    ("later2.exe", [1], 2, ["RunAfterRestart", "WaitForExit"]),
    ("later3.exe", [1], 3, ["WaitForExit"]),
    ("app.exe", [1], 4, ["WaitForExit"]),
]


class Relaunch(InstallTestCase):
    session_name = "e2e-relaunch"

    @classmethod
    def prepare_session(cls):
        cls.log = LaunchLog(cls.session)
        # The copy goes to a temporary folder whose path holds a space.
        os.makedirs(cls.session.drive_c("temp folder"))
        for name in ("TEMP", "TMP"):
            cls.reg("add", r"HKCU\Environment", "/v", name, "/d", TEMP, "/f")
        # E: is a CD-ROM drive.
        cls.cdrom = os.path.join(cls.session.root, "cdrom")
        os.makedirs(cls.cdrom)
        os.symlink(cls.cdrom, os.path.join(cls.session.prefix, "dosdevices", "e:"))
        cls.reg("add", r"HKLM\Software\Wine\Drives", "/v", "e:", "/d", "cdrom", "/f")
        # Wine's mount manager learns of the drive type when it starts again.
        subprocess.run(["wineserver", "-k"], env=cls.session.env, timeout=60)
        subprocess.run(["wineserver", "-p"], env=cls.session.env, timeout=60)

    def setUp(self):
        self.log.clear()

    def copies(self):
        return sorted(glob.glob(self.session.drive_c("temp folder", "_inst*.exe")))

    def restart(self):
        """What Windows does at its next start: pending renames and deletions, then RunOnce."""
        self.session.run(["wineboot", "-r"], timeout=300)

    def run_once_values(self):
        code, out = self.reg("query", RUN_ONCE)
        values = {}
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1] == "REG_SZ":
                values[parts[0]] = parts[2]
        return values

    def test_a_setup_on_a_cd_continues_from_a_temporary_copy(self):
        files = {"a.bin": os.urandom(20000), "b.bin": os.urandom(20000)}
        entries = [{"source": "a.bin"}, {"source": "b.bin"}]
        whole = self.inspect(self.build("cd", entries, files=files, messages=MESSAGES))
        length = whole["languages"][0]["files"][0]["packed_length"]
        # a.bin in the setup file, b.bin in setup.D01.
        setup = self.build("cd", entries, files=files, messages=MESSAGES,
                           setup={"first_volume_size": whole["area"]["start"] + length, "volume_size": length + 4})
        self.assertEqual(len(self.inspect(setup)["volumes"]), 1)
        shutil.copyfile(setup.file, os.path.join(self.cdrom, "setup.exe"))
        area_start = self.inspect(setup)["area"]["start"]

        s = uiauto.Script()
        s.start("launcher", r"E:\setup.exe")
        launcher = s.wait_exit("launcher")
        s.attach("setup", "_inst1.exe")
        s.wait_window("setup")
        request = s.messagebox("setup", "none")  # the volume is not on the CD yet
        s.start("restore", r"C:\windows\system32\cmd.exe",
                '/c copy "%s" E:\\setup.D01' % self.session.windows_path(setup.beside("setup.D01")))
        s.wait_exit("restore")
        s.messagebox("setup", "ok")
        s.wait_text("setup", TEXT0, "END:", timeout=60000)
        finish = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(launcher), 0, "the launcher ends once the copy runs")
        self.assertEqual(r.detail(request), "Insert disk 2", "the copy asks for the data volume")
        self.assertEqual((r.value(finish), r.exit_code(code)), ("END: ok", 0))
        for name, data in files.items():
            self.assertContent(setup.installed(name), data)

        # The copy holds the program part of the setup file alone and goes at the next restart.
        copy = self.session.drive_c("temp folder", "_inst1.exe")
        with open(copy, "rb") as f, open(setup.file, "rb") as original:
            self.assertEqual(f.read(), original.read(area_start))
        self.restart()
        self.assertEqual(self.copies(), [])

    def build_later(self, name):
        folder = os.path.join(self.session.root, "projects", name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "rec.exe"), "wb") as f:
            f.write(recorder_bytes())
        with open(os.path.join(folder, "held.txt"), "wb") as f:
            f.write(b"new")
        target = self.session.c_path("e2e", self.session_name, name)
        project = TWO_LANGUAGES.replace("TARGET", target)
        project += '\n[[file]]\nsource = "held.txt"\nlanguages = [1]\n'
        for destination, languages, stage, flags in LATER_PROGRAMS:
            project += ('\n[[file]]\nsource = "rec.exe"\ndestination = "%s"\nlanguages = %s\nrun_stage = %d\n'
                        'flags = %s\n' % (destination, languages, stage, str(flags).replace("'", '"')))
        with open(os.path.join(folder, "project.toml"), "w") as f:
            f.write(project)
        output = self.session.drive_c("e2e", self.session_name, name, "setup.exe")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        result = build_setup(os.path.join(folder, "project.toml"), "-o", output, "--engine",
                             path_from_env("TOVRA_ENGINE"))
        self.assertEqual(result.returncode, 0, result.stderr)
        return self.session.c_path("e2e", self.session_name, name, "setup.exe"), target + "\\second"

    def test_programs_wait_for_the_run_after_the_restart(self):
        # windows version, args, a value taken before, launched at the end
        cases = [(None, "", False, True), ("win98", "/N", True, False)]
        for version, args, taken, launched in cases:
            with self.subTest(version=version, args=args):
                self.log.clear()
                for copy in self.copies():
                    os.remove(copy)
                self.reg("delete", RUN_ONCE, "/f")
                if taken:
                    self.reg("add", RUN_ONCE, "/v", "QZLaunch000", "/d", "taken", "/f")
                if version:
                    self.reg("add", r"HKCU\Software\Wine", "/v", "Version", "/d", version, "/f")
                try:
                    self.run_later(version, args, taken, launched)
                finally:
                    self.reg("delete", r"HKCU\Software\Wine", "/v", "Version", "/f")
                    self.reg("delete", RUN_ONCE, "/f")

    def run_later(self, version, args, taken, launched):
        path, folder = self.build_later("later-%s" % (version or "nt"))
        held = self.session.drive_c(*(folder.split("\\")[1:] + ["held.txt"]))
        self.write(held, b"old")
        s = uiauto.Script()
        s.hold_file(folder + "\\held.txt")
        s.start("setup", path, args)
        s.wait_window("setup")
        s.wait_control("setup", FIRST_LANGUAGE + 1)
        s.click("setup", FIRST_LANGUAGE + 1)
        s.wait_checked("setup", FIRST_LANGUAGE + 1, 1)
        s.click("setup", NEXT)
        s.wait_text("setup", TEXT0, "END: ok", timeout=60000)
        s.click("setup", NEXT)
        s.messagebox("setup", "none")
        s.wait_window("setup", "#32770")
        s.click("setup", 2)  # no restart now
        code = s.wait_exit("setup")
        s.release_file(folder + "\\held.txt")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(code), -2)
        self.assertEqual(self.log.started(1), ["now.exe"], "only what needs no restart ran")

        copies = self.copies()
        self.assertEqual(len(copies), 1)
        copy = "C:\\temp folder\\" + os.path.basename(copies[0])
        name = "QZLaunch001" if taken else "QZLaunch000"
        expected = '"%s" /B2 /DEL%s' % (copy, " /N" if args == "/N" else "")
        self.assertEqual(self.run_once_values().get(name), expected)

        # The restart: the copy runs the waiting programs of the second language, in stage order.
        self.restart()
        later = ["later1.exe", "later2.exe", "later3.exe"] + (["app.exe"] if launched else [])
        launches = self.log.wait(1 + len(later))
        self.assertEqual([l.program for l in launches if l.event == "start"],
                         [folder + "\\" + n for n in ["now.exe"] + later])
        self.assertNotIn(name, self.run_once_values(), "RunOnce values run once")
        self.assertTrue(os.path.exists(copies[0]), "the copy is deleted only at the next restart")
        # A language the install data does not have runs nothing.
        self.log.clear()
        self.assertEqual(self.exit_code_without_window(copy, "/B9"), 0)
        self.assertEqual(self.log.wait(1, seconds=2), [])
        self.assertContent(held, b"new")
        if version == "win98":
            windows = self.session.drive_c("windows")
            wininit = [n for n in os.listdir(windows) if n.lower() == "wininit.ini"]
            self.assertEqual(len(wininit), 1, "the deletion waits in WININIT.INI")
            with open(os.path.join(windows, wininit[0]), encoding="latin-1") as f:
                lines = [line.strip() for line in f if "=" in line]
            self.assertEqual(len(lines), 1, lines)
            key, value = lines[0].split("=", 1)
            self.assertEqual(key, "NUL")
            self.assertTrue(value.upper().endswith(os.path.basename(copies[0]).upper()), value)
        self.restart()
        self.assertEqual(self.copies(), [])


if __name__ == "__main__":
    unittest.main()
