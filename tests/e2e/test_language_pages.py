"""The wizard in other scripts under Wine, each group in a Wine of its own locale.

Russian (code page 1251): the language page of a Russian, Japanese and Polish setup shows every
language's name in its own script (read back in UTF-16 from the radio buttons), although the
Japanese name has no code in 1251.

Russian and Japanese (932): screenshots of every page of a setup with the language's default texts
and markup in its own script, saved under $TOVRA_ARTIFACTS/screenshots/<language>/ (PNG when
ImageMagick's convert is at hand). Pages are recognised by their first texts read in UTF-16, and
each button caption must fit its button. What the glyphs look like is for people to judge.
"""
import json
import os
import re
import shutil
import subprocess
import unittest

from e2e_support import builder_path, locale_environment
from test_wizard_screenshots import read_bmp
from wizard_support import ACCEPT, CURRENT_FILE, FIRST_LANGUAGE, NEXT, PERCENT, TEXT0, WizardTestCase

BUTTONS = {"back": 1045, "next": NEXT, "cancel": 2}
SETTLE_MS = 300
BUTTON_TEXT_MARGIN = 3  # pixels a push button keeps free on each side of its caption

# Sections of the language pack's texts by page.
SECTIONS = {"language": 10, "welcome": 0, "information": 1, "agreement": 2, "folder": 3, "confirmation": 4,
            "progress": 5, "finish": 6}


class LocaleWizard(WizardTestCase):
    """A wizard group whose Wine runs in `locale`, with Windows code page `code_page`."""

    locale = code_page = None

    @classmethod
    def setUpClass(cls):
        with locale_environment(cls.locale):
            super().setUpClass()
        artifacts = os.environ.get("TOVRA_ARTIFACTS") or os.path.join(cls.session.root, "artifacts")
        cls.artifacts = os.path.join(artifacts, "screenshots")

    def setUp(self):
        path = os.path.join(self.session.root, "acp.txt")
        with open(path, "wb") as out:
            self.session.popen(["reg", "query", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage", "/v",
                                "ACP"], stdout=out, stderr=subprocess.DEVNULL).wait(timeout=120)
        with open(path, encoding="latin-1") as f:
            if str(self.code_page) not in f.read():
                self.skipTest("Wine does not run in code page %d here (%s locale missing?)"
                              % (self.code_page, self.locale))

    def inspect(self, name):
        """The builder's view of setup `name` (inspect --json); texts in UTF-8."""
        path = self.session.drive_c("e2e", "wizard", name, "setup.exe")
        out = subprocess.run([builder_path(), "inspect", path, "--json"], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def shoot(self, s, folder, number, page, shots, settle=True):
        bmp = os.path.join(self.session.root, "shots", folder, "%02d-%s.bmp" % (number, page))
        os.makedirs(os.path.dirname(bmp), exist_ok=True)
        if settle:
            s.sleep(SETTLE_MS)
        shots.append((page, bmp, s.screenshot("setup", self.session.windows_path(bmp))))

    def keep(self, bmp, folder):
        """Copies a screenshot to the artifacts, as PNG when convert is at hand."""
        target_folder = os.path.join(self.artifacts, folder)
        os.makedirs(target_folder, exist_ok=True)
        base = os.path.join(target_folder, os.path.splitext(os.path.basename(bmp))[0])
        convert = shutil.which("convert")
        if convert and subprocess.run([convert, bmp, base + ".png"], capture_output=True,
                                      timeout=60).returncode == 0:
            return base + ".png"
        shutil.copyfile(bmp, base + ".bmp")
        return base + ".bmp"


# Every page, with the language's default texts; the information and agreement texts carry
# markup after text in the language's script, so that misplaced formats would show.
WALK_PROJECT = '''
[setup]
name = "%(title)s"

[[language]]
name = "%(name)s"
title = "%(title)s"
default_folder = '#Program Files#\\%(title)s'
pages = ["language", "welcome", "information", "agreement", "folder", "confirmation", "progress", "finish"]
flags = ["FolderEditable"]
[language.texts]
information = { 2 = """%(information)s""" }
agreement = { 3 = """%(agreement)s""" }

[[file]]
source = '%(files)s'
destination = "files"
'''


class PageWalk(LocaleWizard):
    """Walks every page of a setup in the group's language, photographing each."""

    name = title = information = agreement = folder = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Many small files, so that the progress page stays up long enough to be photographed.
        cls.files = os.path.join(cls.session.root, "files")
        os.makedirs(cls.files, exist_ok=True)
        for i in range(400):
            with open(os.path.join(cls.files, "file%03d.txt" % i), "w") as f:
                f.write(("line of file %d\n" % i) * 64)

    def test_every_page_in_its_script(self):
        self.build(self.folder, WALK_PROJECT % {
            "name": self.name, "title": self.title, "information": self.information, "agreement": self.agreement,
            "files": self.files})
        setup = self.session.c_path("e2e", "wizard", self.folder, "setup.exe")
        info = self.inspect(self.folder)
        texts, font = info["languages"][0]["texts"], info["layout"]["font"]

        def title(page):
            """The start of the page's first text as control 1000 shows it: without markup, up to
            a line break or a placeholder."""
            plain = re.sub(r"<[^>]*>", "", texts[SECTIONS[page]][2])
            return re.split(r"[\r\n%]", plain)[0][:12]

        shots, widths = [], {}
        s = self.started(setup)
        s.wait_wide_text("setup", TEXT0, title("language"))
        self.shoot(s, self.folder, 1, "language", shots)
        for number, page in enumerate(["welcome", "information", "agreement", "folder"], 2):
            if page == "folder":
                s.click("setup", ACCEPT)
                s.wait_enabled("setup", NEXT, True)
            s.click("setup", NEXT)
            s.wait_wide_text("setup", TEXT0, title(page))
            self.shoot(s, self.folder, number, page, shots)
        s.click("setup", NEXT)  # the default texts ask nothing about a folder that does not exist
        s.wait_wide_text("setup", TEXT0, title("confirmation"))
        self.shoot(s, self.folder, 6, "confirmation", shots)
        for name, control in BUTTONS.items():  # the Install caption is the longest of them
            widths[name] = s.text_width("setup", control, font["face"], font["height"], font["charset"])
        s.click("setup", NEXT)
        s.wait_text("setup", PERCENT, "%")
        s.wait_text("setup", CURRENT_FILE, "file")
        self.shoot(s, self.folder, 7, "progress", shots, settle=False)
        s.wait_wide_text("setup", TEXT0, title("finish"), timeout=60000)
        self.shoot(s, self.folder, 8, "finish", shots)
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(code), 0)

        for name, handle in widths.items():
            with self.subTest(button=name):
                text, client = (int(n) for n in r.value(handle).split(","))
                self.assertLessEqual(text + 2 * BUTTON_TEXT_MARGIN, client, "the caption fits its button")
        saved = []
        for page, bmp, handle in shots:
            with self.subTest(page=page):
                width, height, colours = read_bmp(bmp)
                self.assertEqual("%dx%d" % (width, height), r.detail(handle))
                self.assertGreater(colours, 16, "a picture of a page, not a blank area")
            saved.append(self.keep(bmp, self.folder))
        print("\nscreenshots: " + os.path.dirname(saved[0]))


