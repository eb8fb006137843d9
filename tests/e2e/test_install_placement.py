"""The placement rules under Wine, with setups made by the builder: existing files kept, newer
versions and other languages asked about, read-only targets, targets in use, temporary names
that are taken, checksum mismatches, folders, references, copies from beside the setup, entries
for other Windows versions, SharedDLLs use counts and shared files deferred to the end."""
import contextlib
import os
import struct
import unittest

import uiauto
from install_support import SOURCE_TIME, InstallTestCase

SHARED_DLLS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
WINE_VERSION_KEY = r"HKCU\Software\Wine"

NEW = b"the content the setup installs\n" * 20
OLD = b"what was there before\n" * 7


class Placement(InstallTestCase):
    session_name = "e2e-placement"

    @classmethod
    def prepare_session(cls):
        # Windows has this key from the start; a fresh Wine prefix has not.
        code, _ = cls.reg("add", SHARED_DLLS, "/f")
        assert code == 0, "cannot make the SharedDLLs key"

    def system_file(self, *parts):
        return self.session.drive_c("windows", *parts)

    @contextlib.contextmanager
    def windows_version(self, version):
        """The Windows version that Wine reports to the programs started meanwhile."""
        self.assertEqual(self.reg("add", WINE_VERSION_KEY, "/v", "Version", "/d", version, "/f")[0], 0)
        try:
            yield
        finally:
            self.reg("delete", WINE_VERSION_KEY, "/v", "Version", "/f")

    def shared_count(self, windows_path):
        """The SharedDLLs use count of a file, or None when it has no value."""
        code, out = self.reg("query", SHARED_DLLS, "/v", windows_path)
        if code != 0:
            return None
        for line in out.splitlines():
            fields = line.split()
            if len(fields) >= 3 and fields[-2] == "REG_DWORD":
                return int(fields[-1], 16)
        return None

    # -- existing files ------------------------------------------------------------------------

    def test_keep_existing_leaves_the_file_and_counts_it_unchanged(self):
        setup = self.build("keep", files={"new.txt": NEW}, entries=[
            {"source": "new.txt", "destination": "kept.txt", "flags": ["KeepExisting"]},
            {"source": "new.txt", "destination": "absent.txt", "flags": ["KeepExisting"]},
            # Unchanged still counts as a use of a shared file.
            {"source": "new.txt", "destination": "e2e-keep.dll", "folder": "windows",
             "flags": ["KeepExisting", "CountShared"]},
        ])
        kept = setup.installed("kept.txt")
        self.write(kept, OLD)
        os.utime(kept, (1000000000, 1000000000))
        shared = self.system_file("e2e-keep.dll")
        self.write(shared, OLD)

        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code, result.messages), ("END: ok", 0, []))
        self.assertContent(kept, OLD)
        self.assertEqual(os.stat(kept).st_mtime, 1000000000, "the kept file is not even touched")
        self.assertContent(setup.installed("absent.txt"), NEW, "KeepExisting without a file installs it")
        self.assertEqual(os.stat(setup.installed("absent.txt")).st_mtime, SOURCE_TIME, "the source's file time")
        self.assertContent(shared, OLD)
        self.assertEqual(self.shared_count(r"C:\windows\e2e-keep.dll"), 1)
        self.assertEqual(self.temporaries(setup.target), [])

    def test_newer_versions_and_other_languages(self):
        # The existing file is a copy of a Wine system DLL: version 5.1.2600.2180, language 1033.
        system_dll = self.system_file("system32", "version.dll")
        with open(system_dll, "rb") as f:
            versioned = f.read()
        newer_text = "Newer: %s. Replace it?"
        language_text = "Other language: %s. Replace it?"
        # (case, existing, the entry's extra keys, messages, answers, installed afterwards)
        cases = [
            ("a newer file stays without a question when text 29 is empty", versioned,
             {"flags": ["CompareVersion"], "version": "1.0.0.0"}, {29: ""}, [], versioned),
            ("a newer file asked about, Yes overwrites", versioned,
             {"flags": ["CompareVersion"], "version": "1.0.0.0"}, {29: newer_text}, ["yes"], NEW),
            ("a newer file asked about, No keeps it", versioned,
             {"flags": ["CompareVersion"], "version": "1.0.0.0"}, {29: newer_text}, ["no"], versioned),
            ("newer by the least significant half", versioned,
             {"flags": ["CompareVersion"], "version": "5.1.2600.2179"}, {29: newer_text}, ["no"], versioned),
            ("an equal version is overwritten without a question", versioned,
             {"flags": ["CompareVersion"], "version": "5.1.2600.2180"}, {29: newer_text}, [], NEW),
            ("an older file is overwritten without a question", versioned,
             {"flags": ["CompareVersion"], "version": "5.1.2600.2181"}, {29: newer_text}, [], NEW),
            ("another language asked about, Yes overwrites", versioned,
             {"flags": ["CompareLanguage"], "version_language": 1031}, {30: language_text}, ["yes"], NEW),
            ("another language asked about, No keeps it", versioned,
             {"flags": ["CompareLanguage"], "version_language": 1031}, {30: language_text}, ["no"], versioned),
            # The language question, unlike the version question, has no fixed rule for an
            # empty text; this setup keeps the file without asking, as for the version.
            ("another language with an empty text 30 is kept without a question", versioned,
             {"flags": ["CompareLanguage"], "version_language": 1031}, {30: ""}, [], versioned),
            ("the same language is overwritten without a question", versioned,
             {"flags": ["CompareLanguage"], "version_language": 1033}, {30: language_text}, [], NEW),
            ("a file without version information is overwritten", OLD,
             {"flags": ["CompareVersion", "CompareLanguage"], "version": "1.0.0.0", "version_language": 1031},
             {29: newer_text, 30: language_text}, [], NEW),
        ]
        for number, (case, existing, keys, messages, answers, expected) in enumerate(cases):
            with self.subTest(case):
                entry = {"source": "new.dll", "destination": "checked.dll"}
                entry.update(keys)
                setup = self.build("version-%d" % number, files={"new.dll": NEW}, entries=[entry], messages=messages)
                target = setup.installed("checked.dll")
                self.write(target, existing)
                result = self.install(setup, answers=answers)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                question = (newer_text if 29 in messages and keys["flags"] == ["CompareVersion"] else language_text)
                self.assertEqual(result.messages,
                                 [("E2E Setup", question % setup.installed_windows("checked.dll"))] * len(answers))
                self.assertContent(target, expected)
                self.assertEqual(self.temporaries(setup.target), [])

    def test_read_only_target_is_replaced_and_read_only_again(self):
        setup = self.build("read-only", files={"new.txt": NEW}, entries=[
            {"source": "new.txt", "destination": "protected.txt"},
            {"source": "new.txt", "destination": "made.txt", "options": ["MakeReadOnly"]},
        ])
        protected = setup.installed("protected.txt")
        self.write(protected, OLD)
        os.chmod(protected, 0o444)

        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertContent(protected, NEW)
        self.assertReadOnly(protected)
        self.assertEqual(os.stat(protected).st_mtime, SOURCE_TIME, "the replacement has the source's file time")
        self.assertContent(setup.installed("made.txt"), NEW)
        self.assertReadOnly(setup.installed("made.txt"))
        self.assertEqual(self.temporaries(setup.target), [])

    # -- targets in use and temporary names -------------------------------------------------

    def test_target_in_use_with_the_same_content_is_left_without_a_restart(self):
        setup = self.build("in-use-same", files={"new.dll": NEW}, entries=[{"source": "new.dll",
                                                                             "destination": "busy.dll"}])
        busy = setup.installed("busy.dll")
        self.write(busy, NEW)
        before = os.stat(busy).st_ino
        s = uiauto.Script()
        s.hold_file(setup.installed_windows("busy.dll"), "read")
        result = self.install(setup, script=s)
        self.assertEqual((result.finish, result.exit_code, result.restart_question), ("END: ok", 0, None))
        self.assertContent(busy, NEW)
        self.assertEqual(os.stat(busy).st_ino, before, "the file in use was not replaced")
        self.assertEqual(self.temporaries(setup.target), [])

    def test_target_in_use_with_other_content_waits_for_the_restart(self):
        # busy.dll is in use; taken.dll is not, but its first temporary name is taken. Both
        # targets have a file beside them with that name, which must survive (without rollback:
        # with it such a file counts as a killed run's, see test_uninstaller_commit). On NT the
        # system keeps the pending rename; Windows 9x reads it from WININIT.INI at its next start.
        wininit = self.system_file("WININIT.INI")
        for version in ["win10", "win98"]:
            with self.subTest(version), self.windows_version(version):
                setup = self.build("in-use-other-" + version, files={"new.dll": NEW}, setup={"rollback": False}, entries=[
                    {"source": "new.dll", "destination": "busy.dll"},
                    {"source": "new.dll", "destination": "taken.dll"},
                ])
                stale = b"a stale temporary file of someone else\n"
                for name in ["busy", "taken"]:
                    self.write(setup.installed(name + ".dll"), OLD)
                    self.write(setup.installed(name + ".$$A"), stale)
                s = uiauto.Script()
                s.hold_file(setup.installed_windows("busy.dll"), "read")
                result = self.install(setup, script=s, restart="cancel",
                                      after=lambda s: s.release_file(setup.installed_windows("busy.dll")))
                self.assertEqual((result.finish, result.exit_code), ("END: ok", -2))
                self.assertIsNotNone(result.restart_question, "the restart is asked about")
                self.assertContent(setup.installed("busy.dll"), OLD)
                self.assertContent(setup.installed("busy.$$B"), NEW, "the new file waits under the next free name")
                self.assertContent(setup.installed("taken.dll"), NEW)
                self.assertEqual(self.temporaries(setup.target), ["busy.$$A", "busy.$$B", "taken.$$A"])
                for name in ["busy", "taken"]:
                    self.assertContent(setup.installed(name + ".$$A"), stale)
                if version == "win98":
                    with open(wininit, encoding="latin-1") as f:
                        lines = [line.strip().lower() for line in f if line.strip()]
                    self.assertEqual(len(lines), 2, lines)
                    self.assertEqual(lines[0], "[rename]")
                    new_path, existing = lines[1].split("=")
                    self.assertTrue(new_path.endswith("\\busy.dll") and existing.endswith("\\busy.$$b"), lines)
                else:
                    self.assertFalse(os.path.exists(wininit))

                # The system's next start performs the pending rename.
                self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
                self.assertContent(setup.installed("busy.dll"), NEW)
                self.assertEqual(self.temporaries(setup.target), ["busy.$$A", "taken.$$A"])
                if os.path.exists(wininit):
                    os.remove(wininit)

    # -- damaged data -----------------------------------------------------------------------

    def damage_checksum(self, setup, entry_index):
        """Changes the stored Checksum of an entry in the setup file (its stream stays intact).
        The setup must store its blocks raw."""
        info = self.inspect(setup)
        tables = [b for b in info["blocks"] if b["name"] == "FileTable"]
        self.assertEqual(len(tables), 1)
        self.assertEqual(tables[0]["method"], "raw")
        entry = info["languages"][0]["files"][entry_index]
        position = tables[0]["offset"] + 8 + entry["offset"] + 20
        with open(setup.file, "r+b") as f:
            f.seek(position)
            (stored,) = struct.unpack("<I", f.read(4))
            self.assertEqual(stored, entry["checksum"], "the Checksum field is where it is expected")
            f.seek(position)
            f.write(struct.pack("<I", stored ^ 0x5A5A))

    def test_checksum_mismatch(self):
        question = "Damaged: %s. Continue?"
        setup = self.build("checksum", setup={"compression": "none"}, files={"new.txt": NEW},
                           entries=[{"source": "new.txt", "destination": "damaged.txt"}],
                           messages={32: question, 21: "Checksum error in %s"})
        self.damage_checksum(setup, 0)
        target = setup.installed("damaged.txt")
        asked = [("E2E Setup", question % setup.installed_windows("damaged.txt"))]
        # (case, command line, answers, finish text, exit code, the messages asked)
        cases = [
            ("accepted when asked", "", ["yes"], "END: ok", 0, asked),
            ("refused when asked", "", ["no"],
             "END: Checksum error in " + setup.installed_windows("damaged.txt"), 21, asked),
            ("accepted without a question with /R", "/R", [], "END: ok", 0, []),
        ]
        for case, args, answers, finish, code, messages in cases:
            with self.subTest(case):
                setup.clear_target()
                result = self.install(setup, args=args, answers=answers)
                self.assertEqual((result.finish, result.exit_code, result.messages), (finish, code, messages))
                if code == 0:
                    self.assertContent(target, NEW)
                else:
                    self.assertFalse(os.path.exists(target))
                self.assertEqual(self.temporaries(setup.target), [])

    def assertLogged(self, path, before):
        """The uninstaller file holds `before`, then a log: its file section written over the
        closing record that ended it, and a closing record with flags 2 at the end."""
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data[:len(before)], before)
        at = len(before)
        if struct.unpack_from("<H", data, at)[0] == 4660:  # the builder's texts for the uninstaller
            at += 8 + struct.unpack_from("<I", data, at + 4)[0]
        self.assertEqual(struct.unpack_from("<HH", data, at), (4661, 0))
        self.assertEqual(data[-8:], struct.pack("<HHI", 32639, 2, 0))

    def assertUnlogged(self, path, image):
        """The uninstaller file as written from the setup: the image, the builder's texts for the
        uninstaller (4660) and the closing record with flags 0."""
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data[:len(image)], image)
        self.assertEqual(struct.unpack_from("<H", data, len(image))[0], 4660)
        self.assertEqual(len(image) + 8 + struct.unpack_from("<I", data, len(image) + 4)[0] + 8, len(data))
        self.assertEqual(data[-8:], struct.pack("<HHI", 32639, 0, 0))

    # -- entries without content of their own -------------------------------------------------

    def test_uninstaller_entry_is_the_image_and_its_stream(self):
        # The uninstaller's file is the image of block 5183 followed by the entry's own stream:
        # the builder stores the uninstaller's texts and the closing record of an uninstall log there
        # (id 32639, flags 0).
        image = b"MZ" + bytes(range(256)) * 8
        setup = self.build("uninstaller", files={"uninstall-image.exe": image, "a.txt": NEW}, entries=[
            {"source": "a.txt", "destination": "a.txt"},
        ], setup={"uninstaller": "uninstall-image.exe", "uninstaller_destination": "uninst.exe"})
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        # The end of the run then writes its log over that closing record.
        self.assertLogged(setup.installed("uninst.exe"), image)
        self.assertContent(setup.installed("a.txt"), NEW)
        self.assertEqual(self.temporaries(setup.target), [])

    def test_an_uninstaller_with_a_finished_log_stays_with_append_to_existing_log(self):
        image = b"MZ" + b"new uninstaller" * 16
        finished = b"MZ old uninstaller and its log" + struct.pack("<HHI", 32639, 2, 0)
        unfinished = b"MZ old uninstaller" + struct.pack("<HHI", 32639, 0, 0)
        cases = [  # (existing file, AppendToExistingLog, kept)
            (finished, True, True),
            (unfinished, True, False),  # only a log closed with flags 2 counts
            (finished, False, False),
        ]
        for existing, append, kept in cases:
            with self.subTest(append=append, existing=existing[-8:]):
                setup = self.build("append", files={"image.exe": image}, entries=[],
                                   setup={"uninstaller": "image.exe", "uninstaller_destination": "uninst.exe"},
                                   language={"flags": ["AppendToExistingLog"] if append else []})
                self.write(setup.installed("uninst.exe"), existing)
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                if append and not kept:
                    # Written afresh, but with no log to append to: none at all.
                    self.assertUnlogged(setup.installed("uninst.exe"), image)
                else:
                    self.assertLogged(setup.installed("uninst.exe"), existing[:-8] if kept else image)

    def test_folder_only_and_source_reference(self):
        setup = self.build("folders", files={"beside.txt": NEW}, entries=[
            {"destination": "made/by/folder-only/", "flags": ["FolderOnly"]},
            # Only the folders up to the last backslash are made: "not-a-folder" is not.
            {"destination": "parent/not-a-folder", "flags": ["FolderOnly"]},
            {"source": "beside.txt", "destination": "beside.txt", "flags": ["SourceReference"]},
        ])
        self.write(setup.beside("beside.txt"), OLD)
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        made = setup.installed("made\\by\\folder-only")
        self.assertTrue(os.path.isdir(made))
        self.assertEqual(os.listdir(made), [])
        self.assertEqual(os.listdir(setup.installed("parent")), [])
        self.assertEqual(sorted(os.listdir(setup.target)), ["made", "parent"], "the reference installs nothing")
        self.assertContent(setup.beside("beside.txt"), OLD)

    def test_copy_from_source(self):
        setup = self.build("copy", files={"extra.txt": NEW}, entries=[
            {"source": "extra.txt", "destination": "extra.txt", "flags": ["CopyFromSource"]}])
        beside = setup.beside("extra.txt")

        # The copy is not checked against the entry's length and sum, and keeps its own time.
        self.write(beside, OLD)
        os.utime(beside, (1500000000, 1500000000))
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertContent(setup.installed("extra.txt"), OLD)
        self.assertEqual(os.stat(setup.installed("extra.txt")).st_mtime, 1500000000)

        setup.clear_target()
        os.remove(beside)
        result = self.install(setup)
        # The name, then the system's own text for ERROR_FILE_NOT_FOUND (Wine's wording).
        self.assertEqual((result.finish, result.exit_code), ("END: extra.txt: File not found.\n", 1000))
        self.assertFalse(os.path.exists(setup.installed("extra.txt")))
        self.assertEqual(self.temporaries(setup.target), [])

    # -- Windows versions -------------------------------------------------------------------

    def test_entries_for_other_windows_versions_are_passed_over(self):
        setup = self.build("systems", files={"new.txt": NEW}, entries=[
            {"source": "new.txt", "destination": "every.txt"},
            {"source": "new.txt", "destination": "win98.txt", "systems": ["win98"]},
            {"source": "new.txt", "destination": "vista.txt", "systems": ["vista"]},
            {"source": "new.txt", "destination": "nt.txt", "systems": ["nt4", "win2000", "winxp", "vista"]},
        ])
        cases = [("win98", ["every.txt", "win98.txt"]), ("win10", ["every.txt", "nt.txt", "vista.txt"])]
        for version, installed in cases:
            with self.subTest(version), self.windows_version(version):
                setup.clear_target()
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                self.assertEqual(sorted(os.listdir(setup.target)), installed)

    # -- shared files -----------------------------------------------------------------------

    def test_shared_use_counts_rise_with_every_installation(self):
        setup = self.build("shared-count", files={"new.dll": NEW}, entries=[
            {"source": "new.dll", "destination": "e2e-count.dll", "folder": "windows", "flags": ["CountShared"]},
            {"source": "new.dll", "destination": "e2e-count-shared.dll", "folder": "shared-system",
             "flags": ["CountShared"]},
            # Files of the install folder are not counted.
            {"source": "new.dll", "destination": "e2e-count-local.dll", "flags": ["CountShared"]},
        ])
        counted = [r"C:\windows\e2e-count.dll", r"C:\windows\system32\e2e-count-shared.dll"]
        for expected in [1, 2]:
            result = self.install(setup)
            self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
            self.assertEqual([self.shared_count(p) for p in counted], [expected, expected])
        self.assertIsNone(self.shared_count(setup.installed_windows("e2e-count-local.dll")))
        self.assertContent(self.system_file("system32", "e2e-count-shared.dll"), NEW)

    def test_shared_system_files_wait_for_the_end_of_the_run(self):
        # The shared file comes first; the copy after it fails, so the run ends with an error
        # before the shared file's turn to be placed.
        setup = self.build("deferred", files={"new.dll": NEW}, entries=[
            {"source": "new.dll", "destination": "e2e-deferred.dll", "folder": "shared-system"},
            {"source": "new.dll", "destination": "first.dll"},
            {"destination": "needed.txt", "flags": ["CopyFromSource"]},
        ])
        shared = self.system_file("system32", "e2e-deferred.dll")
        self.write(shared, OLD)
        os.utime(shared, (1000000000, 1000000000))

        result = self.install(setup)
        self.assertEqual(result.exit_code, 1000)
        self.assertTrue(result.finish.startswith("END: needed.txt: "), result.finish)
        self.assertContent(setup.installed("first.dll"), NEW, "files placed before the failure stay")
        self.assertContent(shared, OLD)
        self.assertEqual(os.stat(shared).st_mtime, 1000000000)
        self.assertEqual(self.temporaries(self.system_file("system32")), [])

        self.write(setup.beside("needed.txt"), b"needed\n")
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertContent(shared, NEW)
        self.assertEqual(self.temporaries(self.system_file("system32")), [])


if __name__ == "__main__":
    unittest.main()
