"""What the install benchmarks share: payloads written as source files, setups built from them that
install at once (pages progress and finish, a default folder in the session, no create-folder
question), and a uiauto script that starts one and clicks Next on its finish page.

Payload content is pseudo-random words from a fixed seed: the same bytes on every run, and about
as compressible as text. Files never share content, since the builder stores equal contents once.
"""
import os
import random
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import uiauto  # noqa: E402
from wizard_support import NEXT, SETUP_CLASS, WizardScript  # noqa: E402

KIB = 1024
MIB = 1024 * KIB
FINISH_PAGE = "Finish page"

PROJECT = '''
[setup]
name = "Bench"
compression = "%(compression)s"

[[language]]
default_folder = '%(folder)s'
pages = ["progress", "finish"]
[language.texts]
messages = { 6 = "" }
finish = { 2 = "Finish page" }

[[file]]
source = "payload"
'''


class BenchScript(WizardScript):
    def responsiveness(self, name, text, timeout):
        """Value: the longest time in ms the chosen window took to answer WM_NULL, polled every
        10 ms until control 1000 shows `text`."""
        return self._add("responsiveness", name, timeout, text, wait=timeout)


class Programs:
    """The builder, the engine image and uiauto of a build folder."""

    def __init__(self, build_dir, engine=None):
        """`engine`: another engine image to build with (default: the build folder's)."""
        build_dir = os.path.abspath(build_dir)
        self.builder = os.path.join(build_dir, "builder", "tovra-build")
        own_engine = os.path.join(build_dir, "win32", "setup-engine.exe")
        self.engine = os.path.abspath(engine) if engine else own_engine
        self.uiauto = os.path.join(build_dir, "win32", "tests", "uiauto", "uiauto.exe")

    def missing(self):
        return [p for p in (self.builder, self.engine, self.uiauto) if not os.path.exists(p)]


class Words:
    """A stream of compressible pseudo-random text."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        letters = "abcdefghijklmnopqrstuvwxyz"
        self.vocabulary = ["".join(self.random.choice(letters) for _ in range(self.random.randint(2, 9)))
                           for _ in range(600)]
        # A pool of text to cut from: generating every byte word by word would take minutes.
        pool = []
        size = 0
        while size < 4 * MIB:
            line = " ".join(self.random.choice(self.vocabulary) for _ in range(12)) + "\r\n"
            pool.append(line)
            size += len(line)
        self.pool = "".join(pool).encode("ascii")

    def take(self, size):
        """`size` bytes of text: pieces of the pool from random places, each different."""
        out = bytearray()
        while len(out) < size:
            piece = min(size - len(out), self.random.randint(4 * KIB, 64 * KIB))
            start = self.random.randrange(0, len(self.pool) - piece)
            out += b"%08x " % self.random.getrandbits(32)
            out += self.pool[start:start + piece]
        return bytes(out[:size])


def write_payload(folder, files):
    """Writes [(relative path, (size, source))] below folder/payload, where source(n) gives the
    next n bytes of content; the total size."""
    total = 0
    for relative, size_and_source in files:
        path = os.path.join(folder, "payload", *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        size, source = size_and_source
        with open(path, "wb") as f:
            left = size
            while left:
                chunk = source(min(left, 8 * MIB))
                f.write(chunk)
                left -= len(chunk)
        total += size
    return total


def small_files(words, count, prefix="small"):
    """`count` files of 1 to 64 KiB in folders of 100."""
    return [("%s/%02d/file%04d.txt" % (prefix, i // 100, i),
             (words.random.randint(1 * KIB, 64 * KIB), words.take)) for i in range(count)]


def large_files(words, count, size, prefix="large"):
    return [("%s/file%d.bin" % (prefix, i), (size, words.take)) for i in range(count)]


def build(programs, folder, compression, windows_folder, output):
    """Builds the setup of the payload in `folder` that installs into `windows_folder`."""
    project = os.path.join(folder, "project-%s.toml" % compression)
    with open(project, "w") as f:
        f.write(PROJECT % {"compression": compression, "folder": windows_folder})
    subprocess.run([programs.builder, "build", project, "-o", output, "--engine", programs.engine, "--quiet"],
                   check=True)


def installed_payload_size(folder, files):
    """Bytes of the payload's files (write_payload's list) under folder: the setup's own
    uninstaller beside them does not count."""
    names = {os.path.basename(relative) for relative, _ in files}
    return sum(os.path.getsize(os.path.join(base, n)) for base, _, found in os.walk(folder) for n in found
               if n in names)


def install(session, programs, setup_path, timeout_ms, responsiveness=False):
    """Runs the setup to its finish page and clicks Next. (ms from start to the finish page, exit
    code, longest answer in ms or None, its detail)."""
    s = BenchScript()
    s.start("setup", session.windows_path(setup_path))
    s.wait_window("setup", SETUP_CLASS)
    answer = s.responsiveness("setup", FINISH_PAGE, timeout_ms) if responsiveness else None
    s.wait_page("setup", FINISH_PAGE, timeout=timeout_ms)
    finished = s.clock("setup")
    s.click("setup", NEXT)
    code = s.wait_exit("setup")
    r = uiauto.run(session, programs.uiauto, s).check()
    longest = (float(r.value(answer)), r.detail(answer)) if answer else (None, "")
    return float(r.value(finished)), r.exit_code(code), longest[0], longest[1]
