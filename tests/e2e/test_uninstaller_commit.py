"""The uninstaller of an upgrade and the temporary files of a killed run, under Wine (setups with
rollback): the new uninstaller takes the earlier one's place only when the run has succeeded and
its log is appended, also when the earlier one is in use (then at the restart, log and all); a
damaged stream leaves the earlier uninstaller as it was, and it still removes its installation.
Stale temporary files ("<stem>.$$A" ...) beside the targets go with the next run, except one that
a rename at the restart still needs, and beside the installed files they go with the uninstaller."""
import os
import struct
import time
import unittest

import uiauto
from install_support import InstallTestCase
from product_versions import UNINSTALLER, ProductVersions

LOG_END, COMPLETED = 32639, 2
CANCEL, TEXT0 = 2, 1000
SIZES = {"a.txt": 3000, "lib\\b.dll": 70000, "data\\c.bin": 200000, "+data\\added.bin": 5000}
OLD, NEW = b"what was there before\n", b"the new content\n"


def completed_log(path):
    """True when the file ends with the closing record of a completed log."""
    with open(path, "rb") as f:
        f.seek(-8, os.SEEK_END)
        return struct.unpack("<HHI", f.read(8)) == (LOG_END, COMPLETED, 0)


class UninstallerCommit(InstallTestCase):
    session_name = "e2e-uninstaller-commit"

    def wait_gone(self, path, seconds=60):
        """The uninstaller's helper removes its file and folder after it ended."""
        end = time.time() + seconds
        while os.path.exists(path) and time.time() < end:
            time.sleep(0.2)
        return not os.path.exists(path)

    def test_an_uninstaller_in_use_takes_its_place_at_the_restart_with_its_log(self):
        versions = ProductVersions(self, "in-use", SIZES)
        self.assertEqual(versions.run(1), 0)
        earlier = versions.tree()[UNINSTALLER]
        uninstaller = versions.target_windows + "\\" + UNINSTALLER
        s = uiauto.Script()
        s.hold_file(uninstaller)
        s.start("setup", versions.setups[2].path, "/Q")
        code = s.wait_exit("setup", timeout=120000, no_windows=True)
        self.assertEqual(self.run_script(s).exit_code(code), -2)

        tree = versions.tree()
        self.assertEqual(tree[UNINSTALLER], earlier, "the earlier uninstaller stays until the restart")
        waiting = versions.temporaries()
        self.assertEqual(waiting, ["uninstall.$$A"])
        self.assertTrue(completed_log(os.path.join(versions.target, waiting[0])), "the waiting file holds its log")

        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertEqual(versions.temporaries(), [])
        self.assertTrue(completed_log(os.path.join(versions.target, UNINSTALLER)))
        tree = versions.tree()
        self.assertNotEqual(tree.pop(UNINSTALLER), earlier)
        self.assertEqual(tree, versions.contents[2])
        # Version 2's log: its added file goes too, and with everything the folder.
        self.assertEqual(versions.uninstall(), 0)
        self.assertTrue(self.wait_gone(versions.target), versions.tree() if os.path.isdir(versions.target) else "")

    def test_a_damaged_stream_leaves_the_earlier_uninstaller_working(self):
        versions = ProductVersions(self, "damaged", SIZES)
        self.damage_stream(versions.setups[2])
        self.assertEqual(versions.run(1), 0)
        earlier = versions.tree()[UNINSTALLER]
        self.assertEqual(versions.run(2), 31)
        self.assertEqual(versions.tree()[UNINSTALLER], earlier)
        self.assertEqual(versions.temporaries(), [])
        # It removes every file it logged, whichever version's content the failed run left.
        self.assertEqual(versions.uninstall(), 0)
        left = set(versions.tree()) if os.path.isdir(versions.target) else set()
        self.assertLessEqual(left, {UNINSTALLER, "data\\added.bin"})

    def test_an_upgrade_cancelled_on_the_progress_page_leaves_the_earlier_uninstaller(self):
        # The wizard's Cancel ends the run without its finishing step.
        sizes = dict(SIZES, **{"big\\%02d.bin" % i: 1 << 20 for i in range(20)})
        versions = ProductVersions(self, "cancelled", sizes, messages={13: "Stop?", 14: "Leave?", 15: "Not completed."},
                                   texts={"progress": {2: "Progress page"}})
        self.assertEqual(versions.run(1), 0)
        earlier = versions.tree()[UNINSTALLER]
        s = uiauto.Script()
        s.start("setup", versions.setups[2].path)
        s.wait_window("setup")
        s.wait_text("setup", TEXT0, "Progress page")
        s.click("setup", CANCEL)
        s.messagebox("setup", "yes")
        s.messagebox("setup", "ok")
        code = s.wait_exit("setup")
        self.assertEqual(self.run_script(s).exit_code(code), 0)
        tree = versions.tree()
        self.assertNotEqual({path: tree.get(path) for path in versions.contents[2]}, versions.contents[2],
                            "the run stopped before its end")
        self.assertEqual(tree[UNINSTALLER], earlier)
        self.assertEqual(versions.temporaries(), [])
        self.assertEqual(versions.uninstall(), 0)

    def test_stale_temporaries_go_with_the_next_run_and_with_the_uninstaller(self):
        setup = self.build("stale", files={"a.txt": NEW, "b.dll": NEW}, setup={"uninstaller": None, "rollback": True},
                           language={"flags": ["RegisterUninstall"]},
                           entries=[{"source": "a.txt", "destination": "a.txt"},
                                    {"source": "b.dll", "destination": "lib\\b.dll"},
                                    {"source": "a.txt", "destination": "README"}])
        stale_before = ["a.$$A", "A.$$q", "lib\\b.$$R", "README.$$B"]
        others = ["notes.$$A", "a.$$AB", "a.txt.$$", "lib\\b.dll.bak"]
        for name in stale_before + others:
            self.write(setup.installed(name), OLD)
        self.assertEqual(self.exit_code_without_window(setup.path, "/Q"), 0)
        self.assertContent(setup.installed("lib\\b.dll"), NEW)
        self.assertEqual(sorted(self.names(setup)), sorted(["a.txt", "README", "lib\\b.dll", UNINSTALLER] + others))

        stale_after = ["a.$$C", "lib\\b.$$A", "README.$$Z", "uninstall.$$A"]
        for name in stale_after:
            self.write(setup.installed(name), OLD)
        self.assertEqual(self.session.run([setup.installed_windows(UNINSTALLER), "/X"]), 0)
        self.assertTrue(self.wait_gone(setup.installed(UNINSTALLER)))
        self.assertEqual(sorted(self.names(setup)), sorted(others))

    def test_a_file_waiting_for_the_restart_is_no_stale_file(self):
        # An earlier run left busy.dll's new content for the restart; a second run while it is
        # still in use must keep that file and waits with its own beside it.
        setup = self.build("pending", files={"busy.dll": NEW}, entries=[{"source": "busy.dll", "destination": "busy.dll"}],
                           setup={"rollback": True})
        self.write(setup.installed("busy.dll"), OLD)
        s = uiauto.Script()
        s.hold_file(setup.installed_windows("busy.dll"), "read")
        codes = []
        for name in ["first", "second"]:
            s.start(name, setup.path, "/Q")
            codes.append(s.wait_exit(name, timeout=60000, no_windows=True))
        r = self.run_script(s)
        self.assertEqual([r.exit_code(c) for c in codes], [-2, -2])
        self.assertEqual(self.temporaries(setup.target), ["busy.$$A", "busy.$$B"])
        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertContent(setup.installed("busy.dll"), NEW)
        self.assertEqual(self.temporaries(setup.target), [])

    def names(self, setup):
        found = []
        for base, _, files in os.walk(setup.target):
            found += [os.path.relpath(os.path.join(base, n), setup.target).replace(os.sep, "\\") for n in files]
        return found


if __name__ == "__main__":
    unittest.main()
