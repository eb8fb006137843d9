"""Screenshots of every page kind, in the default look and in a full-screen setup: language, welcome,
information, agreement, folder, confirmation, progress, finish, and the finish page after a failed
installation. They are saved under $TOVRA_ARTIFACTS/screenshots/<look>/ (the build tree's
artifacts/ when run by CTest), as PNG when ImageMagick's convert is at hand, else as BMP.

The tests check that each picture was taken of the setup's window at its size and is not blank;
what the pages look like is for people to judge."""
import os
import shutil
import struct
import subprocess
import unittest

from wizard_support import (ACCEPT, CURRENT_FILE, DIALOG_CLASS, NEXT, PERCENT, SETUP_CLASS, TEXT0,
                            WizardTestCase)

# A complete wizard with markup in its texts, many small files (so that the progress page stays up
# for a while) and the finish page's view button and launch check box.
PROJECT = '''
[setup]
name = "Shot"
page_title_in_caption = true
%(setup)s

[[language]]
name = "English"
title = "Shot"
default_folder = 'C:\\Program Files\\Shot %(look)s'
pages = %(pages)s
flags = ["FolderEditable", "OfferView", "OfferRun"]
[language.texts]
messages = { 6 = "The folder does not exist. Do you want to create it?" }
language = { 2 = "Language page: choose the language of this setup." }
welcome = { 2 = "<fontsize=12><b>Welcome page</b></font>" }
information = { 2 = """Information page

<b>Shot</b> is a <i>small</i> product made for these pictures. Texts may hold <u>underlined</u>,
<s>struck</s>, <red>red</red>, <green>green</green> and <blue>blue</blue> words, a
<fontsize=14>larger size</font> and <link=readme.txt>links</link>.""" }
agreement = { 2 = "Agreement page: please read the terms.", 3 = """1. You may use Shot.
2. You may take pictures of it.
3. <b>No warranty</b> of any kind.""" }
folder = { 2 = "Folder page: Setup will install Shot in the following folder." }
confirmation = { 2 = "Confirmation page: ready to install." }
finish = { 2 = "<fontsize=12><b>Finish page</b></font>" }

[[language]]
name = "Deutsch"
title = "Shot"
pages = %(pages)s

[[file]]
source = '%(files)s'
destination = "files"
'''

WALK_PAGES = ('["language", "welcome", "information", "agreement", "folder", "confirmation", "progress", '
              '"finish"]')

# The installation fails at once: the file it requires is missing.
FAILING = 'required_path = \'C:\\nowhere\\needed.dll\''
FAILING_PAGES = '["welcome", "progress", "finish"]'

LOOKS = {"default": "", "full-screen": "full_screen = true\ngradient = true"}

# In the order of the file names.
PAGE_KINDS = ["language", "welcome", "information", "agreement", "folder", "confirmation", "progress",
              "finish", "finish-failure"]

SETTLE_MS = 300  # for the page to be painted after it has been set up


