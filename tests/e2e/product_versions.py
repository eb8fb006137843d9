"""Two versions of one product for the upgrade tests: the same title, install folder and file
names with other contents (version 2 adds files), each with the builder's own uninstaller and
its Uninstall key. Runs them quietly and looks at the installed tree by content.

    versions = ProductVersions(self, "kills", FILES)     # in an InstallTestCase
    versions.run(1); versions.tree()                     # {relative path: sha256}
"""
import hashlib
import os
import random
import shutil
import subprocess

UNINSTALLER = "uninstall.exe"
TITLE = "E2E Lifecycle"


def noise(size, seed):
    """Data that compresses a little, as program files do: random runs and repeated stretches."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        out += rng.randbytes(rng.randint(64, 4096)) if rng.random() < 0.6 else bytes([rng.randint(0, 255)]) * 512
    return bytes(out[:size])


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def is_temporary(name):
    """A run's temporary file name: "<stem>.$$<letter>", or "<stem>.$A<letter>" for a delta."""
    return len(name) >= 4 and name[-4:-1].upper() in (".$$", ".$A") and name[-1].isalpha()


class ProductVersions:
    """Builds versions 1 and 2 of a product whose files are `sizes` ({relative path: size}; a
    path that starts with "+" is new in version 2), with rollback. `setup` holds extra [setup] keys, `build`
    further arguments of the builds (messages, texts)."""

    def __init__(self, case, name, sizes, setup=None, **build):
        self.case, self.session = case, case.session
        self.folder_parts = ["e2e", case.session_name, name + "-product"]
        self.target = self.session.drive_c(*self.folder_parts)
        self.target_windows = self.session.c_path(*self.folder_parts)
        self.contents = {1: {}, 2: {}}
        self.setups = {}
        for version in (1, 2):
            files, entries = {}, []
            for index, (path, size) in enumerate(sorted(sizes.items())):
                new = path.startswith("+")
                path = path.lstrip("+")
                if new and version == 1:
                    continue
                data = noise(size, index * 10 + version)
                source = "payload/%02d.bin" % index
                files[source] = data
                entries.append({"source": source, "destination": path})
                self.contents[version][path] = digest(data)
            self.setups[version] = case.build(
                "%s-v%d" % (name, version), files=files, entries=entries,
                setup=dict({"uninstaller": None, "rollback": True}, **(setup or {})),
                language={"title": TITLE, "flags": ["RegisterUninstall"], "default_folder": self.target_windows},
                **build)

    def log_paths(self, version):
        """(Unix, Windows) path of the /L= log beside the setup of `version`."""
        setup = self.setups[version]
        return setup.beside("run.log"), setup.path.rsplit("\\", 1)[0] + "\\run.log"

    def start(self, version):
        """Starts the quiet run of `version` with its log; the Popen of the Wine process."""
        log, log_windows = self.log_paths(version)
        if os.path.exists(log):
            os.remove(log)
        return self.session.popen([self.setups[version].path, "/Q", "/L=" + log_windows],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, version, timeout=300):
        """Runs `version` to its end; its exit code as a signed number."""
        code = self.start(version).wait(timeout=timeout)
        return code - 256 if code > 127 else code

    def log_lines(self, version):
        log = self.log_paths(version)[0]
        if not os.path.exists(log):
            return []
        with open(log, encoding="latin-1", newline="") as f:
            return f.read().split("\r\n")[:-1]

    def tree(self, folder=None):
        """{relative path (backslashes): digest} of every file below the install folder (or
        `folder`); a file removed meanwhile (by an uninstaller's helper) is left out."""
        folder = folder or self.target
        found = {}
        for base, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(base, name)
                try:
                    with open(path, "rb") as f:
                        found[os.path.relpath(path, folder).replace(os.sep, "\\")] = digest(f.read())
                except FileNotFoundError:
                    pass
        return found

    def temporaries(self):
        return sorted(path for path in self.tree() if is_temporary(path.rsplit("\\", 1)[-1]))

    def snapshot(self, name):
        """Keeps a copy of the install folder outside drive C: (returns its path)."""
        copy = os.path.join(self.session.root, "snapshot-" + name)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(self.target, copy)
        return copy

    def restore(self, copy):
        shutil.rmtree(self.target, ignore_errors=True)
        shutil.copytree(copy, self.target)

    def uninstall(self, folder_windows=None, timeout=120):
        """Runs the uninstaller of the install folder (or of another folder) with /X; its exit code."""
        program = (folder_windows or self.target_windows) + "\\" + UNINSTALLER
        return self.session.run([program, "/X"], timeout=timeout)
