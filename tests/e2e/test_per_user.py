"""Per-user setups under Wine: a setup built with privileges = "user" and its uninstaller ask for
no elevation (their manifests, as Windows' loader reads them), a quiet install writes only into
the user's own folders and under HKEY_CURRENT_USER (system.reg, where Wine keeps
HKEY_LOCAL_MACHINE, is the same before and after), the Uninstall key is the user's, and the
uninstaller (/X) removes everything again."""
import os
import re
import time
import unittest

import uiauto
from e2e_support import path_from_env
from install_support import InstallTestCase
from winesession import WineSession

TITLE = "E2E Per User"
UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + TITLE
PRODUCT_KEY = r"HKCU\Software\E2E Per User"
RUN_ONCE = r"\Software\Microsoft\Windows\CurrentVersion\RunOnce"
SESSION_MANAGER = r"System\\CurrentControlSet\\Control\\Session Manager"


# Wine's display driver stamps the time it started into the display adapter's key whenever a
# session's desktop starts, whatever program it runs.
WINE_STAMPS = ('"DriverDateData"=',)


def registry_file(path):
    """A Wine registry file as {key: sorted value lines}; the time stamps are left out."""
    keys, current = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            found = re.match(r"^\[(.*)\]( \d+)?$", line)
            if found:
                current = keys.setdefault(found.group(1), [])
            elif current is not None and line and not line.startswith(("#",) + WINE_STAMPS):
                current.append(line)
    return {key: sorted(values) for key, values in keys.items()}


def changes(before, after):
    """The keys whose values differ, each with the value lines only one side has."""
    found = []
    for key in sorted(set(before) | set(after)):
        old, new = before.get(key), after.get(key)
        if old != new:
            found.append((key, sorted(set(old or []) - set(new or [])), sorted(set(new or []) - set(old or []))))
    return found


def files_below(root):
    found = set()
    for base, folders, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(base, n), root) for n in folders + names)
    return found


