"""Installations from install data that the builder never writes, under Wine: file tables written
by containerkit whose entries carry a stored PendingPath, name a folder as their destination, or
have a stream that holds more than their Length, and an uninstaller entry whose Length counts its
records alone. The run must end as the install data allows (placed, or a failure of its own),
never crash, never leave a temporary file or a replacement for the next restart, and never write
past an entry's Length."""
import os
import unittest

import containerkit as ck
from e2e_support import engine_image
from install_support import FAILURE_FORMAT, SUCCESS, InstallTestCase, Setup

TITLE = "Hostile Setup"
PROGRESS, FINISH = 5, 6
MESSAGES = {0: TITLE, 21: "Checksum: %s", 22: "Cannot place %s", 32: "Damaged: %s. Use it anyway?"}
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
UNINSTALLER = "uninst.exe"


class HostileInstallData(InstallTestCase):
    session_name = "e2e-install-hostile"

    def setup_with_files(self, name, files, uninstaller=None):
        """C:\\e2e\\hostile\\<name>\\setup.exe installing `files` (see ck.stored_files) into
        C:\\e2e\\hostile\\<name>\\target through the progress and finish pages. `uninstaller`
        (image, records, Length) adds the uninstaller image and, first in the table, an uninstaller
        entry "uninst.exe" whose stream holds `records` and which states that Length."""
        folder_parts = ["e2e", "hostile", name]
        setup = Setup(self.session, name, folder_parts, folder_parts + ["target"])
        entries, area = ck.stored_files(files)
        blocks = [ck.block(ck.SETUP_LAYOUT, ck.setup_layout(pages=(PROGRESS, FINISH)))]
        if uninstaller:
            image, records, length = uninstaller
            data = ck.stream(records)
            entries.insert(0, ck.file_entry(UNINSTALLER, length=length, data_offset=len(area),
                                            packed_length=len(data), kind=ck.KIND_UNINSTALLER))
            area += data
            blocks.append(ck.block(ck.UNINSTALLER_IMAGE, image))
        texts = ck.standard_texts(TITLE, MESSAGES)
        texts[FINISH] = {2: SUCCESS, 5: FAILURE_FORMAT}
        blocks.append(ck.language_blocks(TITLE, files=entries, pages=(PROGRESS, FINISH), texts=texts,
                                         default_folder=setup.target_windows))
        data = ck.install_data(blocks, area=area)
        setup.clear_target()
        os.makedirs(setup.folder, exist_ok=True)
        with open(setup.file, "wb") as f:
            f.write(ck.setup_file(engine_image(), data))
        return setup

    def assertNoRestartReplace(self):
        code, output = self.reg("query", SESSION_MANAGER, "/v", "PendingFileRenameOperations")
        self.assertNotEqual(code, 0, "a replacement waits for the restart:\n" + output)

    def test_a_stored_pending_path_is_never_read(self):
        # Values that would be a path buffer, the image base and a wild pointer; the shared
        # system file is deferred to the end of the run, where the pending files are placed.
        setup = self.setup_with_files("pending", [
            ("one.txt", b"one", {"pending_path": 0x41414141}),
            ("two.txt", b"two", {"pending_path": 0x00400000}),
            ("hostileshared.dll", b"shared", {"pending_path": 0x12345678,
                                              "folder_kind": ck.FOLDER_SHARED_SYSTEM}),
        ])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
        self.assertContent(setup.installed("one.txt"), b"one")
        self.assertContent(setup.installed("two.txt"), b"two")
        self.assertContent(self.session.drive_c("windows", "system32", "hostileshared.dll"), b"shared")
        self.assertEqual(self.temporaries(setup.target), [])

    def test_a_destination_that_names_a_folder_cannot_be_placed(self):
        # The file before it is placed; the folder is neither replaced at the next restart nor
        # left with a temporary file.
        for name, destination in [("empty", ""), ("backslash", "\\"), ("sub", "sub\\"), ("dots", ".."),
                                  ("dot", "."), ("folder", "docs")]:
            with self.subTest(destination=destination):
                setup = self.setup_with_files("folder-" + name, [("first.txt", b"first", {}),
                                                                 (destination, b"content", {})])
                os.makedirs(setup.installed("docs"))
                result = self.install(setup)
                self.assertTrue(result.finish.startswith(FAILURE_FORMAT % "Cannot place C:\\e2e\\hostile\\"),
                                result.finish)
                self.assertEqual((result.exit_code, result.restart_question), (22, None))
                self.assertContent(setup.installed("first.txt"), b"first")
                for folder in [setup.target, setup.installed("docs"), setup.installed("sub"), setup.folder]:
                    self.assertEqual(self.temporaries(folder), [], folder)
                self.assertFalse(os.path.exists(setup.installed("sub")), "no folder is made for the file")
                self.assertNoRestartReplace()

    def test_a_stream_longer_than_its_length_stops_there(self):
        # 64 MB of zeros in a stream of some kilobytes, for an entry of 100 bytes: the stream is
        # not decoded past the Length. It is a length mismatch: asked about (No fails with 21),
        # accepted with /R, and then the file has its 100 bytes.
        files = [("bomb.bin", bytes(64 << 20), {"length": 100, "checksum": 0})]
        setup = self.setup_with_files("longer", files)
        result = self.install(setup, answers=["no"])
        question = "Damaged: %s. Use it anyway?" % setup.installed_windows("bomb.bin")
        self.assertEqual(result.messages, [(TITLE, question)])
        self.assertEqual((result.finish, result.exit_code),
                         (FAILURE_FORMAT % ("Checksum: " + setup.installed_windows("bomb.bin")), 21))
        self.assertFalse(os.path.exists(setup.installed("bomb.bin")))
        self.assertEqual(self.temporaries(setup.target), [])

        result = self.install(setup, "/R")
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
        self.assertContent(setup.installed("bomb.bin"), bytes(100))

    def test_the_uninstaller_entrys_length_may_count_its_records_alone(self):
        # The builder's Length counts the whole file, image and records; install data may state
        # the records alone (the entry's stream is the records). Both install the same file with
        # no question. Records beyond Length stop there and are asked about, whichever way Length
        # was meant: No fails with 21 and leaves no uninstaller.
        image = b"MZ stand-in uninstaller image " * 40
        records = ck.header(4660, 0, 3) + b"\x01\x00\x00" + ck.header(32639, 0, 0)
        runaway = records + bytes(64 << 20)
        cases = [  # name, the stream's records, Length, question asked
            ("the whole file", records, len(image) + len(records), False),
            ("the records alone", records, len(records), False),
            ("runaway, Length of the whole file", runaway, len(image) + len(records), True),
            ("runaway, Length of the records", runaway, len(records), True),
        ]
        for name, stream_records, length, asked in cases:
            with self.subTest(name):
                setup = self.setup_with_files("uninstaller-length", [("a.txt", b"after it", {})],
                                              uninstaller=(image, stream_records, length))
                result = self.install(setup, answers=["no"] if asked else [])
                path = setup.installed_windows(UNINSTALLER)
                if not asked:
                    self.assertEqual((result.finish, result.exit_code, result.messages), (SUCCESS, 0, []))
                    # The records whole, and the run's log after them (its file section written
                    # over their closing record, its own closing record last).
                    with open(setup.installed(UNINSTALLER), "rb") as f:
                        written = f.read()
                    kept = len(image) + len(records) - 8
                    self.assertEqual(written[:kept], image + records[:-8])
                    self.assertEqual(written[kept:kept + 4], ck.header(4661, 0, 0)[:4])
                    self.assertEqual(written[-8:], ck.header(32639, 2, 0))
                    self.assertContent(setup.installed("a.txt"), b"after it")
                else:
                    self.assertEqual(result.messages, [(TITLE, "Damaged: %s. Use it anyway?" % path)])
                    self.assertEqual((result.finish, result.exit_code),
                                     (FAILURE_FORMAT % ("Checksum: " + path), 21))
                    self.assertFalse(os.path.exists(setup.installed(UNINSTALLER)))
                    self.assertFalse(os.path.exists(setup.installed("a.txt")), "the run stopped there")
                self.assertEqual(self.temporaries(setup.target), [])


if __name__ == "__main__":
    unittest.main()
