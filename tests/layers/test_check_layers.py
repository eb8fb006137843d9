"""The layer check itself: a tree with one planted include is judged as the order says."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")

# (folder of the including file, folder it includes, expected to pass)
CASES = [
    ("engine", "base", True),              # down
    ("engine", "engine", True),            # its own folder
    ("wizard/pages", "wizard", True),      # a subfolder counts as its folder
    ("startup", "wizard", True),           # the top reaches everything
    ("container", "startup", False),       # up
    ("engine", "wizard", False),           # up
    ("base", "model", False),              # up by one
    ("startup", "uninstaller", False),     # two programs of one layer
    ("builder", "format", True),           # the shared records
    ("builder", "engine", False),          # the builder never links engine code
    ("model", "tests", False),             # not a folder of the program
]


def run_checker(root):
    return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def test_planted_includes(self):
        for source, target, passes in CASES:
            with self.subTest("%s includes %s" % (source, target)), tempfile.TemporaryDirectory() as root:
                folder = os.path.join(root, *source.split("/"))
                os.makedirs(folder)
                with open(os.path.join(folder, "planted.cpp"), "w") as f:
                    f.write('#include <windows.h>\n\n#include "%s/header.h"\n' % target.split("/")[0])
                result = run_checker(root)
                self.assertEqual(result.returncode == 0, passes, result.stdout)
                if not passes:
                    self.assertIn("%s/planted.cpp:3: includes %s/" % (source, target), result.stdout)

    def test_the_program_itself(self):
        result = run_checker(os.path.join(os.path.dirname(__file__), "..", ".."))
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
