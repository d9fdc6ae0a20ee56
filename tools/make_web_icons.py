#!/usr/bin/env python3
"""Draws the page's home-screen icons into src/app/web/icons/: the window's icon (a round bomb with
a lit fuse on the game's orange tile, as src/app/icon.cpp draws it) at the sizes phones ask for.

- icon-192.png, icon-512.png: the tile with transparent corners (Android's launcher, the
  manifest's "any" purpose; 512 is also the splash screen's).
- maskable-192.png, maskable-512.png: full-bleed orange with the picture inside the central
  circle of 80 % (the launcher cuts its own shape out of it).
- apple-touch-icon.png (180): iOS rounds the corners itself and shows transparency as black, so
  it is full-bleed too.
- favicon-32.png: the browser tab.

Run it again after changing the picture; the PNGs are committed."""
import math
from pathlib import Path

from make_sprites import write_png

OUT = Path(__file__).resolve().parent.parent / "src" / "app" / "web" / "icons"

ORANGE = (1.0, 0.48, 0.24, 1.0)
NAVY = (0.12, 0.16, 0.27, 1.0)


def clamp01(v):
    return max(0.0, min(1.0, v))


def disc(x, y, cx, cy, r, px):
    """Coverage of a disc with a soft edge one output pixel wide (`px` grid units)."""
    return clamp01((r - math.hypot(x - cx, y - cy)) / px + 0.5)


def over(dst, src, coverage):
    a = src[3] * coverage
    return [src[0] * a + dst[0] * (1 - a), src[1] * a + dst[1] * (1 - a),
            src[2] * a + dst[2] * (1 - a), a + dst[3] * (1 - a)]


def picture(c, x, y, px):
    """The bomb, its highlight, its cap and the fuse's spark, on the 64-unit grid."""
    c = over(c, NAVY, disc(x, y, 29, 37, 17, px))
    c = over(c, (1, 1, 1, 0.35), disc(x, y, 23, 31, 5, px))
    if 35 < x < 45 and 15 < y < 24 and abs((x - 40) + (y - 19.5)) < 6:
        c = over(c, NAVY, 1)
    c = over(c, (1.0, 0.85, 0.25, 1), disc(x, y, 47, 13, 5, px))
    return over(c, (1, 1, 0.9, 1), disc(x, y, 47, 13, 2.2, px))


def icon(size, full_bleed):
    """RGBA bytes, rows from the top. Full bleed: an opaque square with the picture scaled into
    the maskable safe zone (its farthest point, the spark, 29 units from the centre, fits 0.4 of
    the width at 0.85)."""
    s = size / 64.0
    shrink = 0.85 if full_bleed else 1.0
    out = bytearray()
    for py in range(size):
        for pxl in range(size):
            x, y = (pxl + 0.5) / s, (py + 0.5) / s
            if full_bleed:
                c = list(ORANGE)
                # The picture's grid, scaled about the centre.
                x, y = 32 + (x - 32) / shrink, 32 + (y - 32) / shrink
            else:
                c = [0.0, 0.0, 0.0, 0.0]
                qx, qy = max(abs(x - 32) - 20, 0.0), max(abs(y - 32) - 20, 0.0)
                c = over(c, ORANGE, clamp01((10 - math.hypot(qx, qy)) * s + 0.5))
            c = picture(c, x, y, 1 / (s * shrink))
            a = max(c[3], 1e-6)
            out += bytes([round(clamp01(c[0] / a) * 255), round(clamp01(c[1] / a) * 255),
                          round(clamp01(c[2] / a) * 255), round(clamp01(c[3]) * 255)])
    return out


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name, size, full in [("favicon-32.png", 32, False), ("icon-192.png", 192, False),
                             ("icon-512.png", 512, False), ("maskable-192.png", 192, True),
                             ("maskable-512.png", 512, True), ("apple-touch-icon.png", 180, True)]:
        write_png(OUT / name, size, size, icon(size, full))
