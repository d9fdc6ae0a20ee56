#!/usr/bin/env python3
"""Draws the sprites of the HUD, the hints, the guide and the shop's look pictures into
assets/resources/UI/, in one language: flat low-poly shapes, navy glass bars with a light rim,
white cards, and a dark outline where a shape lies over the road. Each sprite is drawn at the size
it has on a 1080-wide screen, so it stays sharp from small windows to big phones. Shapes that the
scene tints are white (shaded in greys where a facet should read darker); the others carry their
own colours. Run it again after changing a shape; the PNGs are committed.

    tools/make_hud_sprites.py [NAME...]   (default: every sprite)
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_sprites import OUT, write_png  # noqa: E402
from make_screen_sprites import in_polygon, near_segment, render, rounded_rect  # noqa: E402

NAVY = (0.063, 0.094, 0.173)
INK = (0.118, 0.165, 0.267)  # the dark of the game's text
NONE = (1, 1, 1, 0)


def over(top, bottom):
    """Colour `top` (r, g, b, a) laid over `bottom`."""
    a = top[3] + bottom[3] * (1 - top[3])
    if a <= 0:
        return NONE
    return tuple((top[i] * top[3] + bottom[i] * bottom[3] * (1 - top[3])) / a for i in range(3)) + (a,)


def capsule(x, y, x0, y0, x1, y1):
    return rounded_rect(x, y, x0, y0, x1, y1, min(x1 - x0, y1 - y0) / 2)


def glass_bar(w, h, rim=3.0):
    """The HUD's navy glass capsule with a light rim: the money box, the fever bar, round buttons."""
    def f(x, y):
        if not capsule(x, y, 0, 0, w, h):
            return NONE
        if not capsule(x, y, rim, rim, w - rim, h - rim):
            return (1, 1, 1, 0.35)
        shine = 0.06 if y < h * 0.45 else 0.0  # a lighter upper half, as glass
        return (NAVY[0] + shine, NAVY[1] + shine, NAVY[2] + shine, 0.62)
    return render(w, h, f)


def card(w, h, r):
    return render(w, h, lambda x, y: (1, 1, 1, 1) if rounded_rect(x, y, 0, 0, w, h, r) else NONE)


def ring(w, h, thick):
    """A gold capsule outline edged in the text's dark, so it reads on the white cards and on the
    dimmed road alike: the keyboard and gamepad focus."""
    edge = thick * 0.3

    def f(x, y):
        outer = capsule(x, y, 0, 0, w, h)
        inner = capsule(x, y, thick, thick, w - thick, h - thick)
        if not outer or inner:
            return NONE
        core = capsule(x, y, edge, edge, w - edge, h - edge) and \
            not capsule(x, y, thick - edge, thick - edge, w - thick + edge, h - thick + edge)
        return (1, 0.76, 0.18, 1) if core else INK + (1,)
    return render(w, h, f)


def track(w, h):
    """The drag hint's track: a bar with an arrow head at each end."""
    mid = h / 2
    head = h * 1.1

    def f(x, y):
        bar = capsule(x, y, head * 0.8, mid - h * 0.14, w - head * 0.8, mid + h * 0.14)
        left = in_polygon(x, y, [(0, mid), (head, 0), (head, h)])
        right = in_polygon(x, y, [(w, mid), (w - head, 0), (w - head, h)])
        return (1, 1, 1, 1) if bar or left or right else NONE
    return render(w, h, f)


