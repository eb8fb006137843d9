"""What the program test groups share: the launch recorder (a program that writes down how it was
started into C:\\windows\\launches.txt) as the installed programs, document handlers and system
programs, and reading back what it wrote.

    setup = self.build("x", files={"a.exe": RECORDER}, entries=[{"source": "a.exe", "run_stage": 1}])
    self.install(setup)
    self.launches(1)  # [Launch(event="start", program=..., folder=..., command=...)]
"""
import collections
import os
import shutil
import time

from e2e_support import path_from_env

Launch = collections.namedtuple("Launch", "event program folder command")


def recorder_bytes():
    with open(path_from_env("TOVRA_LAUNCH_RECORDER"), "rb") as f:
        return f.read()


class LaunchLog:
    """The launches.txt of a session."""

    def __init__(self, session):
        self.session = session
        self.path = session.drive_c("windows", "launches.txt")

    def clear(self):
        if os.path.exists(self.path):
            os.remove(self.path)

    def read(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="latin-1", newline="") as f:
            lines = [line.split("\t") for line in f.read().split("\r\n") if line]
        return [Launch(*(fields + [""] * (4 - len(fields)))) for fields in lines]

    def wait(self, count, seconds=15):
        """The lines written once there are at least `count` (programs that were not waited for may
        still be starting when the setup ends); after the deadline whatever is there."""
        deadline = time.time() + seconds
        while len(self.read()) < count and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(0.3)  # a line more than expected shows too
        return self.read()

    def started(self, count=0, seconds=15):
        """The file names of the programs started, in order."""
        return [ntpath_name(launch.program) for launch in self.wait(count, seconds) if launch.event == "start"]


def ntpath_name(path):
    return path.rsplit("\\", 1)[-1]


def replace_system_program(cls, name):
    """Puts the recorder in place of Wine's own system32\\<name> for the programs started from now
    on (Wine prefers its built-in programs unless told otherwise)."""
    cls.session.run(["cmd", "/c", "exit"])  # Wine's services start with the real programs
    shutil.copyfile(path_from_env("TOVRA_LAUNCH_RECORDER"), cls.session.drive_c("windows", "system32", name))
    code, out = cls.reg("add", r"HKCU\Software\Wine\DllOverrides", "/v", name, "/d", "native", "/f")
    if code != 0:
        raise AssertionError("the override of %s was refused: %s" % (name, out))
