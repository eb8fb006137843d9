"""The folder page's checks on Next, under Wine: a relative folder made full, the question to
create a missing folder (and none with the builder's default texts), the required file, too little space on a small drive, files in use held
open by another program, the space texts, and a pack that does not let the folder be changed."""
import os
import unittest

from flow_support import (AVAILABLE_AMOUNT, AVAILABLE_LABEL, BROWSE, ES_READONLY, FOLDER_EDIT, NEEDED_AMOUNT,
                          NEEDED_LABEL, FlowTestCase)
from wizard_support import BACK, NEXT, TEXT1, WizardScript

MB = 1048576

# Without rollback: a folder the page made stays when the wizard is left, as the base format's
# engine leaves it.
PROJECT = '''
[setup]
name = "Folder"
rollback = false
REQUIRED

[[language]]
title = "Folder"
default_folder = 'C:\\e2e\\folder\\default'
pages = ["welcome", "folder", "confirmation", "progress", "finish"]
flags = FLAGS
[language.texts]
messages = { 0 = "Folder Setup", 5 = "Unusable folder.", 6 = "Create the folder?", 10 = "In use: %s", 11 = "Too little space. Install anyway?", 14 = "Leave?", 15 = "Left.", 35 = "Required file missing." }
welcome = { 2 = "Welcome page" }
folder = { 2 = "Folder page", 6 = "Needed:", 7 = "Free:", 8 = "%d megabytes" }
confirmation = { 2 = "Confirmation page", 3 = "Into [%s]" }

[[file]]
source = "files/big.bin"
destination = "big.bin"

[[file]]
source = "files/first.dat"
destination = "first.dat"
flags = ["CheckInUse"]

[[file]]
source = "files/second.dat"
destination = "second.dat"
flags = ["CheckInUse"]
'''

# With clusters of 4 KB the three files need 3 MB - 4 KB + 4 KB + 4 KB, a little more than 3 MB:
# 4 MB are shown, where their plain lengths would give 3.
SOURCES = {
    "files/big.bin": bytes(3 * MB - 4096),
    "files/first.dat": b"first file",
    "files/second.dat": b"second file",
}

SMALL_DRIVE_SIZE = 5 * MB

# A file for Windows 95 only: counted in the space needed, left out of the check on Next.
OTHER_WINDOWS = PROJECT.split("[[file]]")[0].replace("FLAGS", '["FolderEditable"]').replace("REQUIRED", "") + '''
[[file]]
source = "files/small.bin"
destination = "small.bin"

[[file]]
source = "files/win95.bin"
destination = "win95.bin"
systems = ["win95"]
'''
OTHER_SOURCES = {"files/small.bin": bytes(MB - 4096), "files/win95.bin": bytes(3 * MB)}

# What closing the wizard answers: the question 7/14 and the information 7/15.
CLOSED = "Leave?\nLeft."


def project(flags='["FolderEditable"]', required=""):
    return PROJECT.replace("FLAGS", flags).replace("REQUIRED", required)


# The builder's default text 7/6, which is empty: a missing folder is made without a question.
DEFAULT_QUESTION = project().replace('6 = "Create the folder?", ', "")

# A StartPreset without a page: the wizard and the run are those of a setup without a preset.
PRESET_NONE = project(required='preset = { page = "none" }').replace(
    'confirmation = { 2 = "Confirmation page", 3 = "Into [%s]" }',
    'confirmation = { 2 = "Confirmation page", 3 = "Into [%s]" }\nfinish = { 2 = "Finish page" }')


