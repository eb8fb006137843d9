"""INI entries, registry entries and file patches under Wine, with setups made by the builder:
written at the end of a successful installation, into the real registry and files, and not at
all when the run fails or the setup carries a preset."""
import os
import unittest

from install_support import SUCCESS, InstallTestCase

KEY = r"Software\TovraE2E\Lists"

APP_INI = b"[Main]\r\nOld=before\r\nKept=mine\r\n"
README = b"Demo\r\nVersion: 1.0\r\nEnd\r\n"


class Lists(InstallTestCase):
    session_name = "e2e-lists"

    def value(self, root, key, name):
        """(type, data) of a registry value as reg.exe prints it, or None."""
        code, out = self.reg("query", root + "\\" + key, "/v", name)
        if code != 0:
            return None
        for line in out.splitlines():
            fields = line.split(None, 2)
            if len(fields) >= 2 and fields[0] == name and fields[1].startswith("REG_"):
                return (fields[1], fields[2] if len(fields) > 2 else "")
        return None

    def key_exists(self, root, key):
        return self.reg("query", root + "\\" + key)[0] == 0

    def tearDown(self):
        for root in ("HKCU", "HKLM"):
            self.reg("delete", root + "\\Software\\TovraE2E", "/f")

    def lists(self, tag):
        """The tables of a setup whose run is checked by `check` below; `tag` names its keys."""
        key = KEY + "\\" + tag
        return {
            "ini": [
                # By the entry's name: its installed path.
                {"file": "conf\\app.ini", "section": "Main", "key": "Old", "value": "after"},
                {"file": "conf\\app.ini", "section": "Main", "key": "Folder", "value": "#InstallDir#"},
                {"file": "conf\\app.ini", "section": "Main", "key": "Kept", "value": "theirs", "only_if_absent": True},
                {"file": "#InstallDir#\\new.ini", "section": "S", "key": "K", "value": "v"},
            ],
            "registry": [
                {"root": "HKLM", "key": key, "value": "Folder", "data": "#InstallDir#"},
                {"root": "HKCU", "key": key, "value": "Runs", "data": "12abc", "number": True},
                {"root": "HKCU", "key": key, "value": "Kept", "data": "theirs", "only_if_absent": True},
                {"root": "HKCU", "key": key + "\\Old", "delete": True},
                {"root": "HKCU", "key": key, "value": "Gone", "delete": True},
            ],
            "patch": [
                {"file": "readme.txt", "text": "2.0", "marker": "Version: "},
                {"file": "conf\\app.ini", "text": "; end", "append": True, "ensure_line_break": True},
                {"file": "#InstallDir#\\log.txt", "text": "created\r\n", "append": True},
            ],
        }

    def prepare(self, tag):
        key = "HKCU\\" + KEY + "\\" + tag
        for sub in ("\\Old\\A\\B", "\\Old\\C"):
            self.assertEqual(self.reg("add", key + sub, "/v", "x", "/d", "1", "/f")[0], 0)
        self.assertEqual(self.reg("add", key, "/v", "Kept", "/d", "mine", "/f")[0], 0)
        self.assertEqual(self.reg("add", key, "/v", "Gone", "/d", "x", "/f")[0], 0)

    def build_lists(self, name, extra_entries=(), setup=None):
        return self.build(name, files={"app.ini": APP_INI, "readme.txt": README}, setup=setup, entries=[
            {"source": "app.ini", "destination": "conf\\app.ini"},
            {"source": "readme.txt"},
        ] + list(extra_entries), tables=self.lists(name))

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_a_successful_run_writes_the_lists(self):
        self.prepare("ok")
        setup = self.build_lists("ok")
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code, result.messages), (SUCCESS, 0, []))
        folder = setup.target_windows  # #InstallDir# has no trailing backslash
        key = KEY + "\\ok"

        ini = self.read(setup.installed("conf\\app.ini"))
        self.assertIn(b"Old=after\r\n", ini)
        self.assertIn(b"Folder=" + folder.encode() + b"\r\n", ini)
        self.assertIn(b"Kept=mine\r\n", ini)
        # The patch comes after the INI entries: it appends behind what they wrote.
        self.assertTrue(ini.endswith(b"\r\n; end"), ini)
        self.assertEqual(self.read(setup.installed("new.ini")), b"[S]\r\nK=v\r\n")

        self.assertEqual(self.value("HKLM", key, "Folder"), ("REG_SZ", folder))
        self.assertEqual(self.value("HKCU", key, "Runs"), ("REG_DWORD", "0xc"))
        self.assertEqual(self.value("HKCU", key, "Kept"), ("REG_SZ", "mine"))
        self.assertIsNone(self.value("HKCU", key, "Gone"))
        self.assertFalse(self.key_exists("HKCU", key + "\\Old"))
        self.assertTrue(self.key_exists("HKCU", key))

        self.assertEqual(self.read(setup.installed("readme.txt")), b"Demo\r\nVersion: 2.0\r\nEnd\r\n")
        self.assertEqual(self.read(setup.installed("log.txt")), b"created\r\n")

    def check_nothing_written(self, setup, tag):
        key = KEY + "\\" + tag
        self.assertIsNone(self.value("HKLM", key, "Folder"))
        self.assertIsNone(self.value("HKCU", key, "Runs"))
        self.assertEqual(self.value("HKCU", key, "Gone"), ("REG_SZ", "x"))
        self.assertTrue(self.key_exists("HKCU", key + "\\Old\\A\\B"))
        self.assertFalse(os.path.exists(setup.installed("new.ini")))
        self.assertFalse(os.path.exists(setup.installed("log.txt")))

    def test_a_failed_run_writes_none_of_them(self):
        self.prepare("failed")
        # A file that should lie beside the setup and does not: the run fails at its end.
        setup = self.build_lists("failed", extra_entries=[{"destination": "beside.txt", "flags": ["CopyFromSource"]}])
        result = self.install(setup)
        self.assertNotEqual(result.finish, SUCCESS)
        self.check_nothing_written(setup, "failed")
        # The files placed before the failure stay as they were installed.
        self.assertEqual(self.read(setup.installed("conf\\app.ini")), APP_INI)
        self.assertEqual(self.read(setup.installed("readme.txt")), README)

    def test_a_setup_with_a_preset_writes_none_of_them(self):
        # A preset without a page still runs the wizard and the installation, but leaves the
        # lists alone.
        self.prepare("preset")
        setup = self.build_lists("preset", setup={"preset": {"page": "none", "language": 0}})
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
        self.check_nothing_written(setup, "preset")
        self.assertEqual(self.read(setup.installed("conf\\app.ini")), APP_INI)


if __name__ == "__main__":
    unittest.main()
