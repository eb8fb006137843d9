"""Loading the install data, end to end: a setup file made of the engine image and a container
written by containerkit, started under Wine. Good data shows the window (and closing it ends the
setup with 0); missing or broken data ends with -1 without a window, and never crashes or hangs."""
import struct
import unittest

import containerkit as ck
import uiauto
from e2e_support import SetupTestCase, engine_image

TITLE = "Loader Test Setup"


def layout_block(method="zlib", **layout):
    return ck.block(ck.SETUP_LAYOUT, ck.setup_layout(**layout), method)


def pack_block(title=TITLE, method="zlib", **pack):
    return ck.language_blocks(title, method=method, **pack)


def corrupt_stream_block(block_id, payload, method):
    """A compressed block whose stream has damaged bytes in the middle of its coded data."""
    data = bytearray(ck.block(block_id, payload, method))
    middle = 8 + 4 + 1 + (len(data) - 13) // 2
    for i in range(middle, middle + 4):
        data[i] ^= 0x5A
    return bytes(data)


def compressed_block_raw(block_id, unpacked_size, stream_bytes):
    """A compressed block with a given unpacked-size field and stream bytes, as they stand."""
    stored = struct.pack("<I", unpacked_size) + stream_bytes
    return ck.header(block_id, ck.FLAG_COMPRESSED, len(stored)) + stored


