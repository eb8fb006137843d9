"""Large files decoded with the help of other threads, under Wine: a bzip2 file of several blocks
and a zlib file install byte for byte on all processors and on one (the setup started by
one_processor.exe with an affinity of one processor); a damaged block in the middle of a bzip2
file, or damaged zlib data, stops the run with the message and library code of the single-threaded
decoder; Cancel in the middle of a large file ends the run between files. Many small files, whose
streams helpers decode ahead of the run, install alike on all processors and on one, and a damaged
one among them stops the run where and as the single-threaded decoder does."""
import os
import random
import shutil
import unittest

import uiauto
from e2e_support import path_from_env
from install_support import CANCEL, NEXT, TEXT0, InstallResult, InstallTestCase

MB = 1048576
WORDS = [b"setup", b"folder", b"install", b"data", b"\r\n", b"version", b"0.1", b"threads", b"block", b"file"]


def text(size, seed):
    """Text of seeded words: several bzip2 blocks, and the same bytes on every run."""
    rng = random.Random(seed)
    parts, total = [], 0
    while total < size:
        chunk = b" ".join(rng.choice(WORDS) for _ in range(4096)) + rng.randbytes(rng.randrange(64))
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


BIG = text(6 * MB, 1)  # about seven blocks of 900,000 bytes
ZLIB = text(4 * MB, 2)
# Small files of both methods, one of them twice (the builder may store its data once).
SMALL_COUNT = 120
SMALL = {"f%03d.bin" % i: text(random.Random(i).randrange(1, 60000), 100 + i) for i in range(SMALL_COUNT)}
SMALL["f119.bin"] = SMALL["f007.bin"]
MESSAGES = {13: "Stop installing?", 15: "Not completed.", 31: "Damaged data."}


class InstallThreads(InstallTestCase):
    session_name = "e2e-install-threads"

    def build_big(self, name):
        return self.build(name, [{"source": "big.bin", "compression": "bzip2"},
                                 {"source": "zlib.bin", "compression": "zlib"}],
                          files={"big.bin": BIG, "zlib.bin": ZLIB}, messages=MESSAGES)

    def damage_middle(self, setup, destination, from_end=None):
        """Changes a byte in the middle of the entry's stream (or `from_end` bytes before its end:
        a small stream damaged in its middle may decode to more than its file, which asks)."""
        info = self.inspect(setup)
        entry = next(f for f in info["languages"][0]["files"] if f["strings"][0] == destination)
        inside = entry["packed_length"] - from_end if from_end else entry["packed_length"] // 2
        position = info["area"]["start"] + entry["data_offset"] + inside
        with open(setup.file, "r+b") as f:
            f.seek(position)
            byte = f.read(1)[0]
            f.seek(position)
            f.write(bytes([byte ^ 0x55]))

    def install_on(self, setup, processors):
        """Installs through the finish page, the setup started on all processors or on one."""
        if processors == "all":
            return self.install(setup, timeout=120000)
        launcher = self.session.drive_c("e2e", "one_processor.exe")
        if not os.path.exists(launcher):
            shutil.copyfile(path_from_env("TOVRA_ONE_PROCESSOR"), launcher)
        s = uiauto.Script()
        s.start("start", self.session.c_path("e2e", "one_processor.exe"), setup.path)
        s.attach("setup", "setup.exe")
        s.wait_window("setup")
        s.wait_text("setup", TEXT0, "END:", timeout=120000)
        finish = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        s.wait_exit("start")
        r = self.run_script(s)
        return InstallResult(r.value(finish), r.exit_code(code), [], None)

    def build_small(self, name):
        entries = [{"source": n, "compression": "bzip2" if i % 2 else "zlib"} for i, n in enumerate(sorted(SMALL))]
        return self.build(name, entries, files=SMALL, messages=MESSAGES)

    def installed_files(self, setup):
        """The install folder's files and their bytes."""
        found = {}
        for n in sorted(os.listdir(setup.target)) if os.path.isdir(setup.target) else []:
            with open(os.path.join(setup.target, n), "rb") as f:
                found[n] = f.read()
        return found

    def test_files_install_byte_for_byte_on_all_processors_and_on_one(self):
        # Large files (blocks decoded side by side, output written by a thread) and many small
        # ones (decoded ahead).
        for label, setup, expected in [("large", self.build_big("big"), {"big.bin": BIG, "zlib.bin": ZLIB}),
                                       ("small", self.build_small("small"), SMALL)]:
            for processors in ("all", "one"):
                with self.subTest(files=label, processors=processors):
                    setup.clear_target()
                    result = self.install_on(setup, processors)
                    self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                    self.assertEqual(self.installed_files(setup), expected)

    def test_damaged_data_gives_the_single_threaded_result(self):
        # bzip2's and zlib's data errors (-4, -3) while decoding into a file: in the middle of a
        # large file's stream, and in the check value at the end of a small file's (a small stream
        # damaged in its middle may decode to more than its file, which asks first).
        large, small = ["big.bin", "zlib.bin"], sorted(SMALL)
        cases = [(self.build_big, large, "big.bin", None, "END: big.bin: Damaged data. (error 21FC)"),
                 (self.build_big, large, "zlib.bin", None, "END: zlib.bin: Damaged data. (error 11FD)"),
                 (self.build_small, small, "f060.bin", 2, "END: f060.bin: Damaged data. (error 11FD)"),
                 (self.build_small, small, "f061.bin", 2, "END: f061.bin: Damaged data. (error 21FC)")]
        for build, order, name, from_end, shown in cases:
            setup = build("damaged-" + name[:-4])
            self.damage_middle(setup, name, from_end)
            for processors in ("all", "one"):
                with self.subTest(file=name, processors=processors):
                    setup.clear_target()
                    result = self.install_on(setup, processors)
                    self.assertEqual((result.finish, result.exit_code), (shown, 31))
                    self.assertEqual(self.temporaries(setup.target), [])
                    # The files before the damaged one stay (no rollback), none after it.
                    self.assertEqual(sorted(self.installed_files(setup)), order[:order.index(name)])

    def test_cancel_in_the_middle_of_a_large_file(self):
        # A file that decodes long enough to be cancelled in its middle.
        setup = self.build("large", [{"source": "large.bin", "compression": "bzip2"}],
                           files={"large.bin": text(40 * MB, 3)},
                           messages=MESSAGES, texts={"progress": {2: "Progress page"}})
        s = uiauto.Script()
        s.start("setup", setup.path)
        s.wait_window("setup")
        s.wait_text("setup", TEXT0, "Progress page")
        s.click("setup", CANCEL)
        question = s.messagebox("setup", "yes")
        information = s.messagebox("setup", "ok")
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.detail(question), "Stop installing?")
        self.assertEqual(r.detail(information), "Not completed.")
        self.assertEqual(r.exit_code(code), 0)
        self.assertFalse(os.path.exists(setup.installed("large.bin")))
        self.assertEqual(self.temporaries(setup.target), [])


if __name__ == "__main__":
    unittest.main()
