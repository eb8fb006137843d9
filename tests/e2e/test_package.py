"""The builder as a system has it: installed by `cmake --install` into a prefix, unpacked from the
Debian package that scripts/package.sh makes, and in the zip of the Windows builder. An installed
builder takes the engine and uninstaller images installed with it and builds the example into the
same bytes as the build tree's builder. No Wine needed.

CTest passes TOVRA_BUILD_DIR (the build tree) besides the usual TOVRA_BUILDER."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from e2e_support import builder_path, path_from_env

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLE = os.path.join(ROOT, "examples", "example.toml")
INSTALLED_EXAMPLE = "share/doc/tovra/examples/example.toml"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


def tracked(*patterns):
    listing = run(["git", "-C", ROOT, "ls-files", "--"] + list(patterns), check=True).stdout
    return listing.split()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def build_tree_images():
    folder = os.path.join(path_from_env("TOVRA_BUILD_DIR"), "win32")
    return {name: os.path.join(folder, name) for name in ("setup-engine.exe", "uninstaller.exe")}


def expected_files(man_page):
    """Every file an installation holds, relative to its prefix: nothing of the tests."""
    files = {"bin/tovra-build", "share/tovra/setup-engine.exe", "share/tovra/uninstaller.exe", man_page,
             "share/doc/tovra/README.md"}
    files |= {"share/doc/tovra/" + path for path in tracked("docs/*.md")}
    files |= {"share/doc/tovra/" + path for path in tracked("examples")
              if not path.endswith(".exe") and os.path.basename(path) != ".gitignore"}
    return files


def files_under(folder):
    return {os.path.relpath(os.path.join(parent, name), folder)
            for parent, _, names in os.walk(folder) for name in names}


def build_example(builder, project, output):
    result = run([builder, "build", project, "-q", "-o", output])
    if result.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (builder, result.returncode, result.stderr))
    return read(output)


class Workspace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tovra-package-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def assert_builds_as_the_build_tree_does(self, builder, project):
        """Both builders build the same project (a setup keeps its files' times, so not a copy)."""
        made = build_example(builder, project, os.path.join(self.tmp, "made.exe"))
        self.assertEqual(made, build_example(builder_path(), project, os.path.join(self.tmp, "reference.exe")))
        return made


class CmakeInstall(Workspace):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.prefix = os.path.join(cls.tmp, "prefix")
        result = run(["cmake", "--install", path_from_env("TOVRA_BUILD_DIR"), "--prefix", cls.prefix])
        if result.returncode != 0:
            raise AssertionError("cmake --install failed: " + result.stdout + result.stderr)

    def test_installs_the_builder_its_images_docs_example_and_manual_page(self):
        self.assertEqual(files_under(self.prefix), expected_files("share/man/man1/tovra-build.1"))
        self.assertTrue(os.access(os.path.join(self.prefix, "bin/tovra-build"), os.X_OK))
        for name, path in build_tree_images().items():
            self.assertEqual(read(os.path.join(self.prefix, "share/tovra", name)), read(path), name)

    def test_installed_builder_builds_the_example_as_the_build_tree_does(self):
        self.assert_builds_as_the_build_tree_does(os.path.join(self.prefix, "bin/tovra-build"),
                                                  os.path.join(self.prefix, INSTALLED_EXAMPLE))

    def test_installed_builder_takes_the_engine_installed_with_it(self):
        # A copy of the installation whose engine says so in its DOS stub: the setup must start with
        # that stub, not the build tree's.
        other = os.path.join(self.tmp, "other")
        shutil.copytree(self.prefix, other)
        engine = os.path.join(other, "share/tovra/setup-engine.exe")
        image = read(engine)
        stub = image.find(b"This program cannot be run in DOS mode")
        self.assertGreater(stub, 0)
        with open(engine, "r+b") as f:
            f.seek(stub)
            f.write(b"That")
        made = build_example(os.path.join(other, "bin/tovra-build"), os.path.join(other, INSTALLED_EXAMPLE),
                             os.path.join(self.tmp, "other.exe"))
        self.assertEqual(made[stub:stub + 38], b"That program cannot be run in DOS mode")

    def test_manual_page_renders_without_warnings(self):
        page = os.path.join(self.prefix, "share/man/man1/tovra-build.1")
        result = run(["groff", "-man", "-Tutf8", "-ww", "-P", "-cbou", page])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        self.assertIn("EXIT STATUS", result.stdout)


class Packages(Workspace):
    """scripts/package.sh on the build tree, with a stand-in Windows builder beside real images."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.version = run([builder_path(), "--version"], check=True).stdout.split()[1]
        cls.win64 = os.path.join(cls.tmp, "win64")
        os.makedirs(cls.win64)
        with open(os.path.join(cls.win64, "tovra-build.exe"), "wb") as f:
            f.write(b"MZ stand-in for the Windows builder")
        for name, path in build_tree_images().items():
            shutil.copy(path, os.path.join(cls.win64, name))
        cls.out = os.path.join(cls.tmp, "out")
        result = cls.package(cls.win64, cls.out)
        if result.returncode != 0:
            raise AssertionError("package.sh failed: " + result.stdout + result.stderr)
        cls.deb = os.path.join(cls.out, "tovra-build_%s_amd64.deb" % cls.version)
        cls.zip = os.path.join(cls.out, "tovra-build_%s_win64.zip" % cls.version)

    @staticmethod
    def package(win64, out):
        return run(["bash", os.path.join(ROOT, "scripts/package.sh"), "--no-build",
                    "--build-dir", path_from_env("TOVRA_BUILD_DIR"), "--out", out, "--win64-dir", win64])

    def test_package_fields(self):
        fields = {}
        for line in run(["dpkg-deb", "-f", self.deb], check=True).stdout.splitlines():
            if not line.startswith(" "):
                name, _, value = line.partition(": ")
                fields[name] = value
        self.assertEqual(fields["Package"], "tovra-build")
        self.assertEqual(fields["Version"], self.version)
        self.assertEqual(fields["Architecture"], "amd64")
        self.assertGreater(int(fields["Installed-Size"]), 0)
        depends = {item.split()[0] for item in fields["Depends"].split(", ")}
        self.assertLessEqual({"libc6", "libstdc++6", "libpng16-16", "zlib1g"}, depends)
        self.assertIn("Description", fields)

    def test_package_contents(self):
        entries = {}
        for line in run(["dpkg-deb", "-c", self.deb], check=True).stdout.splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            entries[path.lstrip(".").rstrip("/")] = (mode, owner)
        files = {path for path, (mode, _) in entries.items() if mode.startswith("-")}
        self.assertEqual(files, {"/usr/" + path for path in expected_files("share/man/man1/tovra-build.1.gz")})
        self.assertEqual({owner for _, owner in entries.values()}, {"root/root"})
        self.assertEqual(entries["/usr/bin/tovra-build"][0], "-rwxr-xr-x")
        self.assertEqual(entries["/usr/share/tovra/setup-engine.exe"][0], "-rw-r--r--")
        self.assertEqual(entries["/usr/share/tovra"][0], "drwxr-xr-x")

    def test_unpacked_package_builds_the_example(self):
        root = os.path.join(self.tmp, "root")
        run(["dpkg", "-x", self.deb, root], check=True)
        self.assert_builds_as_the_build_tree_does(os.path.join(root, "usr/bin/tovra-build"),
                                                  os.path.join(root, "usr", INSTALLED_EXAMPLE))
        page = run(["man", "-l", os.path.join(root, "usr/share/man/man1/tovra-build.1.gz")],
                   env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
        self.assertIn("tovra-build inspect", page.stdout.replace("\u2010", "-"))

    def test_windows_zip_holds_the_builder_with_its_images_and_docs(self):
        top = "tovra-build_%s_win64/" % self.version
        with zipfile.ZipFile(self.zip) as archive:
            names = set(archive.namelist())
            expected = {top + name for name in ("tovra-build.exe", "setup-engine.exe", "uninstaller.exe", "README.md")}
            expected |= {top + path for path in tracked("docs/*.md")}
            expected |= {top + path for path in tracked("examples")
                         if not path.endswith(".exe") and os.path.basename(path) != ".gitignore"}
            self.assertEqual(names, expected)
            for name in ("tovra-build.exe", "setup-engine.exe", "uninstaller.exe"):
                self.assertEqual(archive.read(top + name), read(os.path.join(self.win64, name)), name)
            self.assertIsNone(archive.testzip())

    def test_windows_builder_without_its_images_gives_no_zip(self):
        win64 = os.path.join(self.tmp, "win64-alone")
        os.makedirs(win64)
        shutil.copy(os.path.join(self.win64, "tovra-build.exe"), win64)
        shutil.copy(os.path.join(self.win64, "setup-engine.exe"), win64)
        out = os.path.join(self.tmp, "out-alone")
        result = self.package(win64, out)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("uninstaller.exe is missing", result.stderr)
        self.assertFalse(any(name.endswith(".zip") for name in os.listdir(out)))
        # The Debian package made before it is the same, byte for byte.
        self.assertEqual(read(os.path.join(out, os.path.basename(self.deb))), read(self.deb))


if __name__ == "__main__":
    unittest.main()
