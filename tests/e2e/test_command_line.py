"""The command line, end to end: /S names the file that carries the install data (quoted paths
with spaces included), /A ends a setup at once when the product's installed-key exists."""
import unittest

import containerkit as ck
from e2e_support import SetupTestCase, engine_image

DATA_TITLE = "Data File Setup"
DATA_PATH = "C:\\e2e\\source\\my data\\setup.exe"


class SourceOption(SetupTestCase):
    session_name = "e2e-source-option"

    def test_engine_image_reads_the_install_data_of_the_file_named_by_s(self):
        engine = self.place("source\\engine\\setup-engine.exe", engine_image())
        self.place("source\\my data\\setup.exe", engine_image() + ck.good_install_data(DATA_TITLE))
        runs = [
            '/S"%s" /N' % DATA_PATH,
            '/S "%s"' % DATA_PATH,
            '-s"%s"/n' % DATA_PATH,
            '/N /S"%s"' % DATA_PATH,
        ]
        for args in runs:
            with self.subTest(args=args):
                self.assertEqual(self.start_and_close(engine, args), (DATA_TITLE, 0))

        refused = [
            "/S",                             # an empty path
            '/S""',
            "/S%s" % DATA_PATH,               # unquoted: cut at the space, C:\e2e\source\my
            'foo /S"%s"' % DATA_PATH,         # parsing stops at foo: the engine's own file
            '/S"C:\\e2e\\source\\missing.exe"',
        ]
        for args in refused:
            with self.subTest(args=args):
                self.assertEqual(self.exit_code_without_window(engine, args), -1)


class AutoRunCheck(SetupTestCase):
    session_name = "e2e-auto-run-check"

    KEY = "Software\\TovraE2E\\Installed"

    def test_installed_key_present_ends_at_once_absent_shows_the_wizard(self):
        data = ck.good_install_data(DATA_TITLE, installed_key=(ck.HKEY_LOCAL_MACHINE, self.KEY))
        path = self.place("auto\\setup.exe", engine_image() + data)

        self.assertEqual(self.start_and_close(path, "/A"), (DATA_TITLE, 0), "key absent: the wizard runs")

        status, _ = self.session.reg("add", "HKLM\\" + self.KEY, "/f")
        self.assertEqual(status, 0)
        for args in ["/A", "/a", "-A-N", "/N/A"]:
            with self.subTest(args=args):
                self.assertEqual(self.exit_code_without_window(path, args), 0)
        for args in ["", "foo /A"]:
            with self.subTest(args=args):
                self.assertEqual(self.start_and_close(path, args), (DATA_TITLE, 0),
                                 "without /A the key is not looked at")

    def test_layout_without_installed_key_always_shows_the_wizard(self):
        path = self.place("auto-none\\setup.exe", engine_image() + ck.good_install_data(DATA_TITLE))
        self.assertEqual(self.start_and_close(path, "/A"), (DATA_TITLE, 0))

    def test_auto_run_check_with_broken_install_data_ends_with_minus_one(self):
        path = self.place("auto-broken\\setup.exe", engine_image() + ck.MAGIC)
        self.assertEqual(self.exit_code_without_window(path, "/A"), -1)


if __name__ == "__main__":
    unittest.main()
