"""Setups made by the builder, end to end: containerkit reads what tovra-build wrote (an
independent check of the format), and the setups run under Wine with the expected caption and
exit code."""
import os
import struct
import unittest

import containerkit as ck
import uiauto
from e2e_support import SetupTestCase, build_setup, engine_image, path_from_env, without_uninstaller

ENGLISH = '''
[[language]]
title = "Plain Product"
[language.texts]
messages = { 0 = "Plain Setup" }
'''

GERMAN = '''
[[language]]
name = "Deutsch"
title = "Einfaches Produkt"
[language.texts]
messages = { 0 = "Einfaches Setup" }
'''


def layout_and_language_blocks(container):
    """The ids of the layout and of the per-language blocks, in container order (pictures and
    the preset, which the look and the project add, left out)."""
    kept = (ck.SETUP_LAYOUT, ck.LANGUAGE_PACK, ck.FILE_TABLE)
    return [b.id for b in container.blocks if b.id in kept]


class BuiltSetups(SetupTestCase):
    session_name = "e2e-builder"

    def build(self, name, project, engine=None, expect_ok=True):
        """Builds C:\\e2e\\built\\<name>\\setup.exe from the project text. Returns its Windows path
        and its bytes (or the failed CompletedProcess when expect_ok is false)."""
        folder = os.path.join(self.session.root, "projects", name)
        os.makedirs(folder, exist_ok=True)
        project_path = os.path.join(folder, "project.toml")
        with open(project_path, "w") as f:
            f.write(without_uninstaller(project))
        output = self.unix_path("built\\%s\\setup.exe" % name)
        os.makedirs(os.path.dirname(output), exist_ok=True)
        result = build_setup(project_path, "-o", output, "--engine", engine or path_from_env("TOVRA_ENGINE"))
        if not expect_ok:
            return result
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(output, "rb") as f:
            return self.session.c_path("e2e", "built", name, "setup.exe"), f.read()

    def test_built_setup_follows_the_container_format_and_runs(self):
        path, data = self.build("plain", "[setup]\nname = \"Plain\"\n" + ENGLISH)
        container = ck.read_container(data)
        self.assertEqual(container.magic_offset, len(engine_image()), "the magic follows the image")
        self.assertLessEqual(container.magic_offset, ck.MAGIC_LAST_START)
        self.assertEqual(layout_and_language_blocks(container),
                         [ck.SETUP_LAYOUT, ck.LANGUAGE_PACK, ck.FILE_TABLE])
        self.assertEqual((container.area_start, container.area_size), (len(data), 0))
        pack = ck.LanguagePack(container.find(ck.LANGUAGE_PACK)[0].value)
        self.assertEqual((pack.title, pack.text(ck.MESSAGES, 0)), ("Plain Product", "Plain Setup"))

        self.assertEqual(self.start_and_close(path), ("Plain Setup", 0))

    def test_every_compression_setting_gives_a_setup_that_runs(self):
        for method in ["zlib", "bzip2", "none"]:
            with self.subTest(compression=method):
                path, data = self.build("compression-" + method,
                                        "[setup]\ncompression = \"%s\"\n%s" % (method, ENGLISH))
                # The setup options are always stored raw, like the start preset.
                stored = {b.method for b in ck.read_container(data).blocks if b.id != ck.SETUP_OPTIONS}
                self.assertEqual(stored, {None if method == "none" else method})
                self.assertEqual(self.start_and_close(path), ("Plain Setup", 0))

    def test_two_languages_and_a_preset_language(self):
        path, data = self.build("two-languages", "[setup]\n" + ENGLISH + GERMAN)
        container = ck.read_container(data)
        self.assertEqual(layout_and_language_blocks(container),
                         [ck.SETUP_LAYOUT, ck.LANGUAGE_PACK, ck.FILE_TABLE, ck.LANGUAGE_PACK, ck.FILE_TABLE])
        self.assertEqual(self.start_and_close(path), ("Plain Setup", 0))

        path, data = self.build("preset", "[setup]\npreset = { language = 1 }\n" + ENGLISH + GERMAN)
        preset = ck.read_container(data).find(ck.START_PRESET)
        self.assertEqual([(b.flags, b.value) for b in preset], [(0, struct.pack("<HH", ck.NO_PAGE, 1))])
        self.assertEqual(self.start_and_close(path), ("Einfaches Setup", 0))

    def test_installed_key_and_the_auto_run_check(self):
        path, data = self.build("installed-key", "[setup]\ninstalled_key = { root = \"HKLM\", "
                                "path = 'Software\\TovraE2E\\Built' }\n" + ENGLISH)
        self.assertEqual(self.start_and_close(path, "/A"), ("Plain Setup", 0))
        self.assertEqual(self.session.reg("add", "HKLM\\Software\\TovraE2E\\Built", "/f")[0], 0)
        self.assertEqual(self.exit_code_without_window(path, "/A"), 0)

    def test_magic_offset_places_the_magic_where_the_engine_finds_it(self):
        project = "[setup]\nmagic_offset = %d\n" + ENGLISH
        path, data = self.build("magic-last", project % ck.MAGIC_LAST_START)
        self.assertEqual(ck.find_magic(data), ck.MAGIC_LAST_START)
        self.assertEqual(self.start_and_close(path), ("Plain Setup", 0))

        # The first possible offset leaves no room for an engine: the data file is read with /S.
        stub = os.path.join(self.session.root, "stub-image.bin")
        with open(stub, "wb") as f:
            f.write(bytes(1000))
        data_path, data = self.build("magic-first", project % 1012, engine=stub)
        self.assertEqual(ck.find_magic(data), 1012)
        engine = self.place("built\\engine\\setup-engine.exe", engine_image())
        self.assertEqual(self.start_and_close(engine, '/S"%s"' % data_path), ("Plain Setup", 0))

        refused = self.build("magic-too-late", project % (ck.MAGIC_LAST_START + 1), expect_ok=False)
        self.assertNotEqual(refused.returncode, 0, "a magic the engine cannot find is refused")


if __name__ == "__main__":
    unittest.main()
