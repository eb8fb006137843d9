"""Single instance, end to end: a second start of the same setup file ends with 0 and brings the
running one to the front; copies of a setup at two paths run side by side."""
import unittest

import containerkit as ck
import uiauto
from e2e_support import SetupTestCase, engine_image

TITLE = "Instance Test Setup"


class SingleInstance(SetupTestCase):
    session_name = "e2e-instances"

    def setup_file(self, relative):
        return self.place(relative, engine_image() + ck.good_install_data(TITLE))

    def test_second_start_of_the_same_file_brings_the_first_to_the_front(self):
        path = self.setup_file("same\\setup.exe")
        s = uiauto.Script()
        s.start("first", path)
        s.wait_window("first")
        # Another program in front, so that bringing the setup forward is observable.
        s.start("other", "C:\\windows\\notepad.exe")
        s.wait_window("other", "Notepad")
        s.wait_foreground("other")
        before = s.foreground("first")
        s.start("second", path)
        second = s.wait_exit("second", no_windows=True)
        s.wait_foreground("first")
        first = s.close("first")
        s.kill("other")
        r = self.run_script(s)
        self.assertEqual(r.value(before), "0")
        self.assertEqual(r.exit_code(second), 0)
        self.assertEqual(r.exit_code(first), 0)

    def test_second_start_restores_a_minimized_first(self):
        path = self.setup_file("minimized\\setup.exe")
        s = uiauto.Script()
        s.start("first", path)
        s.wait_window("first")
        s.minimize("first")
        s.start("second", path)
        second = s.wait_exit("second", no_windows=True)
        iconic = s.iconic("first")
        s.close("first")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(second), 0)
        self.assertEqual(r.value(iconic), "0")

    def test_second_start_finds_its_copy_behind_another_setup(self):
        # Another setup file's window, started later, is the first TovraClass window found; the
        # second start of the first file must still recognise its running copy.
        mine = self.setup_file("behind\\setup.exe")
        other = self.setup_file("in-front\\setup.exe")
        s = uiauto.Script()
        s.start("mine", mine)
        s.wait_window("mine")
        s.start("other", other)
        s.wait_window("other")
        s.wait_foreground("other")
        s.start("again", mine)
        again = s.wait_exit("again", no_windows=True)
        s.wait_foreground("mine")
        s.close("other")
        s.close("mine")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(again), 0)

    def test_copies_at_two_paths_both_run(self):
        a = self.setup_file("copy-a\\setup.exe")
        b = self.setup_file("copy-b\\setup.exe")
        s = uiauto.Script()
        s.start("a", a)
        s.wait_window("a")
        s.start("b", b)
        s.wait_window("b")
        caption_b = s.caption("b")
        code_b = s.close("b")
        code_a = s.close("a")
        r = self.run_script(s)
        self.assertEqual(r.value(caption_b), TITLE)
        self.assertEqual((r.exit_code(code_a), r.exit_code(code_b)), (0, 0))


if __name__ == "__main__":
    unittest.main()
