"""The keyboard in the wizard, under Wine: keys are typed through SendInput, so they reach the
focused control of the foreground window as a user's would. When the wizard opens, when it comes
back to the front after another program, and after each message box or dialog it shows (the cancel
question answered No, the create-folder question, the Browse dialog), a control of the wizard has
the focus and the keys work at once: Enter and Alt+N press Next, Esc asks the cancel question, Tab
moves the focus on."""
import unittest

from e2e_support import path_from_env
from flow_support import BROWSE, FOLDER_EDIT
from wizard_support import CANCEL, DIALOG_CLASS, NEXT, SETUP_CLASS, WizardTestCase

# The project's own 7/6, so that the create-folder question is asked whatever the default text.
PROJECT = '''
[setup]
name = "Keys"
%(setup)s

[[language]]
title = "Keys"
default_folder = '%(folder)s'
pages = ["welcome", "information", "folder", "confirmation", "finish"]
flags = ["FolderEditable"]
[language.texts]
messages = { 0 = "Keys Setup", 6 = "Create the folder?", 14 = "Leave?", 15 = "Left." }
buttons = { 0 = "< &Back", 1 = "&Next >", 2 = "Cancel", 3 = "&Install" }
welcome = { 2 = "Welcome page" }
information = { 2 = "Information page" }
folder = { 2 = "Folder page" }
confirmation = { 2 = "Confirmation page" }
finish = { 2 = "Finish page" }
'''


class KeyboardFocus(WizardTestCase):
    session_name = "e2e-wizard-keyboard"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        variants = {
            "windowed": ("", r"C:\e2e\keys\default"),
            "full": ("full_screen = true", r"C:\e2e\keys\default"),
            "no-folder": ("", ""),  # an empty folder: the folder page focuses its edit box
        }
        cls.fixture = path_from_env("TOVRA_UIAUTO_FIXTURE")  # the other program
        cls.setups = {name: cls.build(name, PROJECT % {"setup": options, "folder": folder})
                      for name, (options, folder) in variants.items()}

    def walk(self, setup, pages):
        """A script on the welcome page of the setup, then Next (clicked) through `pages`."""
        window_class = DIALOG_CLASS if setup == "full" else SETUP_CLASS
        s = self.started(self.setups[setup], window_class, first_page="Welcome page")
        for page in pages:
            s.click("setup", NEXT)
            s.wait_page("setup", page)
        return s

    def test_the_keys_work_after_every_dialog(self):
        def opened(s):
            pass

        def cancel_declined(s):
            s.keys("esc")
            s.messagebox("setup", "no")

        def tab_then_cancel_declined(s):
            s.wait_focus("setup", NEXT)
            s.keys("tab")
            s.wait_focus("setup", CANCEL)
            cancel_declined(s)

        def folder_question(answer, then_page=None):
            def ask(s):
                s.keys("enter")
                s.messagebox("setup", answer)
                if then_page:
                    s.wait_page("setup", then_page)
            return ask

        def question(answer):
            return lambda s: s.messagebox("setup", answer)

        def browse_closed(s):
            s.click("setup", BROWSE)
            s.messagebox("setup", "cancel")  # the Browse dialog

        def switched_back(window_class):
            # Another program comes to the front, then the wizard's window again (the taskbar).
            def switch(s):
                s.start("other", self.fixture)
                s.wait_window("other", "UiautoFixture")
                s.activate("other")
                s.wait_foreground("other")
                s.wait_window("setup", SETUP_CLASS)
                s.activate("setup")
                s.wait_window("setup", window_class)
            return switch

        def next_page(page):
            return lambda s: s.wait_page("setup", page)

        def focus_on(control_id):
            return lambda s: s.wait_focus("setup", control_id)

        # (case, setup, pages walked to, what happens there, the control that must have the focus
        #  afterwards, the key typed next, what shows that the key worked)
        cases = [
            ("the wizard opens", "windowed", [], opened, NEXT, "enter", next_page("Information page")),
            ("a full-screen wizard opens", "full", [], opened, NEXT, "enter", next_page("Information page")),
            ("switching back from another program", "windowed", ["Information page"],
             switched_back(SETUP_CLASS), NEXT, "enter", next_page("Folder page")),
            ("switching back to a full-screen wizard", "full", ["Information page"],
             switched_back(DIALOG_CLASS), NEXT, "esc", question("no")),
            ("the cancel question answered No", "windowed", ["Information page"], cancel_declined, NEXT,
             "alt+n", next_page("Folder page")),
            ("the full-screen cancel question answered No", "full", ["Information page"], cancel_declined,
             NEXT, "esc", question("no")),
            ("Tab, then the cancel question answered No", "windowed", ["Information page"],
             tab_then_cancel_declined, CANCEL, "esc", question("no")),
            ("the create-folder question answered No", "windowed", ["Information page", "Folder page"],
             folder_question("no"), NEXT, "enter", question("yes")),
            ("the create-folder question answered Yes", "windowed", ["Information page", "Folder page"],
             folder_question("yes", "Confirmation page"), NEXT, "enter", next_page("Finish page")),
            ("the Browse dialog closed", "windowed", ["Information page", "Folder page"], browse_closed,
             NEXT, "esc", question("no")),
            ("the Browse dialog closed with the edit box focused", "no-folder",
             ["Information page", "Folder page"], browse_closed, FOLDER_EDIT, "tab", focus_on(BROWSE)),
        ]
        for number, (name, setup, pages, happen, focused, key, worked) in enumerate(cases):
            with self.subTest(name):
                s = self.walk(setup, pages)
                if "Folder page" in pages:  # a folder of its own, missing until the case makes it
                    s.set_text("setup", FOLDER_EDIT, r"C:\e2e\keys\%d" % number)
                happen(s)
                s.wait_focus("setup", focused)
                s.keys(key)
                worked(s)
                s.close("setup")
                self.run_script(s)

if __name__ == "__main__":
    unittest.main()
