"""The full-screen background under Wine, on screens of two sizes: the solid fill, the gradient's top
and bottom, the picture at every placement, the picture chosen for the screen size, and the title
with its shadow on the left and on the right. Each case is a screenshot of the whole screen, read
at chosen points; the pictures are kept under $TOVRA_ARTIFACTS/screenshots/background-WxH/."""
import os
import shutil
import struct
import subprocess
import unittest

from e2e_support import WineSession, path_from_env
from wizard_support import DIALOG_CLASS, WizardTestCase

PROJECT = '''
[setup]
name = "Backdrop"
full_screen = true
%(setup)s

[[language]]
name = "English"
title = "Backdrop"
default_folder = 'C:\\Program Files\\Backdrop'
pages = ["welcome", "finish"]
[language.texts]
welcome = { 2 = "Welcome page" }
'''

SOLID = (0x33, 0x66, 0x99)
GREEN, RED, BLUE = (0, 0xFF, 0), (0xFF, 0, 0), (0, 0, 0xFF)
PICTURE = (700, 500)  # larger than the setup window, so that a centred picture shows around it
MARK = 8  # red squares at the picture's top left and bottom right corners


def bmp24(width, height, colour_at):
    """A 24-bit BMP file; colour_at(x, y) gives (r, g, b) with y counted from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (stride - width * 3))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def marked(x, y):
    w, h = PICTURE
    if (x < MARK and y < MARK) or (x >= w - MARK and y >= h - MARK):
        return RED
    return GREEN


class Screen:
    """Pixels of a 24-bit bottom-up BMP screenshot."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.offset, = struct.unpack_from("<I", self.data, 10)
        self.width, height, _, bits = struct.unpack_from("<iiHH", self.data, 18)
        assert bits == 24, "%s: %d bits per pixel" % (path, bits)
        self.height = abs(height)
        self.bottom_up = height > 0
        self.stride = (self.width * 3 + 3) & ~3

    def pixel(self, x, y):
        row = self.height - 1 - y if self.bottom_up else y
        at = self.offset + row * self.stride + x * 3
        b, g, r = self.data[at:at + 3]
        return (r, g, b)

    def box(self, left, top, right, bottom, test):
        """Bounding box (left, top, right, bottom inclusive) of the pixels that pass `test`."""
        found = None
        for y in range(top, bottom):
            for x in range(left, right):
                if test(self.pixel(x, y)):
                    if found is None:
                        found = [x, y, x, y]
                    else:
                        found = [min(found[0], x), min(found[1], y), max(found[2], x), max(found[3], y)]
        return found


def whitish(p):
    return min(p) >= 200


def reddish(p):
    return p[0] >= 200 and p[1] <= 80 and p[2] <= 80


class BackgroundCase(WizardTestCase):
    """One Wine session with a virtual desktop of `screen`; subclasses choose the size."""
    screen = (1024, 768)

    @classmethod
    def setUpClass(cls):
        cls.uiauto_exe = path_from_env("TOVRA_UIAUTO")
        w, h = cls.screen
        cls.session = WineSession("e2e-background-%dx%d" % (w, h), keep_server=True, virtual_desktop=True,
                                  width=w, height=h)
        artifacts = os.environ.get("TOVRA_ARTIFACTS") or os.path.join(cls.session.root, "artifacts")
        cls.folder = os.path.join(artifacts, "screenshots", "background-%dx%d" % (w, h))
        os.makedirs(cls.folder, exist_ok=True)
        pictures = os.path.join(cls.session.root, "pictures")
        os.makedirs(pictures, exist_ok=True)
        cls.pictures = {}
        for name, size, colour_at in [("marked", PICTURE, marked),
                                      ("small-blue", (64, 48), lambda x, y: BLUE),
                                      ("large-green", (64, 48), lambda x, y: GREEN)]:
            path = os.path.join(pictures, name + ".bmp")
            with open(path, "wb") as f:
                f.write(bmp24(size[0], size[1], colour_at))
            cls.pictures[name] = path

    def shot(self, name, setup):
        """Builds a setup with these [setup] lines, starts it, photographs the whole screen once its
        first page is up, closes it; the screenshot as a Screen."""
        path = self.build(name, PROJECT % {"setup": setup})
        bmp = os.path.join(self.session.root, "shots", name + ".bmp")
        os.makedirs(os.path.dirname(bmp), exist_ok=True)
        s = self.started(path, DIALOG_CLASS, first_page="Welcome page")
        s.sleep(300)
        s.screenshot("setup", self.session.windows_path(bmp), True)
        s.close("setup")
        self.run_script(s)
        self.keep(bmp)
        screen = Screen(bmp)
        self.assertEqual((screen.width, screen.height), self.screen)
        return screen

    def keep(self, bmp):
        base = os.path.splitext(os.path.basename(bmp))[0]
        convert = shutil.which("convert")
        if convert and subprocess.run([convert, bmp, os.path.join(self.folder, base + ".png")],
                                      capture_output=True, timeout=60).returncode == 0:
            return
        shutil.copyfile(bmp, os.path.join(self.folder, base + ".bmp"))

    def picture(self, name):
        return self.pictures[name].replace("'", "''")

    def assertPixel(self, screen, x, y, colour, tolerance=0):
        got = screen.pixel(x, y)
        self.assertTrue(all(abs(a - b) <= tolerance for a, b in zip(got, colour)),
                        "pixel (%d, %d) is %r, expected %r" % (x, y, got, colour))


