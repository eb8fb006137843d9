"""Upgrades under Wine: version 2 of a product installed over version 1 (both built by tovra-build
with the builder's own uninstaller). Afterwards the install folder and the shortcuts are exactly
version 2's plus what the user made or changed, the Uninstall key names version 2's uninstaller,
and that uninstaller removes everything of the product. An installation in another folder is
moved there; a version 2 that fails leaves version 1 in place. The file lists before and after
are printed for the record."""
import os
import re
import time
import unittest

import uiauto
from install_support import SUCCESS, InstallTestCase

TITLE = "E2E Upgrade"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + TITLE
LINK_FOLDER, OLD_LINK_FOLDER = "E2E Upgrade", "E2E Upgrade Old"

# name: (version 1's content, version 2's); None where a version does not install the file.
CONTENTS = {
    "keep.txt": (b"the same in both\n", b"the same in both\n"),
    "changed.txt": (b"version 1\n", b"version 2, longer\n"),
    "dropped.txt": (b"dropped by version 2\n", None),
    "edited.txt": (b"dropped by version 2, edited by the user\n", None),
    "old\\deep.txt": (b"in a folder that version 2 drops\n", None),
    "old.exe": (b"a program version 2 drops\n", None),
    "app.exe": (b"the program, version 1\n", b"the program, version 2\n"),
    "settings.ini": (b"setting=1\n", b"setting=2\n"),  # KeepExisting: found in place, left unchanged
    "added.txt": (None, b"new in version 2\n"),
    "new\\added.txt": (None, b"new in a folder of version 2\n"),
}
LINKS = {"app.exe": (LINK_FOLDER, "Upgrade App.lnk"), "old.exe": (OLD_LINK_FOLDER, "Upgrade Old.lnk")}
USER_FILE, USER_EDIT, USER_SETTINGS = b"the user's own\n", b"changed by the user\n", b"setting=mine\n"


def tree(folder):
    """The files below `folder` as {relative Windows path: content}."""
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace("/", "\\")] = f.read()
    return found


