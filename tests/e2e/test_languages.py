"""Setups in the user's language under Wine, each group in a Wine of its own locale.

Japanese (ANSI code page 932): folder and file names whose Shift-JIS characters end in 0x5C, the
byte of a backslash, are installed under their own names, logged for the uninstaller and removed
by it again. The builder writes single-byte code pages only, so the names are patched into a built
setup.

German (interface language 0x0407): with the automatic language a setup starts in the language
it offers for the user (the same identifier, else the same primary language, else its first
language); without the option, or with a start preset, in its first or preset language.
"""
import os
import shutil
import struct
import subprocess
import time
import unittest

import containerkit as ck
import uiauto
from e2e_support import build_setup, engine_image, locale_environment, path_from_env
from install_support import InstallTestCase

HYO = "\u8868"  # Shift-JIS 95 5C
SO = "\u30bd"  # Shift-JIS 83 5C
# Placeholders of the same length as the Shift-JIS bytes, patched in after the build.
PATCHES = {b"Qz": HYO.encode("cp932"), b"Vx": SO.encode("cp932")}
AUTO_LANGUAGE = 0x10


class LocaleSession(InstallTestCase):
    """A group whose Wine runs in `locale` (LANG and LC_ALL of its session)."""

    locale = None

    @classmethod
    def setUpClass(cls):
        with locale_environment(cls.locale):
            super().setUpClass()


def patched(data, patches, block_ids=(ck.LANGUAGE_PACK, ck.FILE_TABLE)):
    """The setup file `data` with the byte strings of `patches` replaced (same lengths) in the
    given blocks, which are stored again as they were (compressed or not); returns the new data
    and how many replacements were made."""
    container = ck.read_container(data)
    blocks, count = [], 0
    for b in container.blocks:
        value = b.value
        if b.id in block_ids:
            for old, new in patches.items():
                count += value.count(old)
                value = value.replace(old, new)
        blocks.append(ck.block(b.id, value, b.method))
    rest = data[container.area_start:]
    return (data[:container.magic_offset] + ck.MAGIC + b"".join(blocks) + ck.area_record(container.area_size) +
            rest), count


def log_text(text):
    """A text of the uninstall log: its u16 length and its bytes."""
    return struct.pack("<H", len(text)) + text