def hand(size, taps):
    """A pointing hand, index finger up, white with the text's dark outline; `taps` adds the two
    short strokes of a tap above the fingertip."""
    s = size / 160.0
    finger = ((70 * s, 28 * s), (70 * s, 92 * s), 15 * s)
    knuckles = [((92 * s, 84 * s), (92 * s, 108 * s), 14 * s), ((112 * s, 92 * s), (112 * s, 112 * s), 13 * s),
                ((130 * s, 100 * s), (130 * s, 116 * s), 12 * s)]
    thumb = ((40 * s, 104 * s), (58 * s, 122 * s), 13 * s)
    palm = (52 * s, 88 * s, 140 * s, 150 * s, 22 * s)

    def body(x, y, grow):
        if near_segment(x, y, finger[0], finger[1], finger[2] + grow):
            return True
        if any(near_segment(x, y, a, b, r + grow) for a, b, r in knuckles):
            return True
        if near_segment(x, y, thumb[0], thumb[1], thumb[2] + grow):
            return True
        x0, y0, x1, y1, r = palm
        return rounded_rect(x, y, x0 - grow, y0 - grow, x1 + grow, y1 + grow, r + grow)

    outline = 5 * s

    def f(x, y):
        if body(x, y, 0):
            return (1, 1, 1, 1)
        if body(x, y, outline):
            return INK + (1,)
        if taps:
            for a, b in (((46 * s, 22 * s), (34 * s, 8 * s)), ((94 * s, 22 * s), (106 * s, 8 * s)),
                         ((70 * s, 6 * s), (70 * s, -8 * s))):
                if near_segment(x, y, a, b, 4 * s):
                    return (1, 1, 1, 1)
        return NONE
    return render(size, size, f)


# ---- the looks, in layers tinted by the look's three colours ------------------------------------

def runner_layer(w, h, part):
    """The runner in its outfit, seen from the front, in four layers drawn on the same canvas:
    'skin' (own colours: face, hands, shoes), 'shirt', 'trousers' and 'cap' (white, shaded)."""
    k = h / 200.0  # the figure is 160 x 200, scaled to the height and centred across
    dx = (w - 160 * k) / 2

    def P(pts):
        return [(px * k + dx, py * k) for px, py in pts]

    torso = P([(52, 72), (108, 72), (114, 128), (46, 128)])
    arm_l = P([(52, 74), (40, 80), (30, 126), (42, 128), (52, 96)])
    arm_r = P([(108, 74), (120, 80), (130, 126), (118, 128), (108, 96)])
    leg_l = P([(48, 126), (79, 126), (76, 182), (56, 182)])
    leg_r = P([(81, 126), (112, 126), (104, 182), (84, 182)])
    cap = P([(56, 30), (62, 16), (80, 10), (98, 16), (104, 30), (122, 34), (118, 40), (56, 38)])
    head_c, head_r = (80 * k + dx, 40 * k), 22 * k

    def skin(x, y):
        if math.hypot(x - head_c[0], y - head_c[1]) <= head_r:
            return (0.97, 0.78, 0.62, 1) if x < head_c[0] + 8 * k else (0.88, 0.68, 0.53, 1)
        for hx in (36, 124):
            if math.hypot(x - hx * k - dx, y - 132 * k) <= 8 * k:
                return (0.97, 0.78, 0.62, 1)
        if rounded_rect(x, y, 52 * k + dx, 180 * k, 78 * k + dx, 192 * k, 4 * k) or \
                rounded_rect(x, y, 82 * k + dx, 180 * k, 108 * k + dx, 192 * k, 4 * k):
            return (0.95, 0.95, 0.97, 1)
        return NONE

    def shirt(x, y):
        if in_polygon(x, y, torso):
            return (1, 1, 1, 1) if x < 84 * k + dx else (0.86, 0.86, 0.86, 1)
        if in_polygon(x, y, arm_l):
            return (0.93, 0.93, 0.93, 1)
        if in_polygon(x, y, arm_r):
            return (0.8, 0.8, 0.8, 1)
        return NONE

    def trousers(x, y):
        if in_polygon(x, y, leg_l):
            return (1, 1, 1, 1)
        if in_polygon(x, y, leg_r):
            return (0.84, 0.84, 0.84, 1)
        return NONE

    def capf(x, y):
        if in_polygon(x, y, cap):
            return (1, 1, 1, 1) if y < 30 * k else (0.82, 0.82, 0.82, 1)
        return NONE

    return render(w, h, {"skin": skin, "shirt": shirt, "trousers": trousers, "cap": capf}[part])