class FullSize(BackgroundCase):
    screen = (1024, 768)

    def test_solid_fill_and_placements(self):
        W, H = self.screen
        w, h = PICTURE
        colour = "background_colour = \"#336699\"\n"
        # Without a picture every corner is the solid colour.
        s = self.shot("solid", colour)
        for x, y in [(0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1)]:
            self.assertPixel(s, x, y, SOLID)
        cases = [
            ("left top", [((1, 1), RED), ((MARK + 2, MARK + 2), GREEN), ((w + 2, 2), SOLID),
                          ((2, h + 2), SOLID), ((W - 1, H - 1), SOLID)]),
            ("centre", [(((W - w) // 2 + 1, (H - h) // 2 + 1), RED), (((W - w) // 2 - 2, (H - h) // 2), SOLID),
                        (((W - w) // 2 + MARK + 2, (H - h) // 2 + 2), GREEN), ((2, 2), SOLID)]),
            ("right bottom", [((W - 2, H - 2), RED), ((W - MARK - 2, H - MARK - 2), GREEN),
                              ((W - w - 2, H - 2), SOLID), ((W - 2, H - h - 2), SOLID)]),
            ("centre bottom", [(((W - w) // 2 + w - 2, H - 2), RED), (((W - w) // 2 - 2, H - 2), SOLID)]),
            ("right centre", [((W - 2, (H - h) // 2 + h - 2), RED), ((W - 2, (H - h) // 2 - 2), SOLID)]),
            ("tile", [((1, 1), RED), ((w + 1, 1), RED), ((1, h + 1), RED),
                      ((w + MARK + 2, 2), GREEN), ((W - 1, H - 1), GREEN)]),
            ("stretch", [((1, 1), RED), ((W - 2, H - 2), RED), ((W - 2, 2), GREEN), ((2, H - 2), GREEN)]),
        ]
        for placement, points in cases:
            with self.subTest(placement=placement):
                s = self.shot("placement-" + placement.replace(" ", "-"),
                              colour + "background_picture = '%s'\nbackground_placement = \"%s\"\n"
                              % (self.picture("marked"), placement))
                for (x, y), expected in points:
                    self.assertPixel(s, x, y, expected)

    def test_gradient_and_left_title(self):
        W, H = self.screen
        s = self.shot("gradient-title", "gradient = true\nbackground_colour = \"#000000\"\n"
                      "gradient_end_colour = \"#0000FF\"\nbackground_title = \"Backdrop\"\n"
                      "background_title_shadow_colour = \"#FF0000\"\n")
        # The gradient: black at the top, a quarter of the blue half way (the dither mixes the next
        # 56 rows in), almost full blue at the bottom.
        self.assertPixel(s, W - 3, 1, (0, 0, 0), 2)
        self.assertPixel(s, 3, H // 2, (0, 0, 73), 12)
        self.assertPixel(s, W - 3, H - 2, (0, 0, 255), 6)
        # The title at (10, 10), its shadow 4 pixels right of and below it.
        title = s.box(0, 0, W // 2, 100, whitish)
        shadow = s.box(0, 0, W // 2, 100, reddish)
        self.assertIsNotNone(title, "the title is drawn")
        self.assertIsNotNone(shadow, "the shadow is drawn")
        self.assertLessEqual(abs(title[0] - 10), 4)
        self.assertLessEqual(abs(shadow[2] - (title[2] + 4)), 1, "the shadow ends 4 pixels right")
        self.assertLessEqual(abs(shadow[3] - (title[3] + 4)), 1, "the shadow ends 4 pixels lower")

    def test_variant_for_the_screen(self):
        s = self.shot("variant", self.variants())
        self.assertPixel(s, 2, 2, GREEN)

    def variants(self):
        return ("background_placement = \"stretch\"\nbackground_pictures = [\n"
                "  { width = 800, height = 600, picture = '%s' },\n"
                "  { width = 1024, height = 768, picture = '%s' },\n]\n"
                % (self.picture("small-blue"), self.picture("large-green")))


class SmallSize(FullSize):
    """The same setups on an 800 x 600 screen, where the other picture is chosen."""
    screen = (800, 600)

    test_gradient_and_left_title = None

    def test_variant_for_the_screen(self):
        s = self.shot("variant", self.variants())
        self.assertPixel(s, 2, 2, BLUE)

    def test_right_title(self):
        W, H = self.screen
        s = self.shot("right-title", "background_colour = \"#000000\"\nbackground_title = \"Backdrop\"\n"
                      "background_title_shadow_colour = \"#FF0000\"\nbackground_title_align = \"right\"\n")
        title = s.box(W // 2, 0, W, 100, whitish)
        shadow = s.box(W // 2, 0, W, 100, reddish)
        self.assertIsNotNone(title, "the title is drawn")
        self.assertIsNotNone(shadow, "the shadow is drawn")
        self.assertLessEqual(abs(title[2] - (W - 14)), 4, "the title ends 14 pixels from the right edge")
        self.assertLessEqual(abs(shadow[2] - title[2]), 1, "the shadow right below it")
        self.assertLessEqual(abs(shadow[3] - (title[3] + 4)), 1, "the shadow ends 4 pixels lower")


del BackgroundCase

if __name__ == "__main__":
    unittest.main()
