"""The builder's own uninstaller under Wine: setups built with the default uninstaller are
installed, then removed again by the uninstall.exe they left, silently (/X) and through its
question. Afterwards nothing of the product may be left (files, folders, shortcuts, registry
values and keys, INI entries, the Uninstall key), and nothing that was there before may be
touched. A damaged log removes nothing, and so does a file without a completed log, which says
that there is nothing to remove."""
import os
import re
import struct
import time
import unittest

import uiauto
from e2e_support import path_from_env
from install_support import InstallTestCase, Setup

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SHARED = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
PRODUCT_KEY = r"HKCU\Software\E2E Uninstaller"
KEPT_KEY = r"HKCU\Software\E2E Uninstaller Kept"
INI = r"C:\e2e\uninstaller.ini"
TEXTS, FILE_SECTION, LOG_END = 4660, 4661, 32639
COMPONENTS = r"HKCU\Software\Tovra Tests\Components"
FONTS = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NOTHING = "No installation was completed with this uninstaller, so there is nothing to remove."

BUILDERS_OWN = {"uninstaller": None}  # the builder's default uninstaller
FILES = {"a.txt": b"a file\n", "b.txt": b"another file\n", "lib.dll": b"not really a library\n"}


def product(title, folder_value="Folder", extra_entries=(), flags=(), uninstaller_texts=None):
    """Language values, entries and tables of a product that leaves a bit of everything."""
    language = {"title": title, "flags": ["RegisterUninstall", "SaveFolderToRegistry"] + list(flags),
                "folder_registry": {"root": "HKCU", "key": PRODUCT_KEY[5:], "value": folder_value}}
    if uninstaller_texts:
        language["uninstaller_texts"] = uninstaller_texts
    entries = [
        {"source": "a.txt", "destination": "a.txt", "shortcut_folders": title + ";#Startup#",
         "shortcut_name": title + ".lnk", "desktop_name": title + ".lnk"},
        {"source": "a.txt", "destination": r"data\maps\m.map"},
        {"destination": "empty\\", "flags": ["FolderOnly"]},
    ] + list(extra_entries)
    tables = {
        "registry": [
            {"root": "HKCU", "key": PRODUCT_KEY[5:] + r"\Settings", "value": title, "data": "#InstallDir#"},
            {"root": "HKCU", "key": KEPT_KEY[5:], "value": title, "data": "kept", "uninstall": "keep"},
        ],
        "ini": [{"file": INI, "section": title, "key": "Folder", "value": "#InstallDir#"}],
    }
    return language, entries, tables


def without_last_text(unlogged):
    """An unlogged uninstaller file whose texts record (4660, just before the closing record) lacks
    its last text, as a builder that knew one text fewer wrote it."""
    end = len(unlogged) - 8
    start = next(at for at in range(end - 11, -1, -1)
                 if struct.unpack_from("<HHI", unlogged, at) == (TEXTS, 0, end - at - 8))
    depth, count = struct.unpack_from("<BH", unlogged, start + 8)
    at, texts = start + 11, []
    for _ in range(count):
        (length,) = struct.unpack_from("<H", unlogged, at)
        texts.append(unlogged[at:at + 2 + length])
        at += 2 + length
    assert at == end, "the texts fill their record"
    payload = struct.pack("<BH", depth, count - 1) + b"".join(texts[:-1])
    return unlogged[:start] + struct.pack("<HHI", TEXTS, 0, len(payload)) + payload + unlogged[end:]


