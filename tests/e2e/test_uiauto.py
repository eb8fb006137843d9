"""uiauto itself, on a small window with one control of each kind: what the end-to-end tests of
the wizard will rely on (control texts and states, clicks, message boxes, exact exit codes, and
failures that say what went wrong)."""
import unittest

import uiauto
from e2e_support import SetupTestCase, engine_image, path_from_env


class UiautoCommands(SetupTestCase):
    session_name = "e2e-uiauto"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.fixture = path_from_env("TOVRA_UIAUTO_FIXTURE")

    def started(self, args=""):
        s = uiauto.Script()
        s.start("fx", self.fixture, args)
        s.wait_window("fx", "UiautoFixture", title="Fixture")
        return s

    def test_control_texts_states_and_clicks(self):
        s = self.started()
        static = s.text("fx", 100)
        kind = s.find("fx", 101)
        s.set_text("fx", 101, "Proceed?")
        edit = s.text("fx", 101)
        unchecked = s.checked("fx", 102)
        s.click("fx", 102)
        s.wait_checked("fx", 102, 1)
        disabled = s.enabled("fx", 104)
        visible = s.visible("fx", 105)
        code = s.close("fx")
        r = self.run_script(s)
        self.assertEqual(r.value(static), "Hello")
        self.assertEqual(r.value(kind).upper(), "EDIT")
        self.assertEqual(r.value(edit), "Proceed?")
        self.assertEqual(r.value(unchecked), "0")
        self.assertEqual((r.value(disabled), r.value(visible)), ("0", "1"))
        self.assertEqual(r.exit_code(code), 7)

    def test_message_boxes_are_read_and_answered(self):
        s = self.started()
        s.set_text("fx", 101, "Go on?")
        s.click("fx", 103)
        yes = s.messagebox("fx", "yes")
        s.wait_text("fx", 100, "yes")
        s.click("fx", 103)
        no = s.messagebox("fx", "no")
        s.wait_text("fx", 100, "no")
        s.close("fx")
        r = self.run_script(s)
        self.assertEqual((r.value(yes), r.detail(yes)), ("Fixture Question", "Go on?"))
        self.assertEqual((r.value(no), r.detail(no)), ("Fixture Question", "Go on?"))

    def test_typed_keys_reach_the_focused_control(self):
        s = self.started()
        focus = s.wait_focus("fx", 101)
        s.keys("shift+h", "i")
        typed = s.wait_text("fx", 101, "Hi")
        s.close("fx")
        r = self.run_script(s)
        self.assertEqual(r.value(focus), "101")
        self.assertEqual(r.value(typed), "Hi", "a chord holds its first key down")

    def test_exit_codes_are_exact_32_bit_values(self):
        for given, expected in [("0", 0), ("4294967295", -1), ("4294967294", -2), ("2147483649", -2147483647),
                                ("1000", 1000)]:
            with self.subTest(exit_code=given):
                s = self.started(given)
                s.click("fx", 105)
                code = s.wait_exit("fx")
                self.assertEqual(self.run_script(s).exit_code(code), expected)

    def test_failures_stop_the_script_and_say_why(self):
        engine = self.place("uiauto\\no-data.exe", engine_image())
        cases = [
            ("clicking a disabled control", lambda s: s.click("fx", 104), "disabled"),
            ("a control that does not exist", lambda s: s.text("fx", 999), "no control with id 999"),
            ("a message box that never comes", lambda s: s.messagebox("fx", "ok", timeout=300),
             "no message box appeared"),
            ("a button the message box does not have",
             lambda s: (s.click("fx", 103), s.messagebox("fx", "retry")), "has no button retry"),
            ("a key without a name", lambda s: s.keys("alt+nope"), "unknown key 'nope'"),
            ("a focus that never comes", lambda s: s.wait_focus("fx", 102, timeout=300),
             "the focus is 101, not 102"),
            ("a program that shows a window where none is expected",
             lambda s: s.wait_exit("fx", timeout=5000, no_windows=True), "showed a window"),
        ]
        for name, add, reason in cases:
            with self.subTest(name):
                s = self.started()
                add(s)
                s.close("fx")
                r = uiauto.run(self.session, self.uiauto_exe, s)
                self.assertTrue(r.complete)
                self.assertIsNotNone(r.failure(), r.transcript())
                self.assertIn(reason, r.failure().value)
                self.assertEqual(r[0].value, "fx", "the fixture is ended after the failure")

        s = uiauto.Script()
        s.start("engine", engine)
        s.wait_window("engine")
        r = uiauto.run(self.session, self.uiauto_exe, s)
        self.assertIn("ended with exit code -1 without showing the window", r.failure().value)


if __name__ == "__main__":
    unittest.main()
