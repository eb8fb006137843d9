"""Programs and documents of the file table under Wine, each a copy of the launch recorder: the
four stages in order, which entries each starts, with their arguments and folders; waiting and
not waiting; deletion after the run; the question before the run answered both ways; documents
and web addresses opened through their registered types; the finish page's launch check box; the
package installer and the screen saver installation started by their full system paths."""
import os
import unittest

import uiauto
from install_support import NEXT, TEXT0, InstallTestCase
from program_support import LaunchLog, recorder_bytes, replace_system_program

LAUNCH_CHECK = 1015
RECORDER_PATH = r"C:\probe\launch_recorder.exe"


def program(name, stage, flags=(), args=None, **extra):
    entry = {"source": "rec.exe", "destination": name, "run_stage": stage}
    if flags:
        entry["flags"] = list(flags)
    if args is not None:
        entry["run_args"] = args
    entry.update(extra)
    return entry


def document(name, stage, flags=()):
    return {"source": "doc.txt", "destination": name, "run_stage": stage, "flags": ["OpenAsDocument"] + list(flags)}


class ProgramTestCase(InstallTestCase):
    @classmethod
    def prepare_session(cls):
        cls.files = {"rec.exe": recorder_bytes(), "doc.txt": b"a document"}
        cls.log = LaunchLog(cls.session)

    def setUp(self):
        self.log.clear()

    def build_programs(self, name, entries, files=None, **keys):
        return self.build(name, entries, files=dict(self.files, **(files or {})), **keys)


class Programs(ProgramTestCase):
    session_name = "e2e-programs"

    @classmethod
    def prepare_session(cls):
        super().prepare_session()
        os.makedirs(cls.session.drive_c("probe"))
        with open(cls.session.drive_c("probe", "launch_recorder.exe"), "wb") as f:
            f.write(recorder_bytes())
        # A document type and the web's protocol, both opened by the recorder.
        for key, value in [(r"HKCR\.tvdoc", "TovraDocument"),
                           (r"HKCR\TovraDocument\shell\open\command", '"%s" doc "%%1"' % RECORDER_PATH),
                           (r"HKCR\http\shell\open\command", '"%s" web "%%1"' % RECORDER_PATH)]:
            code, out = cls.reg("add", key, "/ve", "/d", value, "/f")
            if code != 0:
                raise AssertionError("reg add %s: %s" % (key, out))

    def test_stages_run_in_order_with_their_arguments_and_folders(self):
        setup = self.build_programs("stages", [
            program("stage3.exe", 3, ["WaitForExit"]),
            program("stage1.exe", 1, ["WaitForExit"], "first #InstallDir#"),
            program("stage4.exe", 4),
            program("stage2.exe", 2, ["WaitForExit"]),
            program("never.exe", 0),
            program("win95.exe", 1, systems=["win95"]),
            program("sub\\deep.exe", 1, ["WaitForExit"]),
            document("notes.tvdoc", 4),  # only on the view button's request
        ])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        launches = self.log.wait(5)
        self.assertEqual([(l.event, l.program) for l in launches],
                         [("start", setup.installed_windows(name)) for name in
                          ["stage1.exe", "sub\\deep.exe", "stage2.exe", "stage3.exe", "stage4.exe"]])
        first = launches[0]
        self.assertEqual(first.command, '"%s" first %s' % (setup.installed_windows("stage1.exe"), setup.target_windows))
        self.assertEqual(first.folder, setup.target_windows, "started in its own folder")
        self.assertEqual(launches[1].folder, setup.installed_windows("sub"))
        self.assertEqual(launches[1].command, '"%s"' % setup.installed_windows("sub\\deep.exe"))

    def test_waiting_not_waiting_and_deleting_after_the_run(self):
        setup = self.build_programs("waits", [
            program("slow.exe", 1, ["WaitForExit", "DeleteAfterRun"], "--sleep=1500"),
            program("quick.exe", 1, ["DeleteAfterRun"], "--sleep=2500"),  # not waited for: kept
            program("next.exe", 1, ["WaitForExit"]),
        ])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        events = [(l.event, l.program.rsplit("\\", 1)[-1]) for l in self.log.wait(5)]
        self.assertEqual(sorted(events), sorted([("start", "slow.exe"), ("end", "slow.exe"), ("start", "quick.exe"),
                                                 ("start", "next.exe"), ("end", "quick.exe")]))
        at = events.index
        self.assertLess(at(("end", "slow.exe")), at(("start", "quick.exe")), "the setup waited for slow.exe")
        self.assertLess(at(("start", "next.exe")), at(("end", "quick.exe")), "but not for quick.exe")
        self.assertFalse(os.path.exists(setup.installed("slow.exe")), "deleted after it ended")
        self.assertTrue(os.path.exists(setup.installed("quick.exe")))
        self.assertTrue(os.path.exists(setup.installed("next.exe")))

    def test_the_question_before_the_run_answered_both_ways(self):
        setup = self.build_programs("ask", [
            program("asked.exe", 1, ["AskBeforeRun", "WaitForExit"]),
            document("notes.tvdoc", 1, ["AskBeforeRun"]),
            program("unasked.exe", 1, ["WaitForExit"]),
        ], messages={33: "Run %s now?", 34: "Open %s now?"})
        for answers, started in [(("yes", "no"), ["asked.exe", "unasked.exe"]),
                                 (("no", "yes"), ["launch_recorder.exe", "unasked.exe"])]:
            with self.subTest(answers=answers):
                self.log.clear()
                result = self.install(setup, answers=answers)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                self.assertEqual([m[1] for m in result.messages], ["Run asked.exe now?", "Open notes.tvdoc now?"])
                # The shell may start the document's program a moment after the next entry.
                self.assertEqual(sorted(self.log.started(len(started))), sorted(started))

        # An empty question text runs the program without asking.
        setup = self.build_programs("ask-empty", [program("asked.exe", 1, ["AskBeforeRun", "WaitForExit"])],
                                    messages={33: ""})
        self.log.clear()
        result = self.install(setup)
        self.assertEqual((result.finish, result.messages), ("END: ok", []))
        self.assertEqual(self.log.started(1), ["asked.exe"])

    def test_documents_and_web_addresses_open_through_their_registered_types(self):
        setup = self.build_programs("documents", [
            document("guide.tvdoc", 1),
            {"source": "site.url", "run_stage": 1, "flags": ["OpenAsDocument"]},
            document("unknown.zzq", 1),  # no type registered: left alone
            {"destination": "missing.tvdoc", "run_stage": 1, "flags": ["OpenAsDocument", "SourceReference"]},
        ], files={"site.url": b"[InternetShortcut]\r\nURL=http://example.test/page\r\n"})
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        launches = self.log.wait(2)
        self.assertEqual(len(launches), 2, launches)
        by_kind = {l.command.split(" ")[1]: l for l in launches}
        # The document by its short (8.3) name.
        opened = by_kind["doc"].command.split(" ", 2)[2].strip(' "').split("\\")
        self.assertEqual(opened[0], "C:")
        self.assertTrue(all(len(part.split(".")[0]) <= 8 and "." not in part[:-4] for part in opened[1:]), opened)
        self.assertEqual((opened[-1][:4].upper(), opened[-1][-4:].upper()), ("GUID", ".TVD"), opened)
        self.assertEqual(by_kind["web"].command.split(" ", 2)[2].strip(' "'), "http://example.test/page")

    def test_the_launch_check_box_decides_the_programs_of_stage_4(self):
        setup = self.build_programs("launch", [
            program("always.exe", 3, ["WaitForExit"]),
            program("app.exe", 4),
            document("notes.tvdoc", 4),  # a document of stage 4 waits for the view button
        ], language={"flags": ["OfferRun"]}, texts={"finish": {7: "Launch it"}})
        # args, clicks on the check box: stage 4 programs started
        for args, clicks, launched in [("", 0, True), ("", 1, False), ("/N", 0, False), ("/N", 1, True)]:
            with self.subTest(args=args, clicks=clicks):
                self.log.clear()
                s = uiauto.Script()
                s.start("setup", setup.path, args)
                s.wait_window("setup")
                s.wait_text("setup", TEXT0, "END: ok", timeout=60000)
                shown = s.checked("setup", LAUNCH_CHECK)
                for _ in range(clicks):
                    s.click("setup", LAUNCH_CHECK)
                s.wait_checked("setup", LAUNCH_CHECK, int(launched))
                s.click("setup", NEXT)
                code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual(r.value(shown), "0" if args else "1")
                self.assertEqual(r.exit_code(code), 0)
                expected = ["always.exe"] + (["app.exe"] if launched else [])
                self.assertEqual(self.log.started(len(expected)), expected)