class RussianPages(PageWalk):
    session_name = "e2e-language-pages-ru"
    locale, code_page, folder = "ru_RU.UTF-8", 1251, "russian"
    name, title = "Русский", "Пример"
    information = ("<b>Пример</b> — небольшая программа для этих снимков. Текст может быть <i>курсивом</i>, "
                   "<u>подчёркнутым</u>, <red>красным</red> и <link=readme.txt>ссылкой</link>.")
    agreement = "1. Вы можете пользоваться программой «Пример».\n2. <b>Никаких гарантий</b>."

    def test_the_language_page_shows_every_name_in_its_own_script(self):
        names = ["Русский", "日本語", "Polski"]
        project = '[setup]\nname = "Languages"\n'
        for name in names:
            project += '[[language]]\nname = "%s"\npages = ["language", "welcome"]\n' % name
        self.build("names", project)
        shots = []
        s = self.started(self.session.c_path("e2e", "wizard", "names", "setup.exe"))
        s.wait_control("setup", FIRST_LANGUAGE + len(names) - 1)
        captions = [s.wide_text("setup", FIRST_LANGUAGE + i) for i in range(len(names))]
        self.shoot(s, "russian", 0, "language-names", shots)
        s.close("setup")
        r = self.run_script(s)
        self.assertEqual([r.wide_value(caption) for caption in captions], names)
        self.keep(shots[0][1], "russian")


class JapanesePages(PageWalk):
    session_name = "e2e-language-pages-ja"
    locale, code_page, folder = "ja_JP.UTF-8", 932, "japanese"
    name, title = "日本語", "サンプル"
    information = ("<b>サンプル</b> は、このスクリーンショットのための小さな製品です。テキストには<i>斜体</i>、"
                   "<u>下線</u>、<red>赤い文字</red>、<link=readme.txt>リンク</link>を含めることができます。")
    agreement = "1. サンプルを使用できます。\n2. <b>一切の保証はありません</b>。"


del PageWalk  # the shared parts: unittest would otherwise collect them as groups of their own
del LocaleWizard

if __name__ == "__main__":
    unittest.main()
