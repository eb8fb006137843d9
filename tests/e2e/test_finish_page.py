"""The finish page after an installation, under Wine: its success texts, the view button and the
launch check box (moved up when it stands alone without text 6/3, unticked by /N, hidden while a
restart is pending), and the restart question that follows it (dialog 131). The system's restart
is recorded instead of performed."""
import os
import time
import unittest

from flow_support import LAUNCH_CHECK, TEXT2, TEXT3, VIEW_BUTTON, FlowTestCase
from wizard_support import NEXT, TEXT0, TEXT1, WizardScript

PROJECT = '''
[setup]
name = "Finish"

[[language]]
title = "Finish"
default_folder = 'C:\\e2e\\finish\\NAME'
pages = ["progress", "finish"]
flags = FLAGS
[language.texts]
messages = { 0 = "Finish Setup", 6 = "", 31 = "Damaged data." }
buttons = { 2 = "Stop", 6 = "Restart now" }
finish = { 2 = "Finish page", 3 = "TEXT3", 4 = "Closing text", 5 = "Failed: %s", 6 = "View it", 7 = "Launch it", 8 = "Restart <b>now</b>?", 9 = "TEXT9" }

[[file]]
source = "files/app.txt"
destination = "app.txt"
'''

SOURCES = {"files/app.txt": b"the new application"}

# name: (pack flags, text 6/3, text 6/9)
SETUPS = {
    "plain": ("[]", "All done.", ""),
    "run": ('["OfferRun"]', "All done.", ""),
    "run-held": ('["OfferRun"]', "All done.", ""),
    "run-alone": ('["OfferRun"]', "", ""),
    "run-and-view": ('["OfferRun", "OfferView"]', "", ""),
    "run-restart": ('["OfferRun"]', "", "A restart is needed."),
}

RESTART_TEXTS = ["Finish Setup", "Restart now?", "Restart now", "Stop"]


def rect(value):
    return [int(v) for v in value.split(",")]