class Screenshots(WizardTestCase):
    session_name = "e2e-wizard-screenshots"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        artifacts = os.environ.get("TOVRA_ARTIFACTS") or os.path.join(cls.session.root, "artifacts")
        cls.folder = os.path.join(artifacts, "screenshots")
        files = os.path.join(cls.session.root, "files")
        os.makedirs(files, exist_ok=True)
        for i in range(400):
            with open(os.path.join(files, "file%03d.txt" % i), "w") as f:
                f.write(("line of file %d\n" % i) * 64)
        cls.setups = {}
        for look, options in LOOKS.items():
            fields = {"setup": options, "pages": WALK_PAGES, "files": files, "look": look}
            cls.setups[look] = cls.build(look, PROJECT % fields)
            fields.update(setup=options + "\n" + FAILING, pages=FAILING_PAGES)
            cls.setups[look + "-failing"] = cls.build(look + "-failing", PROJECT % fields)

    def shoot(self, s, look, name, shots, settle=True):
        """Adds a screenshot of what is shown now; remembers (name, BMP path, handle)."""
        folder = os.path.join(self.session.root, "shots", look)
        os.makedirs(folder, exist_ok=True)
        bmp = os.path.join(folder, "%02d-%s.bmp" % (PAGE_KINDS.index(name) + 1, name))
        if settle:
            s.sleep(SETTLE_MS)
        whole_screen = look == "full-screen"
        shots.append((name, bmp, s.screenshot("setup", self.session.windows_path(bmp), whole_screen)))

    def check(self, look, shots, results):
        for name, bmp, handle in shots:
            with self.subTest(look=look, page=name):
                width, height, colours = read_bmp(bmp)
                self.assertEqual("%dx%d" % (width, height), results.detail(handle))
                if look == "full-screen":
                    self.assertEqual((width, height), (1024, 768))
                else:
                    self.assertGreaterEqual(width, 490, "the whole window")
                    self.assertGreaterEqual(height, 348, "the whole window")
                self.assertGreater(colours, 16, "a picture of a page, not a blank area")

    def take(self, look):
        """Walks both setups of a look, photographing every page; returns the files kept."""
        window_class = DIALOG_CLASS if look == "full-screen" else SETUP_CLASS
        shots = []
        s = self.started(self.setups[look], window_class, first_page="Language page")
        self.shoot(s, look, "language", shots)
        for page, name in [("Welcome page", "welcome"), ("Information page", "information"),
                           ("Agreement page", "agreement")]:
            s.click("setup", NEXT)
            s.wait_page("setup", page)
            self.shoot(s, look, name, shots)
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", NEXT)
        s.wait_page("setup", "Folder page")
        self.shoot(s, look, "folder", shots)
        s.click("setup", NEXT)
        s.messagebox("setup", "yes")  # the folder does not exist yet: create it
        s.wait_window("setup", window_class)
        s.wait_page("setup", "Confirmation page")
        self.shoot(s, look, "confirmation", shots)
        s.click("setup", NEXT)
        # As soon as the run shows a file and its percentage: it takes only a second or two.
        s.wait_text("setup", PERCENT, "%")
        s.wait_text("setup", CURRENT_FILE, "file")
        self.shoot(s, look, "progress", shots, settle=False)
        s.wait_page("setup", "Finish page")
        self.shoot(s, look, "finish", shots)
        s.click("setup", NEXT)
        s.wait_exit("setup")
        self.check(look, shots, self.run_script(s))

        failure_shots = []
        s = self.started(self.setups[look + "-failing"], window_class, first_page="Welcome page")
        s.click("setup", NEXT)
        s.wait_page("setup", "could not complete")
        self.shoot(s, look, "finish-failure", failure_shots)
        report = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.check(look, failure_shots, r)
        self.assertIn("A file that the installation requires is missing.", r.value(report))
        self.assertEqual(r.exit_code(code), 35)
        return [self.keep(bmp, look) for _, bmp, _ in shots + failure_shots]

    def keep(self, bmp, look):
        """Copies a screenshot to the artifacts, as PNG when convert is at hand; the file kept."""
        folder = os.path.join(self.folder, look)
        os.makedirs(folder, exist_ok=True)
        base = os.path.splitext(os.path.basename(bmp))[0]
        convert = shutil.which("convert")
        if convert:
            png = os.path.join(folder, base + ".png")
            if subprocess.run([convert, bmp, png], capture_output=True, timeout=60).returncode == 0:
                return png
        target = os.path.join(folder, base + ".bmp")
        shutil.copyfile(bmp, target)
        return target

    def test_default_look(self):
        saved = self.take("default")
        print("\nscreenshots: " + os.path.dirname(saved[0]))

    def test_full_screen(self):
        saved = self.take("full-screen")
        print("\nscreenshots: " + os.path.dirname(saved[0]))


def read_bmp(path):
    """(width, height, number of distinct colours) of a 24-bit BMP file."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise AssertionError("%s: %d bits per pixel" % (path, bits))
    stride = (width * 3 + 3) & ~3
    colours = set()
    for row in range(0, abs(height), 4):
        line = data[offset + row * stride:offset + row * stride + width * 3]
        colours.update(line[i:i + 3] for i in range(0, len(line), 12))
    return width, abs(height), len(colours)


if __name__ == "__main__":
    unittest.main()
