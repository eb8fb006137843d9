"""A small, independent writer and reader of the install data container.

The tests use it to make containers that the builder must never produce (corrupt streams,
truncated files, unknown block ids, empty records, a missing area record ...) and to check what
the builder writes. Everything here follows the on-disk format byte for byte; it deliberately
shares no code with the engine or the builder.

    setup file = engine image, padding, magic, DataBlocks, area record, u32 area size, FileDataArea
    DataBlock  = u16 id, u16 flags, u32 length, payload
                 (flags bit 0: payload = u32 unpacked size + stream: method byte + zlib/bzip2 data)
"""
import bz2
import struct
import zlib

MAGIC = b"wwgT)H"
MAGIC_SEARCH_START = 1012
MAGIC_SEARCH_LENGTH = 198988
MAGIC_LAST_START = MAGIC_SEARCH_START + MAGIC_SEARCH_LENGTH - len(MAGIC)  # 199,994

SETUP_LAYOUT = 5173
PICTURE_TABLE = 5174
BACKGROUND_PICTURE = 5175
BACKGROUND_TITLE = 5176
FILE_TABLE = 5178
START_PRESET = 5179
BACKGROUND_TITLE_STYLE = 5181
LANGUAGE_PACK = 5182
UNINSTALLER_IMAGE = 5183
INI_ENTRY_LIST = 5184
REGISTRY_ENTRY_LIST = 5185
FILE_PATCH_LIST = 5186
SCREEN_VARIANT_TABLE = 5188
UNINSTALL_RECORDS = 5189
SETUP_OPTIONS = 5190  # an extension: the lifecycle options, stored raw
AREA_RECORD = 0x7F7F

FLAG_COMPRESSED = 0x0001
METHOD_ZLIB = 1
METHOD_BZIP2 = 2
METHODS = {"zlib": METHOD_ZLIB, "bzip2": METHOD_BZIP2}

NO_PAGE = 0xFFFF
HKEY_LOCAL_MACHINE = 0x80000002
HKEY_CURRENT_USER = 0x80000001

# Text sections of a language pack.
MESSAGES = 7
BUTTONS = 8


# -- streams and blocks ------------------------------------------------------------------------

def stream(data, method="zlib"):
    """A stream: the method byte and the data compressed by that method."""
    if method == "zlib":
        return bytes([METHOD_ZLIB]) + zlib.compress(data, 9)
    if method == "bzip2":
        return bytes([METHOD_BZIP2]) + bz2.compress(data, 9)
    raise ValueError("unknown method %r" % method)


def header(block_id, flags, length):
    return struct.pack("<HHI", block_id, flags, length)


def block(block_id, payload, method=None):
    """One DataBlock; `method` None stores the payload as it is, else compressed by that method."""
    if method is None:
        return header(block_id, 0, len(payload)) + payload
    stored = struct.pack("<I", len(payload)) + stream(payload, method)
    return header(block_id, FLAG_COMPRESSED, len(stored)) + stored


def area_record(area_size):
    """The area record: a header with id 0x7F7F (the builder repeats the size as its length)
    and the u32 size of the FileDataArea."""
    return header(AREA_RECORD, 0, area_size) + struct.pack("<I", area_size)


def start_preset(page=NO_PAGE, language=0):
    return struct.pack("<HH", page, language)


# -- language pack -----------------------------------------------------------------------------

def text_section(texts):
    return struct.pack("<H", len(texts)) + b"".join(t.encode("latin-1") + b"\0" for t in texts)


def _as_list(texts):
    """Section texts given as a list, or as {index: text} with the gaps left empty."""
    if isinstance(texts, dict):
        size = max(texts) + 1 if texts else 0
        return [texts.get(i, "") for i in range(size)]
    return list(texts)


