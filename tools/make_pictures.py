#!/usr/bin/env python3
"""Makes the pictures the demo scene and the render tests read from content/pictures:

  sky_day.png     512x256 panoramas (equirectangular, centre column facing +Z): a
  sky_dusk.png    gradient with soft clouds, hills on the horizon and a darker ground
  sky_overcast.png  below - a blue day, an orange dusk glowing along the horizon, a grey
  sky_night.png   overcast, a dark night with stars; the levels' scenery picks one
  grass.png       64x64 tiling grass
  crate.png       64x64 wooden crate face
  hud_damage.png  128x80 white vignette, clear in the middle and opaque at the edges: the
                  HUD's damage flash tints it red and fades it
  hud_ring.png    128x128 white ring: the zoom dial, filled round as the zoom grows
  hud_dot.png     32x32 white disc: the zoom dial's knob
  hud_disc.png    128x128 white disc: the round fire and zoom buttons
  hud_scope.png   2048x512 the scope's dark surround: black but for a round hole as high as
                  the picture in its middle, with a soft rim shading into it; drawn as high
                  as the window, it leaves the hole round on any window from 4:3 to 4:1
  hud_dial.png    256x256 white ring: the zoom dial's track and fill, sharp when large
  hud_knob.png    64x64 white disc with a dark rim: the zoom dial's knob and the scope's
                  centre dot, which shows on bright sand and sky as on dark hills
  app_icon.png    256x256 the desktop icon (installed as sniper.png): a scope's view of a
                  dusk horizon, its reticle and a red dot

Deterministic (seeded), standard library only. Run from anywhere: python3 tools/make_pictures.py
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "pictures")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, *alpha = pixel(x, y)  # an optional fourth value is the alpha
            a = alpha[0] if alpha else 255
            rows += bytes((max(0, min(255, int(r))), max(0, min(255, int(g))),
                           max(0, min(255, int(b))), max(0, min(255, int(a)))))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class ValueNoise:
    """Smooth value noise on a lattice that wraps every `period` cells along x."""

    def __init__(self, seed, period):
        rnd = random.Random(seed)
        self.period = period
        self.table = [[rnd.random() for _ in range(64)] for _ in range(period)]

    def at(self, x, y):
        x0, y0 = math.floor(x), math.floor(y)
        tx, ty = x - x0, y - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

        def v(ix, iy):
            return self.table[ix % self.period][iy % 64]

        a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * tx
        b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * tx
        return a + (b - a) * ty

    def fbm(self, x, y, octaves=4):
        s, amp, f = 0.0, 0.5, 1.0
        for _ in range(octaves):
            s += amp * self.at(x * f, y * f)
            amp *= 0.5
            f *= 2
        return s


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# The level skies: top, horizon and ground colours, the hills' colour, the clouds' colour,
# how much of the sky they cover (the threshold: lower is more cloud) and their strongest
# share, a glow along the horizon (colour, height) and stars (count).
SKIES = {
    "sky_day": dict(top=(58, 104, 190), horizon=(186, 208, 232), ground=(92, 86, 74),
                    hill=(96, 118, 110), cloud=(250, 250, 252), threshold=0.48, cloud_max=0.85),
    "sky_dusk": dict(top=(52, 48, 104), horizon=(238, 146, 84), ground=(70, 52, 46),
                     hill=(62, 50, 58), cloud=(226, 120, 96), threshold=0.5, cloud_max=0.7,
                     glow=((255, 196, 110), 0.35)),
    "sky_overcast": dict(top=(118, 124, 132), horizon=(170, 174, 178), ground=(84, 84, 80),
                         hill=(92, 100, 96), cloud=(196, 198, 202), threshold=0.3, cloud_max=0.9),
    "sky_night": dict(top=(8, 12, 30), horizon=(36, 48, 78), ground=(20, 22, 26),
                      hill=(18, 24, 30), cloud=(54, 60, 80), threshold=0.55, cloud_max=0.6,
                      stars=420),
}


def sky(name, width=512, height=256, top=(), horizon=(), ground=(), hill=(), cloud=(),
        threshold=0.48, cloud_max=0.85, glow=None, stars=0):
    clouds = ValueNoise(7, 16)
    hills = ValueNoise(11, 32)
    rnd = random.Random(13)
    star_at = {(rnd.randrange(width), rnd.randrange(height // 2 - 20)): 0.4 + 0.6 * rnd.random()
               for _ in range(stars)}

    def pixel(x, y):
        u, v = x / width, y / height
        elevation = (0.5 - v) * math.pi
        hill_top = 0.035 + 0.05 * hills.fbm(u * 32, 3.0, 3)
        if elevation < 0:
            return lerp(horizon, ground, min(1.0, -elevation * 4))
        if elevation < hill_top:
            shade = 0.75 + 0.25 * elevation / hill_top
            return tuple(c * shade for c in hill)
        base = lerp(horizon, top, math.sqrt(min(1.0, elevation / (math.pi / 2))))
        if glow:
            base = lerp(base, glow[0], max(0.0, 1 - elevation / glow[1]) ** 2 * 0.8)
        if (x, y) in star_at:
            base = lerp(base, (255, 255, 240), star_at[(x, y)])
        c = clouds.fbm(u * 16, v * 24, 5)
        cover = max(0.0, (c - threshold) * 3.0) * min(1.0, elevation * 6)
        return lerp(base, cloud, min(cloud_max, cover))

    write_png(os.path.join(OUT, name + ".png"), width, height, pixel)


def grass(size=64):
    n = ValueNoise(3, 8)
    rnd = random.Random(5)
    speck = [[rnd.random() for _ in range(size)] for _ in range(size)]

    def pixel(x, y):
        t = n.fbm(x / size * 8, y / size * 8, 3)
        k = 0.8 + 0.35 * t + 0.1 * (speck[y][x] - 0.5)
        return (70 * k, 118 * k, 52 * k)

    write_png(os.path.join(OUT, "grass.png"), size, size, pixel)


def crate(size=64):
    def pixel(x, y):
        edge = x < 5 or y < 5 or x >= size - 5 or y >= size - 5
        diagonal = abs(x - y) < 4 or abs(x - (size - 1 - y)) < 4
        grain = 0.9 + 0.1 * math.sin(y * 0.9 + math.sin(x * 0.3) * 2)
        if edge or diagonal:
            return (120 * grain, 82 * grain, 44 * grain)
        return (176 * grain, 128 * grain, 74 * grain)

    write_png(os.path.join(OUT, "crate.png"), size, size, pixel)


def damage_vignette(width=128, height=80):
    def pixel(x, y):
        u = (x + 0.5) / width * 2 - 1
        v = (y + 0.5) / height * 2 - 1
        d = min(1.0, math.hypot(u, v) / math.sqrt(2))
        edge = max(0.0, (d - 0.45) / 0.55)
        return (255, 255, 255, 255 * edge ** 1.6)

    write_png(os.path.join(OUT, "hud_damage.png"), width, height, pixel)


def disc(name, size, inner):
    """A white disc (inner 0) or ring (inner: the hole's share of the radius), with a soft
    one-pixel edge."""
    def pixel(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        px = 2 / size  # one pixel, as a share of the radius
        outer_edge = min(1.0, max(0.0, (1 - r) / px))
        inner_edge = 1.0 if inner <= 0 else min(1.0, max(0.0, (r - inner) / px))
        return (255, 255, 255, 255 * outer_edge * inner_edge)

    write_png(os.path.join(OUT, name), size, size, pixel)


def scope_surround(width=2048, height=512):
    """Black round a hole whose edge is soft (a few pixels) and whose rim darkens inward, as
    the tube of a real scope does."""
    cx, cy = width / 2, height / 2
    radius = height / 2 * 0.95
    soft = 4.0
    rim = 0.16 * radius

    def pixel(x, y):
        r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        edge = min(1.0, max(0.0, (r - (radius - soft)) / soft))
        edge = edge * edge * (3 - 2 * edge)
        shade = max(0.0, (r - (radius - rim)) / rim) ** 2 * 0.55
        a = max(edge, shade)
        return (6, 7, 8, 255 * a)

    write_png(os.path.join(OUT, "hud_scope.png"), width, height, pixel)


def knob(size=64, rim=0.24):
    """A white disc with a dark rim (rim: its share of the radius), soft at both edges."""
    def pixel(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        px = 2 / size
        alpha = min(1.0, max(0.0, (1 - r) / px))
        inside = min(1.0, max(0.0, (1 - rim - r) / px))
        light = 255 * inside + 24 * (1 - inside)
        return (light, light, light, 255 * alpha * (0.85 + 0.15 * inside))

    write_png(os.path.join(OUT, "hud_knob.png"), size, size, pixel)


def app_icon(size=256):
    look = SKIES["sky_dusk"]
    hills = ValueNoise(11, 8)

    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        r = math.hypot(u, v)
        px = 2 / size
        alpha = 255 * min(1.0, max(0.0, (0.96 - r) / px))
        if r > 0.84:
            return (18, 18, 20, alpha)  # the scope's rim
        # Sky down to the horizon, then the hills' dark line and the ground.
        horizon = 0.22 + 0.12 * hills.at((u + 1) * 2, 0.5)
        if v < horizon:
            t = (v + 1) / (horizon + 1)
            color = lerp(look["top"], look["horizon"], t ** 1.6)
        else:
            color = lerp(look["ground"], (30, 24, 22), min(1.0, (v - horizon) * 2))
        # Vignette towards the rim, as through glass.
        shade = 1 - 0.45 * max(0.0, r - 0.55) / 0.3
        color = tuple(c * shade for c in color)
        line = 3 * px
        on_cross = (abs(u) < line / 2 or abs(v) < line / 2) and r > 0.12
        thick = (abs(u) < line * 1.6 or abs(v) < line * 1.6) and r > 0.55
        ticks = any(abs(abs(w) - m) < px * 1.5 and abs(o) < 0.05
                    for w, o in ((u, v), (v, u)) for m in (0.25, 0.4))
        if on_cross or thick or ticks:
            return (10, 10, 12, alpha)
        if r < 0.045:
            return (230, 40, 30, alpha)
        return (*color, alpha)

    write_png(os.path.join(OUT, "app_icon.png"), size, size, pixel)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for sky_name, look in SKIES.items():
        sky(sky_name, **look)
    grass()
    crate()
    damage_vignette()
    disc("hud_ring.png", 128, 0.72)
    disc("hud_dot.png", 32, 0)
    disc("hud_disc.png", 128, 0)
    disc("hud_dial.png", 256, 0.7)
    knob()
    scope_surround()
    app_icon()
    print("wrote", ", ".join(sorted(os.listdir(OUT))), "in", OUT)
