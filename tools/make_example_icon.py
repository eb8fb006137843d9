#!/usr/bin/env python3
"""Writes the example's icon (examples/app.ico): a blue rounded square with a white bar, at 16,
32 and 48 pixels in 32-bit colour. The same bytes on every run, so the file can be made again.

Usage: make_example_icon.py [output path]"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icon import ico_file  # noqa: E402


def icon_image(size):
    """The DIB of one icon image: header, bottom-up BGRA rows, the AND mask (all opaque)."""
    rows = []
    radius = size / 5
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(size):
            # Distance outside the rounded corners: transparent there.
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2
            bar = size * 0.3 <= x < size * 0.7 and size * 0.42 <= y < size * 0.58
            if not inside:
                row += bytes((0, 0, 0, 0))
            elif bar:
                row += bytes((255, 255, 255, 255))
            else:
                shade = 120 + 100 * y // size
                row += bytes((shade, shade // 2, 30, 255))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + bytes(mask_row * size)


def make_ico(sizes=(16, 32, 48)):
    return ico_file([(size, 0, 32, icon_image(size)) for size in sizes])


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "examples", "app.ico")
    with open(path, "wb") as f:
        f.write(make_ico())