def language_pack(title="Product", language_name="English", default_folder="C:\\Product",
                  texts=None, pages=(0,), pack_flags=0, pack_flags2=0, references=None):
    """A LanguagePack payload. `texts` maps a section number to its texts (a list, a dict by index,
    or the section's raw bytes).
    `references` overrides raw reference fields by their offset (to make broken packs)."""
    texts = texts or {}
    pool = bytearray()
    fixed_size = 146

    def add(data):
        offset = fixed_size + len(pool)
        pool.extend(data)
        return offset

    def add_string(text):
        return add(text.encode("latin-1") + b"\0") if text is not None else 0

    fields = {16: add_string(title), 24: add_string(language_name), 32: add_string(default_folder)}
    sections = [0] * 13
    for number, section_texts in sorted(texts.items()):
        raw = section_texts if isinstance(section_texts, bytes) else text_section(_as_list(section_texts))
        sections[number] = add(raw)
    sequence = bytes(pages) + b"\xff"
    assert len(sequence) <= 15
    fixed = bytearray(fixed_size)
    struct.pack_into("<HHI", fixed, 0, pack_flags, 0, pack_flags2)
    for offset, value in fields.items():
        struct.pack_into("<I", fixed, offset, value)
    fixed[68:68 + len(sequence)] = sequence
    struct.pack_into("<13I", fixed, 86, *sections)
    for offset, value in (references or {}).items():
        struct.pack_into("<I", fixed, offset, value)
    return bytes(fixed + pool)


def standard_texts(title="Product Setup", extra_messages=None):
    """Texts of a plain pack: the setup title, button captions and a welcome page. The cancel
    question and the not-completed message (7/14, 7/15) stay empty, so closing the window ends
    the setup without a question."""
    messages = {0: title}
    messages.update(extra_messages or {})
    return {0: ["Welcome", "Welcome to " + title, "This program installs the product."],
            MESSAGES: messages,
            BUTTONS: ["< Back", "Next >", "Cancel"]}


# -- file table --------------------------------------------------------------------------------

ALL_SYSTEMS = 0xFE000  # the OsMask bits of every Windows version
FOLDER_INSTALL_RELATIVE = 0
FOLDER_SHARED_SYSTEM = 2
KIND_UNINSTALLER = 2


def rot_sum(data, total=0):
    """RotSum: per byte, rotate left by one bit and add the byte (32 bits)."""
    for byte in data:
        total = (((total << 1) | (total >> 31)) + byte) & 0xFFFFFFFF
    return total


def file_entry(path, length=0, checksum=0, data_offset=0, packed_length=0, flags=ALL_SYSTEMS,
               folder_kind=FOLDER_INSTALL_RELATIVE, kind=0, options=0, pending_path=0, data_entry=0,
               data_language=0, strings=()):
    """A FileEntry without version block and file times: the 46-byte header, string 0 (`path`)
    and strings 1 to 8 (`strings`, the rest empty)."""
    texts = [path] + list(strings) + [""] * (8 - len(strings))
    tail = b"".join(t.encode("latin-1") + b"\0" for t in texts)
    head = struct.pack("<IHHIIIIIIIIIH", 46 + len(tail), kind, 0, flags, options, folder_kind, checksum, length,
                       data_offset, packed_length, pending_path, data_entry, data_language)
    return head + tail


def file_table(entries=()):
    return struct.pack("<I", len(entries)) + b"".join(entries)


def stored_files(files, method="zlib"):
    """The FileTable entries and the FileDataArea for `files`, a list of (path, content, fields):
    each content is stored as one stream and its entry names it with the content's length and
    RotSum; `fields` (a dict) overrides what file_entry is given, so that an entry can say what
    its stream does not hold."""
    entries, area = [], b""
    for index, (path, content, fields) in enumerate(files):
        data = stream(content, method)
        values = dict(length=len(content), checksum=rot_sum(content), data_offset=len(area),
                      packed_length=len(data), data_entry=index)
        values.update(fields)
        entries.append(file_entry(path, **values))
        area += data
    return entries, area