class FinishPage(FlowTestCase):
    session_name = "e2e-finish-page"

    @classmethod
    def prepare(cls):
        cls.setups = {}
        for name, (flags, text3, text9) in SETUPS.items():
            project = PROJECT.replace("NAME", name).replace("FLAGS", flags)
            project = project.replace("TEXT3", text3).replace("TEXT9", text9)
            cls.setups[name] = cls.build_with_files(name, project, SOURCES)
        cls.setups["run-restart-damaged"] = cls.damaged_copy("run-restart", "run-restart-damaged", "app.txt")
        cls.restarts = cls.record_restarts()

    def finish(self, name, args="", restart=None, held=None):
        """Installs a setup and reads its finish page; `restart` is the button for the restart
        question (None: none may come), `held` a file kept open during the run."""
        s = WizardScript()
        if held:
            s.hold_file(held)
        s.start("setup", self.setups[name], args)
        s.wait_window("setup")
        s.wait_text("setup", TEXT0, "Finish page" if "damaged" not in name else "Failed", timeout=60000)
        page = {
            "texts": [s.text("setup", c) for c in (TEXT0, TEXT1, TEXT2, TEXT3)],
            "view": s.visible("setup", VIEW_BUTTON),
            "launch": s.visible("setup", LAUNCH_CHECK),
            "checked": s.checked("setup", LAUNCH_CHECK),
            "view_rect": s.rect("setup", VIEW_BUTTON),
            "launch_rect": s.rect("setup", LAUNCH_CHECK),
        }
        s.click("setup", NEXT)
        question = None
        if restart:
            s.messagebox("setup", "none")  # the dialog is there
            s.wait_window("setup", "#32770")
            question = [s.caption("setup"), s.text("setup", 1000), s.text("setup", 1), s.text("setup", 2)]
            s.click("setup", 1 if restart == "ok" else 2)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        result = {key: r.value(h) if not isinstance(h, list) else [r.value(x) for x in h] for key, h in page.items()}
        result["code"] = r.exit_code(code)
        result["question"] = [r.value(h) for h in question] if question else None
        return result

    def setUp(self):
        if os.path.exists(self.restarts):
            os.remove(self.restarts)

    def restart_requests(self, expected=False):
        """The arguments of every restart asked for. The system starts the restart without
        waiting for it, so one that is expected may take a moment to be written down."""
        deadline = time.time() + (10 if expected else 0)
        while not os.path.exists(self.restarts) and time.time() < deadline:
            time.sleep(0.1)
        if not os.path.exists(self.restarts):
            return []
        with open(self.restarts) as f:
            return f.read().split()

    def test_success_texts_and_the_offers(self):
        # name, args: view button, check box shown and ticked, moved up, texts 1001 and 1002
        cases = [
            ("plain", "", False, False, "1", False, "All done.", "Closing text"),
            ("run", "", False, True, "1", False, "All done.", "Closing text"),
            ("run", "/N", False, True, "0", False, "All done.", "Closing text"),
            ("run-alone", "", False, True, "1", True, "Closing text", ""),
            ("run-and-view", "", True, True, "1", False, "", "Closing text"),
        ]
        unmoved = None
        for name, args, view, launch, checked, moved, text1, text2 in cases:
            with self.subTest(name=name, args=args):
                page = self.finish(name, args)
                self.assertEqual(page["texts"], ["Finish page", text1, text2, ""])
                self.assertEqual(page["view"], "1" if view else "0")
                self.assertEqual(page["launch"], "1" if launch else "0")
                self.assertEqual(page["checked"], checked)
                self.assertEqual(page["code"], 0)
                launch_rect, view_rect = rect(page["launch_rect"]), rect(page["view_rect"])
                if not moved:
                    unmoved = unmoved or launch_rect
                    self.assertEqual(launch_rect, unmoved)
                    self.assertNotEqual(launch_rect[1], view_rect[1])
                else:
                    self.assertEqual(launch_rect[1], view_rect[1], "moved up to the view button's top")
                    self.assertEqual(launch_rect[0], unmoved[0], "at the same x")
                    self.assertEqual(launch_rect[3] - launch_rect[1], unmoved[3] - unmoved[1], "not resized")
                self.assertContent(self.session.drive_c("e2e", "finish", name, "app.txt"), SOURCES["files/app.txt"])
        self.assertEqual(self.restart_requests(), [])

    def test_text_6_9_asks_for_the_restart(self):
        # Cancel leaves the restart needed but not performed; OK asks the system to restart.
        for button, requests in [("cancel", []), ("ok", ["--end-session"])]:
            with self.subTest(button):
                self.setUp()
                page = self.finish("run-restart", restart=button)
                self.assertEqual(page["launch"], "0", "hidden while a restart is pending")
                self.assertEqual(page["question"], RESTART_TEXTS)
                self.assertEqual(page["code"], -2)
                self.assertEqual(self.restart_requests(bool(requests))[1:], requests, "a restart, not a shut-down")

    def test_a_file_in_use_makes_a_restart_pending(self):
        folder = self.session.drive_c("e2e", "finish", "run-held")
        self.write(os.path.join(folder, "app.txt"), b"the old application")
        page = self.finish("run-held", held=r"C:\e2e\finish\run-held\app.txt", restart="cancel")
        self.assertEqual(page["texts"][0], "Finish page")
        self.assertEqual(page["launch"], "0", "hidden while a restart is pending")
        self.assertEqual(page["question"], RESTART_TEXTS)
        self.assertEqual(page["code"], -2)
        self.assertContent(os.path.join(folder, "app.txt"), b"the old application")
        waiting = self.temporaries(folder)
        self.assertEqual(len(waiting), 1, "the new file waits beside the target")
        self.assertContent(waiting[0], SOURCES["files/app.txt"])
        self.assertEqual(self.restart_requests(), [])

    def test_a_failure_hides_the_offers_and_asks_no_restart(self):
        page = self.finish("run-restart-damaged")
        self.assertEqual(page["texts"][0], "Failed: app.txt: Damaged data. (error 11FD)")
        self.assertEqual([page["view"], page["launch"]], ["0", "0"])
        self.assertEqual(page["code"], 31)
        self.assertEqual(self.restart_requests(), [])


if __name__ == "__main__":
    unittest.main()
