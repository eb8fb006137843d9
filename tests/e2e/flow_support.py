"""What the install-flow test groups share: setups built from project text with their source
files, the session's user folders kept inside the prefix, small drives that fill up, damaged
streams, the temporary files a run may leave, and the restart recorder.

Small drives are tmpfs mounts mapped to a drive letter; mounting needs root, so the tests that use
them are skipped elsewhere. The restart recorder stands in for wineboot.exe, which the system's
restart starts: with it in place a test sees the restart asked for while nothing is ended.
"""
import json
import os
import shutil
import subprocess
import unittest

from e2e_support import builder_path, path_from_env
from wizard_support import WizardTestCase

# Page controls beyond those of wizard_support: the third and fourth page texts, the folder
# page's edit box, browse button and space texts, and the finish page's offers.
TEXT2, TEXT3 = 1002, 1003
FOLDER_EDIT, BROWSE = 1004, 1005
NEEDED_AMOUNT, NEEDED_LABEL, AVAILABLE_LABEL, AVAILABLE_AMOUNT = 1016, 1017, 1018, 1019
VIEW_BUTTON, LAUNCH_CHECK = 1014, 1015
ES_READONLY = 0x0800

# A file time the sources get, so that installed files show whether their times were applied:
# 2001-02-03 04:05:06 UTC.
SOURCE_TIME = 981173106


class FlowTestCase(WizardTestCase):
    """A wizard test group whose setups install files."""

    small_drives = ()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.drives = []
        try:
            cls.keep_user_folders_in_prefix()
            cls.prepare()
        except BaseException:
            cls.tearDownClass()  # not called by unittest when setUpClass fails or skips
            raise

    @classmethod
    def prepare(cls):
        """The group's setups and drives; an exception here still ends the session."""

    @classmethod
    def tearDownClass(cls):
        # Wine must let go of the small drives before they are unmounted and the session removed.
        subprocess.run(["wineserver", "-k"], env=cls.session.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        for drive in cls.drives:
            drive.unmount()
        super().tearDownClass()

    # -- the session -------------------------------------------------------------------------
    @classmethod
    def user_folder(cls, *parts):
        """Unix path below the session user's profile folder (C:\\users\\<name>)."""
        users = cls.session.drive_c("users")
        names = [n for n in os.listdir(users) if n.lower() != "public"]
        return os.path.join(users, names[0], *parts)

    @classmethod
    def keep_user_folders_in_prefix(cls):
        """Wine links Documents, Desktop and the like to the Unix home folder; installing there
        would write outside the session. Real folders take their place."""
        profile = cls.user_folder()
        for name in os.listdir(profile):
            path = os.path.join(profile, name)
            if os.path.islink(path):
                os.unlink(path)
                os.makedirs(path)

    @classmethod
    def small_drive(cls, letter, size):
        """A drive of `size` bytes (a tmpfs) as drive `letter`; its SmallDrive. Skips the test
        group when it cannot be mounted."""
        drive = SmallDrive(cls.session, letter, size)
        cls.drives.append(drive)
        return drive

    # -- setups ------------------------------------------------------------------------------
    @classmethod
    def build_with_files(cls, name, project, files, times=SOURCE_TIME):
        """Builds the project with its source files ({relative path: bytes}, "/" between
        folders) beside it, each with the given modification time. The setup's Windows path."""
        folder = os.path.join(cls.session.root, "projects", name)
        for relative, data in files.items():
            path = os.path.join(folder, *relative.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (times, times))
        return cls.build(name, project)

    @classmethod
    def setup_file(cls, name):
        """Unix path of a setup that build() made."""
        return cls.session.drive_c("e2e", "wizard", name, "setup.exe")

    @classmethod
    def inspect(cls, name):
        out = subprocess.run([builder_path(), "inspect", cls.setup_file(name), "--json"], capture_output=True,
                             text=True, timeout=120)
        if out.returncode != 0:
            raise AssertionError("inspect failed: " + out.stderr)
        return json.loads(out.stdout)

    @classmethod
    def damaged_copy(cls, name, copy_name, destination):
        """Copies a built setup to C:\\e2e\\wizard\\<copy_name>\\setup.exe with the last byte of
        the stream of the file whose string 0 is `destination` inverted (its zlib checksum, so
        the decoder must report a data error). The copy's Windows path."""
        info = cls.inspect(name)
        entry = next(f for f in info["languages"][0]["files"] if f["strings"][0] == destination)
        position = info["area"]["start"] + entry["data_offset"] + entry["packed_length"] - 1
        with open(cls.setup_file(name), "rb") as f:
            data = bytearray(f.read())
        data[position] ^= 0xFF
        copy = cls.setup_file(copy_name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(copy, "wb") as f:
            f.write(data)
        return cls.session.c_path("e2e", "wizard", copy_name, "setup.exe")

    # -- the restart -------------------------------------------------------------------------
    @classmethod
    def record_restarts(cls):
        """Puts the restart recorder in place of wineboot.exe for the programs started from now
        on; the session's own start-up has already run the real one. Returns the Unix path of the
        file the recorder writes."""
        recorder = path_from_env("TOVRA_RESTART_RECORDER")
        # The session starts with the real wineboot (its services), and reg's output pipe must
        # not be the first one its services inherit.
        cls.session.run(["cmd", "/c", "exit"])
        system32 = cls.session.drive_c("windows", "system32")
        shutil.copyfile(recorder, os.path.join(system32, "wineboot.exe"))
        code, out = cls.session.reg("add", r"HKCU\Software\Wine\DllOverrides", "/v", "wineboot.exe", "/d", "native",
                                    "/f")
        if code != 0:
            raise AssertionError("the override of wineboot.exe was refused: " + out)
        return cls.session.drive_c("windows", "restart-requests.txt")

    # -- files -------------------------------------------------------------------------------
    def assertContent(self, path, data):
        self.assertTrue(os.path.isfile(path), "%s is missing" % path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data, "the content of %s" % path)

    @staticmethod
    def temporaries(*folders):
        """Files below the folders that look like a run's temporary files (.$$A, .$$B, ...)."""
        found = []
        for folder in folders:
            for base, _, names in os.walk(folder):
                found += [os.path.join(base, n) for n in names if ".$$" in n]
        return sorted(found)

    @staticmethod
    def write(path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            os.chmod(path, 0o644)
        with open(path, "wb") as f:
            f.write(data)


class SmallDrive:
    """A tmpfs of a fixed size mounted in the session and mapped to a drive letter."""

    def __init__(self, session, letter, size):
        self.letter = letter.lower()
        self.mount_point = os.path.join(session.root, "drive-" + self.letter)
        os.makedirs(self.mount_point, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", self.mount_point],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            raise unittest.SkipTest("a small drive needs a tmpfs mount: " + mounted.stderr.strip())
        self.mounted = True
        link = os.path.join(session.prefix, "dosdevices", self.letter + ":")
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(self.mount_point, link)

    def path(self, *parts):
        """Unix path on the drive."""
        return os.path.join(self.mount_point, *parts)

    def windows(self, *parts):
        return self.letter.upper() + ":\\" + "\\".join(parts)

    def unmount(self):
        if self.mounted:
            if subprocess.run(["umount", self.mount_point], capture_output=True).returncode != 0:
                subprocess.run(["umount", "-l", self.mount_point], capture_output=True)
            self.mounted = False
