"""Setups whose file data is split across the setup file and data volumes beside it (.D01,
.D02, ...), under Wine: the installed bytes are those of the sources, a missing volume fails the
run with text 18 and no message box, and a temporary copy (/DEL) asks for the disk instead."""
import os
import random
import shutil
import unittest

import uiauto
from install_support import NEXT, TEXT0, InstallTestCase

SIZE = 25000
NAMES = ["a.bin", "b.bin", "c.bin"]


def noise(size, seed):
    """Bytes that do not compress, the same on every run."""
    r = random.Random(seed)
    return bytes(r.getrandbits(8) for _ in range(size))


FILES = {name: noise(SIZE, seed) for seed, name in enumerate(NAMES)}
# a-again.bin repeats a.bin: its stream is read a second time, from the volume the run is in.
ENTRIES = [{"source": "a.bin"}, {"source": "a.bin", "destination": "a-again.bin"}, {"source": "b.bin"},
           {"source": "c.bin"}]
INSTALLED = dict(FILES, **{"a-again.bin": FILES["a.bin"]})
MESSAGES = {18: "Cannot read %s", 28: "Insert disk %d", 13: "Give up?", 15: "Given up."}


class Volumes(InstallTestCase):
    session_name = "e2e-volumes"

    def split_setup(self, name, volumes, entries=ENTRIES):
        """Builds the setup once whole, to learn where its file data starts and how long each
        stored stream is, then split: `volumes` (stream length) gives the part of the file data
        in the setup file and the size of each volume. Returns the setup, the stream length and
        the volumes as (base, size)."""
        info = self.inspect(self.build(name, entries, files=FILES, messages=MESSAGES))
        lengths = {f["packed_length"] for f in info["languages"][0]["files"]}
        self.assertEqual(len(lengths), 1, "the streams have the same length")
        length = lengths.pop()
        in_setup, volume_size = volumes(length)
        setup = self.build(name, entries, files=FILES, messages=MESSAGES,
                           setup={"first_volume_size": info["area"]["start"] + in_setup, "volume_size": volume_size})
        found = [(v["base"], v["size"]) for v in self.inspect(setup)["volumes"]]
        return setup, length, found

    def layouts(self):
        """(name, setup, what the failure names when .D02 is missing). In "aligned" every
        volume holds exactly one stream, so c.bin is sought in .D02; in "spanning" c.bin begins
        in .D01 and is read on into .D02."""
        aligned, length, volumes = self.split_setup("aligned", lambda length: (length, length + 4))
        self.assertEqual(volumes, [(length, length), (2 * length, length)])
        spanning, length, volumes = self.split_setup("spanning", lambda length: (length + 3000, length + 4))
        self.assertEqual(len(volumes), 2)
        self.assertTrue(2 * length < volumes[1][0] < 3 * length, volumes)
        return [("aligned", aligned, aligned.path[:-len("setup.exe")] + "setup.D02"), ("spanning", spanning, "c.bin")]

    def test_split_setups_install_the_same_bytes_and_a_missing_volume_fails(self):
        for name, setup, failing_subject in self.layouts():
            with self.subTest(name):
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                for file_name, data in INSTALLED.items():
                    self.assertContent(setup.installed(file_name), data)

                # Without .D02 the run stops where it needs it, without asking for a disk: the
                # finish page appears without any message box being answered.
                setup.clear_target()
                os.remove(setup.beside("setup.D02"))
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code, result.messages),
                                 ("END: Cannot read " + failing_subject, 18, []))
                for file_name in ["a.bin", "a-again.bin", "b.bin"]:
                    self.assertContent(setup.installed(file_name), INSTALLED[file_name])
                self.assertFalse(os.path.exists(setup.installed("c.bin")))
                self.assertEqual(self.temporaries(setup.target), [])

    # The run reads the file data forward only (a temporary copy could not ask for an earlier
    # disk): a content repeated after a volume boundary is stored again by the builder, in the
    # volume the run has reached, instead of naming the stream in an earlier volume.
    def test_a_repeated_content_after_a_volume_boundary(self):
        entries = ENTRIES + [{"source": "a.bin", "destination": "a-late.bin"}]
        setup, length, volumes = self.split_setup("repeated", lambda length: (length, length + 4), entries)
        # a.bin in the setup file, b.bin and c.bin in .D01 and .D02 (the file table's compressed
        # size moves the boundaries by a few bytes against the whole build, so only the count).
        self.assertGreaterEqual(len(volumes), 2)
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertContent(setup.installed("a-late.bin"), FILES["a.bin"])

    def test_a_temporary_copy_asks_for_the_disk(self):
        setup, length, volumes = self.split_setup("disk-request", lambda length: (length, length + 4))
        self.assertEqual(volumes, [(length, length), (2 * length, length)])
        saved = setup.beside("saved.D02")
        shutil.move(setup.beside("setup.D02"), saved)

        # The volume is put back while the request is shown; OK goes on with it.
        s = uiauto.Script()
        s.start("setup", setup.path, "/DEL")
        s.wait_window("setup")
        request = s.messagebox("setup", "none")
        s.start("restore", r"C:\windows\system32\cmd.exe",
                '/c copy "%s" "%s"' % (self.session.windows_path(saved),
                                        setup.path[:-len("setup.exe")] + "setup.D02"))
        s.wait_exit("restore")
        s.messagebox("setup", "ok")
        s.wait_text("setup", TEXT0, "END:")
        finish = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual((r.value(request), r.detail(request)), ("E2E Setup", "Insert disk 3"))
        self.assertEqual((r.value(finish), r.exit_code(code)), ("END: ok", 0))
        for file_name, data in INSTALLED.items():
            self.assertContent(setup.installed(file_name), data)

        # Cancel, then No to giving up, asks again; Cancel and Yes end the run as cancelled.
        setup.clear_target()
        os.remove(setup.beside("setup.D02"))
        s = uiauto.Script()
        s.start("setup", setup.path, "/DEL")
        s.wait_window("setup")
        first = s.messagebox("setup", "cancel")
        declined = s.messagebox("setup", "no")
        again = s.messagebox("setup", "cancel")
        confirmed = s.messagebox("setup", "yes")
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual([r.detail(h) for h in (first, declined, again, confirmed)],
                         ["Insert disk 3", "Give up?", "Insert disk 3", "Give up?"])
        self.assertEqual(r.exit_code(code), 15)
        self.assertContent(setup.installed("b.bin"), FILES["b.bin"])
        self.assertFalse(os.path.exists(setup.installed("c.bin")))
        self.assertEqual(self.temporaries(setup.target), [])


if __name__ == "__main__":
    unittest.main()
