#!/usr/bin/env python3
"""Makes seed corpora for the fuzz targets from setup files made by the builder.

    fuzz/make_seeds.py SETUP.exe [SETUP.exe ...]

Each block of the install data (decoded when it is stored compressed) goes to the corpus of the
target that parses blocks of its id, named by a hash of its content, so running this again adds
nothing twice. The whole install data after the magic goes to the container target. A target gets
seeds only when its corpus folder exists. Keep the seeds small: a project with small pictures of
its own (side_picture, banner_picture) keeps the PictureTable to a few hundred bytes.
"""
import bz2
import hashlib
import os
import struct
import sys
import zlib

MAGIC = b"wwgT)H"
HERE = os.path.dirname(os.path.abspath(__file__))

# Block id -> fuzz target that parses its payload.
TARGET_OF_BLOCK = {
    5173: "layout",
    5174: "picture_table",
    5178: "file_table",
    5182: "language_pack",
    5184: "ini_list",
    5185: "registry_list",
    5186: "patch_list",
}


def save(target, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def decode(payload):
    size = struct.unpack_from("<I", payload, 0)[0]
    method, coded = payload[4], payload[5:]
    data = zlib.decompress(coded) if method == 1 else bz2.decompress(coded)
    assert len(data) == size
    return data


def blocks_of(image):
    at = image.find(MAGIC, 1012, 200000)
    if at < 0:
        raise SystemExit("no install data found")
    records = at + len(MAGIC)
    pos = records
    while pos + 8 <= len(image):
        block_id, flags, length = struct.unpack_from("<HHI", image, pos)
        if block_id == 0x7F7F:
            return records, pos + 12
        payload = image[pos + 8 : pos + 8 + length]
        yield block_id, (decode(payload) if flags & 1 else payload)
        pos += 8 + length


def main():
    for path in sys.argv[1:]:
        image = open(path, "rb").read()
        for block_id, data in blocks_of(image):
            target = TARGET_OF_BLOCK.get(block_id)
            if target and os.path.isdir(os.path.join(HERE, "corpus", target)):
                save(target, data)
        # The container target places its input right after the magic itself.
        if os.path.isdir(os.path.join(HERE, "corpus", "container")):
            save("container", image[image.find(MAGIC, 1012, 200000) + len(MAGIC) :])


if __name__ == "__main__":
    main()