# -- setup layout ------------------------------------------------------------------------------

WS_CHILD_VISIBLE = 0x50000000
WS_TABSTOP = 0x00010000
BS_DEFPUSHBUTTON = 0x1


def control(kind, control_id, style, rect, ex_style=0, options=0):
    left, top, right, bottom = rect
    return struct.pack("<HHIIIiiii", kind, control_id, style, ex_style, options, left, top, right, bottom)


def page_frame(controls=(), banner_height=0, side_width=0):
    """A PageFrame followed by its page controls."""
    frame_size = 56
    return struct.pack("<IIIIiIIiIIIHHII", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, side_width, 0xFFFFFFFF, 0,
                       banner_height, 0xFFFFFFFF, 0xFFFFFFFF, 0, len(controls), 0, frame_size,
                       frame_size) + b"".join(controls)


def setup_layout(width=490, height=348, installed_key=None, pages=(0,), flags=0, frame_flags=0):
    """A SetupLayout with a button bar (Back 1045, Next 1, Cancel 2) and a page frame with one text
    (control 1000) for each PageType in `pages`. `installed_key` is (HKEY value, key path)."""
    bar_height = 48
    button = WS_CHILD_VISIBLE | WS_TABSTOP
    buttons = [control(3, 1045, button, (width - 250, 12, width - 170, 35)),
               control(3, 1, button | BS_DEFPUSHBUTTON, (width - 170, 12, width - 90, 35)),
               control(3, 2, button, (width - 85, 12, width - 5, 35))]
    page = page_frame([control(1, 1000, WS_CHILD_VISIBLE, (16, 16, width - 16, 120))])

    data = bytearray()
    base = 182

    def add(blob):
        offset = base + len(data)
        data.extend(blob)
        return offset

    bar_offset = add(b"".join(buttons))
    frames = [0] * 14
    for page_type in pages:
        frames[page_type] = add(page)
    key_root, key_path = installed_key or (0, None)
    key_offset = add(key_path.encode("latin-1") + b"\0") if key_path else 0

    font = struct.pack("<5i8B32s", -11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, b"Tahoma")
    fixed = struct.pack("<IIIiiI", flags, 0x00804000, 0, width, height, frame_flags) + font
    fixed += struct.pack("<IiiIIIII", 0xFFFFFFFF, bar_height, len(buttons), bar_offset,
                         key_root, key_offset, 0, 0)
    fixed += bytes(10) + struct.pack("<14I", *frames)
    assert len(fixed) == 182
    return bytes(fixed + data)


# -- whole files -------------------------------------------------------------------------------

def install_data(blocks, area=b"", area_size=None):
    """The magic, the blocks, the area record and the FileDataArea. `area_size` overrides the
    stored size (to claim more data than the file holds)."""
    size = len(area) if area_size is None else area_size
    return MAGIC + b"".join(blocks) + area_record(size) + area


def setup_file(engine, data, magic_offset=None):
    """The engine image followed by install data; `magic_offset` pads the image with zeros so
    that the magic starts exactly there."""
    if magic_offset is None:
        return engine + data
    if magic_offset < len(engine):
        raise ValueError("the engine image is longer than the magic offset")
    return engine + bytes(magic_offset - len(engine)) + data


def language_blocks(title="Product Setup", language_name="English", method="zlib", files=(),
                    file_table_id=FILE_TABLE, **pack):
    """A LanguagePack block with the standard texts under `title`, followed by its FileTable of
    the entries `files` (file_entry payloads). `file_table_id` None leaves the table out, another
    id stands for a damaged one."""
    pack.setdefault("texts", standard_texts(title))
    blocks = block(LANGUAGE_PACK, language_pack(title=title, language_name=language_name, **pack), method)
    if file_table_id is not None:
        blocks += block(file_table_id, file_table(files), method)
    return blocks


