"""An upgrade killed at many points, under Wine: version 2 of a product (40 files of mixed sizes,
a few of several MB, and the builder's uninstaller) is installed over version 1 and its process
killed (SIGKILL of the Wine process, as a power loss or a task manager ends it) at points spread
over the whole run, found by watching its /L= log grow. After every kill each file holds exactly
version 1's or version 2's content, the uninstaller on disk is version 1's (with its log) or
version 2's, and every file the log names as placed holds version 2's; then the setup runs again,
completes, and leaves version 2 without any temporary file. The trials and their outcomes are
printed."""
import os
import shutil
import signal
import time
import unittest

from install_support import InstallTestCase
from product_versions import UNINSTALLER, ProductVersions, is_temporary

MB = 1 << 20
TRIALS = 24
FINISHING = 3  # trials killed after the last file line
POLL_SECONDS = 0.001


def sizes():
    """40 files in three folders, four of them 3 MB; two more are new in version 2."""
    found = {}
    for i in range(40):
        folder = ["", "lib\\", "data\\maps\\"][i % 3]
        size = 3 * MB if i % 10 == 4 else (256 << 10 if i % 7 == 0 else 1000 + 997 * i)
        found["%sf%02d.bin" % (folder, i)] = size
    found["+added.txt"] = 5000
    found["+data\\maps\\added.bin"] = MB
    return found


class InstallKills(InstallTestCase):
    session_name = "e2e-install-kills"

    def kill_when(self, versions, process, lines_wanted, delay):
        """Kills the run once its log has `lines_wanted` file lines (and `delay` seconds more), or
        when it ends by itself. Returns the file lines the log had when the kill was sent, or None
        when the run had ended before."""
        deadline = time.time() + 120
        while time.time() < deadline and process.poll() is None:
            if sum(line.startswith("file: ") for line in versions.log_lines(2)) >= lines_wanted:
                break
            time.sleep(POLL_SECONDS)
        if delay:
            time.sleep(delay)
        if process.poll() is not None:
            return None
        seen = sum(line.startswith("file: ") for line in versions.log_lines(2))
        os.kill(process.pid, signal.SIGKILL)
        process.wait(timeout=60)
        return seen

    def test_every_kill_leaves_whole_files_and_a_working_uninstaller(self):
        versions = ProductVersions(self, "kills", sizes())
        v1, v2 = versions.contents[1], versions.contents[2]
        self.assertEqual(versions.run(1), 0)
        before = versions.tree()
        self.assertEqual({path: before[path] for path in v1}, v1)
        v1_uninstaller = before[UNINSTALLER]
        first = versions.snapshot("v1")

        # The complete upgrade, for the uninstaller it leaves.
        self.assertEqual(versions.run(2), 0)
        after = versions.tree()
        self.assertEqual({path: after[path] for path in v2}, v2)
        v2_uninstaller = after[UNINSTALLER]
        self.assertNotEqual(v1_uninstaller, v2_uninstaller)
        placed_lines = sum(line.startswith("file: ") and ": uninstaller: " not in line
                           for line in versions.log_lines(2))
        self.assertEqual(placed_lines, len(v2))

        outcomes = []
        removed_in_a_copy = False
        for trial in range(TRIALS):
            versions.restore(first)
            # From before the first file to the last, some a little after a line; the last ones
            # after the last file line, while the run finishes (the log appended to the new
            # uninstaller, which is then put in place).
            finishing = trial - (TRIALS - FINISHING)
            if finishing >= 0:
                wanted, delay = len(v2), [0, 0.001, 0.003][finishing % 3]
            else:
                wanted, delay = trial * len(v2) // (TRIALS - FINISHING), [0, 0.003, 0.02][trial % 3]
            process = versions.start(2)
            seen = self.kill_when(versions, process, wanted, delay)
            tree = versions.tree()
            where = "trial %d (killed after %s file lines)" % (trial, seen)

            # Every file: version 1's or version 2's content, whole.
            for path, found in tree.items():
                if is_temporary(path.rsplit("\\", 1)[-1]):
                    continue
                if path == UNINSTALLER:
                    self.assertIn(found, (v1_uninstaller, v2_uninstaller), where)
                else:
                    self.assertIn(path, v2, "%s: a file of neither version" % where)
                    self.assertIn(found, (v1.get(path), v2[path]), "%s: %s is cut short or mixed" % (where, path))
            for path in v1:
                self.assertIn(path, tree, "%s: %s of version 1 is gone" % (where, path))
            # The log shows how far the run got: what it names as placed holds version 2.
            for line in versions.log_lines(2):
                if line.startswith("file: installed: ") or line.startswith("file: replaced: "):
                    path = line.split(": ", 2)[2][len(versions.target_windows) + 1:]
                    self.assertEqual(tree.get(path), v2[path], "%s: %s" % (where, line))
            now_v2 = sum(tree.get(path) == v2[path] and v1.get(path) != v2[path] for path in v2)
            uninstaller = "v1" if tree[UNINSTALLER] == v1_uninstaller else "v2"
            temporaries = versions.temporaries()

            # An uninstaller of version 1 left by a kill still removes what it logged (and the
            # temporary files beside it), in a copy. Only its own file is left to its helper.
            if uninstaller == "v1" and now_v2 and not removed_in_a_copy:
                copy = versions.target + "-copy"
                shutil.rmtree(copy, ignore_errors=True)
                shutil.copytree(versions.target, copy)
                self.assertEqual(versions.uninstall(versions.target_windows + "-copy"), 0, where)
                left = set(versions.tree(copy)) if os.path.isdir(copy) else set()
                self.assertLessEqual(left, {UNINSTALLER} | set(v2) - set(v1), where)
                shutil.rmtree(copy, ignore_errors=True)
                removed_in_a_copy = True

            # The next run completes and leaves version 2 alone.
            code = versions.run(2)
            again = versions.tree()
            self.assertEqual(code, 0, where)
            self.assertEqual(versions.temporaries(), [], where)
            self.assertEqual(again, dict(v2, **{UNINSTALLER: v2_uninstaller}), where)
            outcomes.append((trial, wanted, delay, seen, now_v2, uninstaller, len(temporaries)))

        print("\nkill trials: %d files (%d changed), uninstaller %s" % (
            len(v2), sum(v1.get(p) != v2[p] for p in v2), UNINSTALLER))
        print("trial  lines wanted  delay ms  lines at kill  files now v2  uninstaller  temporaries  next run")
        for trial, wanted, delay, seen, now_v2, uninstaller, temporaries in outcomes:
            print("%5d  %12d  %8d  %13s  %12d  %11s  %11d  completed, all v2" % (
                trial, wanted, delay * 1000, "ended" if seen is None else seen, now_v2, uninstaller, temporaries))

        self.assertTrue(removed_in_a_copy, "no kill left version 1's uninstaller after a file of version 2")
        killed = [o for o in outcomes if o[3] is not None]
        self.assertGreaterEqual(len(killed), 20, "kills that landed before the run ended")
        self.assertTrue(any(o[4] == 0 for o in killed), "a kill before the first file")
        # The finishing step lasts a few milliseconds: a kill there is likely, not certain, and
        # shows in the table (lines at kill = all files).

if __name__ == "__main__":
    unittest.main()