class SystemPrograms(ProgramTestCase):
    """The package installer and rundll32 are the recorder here."""

    session_name = "e2e-programs-system"

    @classmethod
    def prepare_session(cls):
        super().prepare_session()
        replace_system_program(cls, "msiexec.exe")
        replace_system_program(cls, "rundll32.exe")

    def test_installer_packages_go_to_the_package_installer(self):
        setup = self.build_programs("packages", [
            {"source": "doc.txt", "destination": "Tool.MSI", "run_stage": 1, "run_args": "X=1",
             "flags": ["WaitForExit"]},
            {"source": "doc.txt", "destination": "plain.msi", "run_stage": 1, "flags": ["WaitForExit"]},
        ])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        installer = r"C:\windows\system32\msiexec.exe"
        self.assertEqual([(l.program.lower(), l.command) for l in self.log.wait(2)], [
            (installer.lower(), '"%s" /i "%s" X=1' % (installer, setup.installed_windows("Tool.MSI"))),
            (installer.lower(), '"%s" /i "%s"' % (installer, setup.installed_windows("plain.msi"))),
        ])

    def test_an_installed_screen_saver_is_installed_by_the_display_settings(self):
        setup = self.build_programs("saver", [{"source": "doc.txt", "destination": "waves.scr",
                                               "flags": ["ScreenSaver"]}])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        rundll = r"C:\windows\system32\rundll32.exe"
        self.assertEqual([l.command for l in self.log.wait(1)],
                         ['"%s" desk.cpl,InstallScreenSaver %s' % (rundll, setup.installed_windows("waves.scr"))])


if __name__ == "__main__":
    unittest.main()
