#!/usr/bin/env python3
"""Pictures of the makers' other games: the full-screen promotions and the icons.

  content/pictures/promo_inst_fallback.png   640x400 full-screen promotion the scenes show
                                             before any has been downloaded
  content/pictures/promo_icon_fallback.png   128x128 icon for empty promotion slots

tools/promo_server.py draws the sample server's pictures with the same functions, one look
per game (a sky colour, hills, a scope reticle). Deterministic, standard library only
(make_pictures.write_png). Run: python3 tools/promo_pictures.py
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import OUT, write_png  # noqa: E402

# Sky top, sky horizon and ground per look.
LOOKS = [
    ((40, 80, 160), (220, 150, 90), (40, 50, 35)),
    ((20, 30, 70), (200, 90, 60), (30, 25, 30)),
    ((90, 140, 200), (210, 220, 230), (70, 90, 50)),
    ((60, 40, 90), (240, 170, 120), (60, 45, 40)),
    ((30, 90, 110), (180, 220, 210), (50, 70, 60)),
    ((110, 60, 40), (250, 200, 120), (90, 60, 40)),
    ((15, 20, 40), (80, 110, 160), (20, 25, 30)),
    ((70, 110, 70), (220, 230, 170), (60, 80, 40)),
]


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def interstitial(look, width=640, height=400):
    top, horizon, ground = LOOKS[look % len(LOOKS)]
    rnd = random.Random(look)
    phases = [rnd.uniform(0, 6.28) for _ in range(3)]
    cx, cy, radius = width * rnd.uniform(0.55, 0.7), height * 0.45, height * 0.28

    def pixel(x, y):
        hill = height * 0.62 + sum(math.sin(x / (60 + 40 * k) + phases[k]) * (14 - 4 * k) for k in range(3))
        if y > hill:
            c = mix(ground, (0, 0, 0), (y - hill) / (height - hill) * 0.6)
        else:
            c = mix(top, horizon, y / hill)
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) < 3 or (d < radius and (abs(x - cx) < 1.5 or abs(y - cy) < 1.5)):
            c = (20, 20, 20)
        elif d < radius:
            c = mix(c, (255, 255, 255), 0.12)
        if y > height - 70:
            c = mix(c, (0, 0, 0), 0.55)
        return c

    return width, height, pixel


def icon(look, size=128):
    top, horizon, _ = LOOKS[look % len(LOOKS)]
    c0, r = size / 2, size * 0.3

    def pixel(x, y):
        # A rounded square: transparent outside the corners.
        m = 18
        qx, qy = max(m - x, x - (size - 1 - m), 0), max(m - y, y - (size - 1 - m), 0)
        if qx * qx + qy * qy > m * m:
            return (0, 0, 0, 0)
        c = mix(top, horizon, y / size)
        d = math.hypot(x - c0, y - c0)
        if abs(d - r) < 3 or (d < r and (abs(x - c0) < 2 or abs(y - c0) < 2)):
            c = (240, 240, 240)
        return c

    return size, size, pixel


def write(path, picture):
    width, height, pixel = picture
    write_png(path, width, height, pixel)


def main():
    write(os.path.join(OUT, "promo_inst_fallback.png"), interstitial(0))
    write(os.path.join(OUT, "promo_icon_fallback.png"), icon(7))
    print("wrote promo_inst_fallback.png, promo_icon_fallback.png in", OUT)


if __name__ == "__main__":
    main()
