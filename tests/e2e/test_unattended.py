"""Unattended installs under Wine: /Q installs without any window (the process's visible top-level
windows are watched for the whole run), into the folder of /D= and with the log of /L=, quoted as
launchers pass them, longer words (/Qfoo, /Lx) ignored; a folder it cannot use fails the run instead
of being replaced; its exit codes for success, failure and a pending restart; the safe answer to
each question; what the log says of a cancelled run, a declined question and the uninstaller; the
programs it starts and does not start; a second start of the same setup during a quiet run; and /D=
presetting the folder page of a run with windows."""
import os
import random
import subprocess
import unittest

import uiauto
from flow_support import SmallDrive
from install_support import InstallTestCase
from program_support import LaunchLog, recorder_bytes

FOLDER_EDIT = 1004
NEW = b"the content the setup installs\n" * 20
OLD = b"what was there before\n" * 7
CREATE_QUESTION = "Create the folder?"
ALL_PAGES = ["welcome", "agreement", "folder", "confirmation", "progress", "finish"]


class Unattended(InstallTestCase):
    session_name = "e2e-unattended"

    @classmethod
    def prepare_session(cls):
        cls.launches = LaunchLog(cls.session)
        cls.drives = {}

    @classmethod
    def tearDownClass(cls):
        # Wine must let go of the small drives before they are unmounted and the session removed.
        subprocess.run(["wineserver", "-k"], env=cls.session.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        for drive in cls.drives.values():
            drive.unmount()
        super().tearDownClass()

    def small_drive(self, letter, size):
        """A tmpfs of `size` bytes as drive `letter` (made once); skips the test without mounts."""
        if letter not in self.drives:
            try:
                self.drives[letter] = SmallDrive(self.session, letter, size)
            except unittest.SkipTest as skip:
                self.skipTest(str(skip))
        return self.drives[letter]

    def quiet_build(self, name, entries, files=None, **keys):
        """A setup with every page kind and the question whether to create the folder."""
        keys.setdefault("pages", ALL_PAGES)
        messages = {6: CREATE_QUESTION}
        messages.update(keys.pop("messages", {}))
        return self.build(name, entries, files=files or {"new.txt": NEW}, messages=messages, **keys)

    def run_quietly(self, setup, args, script=None, after=None, log_name=None):
        """Runs the setup with `args`; the run fails at the first visible window. Returns the exit
        code and the lines of the log C:\\e2e\\<group>\\<name>\\run.log (/L= is added). With
        `log_name` the arguments are taken as they are, and name the log of that name beside the
        setup themselves."""
        log_unix = os.path.join(setup.folder, log_name or "run.log")
        if os.path.exists(log_unix):
            os.remove(log_unix)
        if not log_name:
            args = "/L=%s %s" % (setup.session.c_path("e2e", self.session_name, setup.name, "run.log"), args)
        s = script or uiauto.Script()
        s.start("setup", setup.path, args)
        code = s.wait_exit("setup", timeout=60000, no_windows=True)
        if after:
            after(s)
        exit_code = self.run_script(s).exit_code(code)
        return exit_code, self.read_log(log_unix)

    def read_log(self, log_unix):
        self.assertTrue(os.path.exists(log_unix), "the log was written")
        with open(log_unix, encoding="latin-1", newline="") as f:
            text = f.read()
        self.assertTrue(text.endswith("\r\n"), "lines end with CR LF")
        return text.split("\r\n")[:-1]

    def files_logged(self, lines):
        """{path: result} of the log's file lines."""
        found = {}
        for line in lines:
            if line.startswith("file: "):
                result, path = line[len("file: "):].split(": ", 1)
                found[path] = result
        return found

    # -- success -----------------------------------------------------------------------------

    def test_quiet_install_into_the_folder_of_d_with_a_log(self):
        setup = self.quiet_build("success", files={"new.txt": NEW, "b.txt": b"second\n"}, entries=[
            {"source": "new.txt", "destination": "new.txt"},
            {"source": "b.txt", "destination": "sub\\b.txt"},
            {"source": "new.txt", "destination": "kept.txt", "flags": ["KeepExisting"]},
        ], tables={"registry": [{"root": "HKCU", "key": "Software\\TovraE2EQuiet", "value": "Dir",
                                 "data": "#InstallDir#"}]})
        folder_windows = setup.session.c_path("e2e", self.session_name, "success", "my target")
        folder = setup.session.drive_c("e2e", self.session_name, "success", "my target")
        self.write(os.path.join(folder, "kept.txt"), OLD)
        # The rest of the line is the folder, spaces included; options before /D= count.
        code, lines = self.run_quietly(setup, "/Q /D=%s" % folder_windows)

        self.assertEqual(code, 0, lines)
        self.assertContent(os.path.join(folder, "new.txt"), NEW)
        self.assertContent(os.path.join(folder, "sub", "b.txt"), b"second\n")
        self.assertContent(os.path.join(folder, "kept.txt"), OLD)
        self.assertFalse(os.path.exists(setup.target), "nothing in the default folder")
        self.assertEqual(self.files_logged(lines), {
            folder_windows + "\\new.txt": "installed",
            folder_windows + "\\sub\\b.txt": "installed",
            folder_windows + "\\kept.txt": "kept",
        })
        self.assertEqual(lines[0], "setup: " + setup.path)
        self.assertIn("options: /L=", lines[1])
        self.assertFalse(any(line.startswith("message") for line in lines), "the folder exists: nothing asked")
        self.assertIn("lists applied: 0 INI, 1 registry, 0 file patch records", lines)
        self.assertIn("language: 0 ", "\n".join(lines))
        self.assertIn("folder: %s\\" % folder_windows, lines)
        self.assertEqual(lines[-1], "exit code: 0")
        self.assertFalse(any(line.startswith("error") for line in lines), lines)

    def test_a_newer_file_and_one_of_another_language_are_kept(self):
        # The existing files are copies of a Wine system DLL: version 5.1.2600.2180, language 1033.
        with open(self.session.drive_c("windows", "system32", "version.dll"), "rb") as f:
            versioned = f.read()
        setup = self.quiet_build("existing", files={"new.dll": NEW}, entries=[
            {"source": "new.dll", "destination": "newer.dll", "flags": ["CompareVersion"], "version": "1.0.0.0"},
            {"source": "new.dll", "destination": "other.dll", "flags": ["CompareLanguage"], "version_language": 1031},
        ], messages={29: "Newer: %s. Replace it?", 30: "Other language: %s. Replace it?"})
        for name in ["newer.dll", "other.dll"]:
            self.write(setup.installed(name), versioned)
        code, lines = self.run_quietly(setup, "/Q")
        self.assertEqual(code, 0, lines)
        for number, question, name in [(29, "Newer", "newer.dll"), (30, "Other language", "other.dll")]:
            self.assertContent(setup.installed(name), versioned)
            self.assertIn("message %d: %s: %s. Replace it? [No]" % (number, question, setup.installed_windows(name)),
                          lines)
        self.assertEqual(set(self.files_logged(lines).values()), {"kept"})

    # -- failures ----------------------------------------------------------------------------

    def test_failures_end_with_their_code_and_message_in_the_log(self):
        # (case, how the setup is made unusable, command line, exit code, start of the error line)
        blocker_windows = self.session.c_path("e2e", self.session_name, "blocker.txt")
        self.write(self.session.drive_c("e2e", self.session_name, "blocker.txt"), b"a file, not a folder")
        cases = [
            ("damaged stream", "stream", "/Q", 31, "error 31: "),
            ("folder that cannot be made", None, "/Q /D=%s\\sub" % blocker_windows, 5, "error 5: "),
            ("checksum mismatch refused", "checksum", "/Q", 21, "error 21: Checksum error in "),
            ("checksum mismatch accepted with /R", "checksum", "/Q /R", 0, None),
        ]
        for case, damage, args, expected_code, error in cases:
            with self.subTest(case):
                name = "fail-" + case.replace(" ", "-").replace("/", "")
                setup = self.quiet_build(name, setup={"compression": "none"} if damage == "checksum" else None,
                                         files={"new.txt": NEW, "two.txt": NEW * 3},
                                         entries=[{"source": "new.txt", "destination": "one.txt"},
                                                  {"source": "two.txt", "destination": "two.txt"}],
                                         messages={21: "Checksum error in %s", 32: "Damaged: %s. Go on?"})
                if damage == "stream":
                    self.damage_stream(setup, "two.txt")
                elif damage == "checksum":
                    self.damage_checksum(setup, 1)
                code, lines = self.run_quietly(setup, args)
                self.assertEqual(code, expected_code, lines)
                self.assertEqual(lines[-1], "exit code: %d" % expected_code)
                errors = [line for line in lines if line.startswith("error")]
                if error is None:
                    self.assertEqual(errors, [])
                    self.assertContent(setup.installed("two.txt"), NEW * 3)
                    continue
                self.assertEqual(len(errors), 1, lines)
                self.assertTrue(errors[0].startswith(error) and len(errors[0]) > len(error) + 3, errors)
                if damage == "checksum":
                    self.assertIn("message 32: Damaged: %s. Go on? [No]" % setup.installed_windows("two.txt"), lines)
                if damage is not None:
                    logged = self.files_logged(lines)
                    self.assertEqual(logged[setup.installed_windows("one.txt")], "installed")
                    self.assertEqual(logged[setup.installed_windows("two.txt")], "not installed")
                    self.assertFalse(os.path.exists(setup.installed("two.txt")))

    def damage_checksum(self, setup, entry_index):
        """Changes the stored Checksum of an entry (its stream stays intact); blocks stored raw."""
        import struct
        info = self.inspect(setup)
        table = next(b for b in info["blocks"] if b["name"] == "FileTable")
        self.assertEqual(table["method"], "raw")
        entry = info["languages"][0]["files"][entry_index]
        position = table["offset"] + 8 + entry["offset"] + 20
        with open(setup.file, "r+b") as f:
            f.seek(position)
            (stored,) = struct.unpack("<I", f.read(4))
            self.assertEqual(stored, entry["checksum"])
            f.seek(position)
            f.write(struct.pack("<I", stored ^ 0x5A5A))

    # -- quoted options and the folder they name ---------------------------------------------

    def test_quoted_options_name_the_folder_and_the_log(self):
        # (case, the arguments as a launcher passes them; {d} the folder, {l} the log)
        cases = [
            ("whole words quoted", '/Q "/D={d}" "/L={l}"'),
            ("values quoted, /L= first", '/Q /L="{l}" /D="{d}" /N'),
            ("quoted /L= before quoted /D=", '"/L={l}" "/D={d}" "/Q"'),
        ]
        for number, (case, args) in enumerate(cases):
            with self.subTest(case):
                setup = self.quiet_build("quoted-%d" % number, entries=[{"source": "new.txt", "destination": "new.txt"}])
                folder = setup.session.c_path("e2e", self.session_name, setup.name, "Acme Dir")
                log = setup.session.c_path("e2e", self.session_name, setup.name, "my log.txt")
                args = args.format(d=folder, l=log)
                code, lines = self.run_quietly(setup, args, log_name="my log.txt")
                self.assertEqual(code, 0, lines)
                self.assertContent(os.path.join(setup.folder, "Acme Dir", "new.txt"), NEW)
                self.assertFalse(os.path.exists(setup.target), "nothing in the default folder")
                self.assertEqual(lines[1], "options: " + args)
                self.assertIn("folder: %s\\" % folder, lines)
                self.assertEqual(lines[-1], "exit code: 0")

    def test_words_longer_than_q_or_l_are_ignored(self):
        setup = self.quiet_build("whole-words", entries=[{"source": "new.txt", "destination": "new.txt"}])
        log_windows = setup.session.c_path("e2e", self.session_name, setup.name, "run.log")
        # (arguments, whether the run is quiet)
        cases = [("/Qfoo", False), ("-q=1 /N", False), ('"/Qx"', False),
                 ("/Lx=%s /Q" % log_windows, True), ("/L%s /Q" % log_windows, True)]
        for args, quiet in cases:
            with self.subTest(args):
                setup.clear_target()
                s = uiauto.Script()
                s.start("setup", setup.path, args)
                if quiet:
                    code = s.wait_exit("setup", no_windows=True)
                else:
                    s.wait_window("setup")
                    code = s.close("setup")  # Cancel confirmed: nothing installed
                self.assertEqual(self.run_script(s).exit_code(code), 0)
                self.assertFalse(os.path.exists(setup.beside("run.log")), "no log")
                self.assertEqual(os.path.exists(setup.installed("new.txt")), quiet)

    def test_a_folder_it_cannot_use_fails_the_run_with_message_5(self):
        blocker = self.session.c_path("e2e", self.session_name, "blocker.txt")
        self.write(self.session.drive_c("e2e", self.session_name, "blocker.txt"), b"a file, not a folder")

        def read_only_folder():
            """R:\\Acme on a drive mounted read-only: it exists, but takes no new file."""
            drive = self.small_drive("r", 1 << 20)
            if not os.path.isdir(drive.path("Acme")):
                os.makedirs(drive.path("Acme"))
                remounted = subprocess.run(["mount", "-o", "remount,ro", drive.mount_point], capture_output=True)
                self.assertEqual(remounted.returncode, 0, remounted.stderr)
            return "/D=" + drive.windows("Acme")

        # (case, the folder's arguments); every run has /Q and its log
        cases = [
            ("a file", lambda: "/D=" + blocker),
            ("a name Windows refuses", lambda: '"/D=C:\\e2e\\%s\\bad|name"' % self.session_name),
            ("a relative folder", lambda: "/D=Acme Dir"),
            ("empty", lambda: "/D="),
            ("too long to keep", lambda: "/D=C:\\" + "x" * 300),
            ("a folder that takes no files", read_only_folder),
        ]
        for number, (case, folder_args) in enumerate(cases):
            with self.subTest(case):
                folder_args = folder_args()
                setup = self.quiet_build("unusable-%d" % number, entries=[{"source": "new.txt", "destination": "new.txt"}],
                                         messages={5: "The folder cannot be used."})
                code, lines = self.run_quietly(setup, "/Q " + folder_args)
                self.assertEqual(code, 5, lines)
                self.assertIn("message 5: The folder cannot be used. [OK]", lines)
                self.assertIn("error 5: The folder cannot be used.", lines)
                self.assertEqual(lines[-1], "exit code: 5")
                self.assertEqual(set(self.files_logged(lines).values()), {"not installed"})
                self.assertFalse(os.path.exists(setup.target), "nothing in the default folder")
                self.assertEqual(sorted(os.listdir(setup.folder)), ["run.log", "setup.exe"], "nothing beside the setup")
        if "r" in self.drives:
            self.assertEqual(os.listdir(self.drives["r"].path("Acme")), [])

    # -- what the log says -------------------------------------------------------------------

    def test_the_log_of_a_cancel_a_declined_question_and_a_replaced_uninstaller(self):
        image = b"MZ stand-in uninstaller " * 8
        files = {"new.txt": NEW, "big.bin": random.Random(11).randbytes(2 << 20), "image.exe": image}
        uninstaller = {"uninstaller": "image.exe", "uninstaller_destination": "uninst.exe"}
        one_file = [{"source": "new.txt", "destination": "new.txt"}]
        cancelled = self.quiet_build("log-cancel", files=files, entries=one_file,
                                     messages={14: "Leave Setup?", 15: "Not completed."})
        full = self.quiet_build("log-full", files=files, entries=[{"source": "big.bin", "destination": "big.bin"}],
                                messages={11: "Too little space. Install anyway?"})
        again = self.quiet_build("log-uninstaller", files=files, setup=uninstaller, entries=one_file)
        # An uninstaller without a log (AppendToExistingLog found none to append to) is replaced;
        # a run that fails after the uninstaller has replaced it all the same.
        unlogged = self.quiet_build("log-unlogged", files=files, setup=uninstaller, entries=one_file,
                                    language={"flags": ["AppendToExistingLog"]})
        failing = self.quiet_build("log-failing", files=files,
                                   setup=dict(uninstaller, compression="none", rollback=False),
                                   entries=one_file + [{"source": "new.txt", "destination": "two.txt"}])
        # With rollback the new uninstaller waits for the run's success: a failed run leaves the
        # earlier one.
        failing_kept = self.quiet_build("log-failing-kept", files=files,
                                        setup=dict(uninstaller, compression="none", rollback=True),
                                        entries=one_file + [{"source": "new.txt", "destination": "two.txt"}])

        def cancel_on_the_first_page(setup):
            s = uiauto.Script()
            s.start("setup", setup.path, "/L=%s\\run.log" % setup.path.rsplit("\\", 1)[0])
            s.wait_window("setup")
            answered = s.close("setup")
            r = self.run_script(s)
            return r.exit_code(answered), self.read_log(setup.beside("run.log"))

        def declined_low_space(setup):
            low = self.small_drive("s", 1 << 20)  # less than big.bin
            result = self.run_quietly(setup, "/Q /D=S:\\App")
            self.assertEqual(os.listdir(low.path("App")), [], "nothing was written on the full drive")
            return result

        def twice(setup, damage=None):
            self.assertEqual(self.run_quietly(setup, "/Q")[0], 0)
            if damage:
                files = self.inspect(setup)["languages"][0]["files"]
                self.damage_checksum(setup, [f["strings"][0] for f in files].index(damage))
            return self.run_quietly(setup, "/Q")

        # (case, run, its setup, exit code, lines the log has)
        cases = [
            ("the user cancels", cancel_on_the_first_page, cancelled, 0,
             ["message 14: Leave Setup? [Yes]", "cancelled: by the user"]),
            ("a quiet run declines the low-space question", declined_low_space, full, 11, ["message 11: Too little space. Install anyway? [No]", "error 11: not enough free disk space",
                        "file: not installed: S:\\App\\big.bin"]),
            ("the uninstaller replaced", twice, again, 0,
             ["file: uninstaller: %s" % again.installed_windows("uninst.exe")]),
            ("an uninstaller without a log replaced", twice, unlogged, 0,
             ["file: uninstaller: %s" % unlogged.installed_windows("uninst.exe")]),
            ("the uninstaller replaced by a run that fails", lambda setup: twice(setup, "two.txt"), failing, 21,
             ["file: uninstaller: %s" % failing.installed_windows("uninst.exe"),
              "file: not installed: %s" % failing.installed_windows("two.txt")]),
            ("the uninstaller kept by a run that fails", lambda setup: twice(setup, "two.txt"), failing_kept, 21,
             ["file: not installed: %s" % failing_kept.installed_windows("uninst.exe")]),
        ]
        for case, run, setup, expected_code, expected in cases:
            with self.subTest(case):
                code, lines = run(setup)
                self.assertEqual(code, expected_code, lines)
                self.assertEqual(lines[-1], "exit code: %d" % expected_code)
                for line in expected:
                    self.assertIn(line, lines)
                if expected_code == 0:
                    self.assertFalse([line for line in lines if line.startswith("error")], lines)
                self.assertFalse([line for line in lines if line.startswith("error") and line.endswith("?")], lines)

    # -- a second start ----------------------------------------------------------------------

    def test_a_second_start_during_a_quiet_install_ends_at_once_with_0(self):
        # One big file, decoded in one long step of the run: noise repeated within bzip2's blocks,
        # so that it is stored compressed (data bzip2 cannot shrink would be stored as it is).
        r = random.Random(7)
        big = b"".join(r.randbytes(128 << 10) * 4 for _ in range(80))
        setup = self.quiet_build("second-start", files={"big.bin": big, "new.txt": NEW}, entries=[
            {"source": "new.txt", "destination": "new.txt"},
            {"source": "big.bin", "destination": "big.bin", "compression": "bzip2"},
        ])
        second_log = setup.beside("second.log")
        s = uiauto.Script()
        s.start("first", setup.path, "/L=%s\\run.log /Q" % setup.path.rsplit("\\", 1)[0])
        s.wait_hidden_window("first")  # made before the install data is loaded
        s.start("second", setup.path, "/L=%s\\second.log /Q" % setup.path.rsplit("\\", 1)[0])
        second = s.wait_exit("second", no_windows=True)
        second_done = s.clock("first")
        first = s.wait_exit("first", timeout=120000, no_windows=True)
        first_done = s.clock("first")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(second), 0)
        self.assertFalse(os.path.exists(second_log), "the second start ended before reading its command line")
        # It was answered while the first still decoded, not once the first was done (without an
        # answer during the decoding the two end within a millisecond).
        self.assertGreater(float(r.value(first_done)) - float(r.value(second_done)), 300,
                           (r.value(second_done), r.value(first_done)))
        self.assertEqual(r.exit_code(first), 0)
        lines = self.read_log(setup.beside("run.log"))
        self.assertEqual(lines[-1], "exit code: 0")
        self.assertContent(setup.installed("big.bin"), big)
        self.assertContent(setup.installed("new.txt"), NEW)

    # -- a restart ---------------------------------------------------------------------------

    def test_a_file_in_use_ends_with_minus_two_and_nothing_asked(self):
        setup = self.quiet_build("restart", entries=[{"source": "new.txt", "destination": "busy.dll"},
                                                     {"source": "new.txt", "destination": "free.dll"}])
        busy = setup.installed("busy.dll")
        self.write(busy, OLD)
        s = uiauto.Script()
        s.hold_file(setup.installed_windows("busy.dll"), "read")
        code, lines = self.run_quietly(setup, "/Q", script=s,
                                       after=lambda s: s.release_file(setup.installed_windows("busy.dll")))
        self.assertEqual(code, -2, lines)
        self.assertEqual(lines[-1], "exit code: -2")
        self.assertContent(busy, OLD)
        self.assertEqual(self.files_logged(lines), {setup.installed_windows("busy.dll"): "replaced at restart",
                                                    setup.installed_windows("free.dll"): "installed"})
        # The system's next start puts the new file in place.
        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertContent(busy, NEW)

    # -- programs ----------------------------------------------------------------------------

    def test_programs_of_the_finish_page_and_asked_ones_are_not_started(self):
        self.launches.clear()
        rec = recorder_bytes()
        entries = [{"source": "rec.exe", "destination": name, "run_stage": stage,
                    "flags": ["WaitForExit"] + extra}
                   for name, stage, extra in [("stage1.exe", 1, []), ("asked.exe", 1, ["AskBeforeRun"]),
                                              ("stage2.exe", 2, []), ("stage3.exe", 3, []), ("stage4.exe", 4, [])]]
        setup = self.quiet_build("programs", files={"rec.exe": rec}, entries=entries,
                                 messages={33: "Start %s?"}, language={"flags": ["OfferRun"]})
        code, lines = self.run_quietly(setup, "/Q")
        self.assertEqual(code, 0, lines)
        started = [launch.program.rsplit("\\", 1)[-1] for launch in self.launches.wait(3)
                   if launch.event == "start"]
        self.assertEqual(started, ["stage1.exe", "stage2.exe", "stage3.exe"])
        self.assertIn("message 33: Start asked.exe? [No]", lines)
        self.assertIn("message 6: %s [Yes]" % CREATE_QUESTION, lines)
        self.assertTrue(os.path.isdir(setup.target), "the folder was created")

    # -- /D= with windows --------------------------------------------------------------------

    def test_d_presets_the_folder_page_of_a_run_with_windows(self):
        setup = self.quiet_build("preset-folder", entries=[{"source": "new.txt", "destination": "new.txt"}],
                                 pages=["folder", "progress", "finish"],
                                 language={"flags": ["FolderEditable"]})
        s = uiauto.Script()
        s.start("setup", setup.path, r"/N /D=C:\Chosen Folder\Tool  ")
        s.wait_window("setup")
        s.wait_control("setup", FOLDER_EDIT)
        shown = s.text("setup", FOLDER_EDIT)
        s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(shown), r"C:\Chosen Folder\Tool")


if __name__ == "__main__":
    unittest.main()
