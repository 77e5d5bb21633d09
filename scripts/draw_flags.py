#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages into languages/.

Each flag is a 40 x 27 pixel, 24-bit uncompressed BMP, drawn from a function that
gives the colour of any point of the flag (x and y from 0 to 1). Every pixel is the
mean of 4 x 4 samples, so that diagonals and circles have smooth edges. Only the
standard library is used; run it again after changing a drawing and commit the
pictures it writes.
"""

import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 40, 27
SAMPLES = 4

WHITE = (255, 255, 255)


def tricolour_vertical(left, middle, right):
    def colour(x, y):
        return left if x < 1 / 3 else middle if x < 2 / 3 else right
    return colour


def tricolour_horizontal(top, middle, bottom):
    def colour(x, y):
        return top if y < 1 / 3 else middle if y < 2 / 3 else bottom
    return colour


def union_flag(x, y):
    """A simplified union flag: white saltire with a red one inside, white and red cross."""
    navy, red = (1, 33, 105), (200, 16, 46)
    # Distances in flag-height units, so that bands keep their width in both directions.
    px, py = x * WIDTH / HEIGHT, y
    w = WIDTH / HEIGHT
    diagonal = min(abs(py - px / w), abs(py - (1 - px / w))) * w / math.hypot(1, w)
    cross = min(abs(px - w / 2), abs(py - 0.5))
    if cross < 0.1:
        return red
    if cross < 0.17:
        return WHITE
    if diagonal < 0.05:
        return red
    if diagonal < 0.11:
        return WHITE
    return navy


def default_flag(x, y):
    """The common fallback: a globe with two meridians and the equator on a pale field."""
    field, ink, border = (235, 240, 245), (40, 90, 170), (120, 120, 120)
    px, py = x * WIDTH, y * HEIGHT
    if px < 1 or px > WIDTH - 1 or py < 1 or py > HEIGHT - 1:
        return border
    cx, cy, r = WIDTH / 2, HEIGHT / 2, HEIGHT * 0.38
    dx, dy = px - cx, py - cy
    d = math.hypot(dx, dy)
    line = 0.9
    if abs(d - r) < line:
        return ink
    if d < r:
        meridian = math.hypot(dx / 0.45, dy)
        if abs(dy) < line / 1.4 or abs(dx) < line / 1.4 or abs(meridian - r) < line:
            return ink
    return field


FLAGS = {
    "Italiano.bmp": tricolour_vertical((0, 146, 70), WHITE, (206, 43, 55)),
    "Deutsch.bmp": tricolour_horizontal((0, 0, 0), (221, 0, 0), (255, 206, 0)),
    "English.bmp": union_flag,
    "DefaultFlag.bmp": default_flag,
}


def render(colour):
    """Rows of (r, g, b) pixels, top row first."""
    rows = []
    for row in range(HEIGHT):
        pixels = []
        for column in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) / WIDTH
                    y = (row + (sy + 0.5) / SAMPLES) / HEIGHT
                    for channel, value in enumerate(colour(x, y)):
                        total[channel] += value
            pixels.append(tuple(round(t / SAMPLES ** 2) for t in total))
        rows.append(pixels)
    return rows


def bmp_bytes(rows):
    """A BITMAPINFOHEADER bitmap: rows bottom-up, pixels as B, G, R, rows padded to 4 bytes."""
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixel_data = bytearray()
    for pixels in reversed(rows):
        line = bytearray()
        for r, g, b in pixels:
            line += bytes((b, g, r))
        pixel_data += line + bytes(row_size - len(line))
    offset = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_data), 0, 0, offset)
    # 2835 pixels per metre is 72 dpi.
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixel_data), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixel_data)


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "languages"
    target.mkdir(parents=True, exist_ok=True)
    for name, colour in FLAGS.items():
        (target / name).write_bytes(bmp_bytes(render(colour)))
        print(target / name)


if __name__ == "__main__":
    main()