class FolderPage(FlowTestCase):
    session_name = "e2e-folder-page"

    @classmethod
    def prepare(cls):
        cls.editable = cls.build_with_files("editable", project(), SOURCES)
        cls.fixed = cls.build_with_files("fixed", project(flags="[]"), SOURCES)
        cls.required = cls.build_with_files(
            "required", project(required="required_path = '#InstallDir#\\*.key'"), SOURCES)
        cls.other_windows = cls.build_with_files("other-windows", OTHER_WINDOWS, OTHER_SOURCES)
        cls.preset_none = cls.build_with_files("preset-none", PRESET_NONE, SOURCES)
        cls.default_question = cls.build_with_files("default-question", DEFAULT_QUESTION, SOURCES)
        cls.drive = cls.small_drive("s", SMALL_DRIVE_SIZE)

    def on_folder_page(self, setup, folder=""):
        """A script that starts the setup (in `folder`, its current folder) and goes to the folder
        page."""
        s = WizardScript()
        s.start("setup", setup, "", folder)
        s.wait_window("setup")
        s.wait_page("setup", "Welcome page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Folder page")
        return s

    def test_a_relative_folder_is_made_full_and_created_on_request(self):
        os.makedirs(self.session.drive_c("e2e", "cwd"), exist_ok=True)
        s = self.on_folder_page(self.editable, folder=self.session.c_path("e2e", "cwd"))
        # No to the question keeps the page and creates nothing.
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\declined")
        s.click("setup", NEXT)
        declined = s.messagebox("setup", "no")
        s.wait_page("setup", "Folder page")
        kept = s.text("setup", FOLDER_EDIT)
        # Yes creates every missing folder of a relative path, made full from the current folder.
        s.set_text("setup", FOLDER_EDIT, r"rel\target")
        s.click("setup", NEXT)
        accepted = s.messagebox("setup", "yes")
        s.wait_page("setup", "Confirmation page")
        confirmed = s.text("setup", TEXT1)
        s.click("setup", BACK)
        s.wait_page("setup", "Folder page")
        shown = s.text("setup", FOLDER_EDIT)
        closed = s.close("setup")
        r = self.run_script(s)

        self.assertEqual(r.detail(declined), "Create the folder?")
        self.assertEqual(r.value(kept), r"C:\e2e\folder\declined")
        self.assertFalse(os.path.exists(self.session.drive_c("e2e", "folder", "declined")))
        self.assertEqual(r.detail(accepted), "Create the folder?")
        self.assertEqual(r.value(confirmed), r"Into [C:\e2e\cwd\rel\target]")
        self.assertEqual(r.value(shown), r"C:\e2e\cwd\rel\target", "the next visit shows the full path")
        self.assertTrue(os.path.isdir(self.session.drive_c("e2e", "cwd", "rel", "target")))
        self.assertEqual(r.detail(closed), CLOSED, "no other message came up")

    def test_the_default_texts_make_a_missing_folder_without_asking(self):
        s = self.on_folder_page(self.default_question)
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\unasked\deep")
        s.click("setup", NEXT)
        s.wait_page("setup", "Confirmation page")
        confirmed = s.text("setup", TEXT1)
        closed = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(confirmed), r"Into [C:\e2e\folder\unasked\deep]")
        self.assertTrue(os.path.isdir(self.session.drive_c("e2e", "folder", "unasked", "deep")))
        self.assertEqual(r.detail(closed), CLOSED, "no other message came up")

    def test_a_start_preset_without_a_page_installs_as_a_setup_without_one(self):
        # The question is asked once; with a StartPreset its Yes creates nothing, the install run
        # makes the folder as it places the files.
        s = self.on_folder_page(self.preset_none)
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\preset")
        s.click("setup", NEXT)
        question = s.messagebox("setup", "yes")
        s.wait_page("setup", "Confirmation page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Finish page", timeout=60000)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(question), "Create the folder?")
        self.assertEqual(r.exit_code(code), 0)
        for name, data in SOURCES.items():
            self.assertContent(self.session.drive_c("e2e", "folder", "preset", name.split("/")[-1]), data)

    def test_the_required_file_must_exist(self):
        os.makedirs(self.session.drive_c("e2e", "folder", "nokey"), exist_ok=True)
        self.write(self.session.drive_c("e2e", "folder", "haskey", "licence.key"), b"key")
        s = self.on_folder_page(self.required)
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\nokey")
        s.click("setup", NEXT)
        missing = s.messagebox("setup", "ok")
        s.wait_page("setup", "Folder page")
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\haskey")
        s.click("setup", NEXT)
        s.wait_page("setup", "Confirmation page")
        closed = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(missing), "Required file missing.")
        self.assertEqual(r.detail(closed), CLOSED)

    def test_too_little_space_asks_and_no_stays(self):
        s = self.on_folder_page(self.editable)
        s.set_text("setup", FOLDER_EDIT, r"S:\App")
        s.click("setup", NEXT)
        s.messagebox("setup", "yes")  # create S:\App
        refused = s.messagebox("setup", "no")
        s.wait_page("setup", "Folder page")
        s.click("setup", NEXT)
        accepted = s.messagebox("setup", "yes")
        s.wait_page("setup", "Confirmation page")
        confirmed = s.text("setup", TEXT1)
        closed = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(refused), "Too little space. Install anyway?")
        self.assertEqual(r.detail(accepted), "Too little space. Install anyway?", "the folder exists now: no question")
        self.assertEqual(r.value(confirmed), r"Into [S:\App]")
        self.assertEqual(r.detail(closed), CLOSED)

    def test_space_texts(self):
        s = self.on_folder_page(self.editable)
        labels = [s.text("setup", c) for c in (NEEDED_LABEL, AVAILABLE_LABEL)]
        needed = s.text("setup", NEEDED_AMOUNT)
        on_c = s.text("setup", AVAILABLE_AMOUNT)
        # Typing a folder on another drive updates the free space at once.
        s.set_text("setup", FOLDER_EDIT, r"S:\Labels")
        on_s = s.wait_text("setup", AVAILABLE_AMOUNT, "5 megabytes")
        s.close("setup")
        r = self.run_script(s)
        self.assertEqual([r.value(h) for h in labels], ["Needed:", "Free:"])
        self.assertEqual(r.value(needed), "4 megabytes", "every file rounded up to whole clusters")
        free_on_c = os.statvfs(self.session.drive_c()).f_bavail * os.statvfs(self.session.drive_c()).f_frsize
        self.assertRegex(r.value(on_c), r"^\d+ megabytes$")
        self.assertAlmostEqual(int(r.value(on_c).split()[0]), free_on_c / MB, delta=free_on_c / MB / 10 + 10)
        self.assertEqual(r.value(on_s), "5 megabytes")

    def test_the_check_leaves_out_files_for_other_windows(self):
        # 4 MB needed with the Windows 95 file; without it the 5 MB drive has room enough.
        s = self.on_folder_page(self.other_windows)
        needed = s.text("setup", NEEDED_AMOUNT)
        s.set_text("setup", FOLDER_EDIT, r"S:\Fits")
        s.click("setup", NEXT)
        s.messagebox("setup", "yes")  # create S:\Fits
        s.wait_page("setup", "Confirmation page")
        closed = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(needed), "4 megabytes")
        self.assertEqual(r.detail(closed), CLOSED, "no question about the space")

    def test_files_in_use_are_named_one_at_a_time(self):
        folder = self.session.drive_c("e2e", "folder", "inuse")
        for name in ("first.dat", "second.dat"):
            self.write(os.path.join(folder, name), b"old " + name.encode())
        first, second = r"C:\e2e\folder\inuse\first.dat", r"C:\e2e\folder\inuse\second.dat"
        s = self.on_folder_page(self.editable)
        s.hold_file(first)
        s.hold_file(second)
        s.set_text("setup", FOLDER_EDIT, r"C:\e2e\folder\inuse")
        s.click("setup", NEXT)
        both = s.messagebox("setup", "ok")
        s.wait_page("setup", "Folder page")
        s.release_file(first)
        s.click("setup", NEXT)
        only_second = s.messagebox("setup", "ok")
        s.wait_page("setup", "Folder page")
        s.release_file(second)
        s.click("setup", NEXT)
        s.wait_page("setup", "Confirmation page")
        closed = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(both), "In use: " + first, "only the first file found is named")
        self.assertEqual(r.detail(only_second), "In use: " + second)
        self.assertEqual(r.detail(closed), CLOSED)

    def test_a_pack_without_folder_editable_still_checks(self):
        cases = [("editable", self.editable, False), ("fixed", self.fixed, True)]
        for name, setup, fixed in cases:
            with self.subTest(name):
                s = self.on_folder_page(setup)
                style = s.style("setup", FOLDER_EDIT)
                browse = s.enabled("setup", BROWSE)
                shown = s.text("setup", FOLDER_EDIT)
                s.click("setup", NEXT)
                question = s.messagebox("setup", "no")
                s.wait_page("setup", "Folder page")
                s.close("setup")
                r = self.run_script(s)
                self.assertEqual(bool(int(r.value(style), 16) & ES_READONLY), fixed)
                self.assertEqual(r.value(browse), "0" if fixed else "1")
                self.assertEqual(r.value(shown), r"C:\e2e\folder\default", "shown without its backslash")
                self.assertEqual(r.detail(question), "Create the folder?")


if __name__ == "__main__":
    unittest.main()