class Upgrades(InstallTestCase):
    session_name = "e2e-upgrades"

    def setUp(self):
        self.reg("delete", UNINSTALL_KEY, "/f")
        self.remove_links()

    def version(self, number, folder, upgrade=True, last=None, uninstaller="uninstall.exe"):
        """Builds version 1 or 2 of the product into `folder` (a Windows path), its uninstaller
        at `uninstaller` there. `last` adds a file at the end of the file table (for a damaged
        last stream)."""
        files, entries = {}, []
        for name, contents in CONTENTS.items():
            content = contents[number - 1]
            if content is None:
                continue
            source = "v%d-%s" % (number, name.replace("\\", "-"))
            files[source] = content
            entry = {"source": source, "destination": name}
            if name == "settings.ini":
                entry["flags"] = ["KeepExisting"]
            if name in LINKS:
                entry.update(shortcut_folders=LINKS[name][0], shortcut_name=LINKS[name][1])
            entries.append(entry)
        if last:
            files["last.bin"] = last
            entries.append({"source": "last.bin", "destination": "last.bin"})
        return self.build("v%d-%s" % (number, folder.split("\\")[-1]), files=files, entries=entries,
                          setup={"uninstaller": None, "upgrade": upgrade, "uninstaller_destination": uninstaller},
                          language={"title": TITLE, "flags": ["RegisterUninstall"], "default_folder": folder})

    def folder(self, name):
        """A fresh install folder: (Windows path, Unix path)."""
        windows = self.session.c_path("e2e", self.session_name, name)
        unix = self.session.drive_c("e2e", self.session_name, name)
        self.assertFalse(os.path.exists(unix))
        return windows, unix

    def links(self):
        """The product's links and link folders, by name, wherever the shell put them."""
        found = []
        for base, folders, names in os.walk(self.session.drive_c("users")):
            found += [n for n in names + folders if n.startswith(("Upgrade ", LINK_FOLDER))]
        return sorted(found)

    def remove_links(self):
        for base, folders, names in os.walk(self.session.drive_c("users"), topdown=False):
            for name in names:
                if name.startswith("Upgrade "):
                    os.remove(os.path.join(base, name))
            for name in folders:
                if name.startswith(LINK_FOLDER):
                    os.rmdir(os.path.join(base, name))

    def registered_uninstaller(self):
        code, out = self.reg("query", UNINSTALL_KEY, "/v", "UninstallString")
        found = re.search(r"UninstallString\s+REG_SZ\s+(.*)", out) if code == 0 else None
        return found.group(1).strip().strip('"') if found else None

    def uninstall(self, windows_folder):
        s = uiauto.Script()
        s.start("uninstall", windows_folder + "\\uninstall.exe", "/X")
        code = s.wait_exit("uninstall", no_windows=True)
        return self.run_script(s).exit_code(code)

    def wait_gone(self, path, seconds=60):
        """The uninstaller's temporary copy deletes the uninstaller after it has ended."""
        end = time.time() + seconds
        while os.path.exists(path) and time.time() < end:
            time.sleep(0.2)
        return not os.path.exists(path)

    def installed(self, number, extra=()):
        """The tree that version `number` installs, with the files of `extra` (names) of the other
        version, and its uninstaller."""
        expected = {n: c[number - 1] for n, c in CONTENTS.items() if c[number - 1] is not None}
        expected.update({n: CONTENTS[n][0] for n in extra})
        return expected

    def show(self, label, files):
        print("  %s: %s" % (label, ", ".join(sorted(files)) or "(nothing)"), flush=True)

    # -- upgrades in place -------------------------------------------------------------------------

    def test_version_2_over_version_1_leaves_exactly_version_2_and_the_users_files(self):
        # (case, version 1 logs file states, version 2 upgrades, version 1's files that stay)
        cases = [
            ("both upgrade", True, True, {}),
            # Without states the earlier log cannot tell a changed file: it goes like the others.
            ("version 1 without file states", False, True, {}),
            # Without the option version 2 installs over version 1 and removes nothing of it.
            ("version 2 without upgrades", True, False,
             {"dropped.txt": CONTENTS["dropped.txt"][0], "old\\deep.txt": CONTENTS["old\\deep.txt"][0],
              "old.exe": CONTENTS["old.exe"][0]}),
        ]
        for case, states, upgrade, stays in cases:
            with self.subTest(case):
                self.reg("delete", UNINSTALL_KEY, "/f")
                windows, unix = self.folder("in-place-%d%d" % (states, upgrade))
                first, second = self.version(1, windows, upgrade=states), self.version(2, windows, upgrade=upgrade)
                self.assertEqual(self.install(first).finish, SUCCESS)
                self.write(os.path.join(unix, "mine.txt"), USER_FILE)
                self.write(os.path.join(unix, "edited.txt"), USER_EDIT)
                self.write(os.path.join(unix, "settings.ini"), USER_SETTINGS)
                before, links_before = tree(unix), self.links()
                print("\n%s" % case)
                self.show("version 1 and the user's files", before)
                self.show("version 1's links", links_before)
                self.assertEqual(links_before, sorted(["Upgrade App.lnk", "Upgrade Old.lnk", LINK_FOLDER,
                                                       OLD_LINK_FOLDER]))

                result = self.install(second)
                self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
                after = tree(unix)
                self.show("after version 2", after)
                self.show("links after version 2", self.links())
                users = {"mine.txt": USER_FILE}
                if states or not upgrade:
                    users["edited.txt"] = USER_EDIT
                # Version 2 keeps the settings it found; its log names them all the same.
                expected = {**self.installed(2), "settings.ini": USER_SETTINGS, **users, **stays}
                uninstaller = after.pop("uninstall.exe", None)
                self.assertEqual(after, expected)
                self.assertIsNotNone(uninstaller)
                if not stays:
                    self.assertFalse(os.path.exists(os.path.join(unix, "old")), "a folder emptied by the upgrade goes")
                kept_links = ["Upgrade App.lnk", LINK_FOLDER] + (["Upgrade Old.lnk", OLD_LINK_FOLDER] if stays else [])
                self.assertEqual(self.links(), sorted(kept_links))
                self.assertEqual(self.registered_uninstaller(), windows + "\\uninstall.exe")

                # Version 2's uninstaller removes what version 2 installed, also the settings it
                # found in place; only what its log does not name stays.
                self.assertEqual(self.uninstall(windows), 0)
                self.assertTrue(self.wait_gone(os.path.join(unix, "uninstall.exe")))
                time.sleep(1)  # its temporary copy then removes the emptied folders
                left = tree(unix)
                self.show("after version 2's uninstaller", left)
                self.assertEqual(left, {**users, **stays})
                self.assertEqual(self.links(), sorted(["Upgrade Old.lnk", OLD_LINK_FOLDER]) if stays else [])
                self.assertIsNone(self.registered_uninstaller())
                self.assertFalse(os.path.exists(os.path.join(unix, "new")))

    def test_without_files_of_the_user_nothing_is_left_after_version_2s_uninstaller(self):
        windows, unix = self.folder("clean")
        self.assertEqual(self.install(self.version(1, windows)).finish, SUCCESS)
        self.assertEqual(self.install(self.version(2, windows)).finish, SUCCESS)
        self.assertEqual(self.uninstall(windows), 0, (tree(unix), self.links()))
        self.assertTrue(self.wait_gone(unix), tree(unix) if os.path.isdir(unix) else "")
        self.assertEqual(self.links(), [])

    def test_a_dropped_file_in_use_goes_at_the_restart(self):
        windows, unix = self.folder("in-use")
        self.assertEqual(self.install(self.version(1, windows)).finish, SUCCESS)
        held = windows + "\\dropped.txt"
        s = uiauto.Script()
        s.hold_file(held, "read")
        result = self.install(self.version(2, windows), script=s, restart="cancel",
                              after=lambda s: s.release_file(held))
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, -2))
        self.assertIsNotNone(result.restart_question, "the restart is asked about")
        self.assertTrue(os.path.isfile(os.path.join(unix, "dropped.txt")))
        self.assertFalse(os.path.exists(os.path.join(unix, "old")), "the other dropped files go at once")
        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertFalse(os.path.exists(os.path.join(unix, "dropped.txt")))

    def test_an_uninstaller_put_elsewhere_replaces_the_earlier_one(self):
        windows, unix = self.folder("uninstaller-moved")
        self.assertEqual(self.install(self.version(1, windows)).finish, SUCCESS)
        self.assertEqual(self.install(self.version(2, windows, uninstaller="tools\\remove.exe")).finish, SUCCESS)
        after = tree(unix)
        self.assertIn("tools\\remove.exe", after)
        self.assertNotIn("uninstall.exe", after, "the earlier uninstaller goes")
        self.assertEqual(self.registered_uninstaller(), windows + "\\tools\\remove.exe")

    def test_only_an_uninstaller_with_a_sound_log_makes_an_upgrade(self):
        def cut_closing_record(path):
            with open(path, "r+b") as f:
                f.truncate(os.path.getsize(path) - 8)

        cases = [("a log without its closing record", cut_closing_record), ("no uninstaller", os.remove)]
        for case, damage in cases:
            with self.subTest(case):
                self.reg("delete", UNINSTALL_KEY, "/f")
                windows, unix = self.folder("not-an-upgrade-" + case.split()[-1])
                self.assertEqual(self.install(self.version(1, windows)).finish, SUCCESS)
                damage(os.path.join(unix, "uninstall.exe"))
                self.assertEqual(self.install(self.version(2, windows)).finish, SUCCESS)
                after = tree(unix)
                for name in ["dropped.txt", "edited.txt", "old\\deep.txt", "old.exe"]:
                    self.assertIn(name, after, "nothing of version 1 is removed")
                self.assertIn("Upgrade Old.lnk", self.links())

    # -- another folder ------------------------------------------------------------------------

    def test_version_2_in_another_folder_moves_the_installation(self):
        first_windows, first_unix = self.folder("moved-from")
        second_windows, second_unix = self.folder("moved-to")
        self.assertEqual(self.install(self.version(1, first_windows)).finish, SUCCESS)
        print()
        self.show("version 1 in %s" % first_windows, tree(first_unix))
        self.assertEqual(self.registered_uninstaller(), first_windows + "\\uninstall.exe")

        self.assertEqual(self.install(self.version(2, second_windows)).finish, SUCCESS)
        self.show("left in %s" % first_windows, tree(first_unix) if os.path.isdir(first_unix) else {})
        self.show("version 2 in %s" % second_windows, tree(second_unix))
        self.assertFalse(os.path.exists(first_unix), "the earlier copy goes with its uninstaller")
        after = tree(second_unix)
        self.assertIn("uninstall.exe", after)
        del after["uninstall.exe"]
        self.assertEqual(after, self.installed(2))
        self.assertEqual(self.links(), sorted(["Upgrade App.lnk", LINK_FOLDER]))
        self.assertEqual(self.registered_uninstaller(), second_windows + "\\uninstall.exe")

        self.assertEqual(self.uninstall(second_windows), 0)
        self.assertTrue(self.wait_gone(second_unix))
        self.assertEqual(self.links(), [])
        self.assertIsNone(self.registered_uninstaller())

    def test_a_users_file_keeps_the_earlier_folder_but_nothing_of_the_product(self):
        first_windows, first_unix = self.folder("moved-with-user-file-from")
        second_windows, second_unix = self.folder("moved-with-user-file-to")
        self.assertEqual(self.install(self.version(1, first_windows)).finish, SUCCESS)
        self.write(os.path.join(first_unix, "old", "mine.txt"), USER_FILE)
        self.assertEqual(self.install(self.version(2, second_windows)).finish, SUCCESS)
        self.assertEqual(tree(first_unix), {"old\\mine.txt": USER_FILE})

    # -- a failed upgrade ----------------------------------------------------------------------

    def test_a_failed_version_2_leaves_version_1s_files_and_links(self):
        windows, unix = self.folder("failed")
        self.assertEqual(self.install(self.version(1, windows)).finish, SUCCESS)
        before = tree(unix)
        del before["uninstall.exe"]
        # Compressible, so that its stream ends with the decoder's own checksum.
        second = self.version(2, windows, last=b"the last file of version 2\n" * 1000)
        self.damage_stream(second, "last.bin")

        result = self.install(second)
        self.assertNotEqual(result.finish, SUCCESS)
        after = tree(unix)
        self.show("after the failed version 2", after)
        for name in ["dropped.txt", "edited.txt", "old\\deep.txt", "old.exe"]:
            self.assertEqual(after.get(name), before[name], name)
        self.assertEqual(self.links(), sorted(["Upgrade App.lnk", "Upgrade Old.lnk", LINK_FOLDER, OLD_LINK_FOLDER]))
        self.assertEqual(self.registered_uninstaller(), windows + "\\uninstall.exe")


if __name__ == "__main__":
    unittest.main()