class Uninstaller(InstallTestCase):
    session_name = "e2e-uninstaller"

    @classmethod
    def prepare_session(cls):
        # Windows has this key from the start; a fresh Wine prefix has not.
        assert cls.reg("add", SHARED, "/f")[0] == 0, "cannot make the SharedDLLs key"
        with open(os.path.join(path_from_env("TOVRA_COMPONENTS"), "component.dll"), "rb") as f:
            cls.component = f.read()

    def setUp(self):
        for key in [PRODUCT_KEY, KEPT_KEY, UNINSTALL + r"\E2E One", UNINSTALL + r"\E2E Two"]:
            self.reg("delete", key, "/f")
        self.write(self.session.drive_c("e2e", "uninstaller.ini"), b"[Before]\r\nStays=1\r\n")

    # -- looking around ------------------------------------------------------------------------

    def query(self, key, value=None):
        """A value's data as reg.exe shows it (the key's existence with no value name), or None."""
        code, out = self.reg("query", key, *(["/v", value] if value is not None else []))
        if code != 0:
            return None
        if value is None:
            return out
        for line in out.splitlines():
            found = re.match(r"\s+(.*?)\s+REG_\w+\s*(.*)$", line)  # names may hold spaces
            if found and found.group(1) == value:
                return found.group(2)
        return None

    def links(self, title):
        """The product's links and start-menu folder (Wine's own .desktop copies aside)."""
        found = []
        for base, folders, names in os.walk(self.session.drive_c("users")):
            found += [os.path.join(base, n) for n in names + folders if n in (title, title + ".lnk")]
        return sorted(found)

    def ini(self):
        with open(self.session.drive_c("e2e", "uninstaller.ini"), encoding="latin-1") as f:
            return f.read()

    def uninstall(self, setup, args="/X", answers=()):
        """Runs the installed uninstaller; returns (exit code, [(caption, text)] of the boxes). With
        /X the run fails as soon as the uninstaller shows any window."""
        s = uiauto.Script()
        s.start("uninstall", setup.installed_windows("uninstall.exe"), args)
        boxes = [s.messagebox("uninstall", button) for button in answers]
        code = s.wait_exit("uninstall", no_windows=args == "/X")
        r = self.run_script(s)
        return r.exit_code(code), [(r.value(b), r.detail(b)) for b in boxes]

    def wait_gone(self, path, seconds=60):
        """The uninstaller's temporary copy removes the install folder after the uninstaller ended
        (a loaded machine may take a while to start it)."""
        end = time.time() + seconds
        while os.path.exists(path) and time.time() < end:
            time.sleep(0.2)
        return not os.path.exists(path)

    def build_product(self, name, title, setup=None, **kw):
        language, entries, tables = product(title, **kw)
        return self.build(name, files=FILES, setup=dict(BUILDERS_OWN, **(setup or {})), language=language,
                          entries=entries, tables=tables)

    def assertInstalled(self, setup, title):
        self.assertTrue(os.path.isfile(setup.installed(r"data\maps\m.map")))
        self.assertTrue(os.path.isdir(setup.installed("empty")))
        self.assertEqual(len(self.links(title)), 4, "three links and the start-menu folder")
        self.assertEqual(self.query(PRODUCT_KEY + r"\Settings", title), setup.target_windows)
        uninstaller = setup.installed_windows("uninstall.exe")
        self.assertEqual(self.query(UNINSTALL + "\\" + title, "UninstallString"),
                         '"%s"' % uninstaller if " " in uninstaller else uninstaller)
        self.assertIn("[%s]" % title, self.ini())

    def assertRemoved(self, setup, title):
        self.assertEqual(self.links(title), [])
        self.assertIsNone(self.query(PRODUCT_KEY + r"\Settings", title))
        self.assertIsNone(self.query(PRODUCT_KEY, "Folder"))
        self.assertIsNone(self.query(UNINSTALL + "\\" + title))
        self.assertNotIn("[%s]" % title, self.ini())
        # What was there before, and what the project keeps, stays.
        self.assertIn("[Before]", self.ini())
        self.assertTrue(os.path.isdir(self.session.drive_c("users")))
        self.assertEqual(self.query(KEPT_KEY, title), "kept")

    # -- removal -------------------------------------------------------------------------------

    def test_everything_of_the_product_goes_and_what_was_there_before_stays(self):
        shared = self.session.drive_c("windows", "e2e-uninstaller.dll")
        before = self.session.drive_c("windows", "e2e-uninstaller-before.txt")
        self.write(before, b"not the product's")
        setup = self.build_product("all", "E2E One", extra_entries=[
            {"source": "lib.dll", "destination": "e2e-uninstaller.dll", "folder": "windows", "flags": ["CountShared"]},
            {"source": "b.txt", "destination": "read-only.txt", "options": ["MakeReadOnly"]}])
        setup.clear_target()
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertInstalled(setup, "E2E One")
        self.assertTrue(os.path.isfile(shared))
        self.assertEqual(self.query(SHARED, r"C:\windows\e2e-uninstaller.dll"), "0x1")

        code, _ = self.uninstall(setup)
        self.assertEqual(code, 0)
        self.assertTrue(self.wait_gone(setup.target), os.listdir(setup.target) if os.path.isdir(setup.target) else "")
        self.assertRemoved(setup, "E2E One")
        self.assertFalse(os.path.exists(shared))
        self.assertIsNone(self.query(SHARED, r"C:\windows\e2e-uninstaller.dll"))
        self.assertIsNone(self.query(PRODUCT_KEY), "the product's emptied keys go too")
        self.assertTrue(os.path.isfile(before))
        self.assertTrue(os.path.isdir(os.path.dirname(setup.target)), "the folder above the install folder stays")

    def test_a_file_the_user_made_stays_with_its_folder(self):
        setup = self.build_product("user-file", "E2E One")
        setup.clear_target()
        self.assertEqual(self.install(setup).exit_code, 0)
        self.write(setup.installed(r"data\mine.txt"), b"the user's own")
        code, _ = self.uninstall(setup)
        self.assertEqual(code, 0)
        self.assertTrue(self.wait_gone(setup.installed("uninstall.exe")))
        time.sleep(1)  # the temporary copy would remove the folder right after the file
        self.assertEqual(sorted(os.listdir(setup.target)), ["data"])
        self.assertEqual(os.listdir(setup.installed("data")), ["mine.txt"])
        self.assertRemoved(setup, "E2E One")

    def test_a_shared_file_stays_until_the_last_product_that_uses_it_is_removed(self):
        dll = {"source": "lib.dll", "destination": "e2e-shared.dll", "folder": "windows", "flags": ["CountShared"]}
        first = self.build_product("shared-1", "E2E One", extra_entries=[dll])
        second = self.build_product("shared-2", "E2E Two", folder_value="Folder2", extra_entries=[dll])
        path, name = self.session.drive_c("windows", "e2e-shared.dll"), r"C:\windows\e2e-shared.dll"
        for setup in (first, second):
            setup.clear_target()
            self.assertEqual(self.install(setup).exit_code, 0)
        self.assertEqual(self.query(SHARED, name), "0x2")
        self.assertEqual(self.uninstall(first)[0], 0)
        self.assertTrue(self.wait_gone(first.target))
        self.assertTrue(os.path.isfile(path))
        self.assertEqual(self.query(SHARED, name), "0x1")
        self.assertInstalled(second, "E2E Two")
        self.assertEqual(self.uninstall(second)[0], 0)
        self.assertTrue(self.wait_gone(second.target))
        self.assertFalse(os.path.exists(path))
        self.assertIsNone(self.query(SHARED, name))

    def test_two_installations_in_one_log_are_both_removed(self):
        first = self.build_product("append-1", "E2E One")
        language, entries, tables = product("E2E Two", folder_value="Folder2", flags=["AppendToExistingLog"])
        language["default_folder"] = first.target_windows
        entries = [dict(e, destination="two-" + e["destination"]) for e in entries]
        second = self.build("append-2", files=FILES, setup=BUILDERS_OWN, language=language, entries=entries,
                            tables=tables)
        first.clear_target()
        for setup in (first, second):
            self.assertEqual(self.install(setup).exit_code, 0)
        self.assertTrue(os.path.isfile(first.installed(r"two-data\maps\m.map")))
        self.assertInstalled(first, "E2E One")
        self.assertEqual(self.uninstall(first)[0], 0)
        self.assertTrue(self.wait_gone(first.target))
        self.assertRemoved(first, "E2E One")
        self.assertRemoved(first, "E2E Two")

    def test_components_fonts_and_a_file_in_use(self):
        # A self-registered library is unregistered before it goes, a font leaves Windows first,
        # and a file in use goes at the next restart (exit code -2).
        with open(SANS, "rb") as f:
            sans = f.read()
        files = dict(FILES, **{"component.dll": self.component, "sans.ttf": sans})
        language, entries, tables = product("E2E One")
        entries += [{"source": "component.dll", "destination": "plain.dll", "flags": ["SelfRegister"]},
                    {"source": "sans.ttf", "destination": "tovra-e2e-uninstall.ttf", "folder": "fonts"},
                    {"source": "b.txt", "destination": "held.txt"}]
        setup = self.build("components", files=files, setup=BUILDERS_OWN, language=language, entries=entries,
                           tables=tables)
        setup.clear_target()
        self.reg("delete", COMPONENTS, "/f")
        self.assertEqual(self.install(setup).exit_code, 0)
        font = self.session.drive_c("windows", "Fonts", "tovra-e2e-uninstall.ttf")
        self.assertTrue(os.path.isfile(font))
        self.assertEqual(self.query(FONTS, "DejaVu Sans (TrueType)"), "tovra-e2e-uninstall.ttf")
        self.assertEqual(self.query(COMPONENTS, setup.installed_windows("plain.dll")), "0x1")

        s = uiauto.Script()
        s.hold_file(setup.installed_windows("held.txt"))
        s.start("uninstall", setup.installed_windows("uninstall.exe"), "/X")
        code = s.wait_exit("uninstall", no_windows=True)
        s.release_file(setup.installed_windows("held.txt"))
        r = self.run_script(s)
        self.assertEqual(r.exit_code(code), -2)
        self.assertFalse(os.path.exists(font))
        self.assertIsNone(self.query(FONTS, "DejaVu Sans (TrueType)"))
        self.assertIsNone(self.query(COMPONENTS, setup.installed_windows("plain.dll")), "unregistered")
        self.assertFalse(os.path.exists(setup.installed("plain.dll")))
        self.assertTrue(os.path.isfile(setup.installed("held.txt")), "in use: it waits for the restart")
        self.assertTrue(self.wait_gone(setup.installed("uninstall.exe")))
        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertFalse(os.path.exists(setup.target), "the file, then the folder it kept, at the restart")
        self.assertRemoved(setup, "E2E One")

    def test_folders_kept_only_by_files_in_use_go_after_them_at_the_restart(self):
        # Each folder that only files in use keep goes at the restart after its files, the deepest
        # first; a folder holding a file of the user's stays, and with it the folders above it.
        held = ["held.txt", r"data\held.txt", r"data\maps\held.txt", r"data\maps\deeper\held.txt"]
        language, entries, tables = product("E2E One")
        entries += [{"source": "b.txt", "destination": name} for name in held]
        setup = self.build("held-folders", files=FILES, setup=BUILDERS_OWN, language=language, entries=entries,
                           tables=tables)
        cases = [  # the user's files, what is left after the restart
            ([], []),
            ([r"data\mine.txt"], ["data", r"data\mine.txt"]),
            ([r"data\maps\mine.txt"], ["data", r"data\maps", r"data\maps\mine.txt"]),
        ]
        for mine, left in cases:
            with self.subTest(mine=mine):
                setup.clear_target()
                self.assertEqual(self.install(setup).exit_code, 0)
                for name in mine:
                    self.write(setup.installed(name), b"the user's own")
                s = uiauto.Script()
                for name in held:
                    s.hold_file(setup.installed_windows(name))
                s.start("uninstall", setup.installed_windows("uninstall.exe"), "/X")
                code = s.wait_exit("uninstall", no_windows=True)
                for name in held:
                    s.release_file(setup.installed_windows(name))
                self.assertEqual(self.run_script(s).exit_code(code), -2)
                self.assertTrue(self.wait_gone(setup.installed("uninstall.exe")))
                self.assertTrue(all(os.path.isfile(setup.installed(name)) for name in held))
                self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
                found = sorted(os.path.relpath(os.path.join(base, n), setup.target).replace("/", "\\")
                               for base, folders, names in os.walk(setup.target) for n in folders + names)
                self.assertEqual(found, left)
                self.assertEqual(os.path.isdir(setup.target), bool(left))
                self.assertRemoved(setup, "E2E One")

    # -- a damaged log -------------------------------------------------------------------------

    def test_a_damaged_log_removes_nothing(self):
        setup = self.build_product("damaged", "E2E One")
        setup.clear_target()
        self.assertEqual(self.install(setup).exit_code, 0)
        uninstaller = setup.installed("uninstall.exe")
        with open(uninstaller, "rb") as f:
            good = f.read()
        start = good.rindex(struct.pack("<HH", FILE_SECTION, 0))
        count_at = start + 8

        def raised_count(data):
            count = struct.unpack_from("<I", data, count_at)[0]
            return data[:count_at] + struct.pack("<I", count + 1) + data[count_at + 4:]

        cases = [
            ("the last byte cut off", lambda d: d[:-1]),
            ("the closing record gone", lambda d: d[:-8]),
            ("the file section counts one record more", raised_count),
            ("a name that climbs out", lambda d: d.replace(b"m.map", b"..\\..", 1)),
            ("the image alone", lambda d: d[:good.index(struct.pack("<HH", 4660, 0))]),
        ]
        for name, damage in cases:
            with self.subTest(name):
                self.write(uninstaller, damage(good))
                code, _ = self.uninstall(setup)
                self.assertEqual(code, 3)
                time.sleep(0.5)
                self.assertTrue(os.path.isfile(uninstaller))
                self.assertInstalled(setup, "E2E One")
        # It says so when it is not silent.
        self.write(uninstaller, good[:-1])
        code, boxes = self.uninstall(setup, args="", answers=["ok"])
        self.assertEqual(code, 3)
        self.assertEqual(boxes, [("E2E One", "The uninstall log of E2E One is damaged. Nothing was removed.")])
        self.assertInstalled(setup, "E2E One")

    def test_the_uninstall_key_goes_whether_its_value_is_quoted_or_bare(self):
        # In a folder with a space the setup writes "UninstallString" in quotes; older setups
        # wrote it bare. Either way it names this uninstaller, and the key goes with the product.
        language, entries, tables = product("E2E One")
        target = ["e2e", self.session_name, "spaced", "My Tools"]
        language["default_folder"] = self.session.c_path(*target)
        self.build("spaced", files=FILES, setup=BUILDERS_OWN, language=language, entries=entries, tables=tables)
        setup = Setup(self.session, "spaced", ["e2e", self.session_name, "spaced"], target)
        for name, bare in [("quoted", False), ("bare", True)]:
            with self.subTest(name):
                setup.clear_target()
                self.assertEqual(self.install(setup).exit_code, 0)
                self.assertInstalled(setup, "E2E One")
                if bare:
                    self.assertEqual(self.reg("add", UNINSTALL + r"\E2E One", "/v", "UninstallString", "/d",
                                              setup.installed_windows("uninstall.exe"), "/f")[0], 0)
                self.assertEqual(self.uninstall(setup)[0], 0)
                self.assertTrue(self.wait_gone(setup.target))
                self.assertRemoved(setup, "E2E One")

    # -- nothing to remove -----------------------------------------------------------------------

    def test_an_uninstaller_without_a_completed_log_has_nothing_to_remove(self):
        # The uninstaller is written before the files (without rollback: with it, the uninstaller
        # of a failed run is never placed); a failed run never logs into it, nor does
        # the first run with AppendToExistingLog (it joins an uninstaller that is not there yet).
        # Such a file is sound: it says so (exit 4, the project's text when it has one) and removes
        # nothing, itself included. An older record without that text gets the built-in one. The
        # same file cut short is damaged (exit 3).
        cases = [  # name, product, the install's exit code, the text shown
            ("failed", dict(extra_entries=[{"destination": "missing.txt", "flags": ["CopyFromSource"]}],
                            setup={"rollback": False}), 1000, NOTHING),
            ("first to append", dict(flags=["AppendToExistingLog"], uninstaller_texts={"7": "{title}: not here."}),
             0, "E2E One: not here."),
        ]
        for name, kw, install_code, text in cases:
            with self.subTest(name):
                setup = self.build_product("unlogged-" + name.replace(" ", "-"), "E2E One", **kw)
                setup.clear_target()
                self.assertEqual(self.install(setup).exit_code, install_code)
                # Not even a part of the Uninstall key: nothing registered, and no value of the builder's.
                self.assertIsNone(self.query(UNINSTALL + r"\E2E One"))
                uninstaller = setup.installed("uninstall.exe")
                with open(uninstaller, "rb") as f:
                    unlogged = f.read()
                self.assertEqual(struct.unpack_from("<HHI", unlogged, len(unlogged) - 8), (LOG_END, 0, 0))
                self.assertEqual(self.uninstall(setup), (4, []))
                self.assertEqual(self.uninstall(setup, args="", answers=["ok"]), (4, [("E2E One", text)]))
                time.sleep(0.5)
                self.assertContent(uninstaller, unlogged)
                self.assertTrue(os.path.isfile(setup.installed(r"data\maps\m.map")))
                self.write(uninstaller, without_last_text(unlogged))
                self.assertEqual(self.uninstall(setup, args="", answers=["ok"]), (4, [("E2E One", NOTHING)]))
                self.write(uninstaller, unlogged[:-1])
                self.assertEqual(self.uninstall(setup)[0], 3)

    # -- the question --------------------------------------------------------------------------

    def test_the_question_answered_no_then_yes(self):
        setup = self.build_product("asked", "E2E One")
        setup.clear_target()
        self.assertEqual(self.install(setup).exit_code, 0)
        code, boxes = self.uninstall(setup, args="", answers=["no"])
        self.assertEqual(code, 2)
        self.assertEqual(boxes, [("E2E One", "Do you want to remove E2E One and all of its components?")])
        self.assertInstalled(setup, "E2E One")
        code, boxes = self.uninstall(setup, args="", answers=["yes", "ok"])
        self.assertEqual(code, 0)
        self.assertEqual(boxes[1], ("E2E One", "E2E One was removed from your computer."))
        self.assertTrue(self.wait_gone(setup.target))
        self.assertRemoved(setup, "E2E One")


if __name__ == "__main__":
    unittest.main()
