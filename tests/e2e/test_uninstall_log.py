"""The end of an installation under Wine: the uninstall log appended to the uninstaller (read back
here by a reader of its own), the shortcuts, the Uninstall key, the remembered install folder
offered again by the next run, and what a failed or cancelled run leaves (nothing of these).
Also the removal of an installation made in another language before installing."""
import os
import random
import struct
import unittest

import uiauto
from e2e_support import build_setup, path_from_env
from install_support import InstallTestCase, Setup

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
MEMORY = r"HKCU\Software\E2E Log"
NEXT, CANCEL, TEXT0, FOLDER_EDIT = 1, 2, 1000, 1004
IMAGE = b"MZ stand-in uninstaller " * 8
CLOSING = 32639
FILE_SECTION, SHORTCUT_SECTION = 4661, 4662


# -- an independent reader of the uninstall log ------------------------------------------------

class LogReader:
    """Reads the records of an uninstaller file from `start` (the end of its image) on."""

    def __init__(self, data, start):
        self.data, self.at = data, start

    def u8(self):
        self.at += 1
        return self.data[self.at - 1]

    def u16(self):
        self.at += 2
        return struct.unpack_from("<H", self.data, self.at - 2)[0]

    def u32(self):
        self.at += 4
        return struct.unpack_from("<I", self.data, self.at - 4)[0]

    def text(self):
        length = self.u16()
        self.at += length
        return self.data[self.at - length:self.at].decode("latin-1")

    def records(self):
        """(id, flags, payload) of every record to the end of the file; fails on a record that
        leaves the file."""
        found = []
        while self.at < len(self.data):
            record_id, flags, length = struct.unpack_from("<HHI", self.data, self.at)
            self.at += 8
            if self.at + length > len(self.data):
                raise AssertionError("record %d at %d leaves the file" % (record_id, self.at - 8))
            found.append((record_id, flags, self.data[self.at:self.at + length]))
            self.at += length
        return found


def read_log(path, image_size):
    """The installations logged in an uninstaller file: a list of groups, one per completed log
    (each later file section is written over the closing record of the group before it),
    each a dict with "files" [(folder, name, attributes)], "shortcuts" [(depth, folder, actual,
    name)] and "other" [(id, flags, payload)]; and the records built with the install data (up
    to the first closing record) as "built"."""
    with open(path, "rb") as f:
        data = f.read()
    records = LogReader(data, image_size).records()
    built = []
    while records and records[0][0] != FILE_SECTION:
        built.append(records.pop(0))
    groups, group = [], None
    for record_id, flags, payload in records:
        if record_id == FILE_SECTION and group is not None:
            # A later installation's file section was written over this group's closing record.
            groups.append(group)
            group = None
        if group is None:
            group = {"files": [], "shortcuts": [], "other": []}
        if record_id == FILE_SECTION:
            r = LogReader(payload, 0)
            group["files"] = [(r.text(), r.text(), r.u8()) for _ in range(r.u32())]
            assert r.at == len(payload), "the file section's length"
        elif record_id == SHORTCUT_SECTION:
            r = LogReader(payload, 0)
            group["shortcuts"] = [(r.u8(), r.text(), r.text(), r.text()) for _ in range(r.u32())]
            assert r.at == len(payload), "the shortcut section's length"
        elif record_id == CLOSING:
            assert flags == 2 and not payload, "a completed log closes with flags 2"
            groups.append(group)
            group = None
        else:
            group["other"].append((record_id, flags, payload))
    assert group is None, "the last group has no closing record"
    return {"built": built, "groups": groups}



def noise(size, seed):
    """Bytes that do not compress, the same on every run."""
    return random.Random(seed).randbytes(size)


FILES = {"image.exe": IMAGE, "a.txt": b"a file\n"}
UNINSTALLER = {"uninstaller": "image.exe", "uninstaller_destination": "uninst.exe"}
# Everything the end of a run records: the log with its records, the registration, the folder
# remembered in the registry and in an INI file.
RECORDING = {"title": "E2E Log",
             "flags": ["RegisterUninstall", "SaveFolderToRegistry", "SaveFolderToIni"],
             "folder_registry": {"root": "HKCU", "key": r"Software\E2E Log", "value": "Folder"},
             "folder_ini": {"file": r"C:\e2e\remembered.ini", "section": "E2E", "key": "Folder"},
             "uninstall_records": [{"id": 4700, "text": r"HKCU\Software\E2E Log"}]}
LINKED = {"source": "a.txt", "destination": "app.exe", "shortcut_folders": "E2E Log;#Startup#",
          "shortcut_name": "App.lnk", "desktop_name": "App.lnk"}
