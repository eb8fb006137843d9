"""Leaving the wizard: Cancel and the close boxes ask text 7/14 and then inform with 7/15, No keeps
the page; the finish page and a preset page end without a question; a preset page is the whole
wizard. Captions with and without PageTitleInCaption, windowed and full-screen."""
import unittest

from wizard_support import BACK, CANCEL, DIALOG_CLASS, NEXT, SETUP_CLASS, TEXT0, WizardTestCase

# %(setup)s takes the [setup] options of a variant; the finish page has no title, so its caption
# is the setup title alone.
PROJECT = '''
[setup]
name = "Leave"
%(setup)s

[[language]]
title = "Leave"
pages = ["welcome", "information", "finish"]
[language.texts]
messages = { 0 = "Leave Setup", 14 = "Really leave?", 15 = "Setup was left unfinished." }
welcome = { 0 = "Welcome", 2 = "Welcome page" }
information = { 0 = "Read me", 2 = "Information page" }
finish = { 0 = "", 2 = "Finish page" }
'''

# The pages that Next passes through from the welcome page to a page.
WALK_TO = {
    "Welcome page": [],
    "Information page": ["Information page"],
    "Finish page": ["Information page", "Finish page"],
}

QUESTION = ("Leave Setup", "Really leave?")
INFORMATION = ("Leave Setup", "Setup was left unfinished.")


class LeavingTheWizard(WizardTestCase):
    session_name = "e2e-wizard-cancel"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        variants = {
            "windowed": "",
            "titled": "page_title_in_caption = true",
            "full": "full_screen = true",
            "full-titled": "full_screen = true\npage_title_in_caption = true",
            "preset-information": 'preset = { page = "information" }',
            "preset-finish": 'preset = { page = "finish" }',
        }
        cls.setups = {name: cls.build(name, PROJECT % {"setup": options})
                      for name, options in variants.items()}

    def on_information_page(self, setup, window_class=SETUP_CLASS):
        s = self.started(self.setups[setup], window_class, first_page="Welcome page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Information page")
        return s

    def test_cancel_and_the_close_boxes_ask_then_inform(self):
        def cancel(s):
            s.click("setup", CANCEL)

        def close_box(s):
            s.post_close("setup")

        def background_close_box(s):
            # The full-screen background is a window of its own behind the setup window.
            s.wait_window("setup", SETUP_CLASS)
            s.post_close("setup")

        cases = [
            ("Cancel", "windowed", SETUP_CLASS, cancel),
            ("the close box", "windowed", SETUP_CLASS, close_box),
            ("full-screen Cancel", "full", DIALOG_CLASS, cancel),
            ("the full-screen setup window's close box", "full", DIALOG_CLASS, close_box),
            ("the full-screen background's close box", "full", DIALOG_CLASS, background_close_box),
        ]
        for name, setup, window_class, leave in cases:
            with self.subTest(name):
                s = self.on_information_page(setup, window_class)
                leave(s)
                declined = s.messagebox("setup", "no")
                s.wait_window("setup", window_class)
                s.wait_page("setup", "Information page")
                stays = s.text("setup", TEXT0)
                leave(s)
                confirmed = s.messagebox("setup", "yes")
                informed = s.messagebox("setup", "ok")
                code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual((r.value(declined), r.detail(declined)), QUESTION)
                self.assertEqual(r.value(stays), "Information page", "No keeps the page")
                self.assertEqual((r.value(confirmed), r.detail(confirmed)), QUESTION)
                self.assertEqual((r.value(informed), r.detail(informed)), INFORMATION)
                self.assertEqual(r.exit_code(code), 0)

    def test_pages_that_end_without_a_question(self):
        # wait_exit fails when the setup stops at a question instead of ending.
        cases = [
            ("Next on the finish page", "windowed", "Finish page", NEXT),
            ("the close box of the finish page", "windowed", "Finish page", None),
            ("Cancel on a preset page", "preset-information", "Information page", CANCEL),
            ("Next on a preset page", "preset-information", "Information page", NEXT),
            ("Next on the finish page as the preset page", "preset-finish", "Finish page", NEXT),
        ]
        for name, setup, page, button in cases:
            with self.subTest(name):
                preset = setup.startswith("preset")
                s = self.started(self.setups[setup], first_page=page if preset else "Welcome page")
                for next_page in [] if preset else WALK_TO[page]:
                    s.click("setup", NEXT)
                    s.wait_page("setup", next_page)
                back = s.enabled("setup", BACK)
                if button is None:
                    s.post_close("setup")
                else:
                    s.click("setup", button)
                code = s.wait_exit("setup", timeout=10000)
                r = self.run_script(s)
                self.assertEqual(r.value(back), "0")
                self.assertEqual(r.exit_code(code), 0)

    def test_page_titles_in_captions(self):
        # (setup, window whose caption is read, the page's control 1000, the caption)
        cases = [
            ("windowed", SETUP_CLASS, "Information page", "Leave Setup"),
            ("titled", SETUP_CLASS, "Welcome page", "Leave Setup - Welcome"),
            ("titled", SETUP_CLASS, "Information page", "Leave Setup - Read me"),
            ("titled", SETUP_CLASS, "Finish page", "Leave Setup"),
            ("full", DIALOG_CLASS, "Information page", "Leave Setup"),
            ("full", SETUP_CLASS, "Information page", "Leave Setup"),
            ("full-titled", DIALOG_CLASS, "Welcome page", "Welcome"),
            ("full-titled", DIALOG_CLASS, "Information page", "Read me"),
            ("full-titled", SETUP_CLASS, "Information page", "Leave Setup"),
        ]
        for setup, window_class, page, expected in cases:
            with self.subTest(setup=setup, window=window_class, page=page):
                # Pages are walked in the setup window; the caption is read from the named one.
                walk_class = DIALOG_CLASS if setup.startswith("full") else SETUP_CLASS
                s = self.started(self.setups[setup], walk_class, first_page="Welcome page")
                for next_page in WALK_TO[page]:
                    s.click("setup", NEXT)
                    s.wait_page("setup", next_page)
                s.wait_window("setup", window_class)
                caption = s.caption("setup")
                s.close("setup")
                self.assertEqual(self.run_script(s).value(caption), expected)


if __name__ == "__main__":
    unittest.main()