def bomb_layer(size, part):
    """A low-poly bomb in layers: 'shell' (white, faceted), 'band' (white), 'spark' (white) and
    'fuse' (own colours: the cap and the cord)."""
    s = size / 160.0
    c, r = (80 * s, 96 * s), 56 * s
    facets = 10

    def facet_shade(x, y):
        a = math.atan2(y - c[1], x - c[0])
        i = int(((a + math.pi) / (2 * math.pi)) * facets) % facets
        centre = -math.pi + (i + 0.5) * 2 * math.pi / facets
        light = math.cos(centre - math.radians(-135))  # lit from the top left
        return 0.74 + 0.26 * (light + 1) / 2

    def inside(x, y):
        # a decagon: the low-poly ball
        a = math.atan2(y - c[1], x - c[0])
        step = 2 * math.pi / facets
        k = math.floor((a + math.pi) / step)
        a0 = -math.pi + k * step
        p0 = (c[0] + r * math.cos(a0), c[1] + r * math.sin(a0))
        p1 = (c[0] + r * math.cos(a0 + step), c[1] + r * math.sin(a0 + step))
        return in_polygon(x, y, [c, p0, p1])

    def shell(x, y):
        if not inside(x, y):
            return NONE
        v = facet_shade(x, y)
        if math.hypot(x - (c[0] - 20 * s), y - (c[1] - 22 * s)) < 9 * s:
            v = 1.0
        return (v, v, v, 1)

    def band(x, y):
        if inside(x, y) and abs(y - c[1]) < 11 * s:
            v = facet_shade(x, y) + 0.1
            return (min(v, 1), min(v, 1), min(v, 1), 1)
        return NONE

    def fuse(x, y):
        if rounded_rect(x, y, 66 * s, 30 * s, 94 * s, 46 * s, 3 * s):
            return (0.62, 0.64, 0.7, 1)
        if near_segment(x, y, (80 * s, 30 * s), (88 * s, 18 * s), 3.2 * s):
            return (0.45, 0.35, 0.25, 1)
        return NONE

    def spark(x, y):
        cx, cy = 92 * s, 12 * s
        d = math.hypot(x - cx, y - cy)
        a = math.atan2(y - cy, x - cx)
        reach = (11 if math.cos(a * 4) > 0.3 else 6) * s
        return (1, 1, 1, 1) if d < reach else NONE

    return render(size, size, {"shell": shell, "band": band, "fuse": fuse, "spark": spark}[part])


def bomb_icon(size):
    """The classic bomb in its own colours, for the fever bar and the guide."""
    layers = [(bomb_layer(size, "shell"), (0.19, 0.2, 0.29)), (bomb_layer(size, "band"), (1, 0.29, 0.24)),
              (bomb_layer(size, "fuse"), None), (bomb_layer(size, "spark"), (1, 0.88, 0.3))]
    out = [0] * (size * size * 4)
    for px, tint in layers:
        for i in range(0, len(px), 4):
            a = px[i + 3] / 255
            if a <= 0:
                continue
            col = [px[i + k] / 255 * (tint[k] if tint else 1) for k in range(3)]
            below = tuple(out[i + k] / 255 for k in range(3)) + (out[i + 3] / 255,)
            mixed = over(tuple(col) + (a,), below)
            out[i:i + 4] = [int(v * 255 + 0.5) for v in mixed]
    return out


def wall_icon(size):
    """A wall of green boxes, one knocked out."""
    s = size / 128.0
    boxes = [(14, 66, 48, 100), (50, 66, 84, 100), (86, 66, 120, 100), (14, 30, 48, 64), (86, 30, 120, 64)]

    def f(x, y):
        for x0, y0, x1, y1 in boxes:
            if rounded_rect(x, y, x0 * s, y0 * s, x1 * s, y1 * s, 3 * s):
                top = y < (y0 + 8) * s
                return (0.36, 0.78, 0.46, 1) if top else (0.22, 0.62, 0.35, 1)
        if 10 * s < x < 124 * s and 100 * s < y < 108 * s:
            return (0.55, 0.58, 0.66, 1)
        return NONE
    return render(size, size, f)