def good_install_data(title="Product Setup", method="zlib", installed_key=None, extra=()):
    """Install data that the engine accepts: layout, one language, an empty FileDataArea."""
    return install_data([block(SETUP_LAYOUT, setup_layout(installed_key=installed_key), method),
                         language_blocks(title, method=method)] + list(extra))


# -- reading -----------------------------------------------------------------------------------

class Block:
    def __init__(self, offset, block_id, flags, length, value, method=None):
        self.offset, self.id, self.flags, self.length, self.value = offset, block_id, flags, length, value
        self.method = method  # "zlib" or "bzip2" for a compressed block, else None


class Container:
    """What a setup file holds, read the way the engine reads it."""

    def __init__(self, magic_offset, blocks, area_start, area_size):
        self.magic_offset, self.blocks = magic_offset, blocks
        self.area_start, self.area_size = area_start, area_size

    def find(self, block_id):
        return [b for b in self.blocks if b.id == block_id]


def find_magic(data):
    """File offset of the magic as the engine searches it, or None."""
    window = data[MAGIC_SEARCH_START:MAGIC_SEARCH_START + MAGIC_SEARCH_LENGTH]
    at = window.find(MAGIC)
    return None if at < 0 else MAGIC_SEARCH_START + at


def decode_stream(data):
    method, body = data[0], data[1:]
    if method == METHOD_ZLIB:
        return zlib.decompress(body)
    if method == METHOD_BZIP2:
        return bz2.decompress(body)
    raise ValueError("unknown stream method %d" % method)


def read_container(data):
    """Parses a setup file; raises ValueError on anything the engine would refuse to read."""
    magic = find_magic(data)
    if magic is None:
        raise ValueError("no magic within the searched bytes")
    pos = magic + len(MAGIC)
    blocks = []
    while True:
        if pos + 8 > len(data):
            raise ValueError("the file ends before the area record")
        block_id, flags, length = struct.unpack_from("<HHI", data, pos)
        start = pos
        pos += 8
        if block_id == AREA_RECORD:
            if pos + 4 > len(data):
                raise ValueError("the area size is cut off")
            (area_size,) = struct.unpack_from("<I", data, pos)
            return Container(magic, blocks, pos + 4, area_size)
        if length == 0:
            continue
        stored = data[pos:pos + length]
        if len(stored) != length:
            raise ValueError("block %d at %d is cut off" % (block_id, start))
        value, method = stored, None
        if flags & FLAG_COMPRESSED:
            (unpacked,) = struct.unpack_from("<I", stored, 0)
            value = decode_stream(stored[4:])
            method = {METHOD_ZLIB: "zlib", METHOD_BZIP2: "bzip2"}[stored[4]]
            if len(value) != unpacked:
                raise ValueError("block %d unpacks to %d bytes, not %d" % (block_id, len(value), unpacked))
        blocks.append(Block(start, block_id, flags, length, value, method))
        pos += length


def _string_at(record, offset):
    if offset == 0:
        return None
    end = record.index(b"\0", offset)
    return record[offset:end].decode("latin-1")


class LanguagePack:
    """The fields of a LanguagePack payload that the tests compare."""

    def __init__(self, record):
        self.record = record
        self.pack_flags, _, self.pack_flags2 = struct.unpack_from("<HHI", record, 0)
        self.title = _string_at(record, struct.unpack_from("<I", record, 16)[0])
        self.language_name = _string_at(record, struct.unpack_from("<I", record, 24)[0])
        self.default_folder = _string_at(record, struct.unpack_from("<I", record, 32)[0])
        self.pages = list(record[68:record.index(b"\xff", 68)])
        self.sections = struct.unpack_from("<13I", record, 86)

    def text(self, section, index):
        offset = self.sections[section]
        if offset == 0:
            return ""
        (count,) = struct.unpack_from("<H", self.record, offset)
        if index >= count:
            return ""
        pos = offset + 2
        for _ in range(index):
            pos = self.record.index(b"\0", pos) + 1
        return _string_at(self.record, pos) or ""
