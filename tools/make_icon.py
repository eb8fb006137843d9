#!/usr/bin/env python3
"""Draws the setup program's icon (a box with a downward arrow) as a 16x16 and 32x32 .ico, or with
--uninstaller the uninstaller's (the arrow leaves the box), with 16 colours, which keeps them small:
the design has four colours and no partly clear pixels, so nothing is lost."""
import struct
import sys


ARROW, EDGE, LID, BODY, CLEAR = (40, 110, 230, 255), (20, 70, 120, 255), (60, 150, 220, 255), (70, 180, 245, 255), (0, 0, 0, 0)
PALETTE = [ARROW, EDGE, LID, BODY, CLEAR]


def pixel(size, x, y, up=False):
    """Colour (B, G, R, A) of one pixel of the icon at `size`."""
    s = size / 32.0
    u, v = x / s, y / s  # coordinates on the 32x32 design grid
    if up:
        # Arrow out of the box: head at the top, shaft into the lid.
        if 2 <= v < 9 and abs(u - 16) < (v - 2) + 1:
            return ARROW
        if 13 <= u < 19 and 9 <= v < 17:
            return ARROW
    else:
        # Arrow: shaft and head, above the box.
        if 13 <= u < 19 and 2 <= v < 12:
            return ARROW
        if 6 <= v < 16 and abs(u - 16) < (16 - v) + 1 and v >= 10:
            return ARROW
    # Box: lid band and body with a darker outline.
    if 4 <= u < 28 and 14 <= v < 30:
        edge = u < 5 or u >= 27 or v < 15 or v >= 29
        if edge:
            return EDGE
        if v < 18:
            return LID
        return BODY
    return CLEAR


def image16(size, up=False):
    """4 bits a pixel from PALETTE; the AND mask makes the clear pixels transparent (their colour
    is black, which the mask leaves as it is: any other colour would invert the screen there)."""
    palette = b"".join(struct.pack("4B", b, g, r, 0) for b, g, r, _ in PALETTE) + bytes(4 * (16 - len(PALETTE)))
    xor, and_mask = b"", b""
    mask_row = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):  # bottom-up
        colours = [pixel(size, x, y, up) for x in range(size)]
        indices = [PALETTE.index(c) for c in colours]
        xor += bytes(indices[x] << 4 | indices[x + 1] for x in range(0, size, 2))
        bits = 0
        for x, c in enumerate(colours):
            bits |= (c == CLEAR) << (8 * mask_row - 1 - x)
        and_mask += bits.to_bytes(mask_row, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    return header + palette + xor + and_mask


def ico_file(images):
    """An .ico file of `images`: (size in pixels, palette colours or 0, bits a pixel, DIB) each."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, _, data in images)


def main(path, uninstaller=False):
    with open(path, "wb") as f:
        f.write(ico_file([(s, 16, 4, image16(s, uninstaller)) for s in (16, 32)]))


if __name__ == "__main__":
    main(sys.argv[-1], "--uninstaller" in sys.argv[1:-1])
