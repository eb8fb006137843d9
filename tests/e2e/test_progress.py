"""The progress bar under Wine while one large file is installed: a setup built with
progress = "bytes" moves the bar within the file, between the percentages the file boundaries
give; with progress = "files" the bar takes only those boundary values. The bar's position is read
(PBM_GETPOS) at every poll of uiauto while the progress page shows; the last values may not be
shown before the finish page takes its place."""
import random
import unittest

import uiauto
from install_support import NEXT, SUCCESS, TEXT0, InstallTestCase

PROGRESS_BAR = 1009
BIG = 64 * 1024 * 1024


def big_text():
    """64 MiB of text that zlib packs to some two thirds: long enough to decode for a few seconds."""
    rng = random.Random(19)
    pool = "".join(rng.choice("abcdefghij klmnop\n") for _ in range(1 << 20)).encode()
    return pool * (BIG // len(pool))


class Progress(InstallTestCase):
    session_name = "e2e-progress"

    @classmethod
    def prepare_session(cls):
        cls.files = {"small-a.txt": b"a" * 100, "big.txt": big_text(), "small-b.txt": b"b" * 100}

    def positions(self, progress):
        """The bar's positions while a setup of three files (small, 64 MiB, small) installs."""
        entries = [{"source": name, "compression": "zlib"} for name in ("small-a.txt", "big.txt", "small-b.txt")]
        setup = self.build("progress-" + progress, files=self.files, entries=entries,
                           setup={"progress": progress})
        setup.clear_target()
        s = uiauto.Script()
        s.start("setup", setup.path)
        s.wait_window("setup")
        seen = s.positions("setup", PROGRESS_BAR, "END:", timeout=120000)
        finish = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual((r.value(finish), r.exit_code(code)), (SUCCESS, 0))
        self.assertContent(setup.installed("big.txt"), self.files["big.txt"])
        return [int(p) for p in r.value(seen).split(",")]

    def test_by_bytes_the_bar_moves_within_the_large_file(self):
        seen = self.positions("bytes")
        self.assertEqual(seen, sorted(seen), "the bar never goes back")
        # The large file is the second of three: from 33 to 66 percent.
        within = [p for p in seen if 33 < p < 66]
        self.assertGreaterEqual(len(within), 3, seen)

    def test_by_files_the_bar_takes_only_the_file_boundaries(self):
        seen = self.positions("files")
        self.assertLessEqual(set(seen), {0, 33, 66, 100}, seen)


if __name__ == "__main__":
    unittest.main()
