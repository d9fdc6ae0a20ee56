#!/usr/bin/env python3
"""Draws the interface's sprites (white shapes with soft edges, tinted by the Image colour in the
scene) into assets/resources/UI/. Run it again after changing a shape; the PNGs are committed."""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "assets" / "resources" / "UI"


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def shape(w, h, coverage_and_shade):
    px = []
    for y in range(h):
        for x in range(w):
            a, v = coverage_and_shade(x + 0.5, y + 0.5)
            a = max(0.0, min(1.0, a))
            v = max(0, min(255, int(v)))
            px += [v, v, v, int(a * 255 + 0.5)]
    return px


def disc(size):
    r = size / 2
    return shape(size, size, lambda x, y: (r - math.hypot(x - r, y - r) + 0.5, 255))


def coin(size):
    r = size / 2
    def f(x, y):
        d = math.hypot(x - r, y - r)
        ring = 0.72 * r
        shade = 255 if d > ring + 2 or d < ring - 2 else 200
        if d < ring * 0.55 and abs(x - r) < r * 0.12:
            shade = 215  # the stamp in the middle
        return r - d + 0.5, shade
    return shape(size, size, f)


def pill(w, h):
    r = h / 2
    def f(x, y):
        cx = min(max(x, r), w - r)
        return r - math.hypot(x - cx, y - r) + 0.5, 255
    return shape(w, h, f)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "disc.png", 128, 128, disc(128))
    write_png(OUT / "coin.png", 128, 128, coin(128))
    write_png(OUT / "pill.png", 256, 96, pill(256, 96))