class PerUser(InstallTestCase):
    session_name = "e2e-per-user"

    @classmethod
    def setUpClass(cls):
        # Without a kept wineserver, Wine writes its registry files each time the session goes
        # idle, so system.reg can be compared between runs.
        cls.uiauto_exe = path_from_env("TOVRA_UIAUTO")
        cls.session = WineSession(cls.session_name, virtual_desktop=True)

    def machine(self):
        self.session.wait_idle()
        return registry_file(os.path.join(self.session.prefix, "system.reg"))

    def level(self, program):
        """The execution level of a program's manifest, as identity_probe reads it."""
        probe = self.session.drive_c("e2e", "identity_probe.exe")
        with open(path_from_env("TOVRA_IDENTITY_PROBE"), "rb") as f:
            self.write(probe, f.read())
        out = self.session.drive_c("e2e", "level.txt")
        self.assertEqual(self.session.run([probe, program, self.session.windows_path(out)]), 0)
        with open(out, encoding="utf-8") as f:
            levels = [line.split(" ", 1)[1] for line in f.read().splitlines() if line.startswith("level ")]
        os.remove(out)
        return levels

    def run_quietly(self, program, args):
        s = uiauto.Script()
        s.start("program", program, args)
        code = s.wait_exit("program", timeout=60000, no_windows=True)
        return self.run_script(s).exit_code(code)

    def test_installs_for_the_user_alone_and_uninstalls(self):
        files = {"app.txt": b"the program\n", "settings.ini": b"[s]\r\nk=v\r\n"}
        setup = self.build(
            "product", files=files, setup={"uninstaller": None, "privileges": "user", "version": "1.0"},
            language={"title": TITLE, "default_folder": None,
                      "flags": ["RegisterUninstall", "SaveFolderToRegistry"],
                      "folder_registry": {"key": PRODUCT_KEY[5:], "value": "Folder"}},
            entries=[{"source": "app.txt", "shortcut_folders": TITLE, "shortcut_name": "App.lnk",
                      "desktop_name": "App.lnk"},
                     {"source": "settings.ini", "destination": TITLE + r"\settings.ini", "folder": "appdata"}],
            tables={"registry": [{"root": "HKCU", "key": PRODUCT_KEY[5:] + r"\Settings", "value": "Home",
                                  "data": "#InstallDir#"}]})
        self.assertEqual(self.level(setup.path), ["asInvoker"])

        drive = self.session.drive_c()
        users = self.session.drive_c("users")
        user = next(n for n in os.listdir(users) if n != "Public" and os.path.isdir(os.path.join(users, n)))
        self.reg("query", PRODUCT_KEY)  # Wine's own first-run changes come before the comparison
        machine_before, files_before = self.machine(), files_below(drive)

        self.assertEqual(self.run_quietly(setup.path, "/Q"), 0)
        machine_after, files_after = self.machine(), files_below(drive)
        self.assertEqual(changes(machine_before, machine_after), [], "what the install changed in HKLM")
        user_keys = registry_file(os.path.join(self.session.prefix, "user.reg"))
        self.assertIn(UNINSTALL[5:].replace("\\", "\\\\"), user_keys)
        # Every new file is the user's; none in the Windows folder, the program files or Public.
        own = os.path.join("users", user) + os.sep
        self.assertEqual(sorted(f for f in files_after - files_before if not f.startswith(own)), [])

        # The default folder is below the user's local application data.
        folder = self.query(PRODUCT_KEY, "Folder")
        self.assertIsNotNone(folder)
        self.assertTrue(folder.lower().startswith(("c:\\users\\%s\\" % user).lower()), folder)
        self.assertTrue(folder.endswith("\\Programs\\" + TITLE), folder)
        target = os.path.join(drive, *folder[3:].split("\\"))
        self.assertContent(os.path.join(target, "app.txt"), files["app.txt"])
        uninstaller = folder + "\\uninstall.exe"
        self.assertEqual(self.level(uninstaller), ["asInvoker"])
        links = [f for f in files_after - files_before if f.endswith("App.lnk")]
        self.assertEqual(len(links), 2, links)  # the user's start menu and desktop

        # The Uninstall key is the user's, with the builder's values.
        quoted = '"%s"' % uninstaller if " " in uninstaller else uninstaller
        self.assertEqual(self.query(UNINSTALL, "DisplayName"), TITLE)
        self.assertEqual(self.query(UNINSTALL, "UninstallString"), quoted)
        self.assertEqual(self.query(UNINSTALL, "QuietUninstallString"), quoted + " /X")
        self.assertEqual(self.query(UNINSTALL, "DisplayVersion"), "1.0")
        self.assertEqual(self.query(PRODUCT_KEY + r"\Settings", "Home"), folder)

        # The uninstaller removes it all, still without touching the machine's part.
        self.assertEqual(self.run_quietly(uninstaller, "/X"), 0)
        end = time.time() + 60  # its temporary copy removes the folder after it ended
        while os.path.exists(target) and time.time() < end:
            time.sleep(0.2)
        # What stays is not the product's: the shell's Programs folder above the install folder,
        # the folder of the file in the application data (the uninstaller removes the folders of
        # files up to the install folder only), Wine's own menu file beside the desktop link, and
        # the uninstaller's temporary copy, which goes at the restart.
        left = sorted(f for f in files_below(drive) - files_before
                      if not f.endswith(".desktop") and not re.search(r"[\\/]_un\d+\.exe$", f))
        self.assertEqual(left, [os.path.join(own, "AppData", "Local", "Programs"),
                                os.path.join(own, "AppData", "Roaming", TITLE)])
        self.assertIsNone(self.query(UNINSTALL, "DisplayName"))
        self.assertIsNone(self.query(PRODUCT_KEY, "Folder"))
        self.assertIsNone(self.query(PRODUCT_KEY + r"\Settings", "Home"))
        # The temporary copy's own deletion at the restart is the one entry: Windows keeps that list
        # for the machine (without administrator rights the copy stays in the user's temporary folder).
        changed = changes(machine_before, self.machine())
        self.assertEqual([key for key, _, _ in changed], [SESSION_MANAGER], changed)
        self.assertEqual([line.split("=")[0] for line in changed[0][2]], ['"PendingFileRenameOperations"'])

    def test_a_run_after_the_restart_waits_in_the_users_run_once(self):
        # A setup whose finish page asks for a restart, with a program for after it: a copy of the
        # setup is registered to run at the next start, for this user only.
        setup = self.build("later", files={"later.exe": b"not run here"},
                           entries=[{"source": "later.exe", "run_stage": 3}],
                           setup={"privileges": "user"}, texts={"finish": {9: "Restart?"}})
        for root in ("HKLM", "HKCU"):
            self.reg("delete", root + RUN_ONCE, "/va", "/f")
        result = self.install(setup, restart="cancel")
        self.assertEqual(result.finish, "END: ok")
        user = self.run_once("HKCU")
        self.assertEqual(len(user), 1, user)
        self.assertRegex(list(user.values())[0], r'^"[^"]*\\_inst[^"]*\.exe" /B1 /DEL$')
        self.assertEqual(self.run_once("HKLM"), {})

    def run_once(self, root):
        code, out = self.reg("query", root + RUN_ONCE)
        values = {}
        for line in out.splitlines() if code == 0 else []:
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1] == "REG_SZ":
                values[parts[0]] = parts[2]
        return values


if __name__ == "__main__":
    unittest.main()