def flame_icon(size):
    """Fever: an orange flame with a yellow heart."""
    s = size / 128.0

    def flame(x, y, k):
        # a drop shape: a circle at the bottom drawn up into a point
        cx, cy, r = 64 * s, 82 * s, 34 * s * k
        if y >= cy:
            return math.hypot(x - cx, y - cy) <= r
        top = cy - r * 2.6
        if y < top:
            return False
        t = (cy - y) / (cy - top)
        half = r * (1 - t) ** 0.8 * (1 + 0.35 * math.sin(t * math.pi))
        return abs(x - cx + 8 * s * t * t) <= half

    def f(x, y):
        if flame(x, y, 0.55):
            return (1, 0.9, 0.3, 1)
        if flame(x, y, 1.0):
            return (1, 0.45, 0.15, 1)
        return NONE
    return render(size, size, f)


def glass_icon(size):
    """A glass pane with a crack, over a small chest."""
    s = size / 128.0
    cracks = [((64, 40), (52, 22)), ((64, 40), (80, 26)), ((64, 40), (46, 52)), ((64, 40), (84, 58))]

    def f(x, y):
        if rounded_rect(x, y, 38 * s, 84 * s, 90 * s, 116 * s, 4 * s):
            return (0.95, 0.75, 0.2, 1) if abs(x - 64 * s) < 4 * s or y < 92 * s else (0.6, 0.38, 0.18, 1)
        if rounded_rect(x, y, 24 * s, 10 * s, 104 * s, 76 * s, 5 * s):
            if any(near_segment(x, y, (a[0] * s, a[1] * s), (b[0] * s, b[1] * s), 2 * s) for a, b in cracks):
                return (1, 1, 1, 1)
            rim = not rounded_rect(x, y, 29 * s, 15 * s, 99 * s, 71 * s, 3 * s)
            return (0.85, 0.95, 1, 1) if rim else (0.55, 0.85, 1, 0.75)
        return NONE
    return render(size, size, f)


SPRITES = {
    "money": lambda: (330, 96, glass_bar(330, 96)),
    "round": lambda: (110, 110, glass_bar(110, 110, rim=3.5)),
    "fever_bar": lambda: (490, 40, glass_bar(490, 40, rim=2.5)),
    "fever_fill": lambda: (480, 30, render(480, 30, lambda x, y: (1, 1, 1, 1) if capsule(x, y, 0, 0, 480, 30) else NONE)),
    "tip": lambda: (960, 200, card(960, 200, 44)),
    "hint": lambda: (900, 180, card(900, 180, 44)),
    "focus": lambda: (600, 200, ring(600, 200, 12)),
    "track": lambda: (560, 48, track(560, 48)),
    "hand": lambda: (160, 160, hand(160, False)),
    "hand_tap": lambda: (180, 180, hand(180, True)),
    "bomb_icon": lambda: (128, 128, bomb_icon(128)),
    "wall_icon": lambda: (128, 128, wall_icon(128)),
    "fever_icon": lambda: (128, 128, flame_icon(128)),
    "glass_icon": lambda: (128, 128, glass_icon(128)),
    "look_runner_skin": lambda: (160, 160, runner_layer(160, 160, "skin")),
    "look_runner_shirt": lambda: (160, 160, runner_layer(160, 160, "shirt")),
    "look_runner_trousers": lambda: (160, 160, runner_layer(160, 160, "trousers")),
    "look_runner_cap": lambda: (160, 160, runner_layer(160, 160, "cap")),
    "look_bomb_shell": lambda: (160, 160, bomb_layer(160, "shell")),
    "look_bomb_band": lambda: (160, 160, bomb_layer(160, "band")),
    "look_bomb_fuse": lambda: (160, 160, bomb_layer(160, "fuse")),
    "look_bomb_spark": lambda: (160, 160, bomb_layer(160, "spark")),
}

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name in sys.argv[1:] or SPRITES:
        w, h, px = SPRITES[name]()
        write_png(OUT / f"{name}.png", w, h, px)
