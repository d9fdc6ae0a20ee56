#!/usr/bin/env python3
"""Draws the sprites of the result screen, the settings panel and the other overlays into
assets/resources/UI/. White shapes are tinted by the Image colour in the scene; the two switch
pictures carry their own colours, since the switch swaps pictures rather than tints. Run it again
after changing a shape; the PNGs are committed."""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_sprites import OUT, write_png  # noqa: E402

SS = 4  # samples per pixel along each axis


def render(w, h, paint):
    """paint(x, y) -> (r, g, b, a) in 0..1 for a point in pixel units; supersampled."""
    px = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = paint(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [1, 1, 1]
            px += [int(c * 255 + 0.5) for c in rgb] + [int(a * 255 + 0.5)]
    return px


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return math.hypot(x - cx, y - cy) <= r


def in_polygon(x, y, pts):
    inside = False
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return inside


def near_segment(x, y, a, b, half):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half


WHITE = (1, 1, 1, 1)
NONE = (1, 1, 1, 0)


def white_if(f):
    return lambda x, y: WHITE if f(x, y) else NONE


def card(w, h, r):
    return render(w, h, white_if(lambda x, y: rounded_rect(x, y, 0, 0, w, h, r)))


def gear(size):
    c = size / 2
    def f(x, y):
        d = math.hypot(x - c, y - c)
        ang = math.atan2(y - c, x - c)
        tooth = (math.cos(ang * 8) > 0.25)
        outer = size * (0.46 if tooth else 0.36)
        return size * 0.15 < d <= outer
    return render(size, size, white_if(f))


def star(size, points=5, inner=0.45):
    c = size / 2
    pts = []
    for i in range(points * 2):
        rad = (size * 0.48) if i % 2 == 0 else (size * 0.48 * inner)
        a = math.pi / 2 + i * math.pi / points
        pts.append((c + rad * math.cos(a), c - rad * math.sin(a)))
    return render(size, size, white_if(lambda x, y: in_polygon(x, y, pts)))


def cross(size):
    a, b = size * 0.22, size * 0.78
    half = size * 0.07
    return render(size, size, white_if(lambda x, y: near_segment(x, y, (a, a), (b, b), half)
                                       or near_segment(x, y, (a, b), (b, a), half)))


def speaker(size):
    s = size
    body = [(s * 0.12, s * 0.38), (s * 0.28, s * 0.38), (s * 0.50, s * 0.18), (s * 0.50, s * 0.82),
            (s * 0.28, s * 0.62), (s * 0.12, s * 0.62)]
    def f(x, y):
        if in_polygon(x, y, body):
            return True
        d = math.hypot(x - s * 0.50, y - s * 0.50)
        ang = abs(math.atan2(y - s * 0.5, x - s * 0.5))
        if x > s * 0.56 and ang < 0.8:
            return abs(d - s * 0.2) < s * 0.045 or abs(d - s * 0.34) < s * 0.045
        return False
    return render(size, size, white_if(f))


def vibrate(size):
    s = size
    def f(x, y):
        outer = rounded_rect(x, y, s * 0.32, s * 0.12, s * 0.68, s * 0.88, s * 0.07)
        screen = rounded_rect(x, y, s * 0.38, s * 0.2, s * 0.62, s * 0.74, s * 0.02)
        if outer and not screen:
            return True
        for sx in (s * 0.2, s * 0.8):
            if abs(x - sx) < s * 0.035 and abs(y - s * 0.5) < s * 0.17:
                return True
        for sx in (s * 0.08, s * 0.92):
            if abs(x - sx) < s * 0.035 and abs(y - s * 0.5) < s * 0.1:
                return True
        return False
    return render(size, size, white_if(f))


def switch(w, h, on):
    track = (0.30, 0.80, 0.42) if on else (0.72, 0.75, 0.80)
    r = h / 2
    kr = r - h * 0.09
    kx = (w - r) if on else r
    def f(x, y):
        if math.hypot(x - kx, y - r) <= kr:
            return WHITE
        if rounded_rect(x, y, 0, 0, w, h, r):
            return track + (1,)
        return NONE
    return render(w, h, f)


def glow(size):
    c = size / 2
    def f(x, y):
        d = math.hypot(x - c, y - c) / c
        return (1, 1, 1, max(0.0, 1 - d) ** 1.6)
    return render(size, size, f)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "card.png", 300, 330, card(300, 330, 28))     # 900 x 990 result card
    write_png(OUT / "panel.png", 300, 260, card(300, 260, 28))    # 900 x 780 settings card
    write_png(OUT / "gear.png", 128, 128, gear(128))
    write_png(OUT / "star.png", 128, 128, star(128))
    write_png(OUT / "close.png", 96, 96, cross(96))
    write_png(OUT / "speaker.png", 128, 128, speaker(128))
    write_png(OUT / "vibrate.png", 128, 128, vibrate(128))
    write_png(OUT / "switch_on.png", 200, 100, switch(200, 100, True))
    write_png(OUT / "switch_off.png", 200, 100, switch(200, 100, False))
    write_png(OUT / "glow.png", 128, 128, glow(128))