class JapaneseNames(LocaleSession):
    session_name = "e2e-languages-ja"
    locale = "ja_JP.UTF-8"

    def test_names_with_trail_bytes_like_backslashes_install_and_uninstall(self):
        setup = self.build("dbcs", files={"a.txt": b"first\n", "b.dat": b"second\n"},
                           setup={"uninstaller": None},
                           language={"default_folder": "C:\\QzVx", "flags": ["RegisterUninstall"]},
                           entries=[{"source": "a.txt", "destination": "Qz.txt"},
                                    {"source": "b.dat", "destination": "subQz\\Vx.dat"}])
        with open(setup.file, "rb") as f:
            data, count = patched(f.read(), PATCHES)
        self.assertEqual(count, 5, "placeholders in the folder and the two destinations")
        with open(setup.file, "wb") as f:
            f.write(data)

        s = uiauto.Script()
        s.start("setup", setup.path, "/Q")
        code = s.wait_exit("setup", timeout=60000, no_windows=True)
        self.assertEqual(self.run_script(s).exit_code(code), 0)

        folder = self.session.drive_c(HYO + SO)
        self.addCleanup(shutil.rmtree, folder, True)
        self.assertEqual(sorted(os.listdir(folder)), sorted([HYO + ".txt", "sub" + HYO, "uninstall.exe"]))
        self.assertContent(os.path.join(folder, HYO + ".txt"), b"first\n")
        self.assertContent(os.path.join(folder, "sub" + HYO, SO + ".dat"), b"second\n")
        with open(os.path.join(folder, "uninstall.exe"), "rb") as f:
            log = f.read()
        # The second file's folder relative to the uninstaller's, and its name.
        for text in [b".\\sub" + HYO.encode("cp932"), SO.encode("cp932") + b".dat", HYO.encode("cp932") + b".txt"]:
            self.assertIn(log_text(text), log, text)

        uninstaller = self.session.popen(["C:\\%s%s\\uninstall.exe" % (HYO, SO), "/X"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        uninstaller.wait(timeout=120)
        end = time.time() + 60  # its temporary copy removes the folder after it ended
        while os.path.exists(folder) and time.time() < end:
            time.sleep(0.2)
        self.assertFalse(os.path.exists(folder), os.listdir(folder) if os.path.exists(folder) else "")


def setup_in_languages(session, name, packs, options=AUTO_LANGUAGE, preset=None):
    """C:\\e2e\\auto\\<name>\\setup.exe with a welcome page in each of `packs`, a list of
    (language identifier, setup title); returns its Windows path."""
    blocks = [ck.block(ck.SETUP_LAYOUT, ck.setup_layout())]
    if preset is not None:
        blocks.append(ck.block(ck.START_PRESET, ck.start_preset(language=preset)))
    if options:
        blocks.append(ck.block(ck.SETUP_OPTIONS, struct.pack("<I", options)))
    for language_id, title in packs:
        pack = bytearray(ck.language_pack(title=title, texts=ck.standard_texts(title)))
        struct.pack_into("<H", pack, 2, language_id)
        blocks.append(ck.block(ck.LANGUAGE_PACK, bytes(pack), "zlib") + ck.block(ck.FILE_TABLE, ck.file_table(),
                                                                                   "zlib"))
    path = session.drive_c("e2e", "auto", name, "setup.exe")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(ck.setup_file(engine_image(), ck.install_data(blocks)))
    return session.c_path("e2e", "auto", name, "setup.exe")


class AutomaticLanguage(LocaleSession):
    session_name = "e2e-languages-de"
    locale = "de_DE.UTF-8"

    def test_the_setup_starts_in_the_language_it_offers_for_the_user(self):
        english, german, swiss, french = (0x0409, "English"), (0x0407, "German"), (0x0807, "Swiss"), (0x040C, "French")
        cases = [  # name, packs, options, preset, the language it starts in
            ("exact", [english, german], AUTO_LANGUAGE, None, "German"),
            ("option clear", [english, german], 0, None, "English"),
            ("same primary language", [english, swiss], AUTO_LANGUAGE, None, "Swiss"),
            ("exact before primary", [english, swiss, german], AUTO_LANGUAGE, None, "German"),
            ("not offered", [french, english], AUTO_LANGUAGE, None, "French"),
            ("no identifiers", [(0, "First"), (0, "Second")], AUTO_LANGUAGE, None, "First"),
            ("start preset", [english, german], AUTO_LANGUAGE, 0, "English"),
        ]
        for name, packs, options, preset, expected in cases:
            with self.subTest(name):
                path = setup_in_languages(self.session, name.replace(" ", "-"), packs, options, preset)
                self.assertEqual(self.start_and_close(path), (expected, 0))

    def test_a_built_setup_knows_its_languages(self):
        # The builder sets the option by default and names each language by its default texts.
        for name, keys, expected in [("built", "", "Deutsches Setup"),
                                     ("built-off", "auto_language = false\n", "English Setup")]:
            with self.subTest(name):
                self.assertEqual(self.start_and_close(self.build_project(name, keys))[0], expected)

    def build_project(self, name, setup_keys):
        """C:\\e2e\\auto\\<name>\\setup.exe built from an English and a German language."""
        folder = os.path.join(self.session.root, "projects", name)
        os.makedirs(folder, exist_ok=True)
        project = ('[setup]\nname = "Auto"\nuninstaller = false\n' + setup_keys +
                   '[[language]]\nname = "English"\n[language.texts]\nmessages = { 0 = "English Setup" }\n'
                   '[[language]]\nname = "Deutsch"\n[language.texts]\nmessages = { 0 = "Deutsches Setup" }\n')
        with open(os.path.join(folder, "project.toml"), "w", encoding="utf-8") as f:
            f.write(project)
        output = self.session.drive_c("e2e", "auto", name, "setup.exe")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        result = build_setup(os.path.join(folder, "project.toml"), "-o", output, "--engine",
                             path_from_env("TOVRA_ENGINE"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return self.session.c_path("e2e", "auto", name, "setup.exe")


if __name__ == "__main__":
    unittest.main()