MESSAGES = {13: "Stop?", 14: "Leave?", 15: "Not completed."}


class UninstallLog(InstallTestCase):
    session_name = "e2e-uninstall-log"

    @classmethod
    def prepare_session(cls):
        with open(path_from_env("TOVRA_RESTART_RECORDER"), "rb") as f:
            cls.recorder = f.read()

    def setUp(self):
        for key in [UNINSTALL + r"\E2E Log", MEMORY, UNINSTALL + r"\Twin EN", UNINSTALL + r"\Twin DE"]:
            self.reg("delete", key, "/f")
        for path in [self.unix_path("remembered.ini"), self.session.drive_c("windows", "restart-requests.txt")]:
            if os.path.exists(path):
                os.remove(path)

    def query(self, key, value):
        """A registry value's data as reg.exe shows it, or None."""
        code, out = self.reg("query", key, "/v", value)
        if code != 0:
            return None
        for line in out.splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) >= 2 and fields[0] == value and fields[1].startswith("REG_"):
                return fields[2] if len(fields) == 3 else ""
        return None

    def c_unix(self, windows_path):
        """Unix path of a path on drive C:."""
        self.assertTrue(windows_path.upper().startswith("C:\\"), windows_path)
        return self.session.drive_c(*windows_path[3:].split("\\"))

    def links(self):
        """The App.lnk links in the user's start menu, startup folder and desktop (Unix paths)."""
        found = []
        for base, _, names in os.walk(self.session.drive_c("users")):
            found += [os.path.join(base, n) for n in names if n == "App.lnk"]
        return sorted(found)

    def remove_links(self):
        for path in self.links():
            os.remove(path)

    def assertUnlogged(self, path):
        """The uninstaller file as written from the setup: the image, then the records built with
        the install data (the uninstaller's texts) up to the closing record with flags 0."""
        log = read_log(path, len(IMAGE))
        self.assertEqual([(i, f) for i, f, _ in log["built"]], [(4660, 0), (CLOSING, 0)])
        self.assertEqual(log["groups"], [])

    def assertNothingRecorded(self, setup):
        self.assertEqual(self.links(), [])
        self.assertIsNone(self.query(UNINSTALL + r"\E2E Log", "UninstallString"))
        self.assertIsNone(self.query(MEMORY, "Folder"))
        self.assertFalse(os.path.exists(self.unix_path("remembered.ini")))
        if os.path.exists(setup.installed("uninst.exe")):
            self.assertUnlogged(setup.installed("uninst.exe"))

    # -- a completed run -----------------------------------------------------------------------

    def test_the_log_the_links_the_key_and_the_folder_then_a_second_log_appended(self):
        entries = [
            {"source": "a.txt", "destination": "a.txt", "flags": ["CheckInUse"]},
            {"source": "a.txt", "destination": "data/maps/m.map"},
            {"source": "a.txt", "destination": "e2e-log.dll", "folder": "windows", "flags": ["CountShared"]},
            {"source": "a.txt", "destination": "notes.txt", "flags": ["NoUninstall"]},
            {"destination": "empty/", "flags": ["FolderOnly"]},
            LINKED,
        ]
        # The log's records exactly, without the file states that setups with upgrades add.
        plain = dict(UNINSTALLER, upgrade=False)
        first = self.build("complete", files=FILES, setup=plain, language=RECORDING, entries=entries)
        # A later setup into the same folder appends its log to the first one's uninstaller.
        appending = dict(RECORDING, default_folder=first.target_windows)
        appending["flags"] = RECORDING["flags"] + ["AppendToExistingLog"]
        second = self.build("appended", files=FILES, setup=plain, language=appending, entries=entries)
        uninstaller = first.installed("uninst.exe")
        key = UNINSTALL + r"\E2E Log"

        # AppendToExistingLog with no uninstaller to append to: the uninstaller is written but
        # gets no log and no registration; the links are made all the same.
        first.clear_target()
        self.remove_links()
        result = self.install(second)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertUnlogged(uninstaller)
        self.assertEqual(len(self.links()), 3)
        self.assertIsNone(self.query(key, "UninstallString"))

        first.clear_target()
        self.remove_links()
        for run, setup in enumerate([first, second], 1):
            with self.subTest(setup.name):
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                log = read_log(uninstaller, len(IMAGE))
                self.assertEqual([r[0] for r in log["built"]], [4660],
                                 "the first file section is written over the closing record")
                self.assertEqual(len(log["groups"]), run, "one completed log per installation")
                for group in log["groups"]:
                    self.assertEqual(group["files"], [
                        (".", "a.txt", 0x08), (".\\data\\maps", "m.map", 0), ("C:\\windows", "e2e-log.dll", 0x01),
                        (".\\empty", "", 0), (".", "app.exe", 0)])
                    self.assertEqual([(depth, folder.split("\\")[-1].lower(), actual, name)
                                      for depth, folder, actual, name in group["shortcuts"]],
                                     [(0, "e2e log", "", "App.lnk"), (0, "startup", "", "App.lnk"),
                                      (0, "desktop", "", "App.lnk")])
                    # The project's own records, then what the builder derives: the remembered folder
                    # in the registry and the INI file, the Uninstall key.
                    self.assertEqual(group["other"][0], (4700, 0, b"HKCU\\Software\\E2E Log"))
                    self.assertEqual([r[0] for r in group["other"]], [4700, 4670, 4672, 4673])
                    for _, folder, _, name in group["shortcuts"]:
                        self.assertTrue(os.path.isfile(self.c_unix(folder + "\\" + name)), folder)
                self.assertEqual(len(self.links()), 3)
                self.assertEqual(self.query(key, "DisplayName"), "E2E Log")
                self.assertEqual(self.query(key, "UninstallString"), first.installed_windows("uninst.exe"))
                self.assertEqual(self.query(MEMORY, "Folder"), first.target_windows)
                with open(self.unix_path("remembered.ini"), encoding="latin-1") as f:
                    self.assertIn("Folder=" + first.target_windows, f.read())

    def test_the_remembered_folder_is_offered_by_the_next_run(self):
        memories = {
            "registry": {"flags": ["SaveFolderToRegistry"], "folder_registry": RECORDING["folder_registry"]},
            "ini": {"flags": ["SaveFolderToIni"], "folder_ini": RECORDING["folder_ini"]},
        }
        for name, memory in memories.items():
            with self.subTest(name):
                setup = self.build("remember-" + name, files=FILES, entries=[{"source": "a.txt"}], language=memory,
                                   pages=("folder", "progress", "finish"), texts={"folder": {2: "Folder page"}})
                chosen = setup.target_windows + "-chosen"
                s = uiauto.Script()
                s.start("setup", setup.path)
                s.wait_window("setup")
                s.wait_text("setup", TEXT0, "Folder page")
                s.set_text("setup", FOLDER_EDIT, chosen)
                s.click("setup", NEXT)
                s.wait_text("setup", TEXT0, "END:")
                finish = s.text("setup", TEXT0)
                s.click("setup", NEXT)
                s.wait_exit("setup")
                s.start("again", setup.path)
                s.wait_window("again")
                s.wait_text("again", TEXT0, "Folder page")
                offered = s.text("again", FOLDER_EDIT)
                s.kill("again")
                r = self.run_script(s)
                self.assertEqual(r.value(finish), "END: ok")
                self.assertEqual(r.value(offered), chosen)
                self.assertTrue(os.path.isfile(self.c_unix(chosen + "\\a.txt")))

    # -- runs that do not complete -------------------------------------------------------------

    def test_a_failed_run_records_nothing(self):
        # Without rollback the uninstaller stays without a log; with it, the new uninstaller
        # waits for the run's success and is never placed.
        for rollback in [False, True]:
            with self.subTest(rollback=rollback):
                setup = self.build("failed-%s" % rollback, files=FILES, setup=dict(UNINSTALLER, rollback=rollback),
                                   language=RECORDING,
                                   entries=[LINKED, {"destination": "missing.txt", "flags": ["CopyFromSource"]}])
                setup.clear_target()
                self.remove_links()
                result = self.install(setup)
                self.assertEqual(result.exit_code, 1000)
                self.assertNothingRecorded(setup)
                if rollback:
                    self.assertEqual(self.temporaries(setup.target), [])
                    self.assertFalse(os.path.exists(setup.installed("uninst.exe")))
                else:
                    self.assertUnlogged(setup.installed("uninst.exe"))

    def test_a_cancelled_run_records_nothing(self):
        # On the progress page, and without one (the run before the finish page).
        files = dict(FILES)
        files.update({"slow/%02d.bin" % i: noise(1 << 19, i) for i in range(30)})
        slow = self.build("cancelled", files=files, setup=UNINSTALLER, language=RECORDING, messages=MESSAGES,
                          entries=[LINKED, {"source": "slow", "destination": ""}],
                          texts={"progress": {2: "Progress page"}}, pages=("progress", "finish"))
        before = dict(RECORDING, flags2=["InstallBeforeFinish"])
        large = self.build("cancelled-before", files=files, setup=UNINSTALLER, language=before, messages=MESSAGES,
                           entries=[LINKED, {"source": "slow", "destination": ""}], texts={"folder": {2: "Folder page"}},
                           pages=("folder", "finish"))
        for setup in [slow, large]:
            with self.subTest(setup.name):
                setup.clear_target()
                self.remove_links()
                s = uiauto.Script()
                s.start("setup", setup.path)
                s.wait_window("setup")
                if setup is slow:
                    s.wait_text("setup", TEXT0, "Progress page")
                else:
                    s.wait_text("setup", TEXT0, "Folder page")
                    s.click("setup", NEXT)
                    s.wait_gone("setup", FOLDER_EDIT)
                s.click("setup", CANCEL)
                s.messagebox("setup", "yes")
                s.messagebox("setup", "ok")
                if setup is large:
                    s.wait_text("setup", TEXT0, "Not completed.")
                    s.click("setup", NEXT)
                code = s.wait_exit("setup")
                r = self.run_script(s)
                self.assertEqual(r.exit_code(code), 0 if setup is slow else 15)
                self.assertLess(len(os.listdir(setup.target)), 32, "the run stopped before its end")
                self.assertNothingRecorded(setup)

    # -- other languages -----------------------------------------------------------------------

    def build_twin(self, name, preset):
        """A setup in English and German (titles "Twin EN", "Twin DE") that removes the other
        language's installation first, started in the language `preset`; the stand-in
        uninstaller writes down how it was started. Both install into C:\\e2e\\twin\\twin target."""
        folder = os.path.join(self.session.root, "projects", name)
        os.makedirs(folder, exist_ok=True)
        for file_name, data in [("image.exe", self.recorder), ("a.txt", b"a")]:
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(data)
        language = """
[[language]]
name = "%s"
title = "%s"
default_folder = '%s'
pages = ["progress", "finish"]
flags = ["RegisterUninstall"]
[language.texts]
messages = { 6 = "" }
finish = { 2 = "END: ok", 5 = "END: %%s" }
"""
        target = self.session.c_path("e2e", "twin", "twin target")
        project = ('[setup]\nname = "Twin"\nremove_other_languages = true\nuninstaller = "image.exe"\n'
                   'preset = { language = %d }\n' % preset +
                   language % ("English", "Twin EN", target) + language % ("Deutsch", "Twin DE", target) +
                   '\n[[file]]\nsource = "a.txt"\n')
        path = os.path.join(folder, "project.toml")
        with open(path, "w") as f:
            f.write(project)
        built = Setup(self.session, name, ["e2e", name], ["e2e", "twin", "twin target"])
        os.makedirs(built.folder, exist_ok=True)
        result = build_setup(path, "-o", built.file, "--engine", path_from_env("TOVRA_ENGINE"))
        self.assertEqual(result.returncode, 0, result.stderr)
        return built

    def commands_recorded(self):
        path = self.session.drive_c("windows", "restart-requests.txt")
        if not os.path.exists(path):
            return []
        with open(path, encoding="latin-1") as f:
            return [line for line in f.read().splitlines() if line]

    def test_the_other_languages_installation_is_removed_first(self):
        # The English installation registers its uninstaller, quoted since its folder has a space;
        # the German one, started with the second language preselected, runs it with /X and
        # deletes it before installing its own. A value that older setups wrote bare, space and
        # all, names its uninstaller just as well; so does one that names an uninstaller elsewhere.
        english, german = self.build_twin("twin-en", 0), self.build_twin("twin-de", 1)
        ours = english.installed_windows("uninstall.exe")
        old = self.session.c_path("e2e", "twin", "old one", "uninst.exe")
        cases = [  # the value of "Twin EN" when the German setup runs (None: as installed), the uninstaller
            ("quoted, as installed", None, ours),
            ("bare, with a space", ours, ours),
            ("quoted, elsewhere", '"%s"' % old, old),
            ("bare, elsewhere", old, old),
        ]
        for name, value, uninstaller in cases:
            with self.subTest(name):
                english.clear_target()
                self.setUp()
                result = self.install(english)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                self.assertEqual(self.query(UNINSTALL + r"\Twin EN", "UninstallString"), '"%s"' % ours)
                if value is not None:
                    self.place(r"twin\old one\uninst.exe", self.recorder)
                    self.assertEqual(self.reg("add", UNINSTALL + r"\Twin EN", "/v", "UninstallString", "/d", value,
                                              "/f")[0], 0)
                result = self.install(german)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                self.assertEqual(self.commands_recorded(), ['"%s" /X' % uninstaller])
                if uninstaller == old:
                    self.assertFalse(os.path.exists(self.unix_path(r"twin\old one\uninst.exe")))
                self.assertEqual(self.query(UNINSTALL + r"\Twin DE", "UninstallString"), '"%s"' % ours)


if __name__ == "__main__":
    unittest.main()