def bitmap(width=2, height=2):
    """A small 24-bit bitmap file image, as a BackgroundPicture holds it."""
    row = (width * 3 + 3) & ~3
    pixels = bytes(row * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def empty_file_table(method=None):
    return ck.block(ck.FILE_TABLE, struct.pack("<I", 0), method)


def good_blocks():
    return [layout_block(), pack_block()]


def hostile_files(engine):
    """Setup files whose install data is missing or broken, each with a name."""
    good_data = ck.install_data(good_blocks())
    pack = ck.language_pack(title=TITLE, texts=ck.standard_texts(TITLE))
    pack_start = len(engine) + len(ck.MAGIC) + len(layout_block())
    zlib_pack = ck.stream(pack, "zlib")

    def with_pack(block):  # a good layout, then this in place of the language pack
        return engine + ck.install_data([layout_block(), block])

    def with_layout(payload):  # this layout, then a good language pack
        return engine + ck.install_data([ck.block(ck.SETUP_LAYOUT, payload), pack_block()])

    def raw_pack(unpacked_size, stream_bytes):
        return compressed_block_raw(ck.LANGUAGE_PACK, unpacked_size, stream_bytes)

    def raw_pack_of(block_id, unpacked_size, data):
        return compressed_block_raw(block_id, unpacked_size, ck.stream(data, "zlib"))

    messages_reference = 86 + 4 * ck.MESSAGES
    return [
        ("the engine image alone", engine),
        ("the magic and nothing after it", engine + ck.MAGIC),
        ("install data without the magic", engine + good_data[len(ck.MAGIC):]),
        ("no area record", engine + ck.MAGIC + b"".join(good_blocks())),
        ("the area size cut off",
         engine + ck.MAGIC + b"".join(good_blocks()) + ck.header(ck.AREA_RECORD, 0, 0)),
        ("file cut inside a block", (engine + good_data)[:pack_start + 30]),
        ("file cut inside a header", (engine + good_data)[:pack_start + 3]),
        ("a block length that wraps the position back to its own header",
         engine + ck.install_data([layout_block(), ck.header(40000, 0, 0x100000000 - 8), pack_block()])),
        ("a block length far beyond the end of the file",
         engine + ck.install_data([layout_block(), ck.header(40000, 0, 0x7FFFFFFF), pack_block()])),
        ("corrupt zlib stream", with_pack(corrupt_stream_block(ck.LANGUAGE_PACK, pack, "zlib"))),
        ("corrupt bzip2 stream", with_pack(corrupt_stream_block(ck.LANGUAGE_PACK, pack, "bzip2"))),
        ("zlib stream cut short by the block length",
         with_pack(raw_pack(len(pack), zlib_pack[:len(zlib_pack) // 2]))),
        ("stream unpacks to more than the stated size", with_pack(raw_pack(len(pack) - 10, zlib_pack))),
        ("stream unpacks to less than the stated size", with_pack(raw_pack(len(pack) + 10, zlib_pack))),
        ("a few bytes of stream stating 2 GB",
         engine + ck.install_data(good_blocks() + [raw_pack_of(ck.UNINSTALLER_IMAGE, 0x7FFFFFF0, b"x")])),
        ("unknown stream method", with_pack(raw_pack(len(pack), b"\x03" + zlib_pack[1:]))),
        ("compressed block without a stream", with_pack(raw_pack(len(pack), b""))),
        ("unpacked size beyond any memory", with_pack(raw_pack(0x7FFFFFF0, zlib_pack))),
        ("per-language block before any language pack",
         engine + ck.install_data([layout_block(), empty_file_table(), pack_block()])),
        ("17 language packs",
         engine + ck.install_data([layout_block()] + [pack_block("Language %d" % i) for i in range(17)])),
        ("preset language out of range",
         engine + ck.install_data(good_blocks() + [pack_block("Second"),
                                                   ck.block(ck.START_PRESET, ck.start_preset(language=2))])),
        ("no language pack", engine + ck.install_data([layout_block()])),
        # A language without its file table would install nothing and end with success.
        ("a language pack without its file table", with_pack(pack_block(file_table_id=None))),
        ("a file table whose id is damaged", with_pack(pack_block(file_table_id=ck.FILE_TABLE ^ 0x10))),
        ("the second language without its file table",
         engine + ck.install_data(good_blocks() + [pack_block("Second", file_table_id=None)])),
        ("language pack reference outside its payload",
         with_pack(pack_block(references={16: len(pack) + 50}))),
        ("text section outside the language pack",
         with_pack(pack_block(references={messages_reference: len(pack) + 2}))),
        ("text section with more texts than its payload holds",
         with_pack(pack_block(texts={ck.MESSAGES: struct.pack("<H", 40) + b"T\0"}))),
        ("language pack shorter than its fixed part", with_pack(ck.block(ck.LANGUAGE_PACK, pack[:100]))),
        ("page sequence without its end mark",
         with_pack(ck.block(ck.LANGUAGE_PACK, pack[:68] + bytes(15) + pack[83:]))),
        ("setup layout shorter than its fixed part", with_layout(ck.setup_layout()[:150])),
        ("page frame outside the setup layout", with_layout(_patched(ck.setup_layout(), 126, 0x10000))),
        ("button bar controls outside the setup layout", with_layout(_patched(ck.setup_layout(), 92, 1000))),
    ]


def _patched(payload, offset, value):
    data = bytearray(payload)
    struct.pack_into("<I", data, offset, value)
    return bytes(data)


class BrokenInstallData(SetupTestCase):
    session_name = "e2e-loading-broken"

    def test_missing_or_broken_install_data_ends_with_minus_one_and_no_window(self):
        engine = engine_image()
        for name, data in hostile_files(engine):
            with self.subTest(name):
                path = self.place("broken\\setup.exe", data)
                self.assertEqual(self.exit_code_without_window(path), -1)

    def test_file_data_area_shorter_than_its_size_is_refused_with_text_7_31(self):
        texts = ck.standard_texts(TITLE, {31: "The setup data is incomplete."})
        data = ck.install_data([layout_block(), pack_block(texts=texts)], area=b"x" * 100, area_size=101)
        path = self.place("short\\setup.exe", engine_image() + data)
        s = uiauto.Script()
        s.start("setup", path)
        box = s.messagebox("setup", "ok")
        code = s.wait_exit("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(box), TITLE)
        self.assertEqual(r.detail(box), "The setup data is incomplete.")
        self.assertEqual(r.exit_code(code), -1)
        self.assertEqual(r.detail(code), "#32770", "only the message box was shown")

    def test_short_file_data_area_without_text_7_31_is_refused_silently(self):
        data = ck.install_data(good_blocks(), area=b"x" * 100, area_size=101)
        path = self.place("short-silent\\setup.exe", engine_image() + data)
        self.assertEqual(self.exit_code_without_window(path), -1)


class AcceptedInstallData(SetupTestCase):
    session_name = "e2e-loading-good"

    def assert_runs(self, data, caption=TITLE, name="setup.exe"):
        path = self.place("good\\" + name, engine_image() + data)
        shown, code = self.start_and_close(path)
        self.assertEqual(shown, caption)
        self.assertEqual(code, 0)

    def test_blocks_stored_plain_or_compressed_by_either_method(self):
        methods = [(None, None), ("zlib", "zlib"), ("bzip2", "bzip2"), ("bzip2", None), (None, "zlib")]
        for layout_method, pack_method in methods:
            with self.subTest(layout=layout_method, pack=pack_method):
                blocks = [layout_block(layout_method), pack_block(method=pack_method)]
                self.assert_runs(ck.install_data(blocks))

    def test_records_the_loader_passes_over(self):
        bad_zlib = compressed_block_raw(ck.BACKGROUND_PICTURE, 100, b"\x01garbage")
        # The test display is 1024 x 768: the third variant fits exactly.
        variants = struct.pack("<I8i", 4, 640, 480, 800, 600, 1024, 768, 1280, 1024)
        cases = {
            "empty records of known and unknown ids": [
                ck.header(ck.LANGUAGE_PACK, 0, 0), ck.header(9999, 0, 0), layout_block(),
                ck.header(ck.FILE_TABLE, 0, 0), pack_block()],
            "ids without a use, skipped by their length": [ck.block(5177, b"junk" * 10), layout_block(),
                                                           ck.block(5180, b"\xff" * 33), pack_block(),
                                                           ck.block(5187, b"\0" * 7), ck.block(40000, b"x")],
            "a background picture without a screen variant table is never read": [
                layout_block(), pack_block(), bad_zlib],
            "only the background picture of the chosen screen variant is read": [
                layout_block(), pack_block(),
                ck.block(ck.SCREEN_VARIANT_TABLE, variants),
                bad_zlib, bad_zlib, ck.block(ck.BACKGROUND_PICTURE, bitmap(), "zlib"), bad_zlib],
            "per-language blocks after their language pack": [
                layout_block(), pack_block(), empty_file_table("zlib")],
            "16 language packs": [layout_block()] + [pack_block(TITLE if i == 0 else "Other %d" % i)
                                                     for i in range(16)],
        }
        for name, blocks in cases.items():
            with self.subTest(name):
                self.assert_runs(ck.install_data(blocks))

    def test_nothing_after_the_area_record_is_read_as_a_block(self):
        area = ck.header(ck.LANGUAGE_PACK, ck.FLAG_COMPRESSED, 50) + b"\xff" * 50
        self.assert_runs(ck.install_data(good_blocks(), area=area))

    def test_start_preset_accepts_a_short_file_data_area(self):
        data = ck.install_data(good_blocks() + [ck.block(ck.START_PRESET, ck.start_preset())],
                               area=b"x" * 10, area_size=5000)
        self.assert_runs(data)

    def test_preset_selects_the_language_whose_title_is_the_caption(self):
        blocks = [layout_block(),
                  pack_block("English Setup", language_name="English"),
                  empty_file_table("zlib"),
                  pack_block("Deutsches Setup", language_name="Deutsch", method="bzip2"),
                  empty_file_table("bzip2")]
        self.assert_runs(ck.install_data(blocks), caption="English Setup", name="two.exe")
        preset = ck.block(ck.START_PRESET, ck.start_preset(language=1))
        self.assert_runs(ck.install_data(blocks + [preset]), caption="Deutsches Setup", name="preset.exe")


class MagicPosition(SetupTestCase):
    """The engine image started with /S naming a data file whose magic lies at a given offset."""
    session_name = "e2e-loading-magic"

    def test_magic_is_searched_from_byte_1012_to_199999(self):
        engine = self.place("magic\\setup-engine.exe", engine_image())
        data = ck.install_data(good_blocks())
        for offset, found in [(1011, False), (1012, True), (150000, True), (ck.MAGIC_LAST_START, True),
                              (ck.MAGIC_LAST_START + 1, False), (200000, False)]:
            with self.subTest(offset=offset):
                self.place("magic\\data.bin", bytes(offset) + data)
                args = '/S"C:\\e2e\\magic\\data.bin"'
                if found:
                    s = uiauto.Script()
                    s.start("setup", engine, args)
                    s.wait_window("setup")
                    caption = s.caption("setup")
                    code = s.close("setup")
                    r = self.run_script(s)
                    self.assertEqual((r.value(caption), r.exit_code(code)), (TITLE, 0))
                else:
                    self.assertEqual(self.exit_code_without_window(engine, args), -1)


if __name__ == "__main__":
    unittest.main()
