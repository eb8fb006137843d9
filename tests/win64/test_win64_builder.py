"""The builder for 64-bit Windows under Wine against the Linux builder: the same projects give
the same setup, byte for byte, and the Windows builder's inspect --verify accepts it.

Environment: TOVRA_BUILDER (the Linux builder), TOVRA_WIN64_BUILDER (tovra-build.exe, with the
engine and uninstaller images beside it), TOVRA_WINE64_PREFIX (see wine64.py).
"""
import os
import shutil
import subprocess
import tempfile
import unittest

from wine64 import Wine64, wine_path

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# One language of each table the builder carries, the stateful 1258 (Vietnamese letters are
# written as a base letter and a combining mark) among them; names and titles in their scripts.
LANGUAGES = """
[[language]]
name = "Русский"
title = "Пример"
flags = ["RegisterUninstall"]

[[language]]
name = "日本語"
title = "サンプル"
flags = ["RegisterUninstall"]

[[language]]
name = "简体中文"
title = "示例"

[[language]]
name = "한국어"
title = "예제"

[[language]]
name = "Ελληνικά"
codepage = 1253
title = "Παράδειγμα"

[[language]]
name = "Tiếng Việt"
codepage = 1258
title = "Ví dụ Tiếng Việt"

[[language]]
name = "ไทย"
codepage = 874
title = "ตัวอย่าง"

[[file]]
source = "files/a.txt"
destination = "Документы\\\\прочти.txt"
languages = ["Русский"]

[[file]]
source = "files/a.txt"
destination = "文書\\\\表示.txt"
languages = ["日本語"]

[[file]]
source = "files/a.txt"
destination = "文档\\\\说明.txt"
languages = ["简体中文"]

[[file]]
source = "files/a.txt"
destination = "문서\\\\읽기.txt"
languages = ["한국어"]

[[file]]
source = "files/a.txt"
destination = "Έγγραφα\\\\διάβασε.txt"
languages = ["Ελληνικά"]

[[file]]
source = "files/a.txt"
destination = "Tài liệu\\\\đọc.txt"
languages = ["Tiếng Việt"]

[[file]]
source = "files/a.txt"
destination = "เอกสาร\\\\อ่าน.txt"
languages = ["ไทย"]
"""

# Paths of every kind a project names: an absolute file with a drive letter, a relative folder
# and a pattern going up with "..", an icon and a text file; all below folders with spaces and
# letters outside ASCII (one outside the ANSI code page too). {root} is the content folder, {sep} the separator.
PATHS_PROJECT = """
[setup]
icon = '{root}{sep}app.ico'
version = "2.0.0"

[[language]]
name = "English"
pages = ["welcome", "information", "folder", "progress", "finish"]
[language.texts]
information = {{ 2 = {{ file = '..{sep}My Files Ж é{sep}read me.txt' }} }}

[[file]]
source = '{root}{sep}a.txt'

[[file]]
source = '..{sep}My Files Ж é{sep}sub'
destination = "data"

[[file]]
source = '..{sep}My Files Ж é{sep}sub{sep}*.dat'
destination = "only dat"
"""

# The paths of what the builder writes and of the uninstaller it reads, from the project:
# relative, with "..", spaces and the separator given. {out} names the output's folder.
OUTPUT_PROJECT = """
[setup]
output = '..{sep}{out}{sep}the setup.exe'
download_base = "file:///C:/parts/"
download_folder = '..{sep}{out}{sep}web parts'
uninstaller = '..{sep}My Files Ж é{sep}uninstall copy.exe'

[[language]]

[[file]]
source = '..{sep}My Files Ж é{sep}big.txt'
download = true
"""


class WindowsBuilderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.linux_builder = os.environ["TOVRA_BUILDER"]
        cls.windows_builder = os.environ["TOVRA_WIN64_BUILDER"]
        cls.work = tempfile.mkdtemp(prefix="tovra-win64-")
        cls.wine = Wine64()
        cls.wine.start()

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def build_on_linux(self, project, output):
        result = subprocess.run([self.linux_builder, "build", project, "-o", output, "--quiet"],
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as f:
            return f.read()

    def build_on_windows(self, project, output):
        """The Windows builder, given both paths in Windows form (backslashes, drive letter)."""
        code, out, err = self.wine.run([self.windows_builder, "build", wine_path(project), "-o",
                                        wine_path(output), "--quiet"])
        self.assertEqual(code, 0, out + err)
        with open(output, "rb") as f:
            return f.read()

    def assert_verifies_on_windows(self, setup):
        code, out, err = self.wine.run([self.windows_builder, "inspect", "--verify", wine_path(setup)])
        self.assertEqual(code, 0, out + err)
        return out

    def assert_same_bytes(self, linux, windows):
        self.assertEqual(len(linux), len(windows))
        if linux != windows:
            first = next(i for i in range(len(linux)) if linux[i] != windows[i])
            self.fail("the setups differ first at byte %d" % first)

    def test_the_builder_needs_no_dlls_but_windows_own(self):
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if not objdump:
            self.skipTest("x86_64-w64-mingw32-objdump is not installed")
        dump = subprocess.run([objdump, "-p", self.windows_builder], capture_output=True, text=True,
                              timeout=120).stdout
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls)
        self.assertLessEqual(dlls, {"kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll", "advapi32.dll"})

    def test_the_example_is_the_same_and_verifies(self):
        out = self.folder("example out")
        project = os.path.join(ROOT, "examples", "example.toml")
        linux = self.build_on_linux(project, os.path.join(out, "linux.exe"))
        windows = self.build_on_windows(project, os.path.join(out, "example setup.exe"))
        self.assert_same_bytes(linux, windows)
        self.assert_verifies_on_windows(os.path.join(out, "example setup.exe"))

    def test_languages_of_other_code_pages_are_the_same_and_read_alike(self):
        folder = self.folder("languages")
        self.write(os.path.join(folder, "files", "a.txt"), "a\n")
        project = os.path.join(folder, "world.toml")
        self.write(project, LANGUAGES)
        linux = self.build_on_linux(project, os.path.join(folder, "linux.exe"))
        windows = self.build_on_windows(project, os.path.join(folder, "windows.exe"))
        self.assert_same_bytes(linux, windows)
        # Read back into UTF-8 through the tables the other way: the same listing.
        listing = subprocess.run([self.linux_builder, "inspect", os.path.join(folder, "linux.exe")],
                                 capture_output=True, text=True, timeout=120).stdout
        self.assert_verifies_on_windows(os.path.join(folder, "windows.exe"))
        for line in ("language 3: 한국어", "1: 문서\\읽기.txt", "1: เอกสาร\\อ่าน.txt"):
            self.assertTrue(line in listing, line)
        code, windows_listing, err = self.wine.run([self.windows_builder, "inspect",
                                                    wine_path(os.path.join(folder, "linux.exe"))])
        self.assertEqual(code, 0, err)
        self.assertEqual(windows_listing.replace(wine_path(folder) + "\\", ""),
                         listing.replace(folder + "/", ""))

    def test_a_character_the_code_page_lacks_fails_alike(self):
        folder = self.folder("lacking")
        project = os.path.join(folder, "lacking.toml")
        self.write(project, '[[language]]\nname = "Русский"\ntitle = "Пример 例"\n')
        linux = subprocess.run([self.linux_builder, "build", project, "-o", os.path.join(folder, "l.exe")],
                               capture_output=True, text=True, timeout=120)
        code, out, err = self.wine.run([self.windows_builder, "build", wine_path(project), "-o",
                                        wine_path(os.path.join(folder, "w.exe"))])
        self.assertNotEqual(linux.returncode, 0)
        self.assertEqual(code, linux.returncode)
        self.assertIn("'例'", linux.stderr)
        self.assertEqual(err.replace(wine_path(project), "PROJECT"), linux.stderr.replace(project, "PROJECT"))
        self.assertFalse(os.path.exists(os.path.join(folder, "w.exe")))

    def test_windows_paths_in_the_project_and_on_the_command_line(self):
        content = self.folder("My Files Ж é")
        shutil.copy(os.path.join(ROOT, "examples", "app.ico"), content)
        self.write(os.path.join(content, "a.txt"), "a\n")
        self.write(os.path.join(content, "read me.txt"), "Read me.\n")
        self.write(os.path.join(content, "sub", "b.txt"), "b\n")
        self.write(os.path.join(content, "sub", "c.dat"), "c\n")
        self.write(os.path.join(content, "sub", "deeper", "d.dat"), "d\n")
        linux_project = os.path.join(self.folder("linux project"), "paths.toml")
        self.write(linux_project, PATHS_PROJECT.format(root=content, sep="/"))
        windows_project = os.path.join(self.folder("windows project ü"), "paths.toml")
        self.write(windows_project, PATHS_PROJECT.format(root=wine_path(content), sep="\\"))
        linux = self.build_on_linux(linux_project, os.path.join(self.work, "paths-linux.exe"))
        windows = self.build_on_windows(windows_project, os.path.join(content, "paths setup.exe"))
        self.assert_same_bytes(linux, windows)
        listing = self.assert_verifies_on_windows(os.path.join(content, "paths setup.exe"))
        for name in ("a.txt", "data\\b.txt", "data\\deeper\\d.dat", "only dat\\c.dat"):
            self.assertIn(name, listing)

    def test_output_part_folder_and_uninstaller_named_by_the_project(self):
        content = self.folder("My Files Ж é")
        shutil.copy(os.path.join(os.path.dirname(self.windows_builder), "uninstaller.exe"),
                    os.path.join(content, "uninstall copy.exe"))
        self.write(os.path.join(content, "big.txt"), "big enough to download\n" * 50)
        written = {}
        for system, sep in (("linux", "/"), ("windows", "\\")):
            project = os.path.join(self.folder("%s output project" % system), "output.toml")
            self.write(project, OUTPUT_PROJECT.format(sep=sep, out="%s out" % system))
            self.folder("%s out" % system)  # the builder makes the part folder, not the output's
            if system == "linux":
                result = subprocess.run([self.linux_builder, "build", project, "--quiet"], capture_output=True,
                                        text=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stderr)
            else:
                code, out, err = self.wine.run([self.windows_builder, "build", wine_path(project), "--quiet"])
                self.assertEqual(code, 0, out + err)
            out_folder = os.path.join(self.work, "%s out" % system)
            with open(os.path.join(out_folder, "the setup.exe"), "rb") as f:
                setup = f.read()
            with open(os.path.join(out_folder, "web parts", "1.bin"), "rb") as f:
                written[system] = (setup, f.read())
        self.assert_same_bytes(written["linux"][0], written["windows"][0])
        self.assertEqual(written["linux"][1], written["windows"][1])

    def test_a_pattern_at_a_drive_root_and_a_missing_source(self):
        # A pattern right below a drive's root lists that root, not the drive's current folder; a
        # source that is not there is named as written.
        root_file = os.path.join(self.wine.prefix, "drive_c", "tovra-root-test.txt")
        self.write(root_file, "x\n")
        self.addCleanup(os.remove, root_file)
        folder = self.folder("root pattern")
        project = os.path.join(folder, "p.toml")
        self.write(project, "[[language]]\n[[file]]\nsource = 'C:\\tovra-root-*.txt'\n"
                            "[[file]]\nsource = 'Q:\\none.txt'\n")
        code, out, err = self.wine.run([self.windows_builder, "build", wine_path(project), "-o",
                                        wine_path(os.path.join(folder, "s.exe"))])
        self.assertEqual(code, 1, out + err)
        self.assertIn("p.toml:5:10: error: source 'Q:\\none.txt': no such file or folder", err)
        self.assertNotIn("tovra-root", err)


if __name__ == "__main__":
    unittest.main()
