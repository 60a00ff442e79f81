"""Where the soldiers of a level walk, hide and fire from, worked out from the level's layout.

Used by gen_levels.py. Every level gets:
  - wandering points on a staggered grid over its field, kept clear of obstacles;
  - a firing position behind each low wall (one per 3 units of wall) and behind each pillar,
    "behind" meaning on the far side along the player's line of sight, so a crouching soldier
    is covered; a pillar's position has a side point beside the pillar where the soldier
    steps out to fire;
  - per soldier spawn point: a patrol route and an attack spot, and on levels with active
    soldiers an attack spot that is reachable from every spawn point.

Patrolling and attacking soldiers walk straight lines, so every leg they take is checked
against the obstacles' footprints; every spot a soldier fires from is checked for a clear
view from the player. A layout that breaks a rule stops the generator with a message.
"""

import math

CLEARANCE = 0.8          # a soldier's radius and a little more, kept from every obstacle
WALL_HEIGHT = 1.4
WALL_DEPTH = 0.6
BEHIND_WALL = 1.2        # how far behind a low wall's centre line the soldier crouches
PILLAR_SIZE = 1.0        # pillars are square columns this wide
PILLAR_HEIGHT = 5.0
BEHIND_PILLAR = 1.3      # from the pillar's centre, along the player's line of sight
PILLAR_STEP_OUT = 2.0    # side point distance from the pillar's centre (1.5 beside its face)
TOWER_FOOTPRINT = 3.8    # a watch tower's legs and platform, for the walking checks
TOWER_HEIGHT = 9.0
EYE_HEIGHT = 1.6         # the player's camera above the player's feet
CROUCHED_HEAD = 1.0      # hidden behind cover; in view at an attack spot
STANDING_CHEST = 1.2     # must be in view where a soldier fires from
FIELD_DEPTH = 46         # the soldiers' places lie this far beyond the field's front at most


class Box:
    """An axis-aligned obstacle: x, y and z ranges."""

    def __init__(self, name, x0, x1, y0, y1, z0, z1):
        self.name = name
        self.lo = (x0, y0, z0)
        self.hi = (x1, y1, z1)

    def grown(self, margin):
        return Box(self.name, self.lo[0] - margin, self.hi[0] + margin, self.lo[1], self.hi[1],
                   self.lo[2] - margin, self.hi[2] + margin)

    def contains_xz(self, p, margin=0.0):
        return (self.lo[0] - margin <= p[0] <= self.hi[0] + margin and
                self.lo[2] - margin <= p[2] <= self.hi[2] + margin)


def centred_box(name, x, z, width, depth, height, y=0.0):
    return Box(name, x - width / 2, x + width / 2, y, y + height, z - depth / 2, z + depth / 2)


def segment_hits(a, b, box):
    """Whether the segment a-b passes through the box (slab test)."""
    return segment_entry(a, b, box) is not None


def segment_entry(a, b, box):
    """Where along a-b (0 to 1) the segment enters the box, or None when it misses it."""
    t0, t1 = 0.0, 1.0
    for k in range(3):
        d = b[k] - a[k]
        if abs(d) < 1e-9:
            if a[k] < box.lo[k] or a[k] > box.hi[k]:
                return None
            continue
        u = (box.lo[k] - a[k]) / d
        v = (box.hi[k] - a[k]) / d
        if u > v:
            u, v = v, u
        t0, t1 = max(t0, u), min(t1, v)
        if t0 > t1:
            return None
    return t0


def obstacles(level):
    """Everything a soldier cannot walk or see through."""
    boxes = []
    for i, (x, y, z, length) in enumerate(level["cover_walls"]):
        boxes.append(centred_box(f"CoverWall_{i}", x, z, length, WALL_DEPTH, WALL_HEIGHT, y))
    for i, (x, z) in enumerate(level["pillars"]):
        boxes.append(centred_box(f"Pillar_{i}", x, z, PILLAR_SIZE, PILLAR_SIZE, PILLAR_HEIGHT))
    for i, (x, y, z, w, h, d) in enumerate(level["buildings"]):
        boxes.append(centred_box(f"Building_{i}", x, z, w + 1, d + 1, h + 0.5, y))
    for i, (x, y, z) in enumerate(level["tower_sites"]):
        boxes.append(centred_box(f"TowerSite_{i}", x, z, TOWER_FOOTPRINT, TOWER_FOOTPRINT,
                                 TOWER_HEIGHT, y))
    px, py, pz = level["player_start"]
    if level.get("firing_point", True):
        boxes.append(centred_box("FiringPoint", px, pz, 6, 6, py))
    return boxes


def walk_clear(a, b, boxes):
    """A straight walk from a to b keeps CLEARANCE from every obstacle."""
    lo, hi = (a[0], 0.5, a[2]), (b[0], 0.5, b[2])
    return not any(segment_hits(lo, hi, box.grown(CLEARANCE)) for box in boxes)


def eye_of(level):
    # A level whose player does not stand still names the place its cover is laid out for.
    px, py, pz = level.get("cover_from", level["player_start"])
    return (px, py + EYE_HEIGHT, pz)


def blocking(eye, target, boxes):
    """The obstacle nearest the player's eye between it and the target (what a shot would
    hit), or None."""
    nearest, best = None, 2.0
    for box in boxes:
        if box.name == "FiringPoint":
            continue
        t = segment_entry(eye, target, box)
        if t is not None and t < best:
            nearest, best = box, t
    return nearest


def raised(p, h):
    return (p[0], p[1] + h, p[2])


def fail(level, message):
    raise SystemExit(f"{level['name']}: {message}")


def sight_direction(eye, x, z):
    dx, dz = x - eye[0], z - eye[2]
    n = math.hypot(dx, dz)
    return dx / n, dz / n


def r2(v):
    return round(v, 2)


def point3(x, z):
    return [r2(x), 0, r2(z)]


def wall_positions(level, boxes):
    """One crouching spot per 3 units of each low wall, on its far side."""
    eye = eye_of(level)
    spots = []
    for i, (x, _, z, length) in enumerate(level["cover_walls"]):
        n = max(1, int(length // 3))
        for k in range(n):
            along = x - length / 2 + length * (k + 0.5) / n
            dx, dz = sight_direction(eye, along, z)
            pos = point3(along + BEHIND_WALL * dx / dz, z + BEHIND_WALL)
            hider = blocking(eye, raised(pos, CROUCHED_HEAD), boxes)
            if hider is None or hider.name != f"CoverWall_{i}":
                fail(level, f"the spot {pos} behind CoverWall_{i} is not covered by it")
            seen = blocking(eye, raised(pos, STANDING_CHEST + 0.6), boxes)
            if seen is not None:
                fail(level, f"a soldier standing up at {pos} behind CoverWall_{i} is hidden "
                            f"by {seen.name}")
            spots.append(pos)
    return spots


def pillar_positions(level, boxes):
    """(hiding spot, side point) for each pillar: hidden behind it, stepping out beside it."""
    eye = eye_of(level)
    out = []
    for i, (x, z) in enumerate(level["pillars"]):
        dx, dz = sight_direction(eye, x, z)
        hide = point3(x + BEHIND_PILLAR * dx, z + BEHIND_PILLAR * dz)
        if getattr(blocking(eye, raised(hide, 1.5), boxes), "name", None) != f"Pillar_{i}":
            fail(level, f"the spot {hide} behind Pillar_{i} is not covered by it")
        # Step out towards the middle of the field first, else the other way.
        sides = [1, -1] if x <= 0 else [-1, 1]
        side = None
        for s in sides:
            cand = point3(x + s * PILLAR_STEP_OUT * dz - 0.3 * dx,
                          z - s * PILLAR_STEP_OUT * dx - 0.3 * dz)
            if (walk_clear(hide, cand, [b for b in boxes if b.name != f"Pillar_{i}"]) and
                    blocking(eye, raised(cand, STANDING_CHEST), boxes) is None):
                side = cand
                break
        if side is None:
            fail(level, f"Pillar_{i} has no side point in view of the player")
        out.append((hide, side))
    return out


def wander_points(level, boxes):
    """A staggered grid over the field, minus what lies too near an obstacle, out of the
    field's depth or out of the player's sight: the level's start-up soldiers stroll between
    these points in the open until the fight begins."""
    x0, x1, z0, z1 = level["wander_area"]
    step = level["wander_step"]
    eye = eye_of(level)
    front = level["front_z"]
    pts = []
    row = 0
    z = z0
    while z <= z1 + 1e-6:
        x = x0 + (step / 2 if row % 2 else 0)
        while x <= x1 + 1e-6:
            p = point3(x, z)
            if (not any(b.contains_xz(p, 2.0) for b in boxes) and
                    front - 1 <= z <= front + FIELD_DEPTH and
                    blocking(eye, raised(p, STANDING_CHEST), boxes) is None):
                pts.append(p)
            x += step
        z += step
        row += 1
    return pts


# Patrol loops around a spawn point (offsets in x, z), alternating a box and a triangle.
ROUTE_SHAPES = [
    [(-5, -3), (5, -3), (5, 3), (-5, 3)],
    [(-5, -3), (5, -3), (0, 4)],
]


def patrol_routes(level, boxes):
    routes = []
    for i, (sx, _, sz) in enumerate(level["spawn_points"]):
        shape = ROUTE_SHAPES[i % len(ROUTE_SHAPES)]
        route = [point3(sx + ox, sz + oz) for ox, oz in shape]
        legs = [(level["spawn_points"][i], route[0])] + [
            (route[k], route[(k + 1) % len(route)]) for k in range(len(route))]
        for a, b in legs:
            if not walk_clear(a, b, boxes):
                fail(level, f"the patrol route of spawn point {i} runs into an obstacle "
                            f"between {a} and {b}")
        routes.append(route)
    return routes


# Where to look for a spawn point's attack spot: ahead of it, towards the player.
ATTACK_OFFSETS = [(0, -14), (-4, -14), (4, -14), (0, -10), (-6, -10), (6, -10), (0, -18),
                  (0, -7), (-8, -7), (8, -7)]


def good_spot(level, boxes, spot, starts):
    eye = eye_of(level)
    return (not any(b.contains_xz(spot, 1.5) for b in boxes) and
            all(walk_clear(s, spot, boxes) for s in starts) and
            blocking(eye, raised(spot, CROUCHED_HEAD), boxes) is None)


def attack_spots(level, boxes, routes):
    """Per spawn point, the spot its patrolling soldier runs to, straight from anywhere on its
    route, and fires from in the open: in the player's view even while it crouches between
    attacks."""
    spots = []
    for i, (sx, _, sz) in enumerate(level["spawn_points"]):
        starts = [level["spawn_points"][i]] + routes[i]
        found = next((point3(sx + ox, sz + oz) for ox, oz in ATTACK_OFFSETS
                      if good_spot(level, boxes, point3(sx + ox, sz + oz), starts)), None)
        if found is None:
            fail(level, f"spawn point {i} has no attack spot with a clear run and view")
        spots.append(found)
    return spots


def active_spots(level, boxes):
    """Attack spots of soldiers placed as already active: such a soldier stands at any spawn
    point when the level is built and runs straight to the spot of its spawn id."""
    if not level.get("active_band_z"):
        return []
    band = level["active_band_z"]
    starts = level["spawn_points"]
    spots = []
    for i, (sx, _, _) in enumerate(starts):
        for dx in (0, -3, 3, -6, 6):
            spot = point3(sx * 0.7 + dx, band)
            if good_spot(level, boxes, spot, starts):
                spots.append(spot)
                break
        else:
            fail(level, f"no active soldiers' attack spot for spawn id {i}")
    return spots


def check_spawn_points(level, boxes):
    eye = eye_of(level)
    for i, p in enumerate(level["spawn_points"]):
        if any(b.contains_xz(p, 2.0) for b in boxes):
            fail(level, f"spawn point {i} is not on open ground")
        if (hider := blocking(eye, raised(p, STANDING_CHEST), boxes)) is not None:
            fail(level, f"spawn point {i} is out of the player's view behind {hider.name}")
    # A watch tower's soldier stands on its platform, about 6 units up.
    others = [b for b in boxes if not b.name.startswith("TowerSite_")]
    for i, p in enumerate(level["tower_sites"]):
        if blocking(eye, raised(p, 6 + STANDING_CHEST), others) is not None:
            fail(level, f"the soldier on a tower at site {i} is out of the player's view")


def check_depth(level, layout):
    """The level's range (how far the firing point stands from the field's front) holds for
    every place a soldier stands, walks or fires from."""
    front = level["front_z"]
    places = (level["spawn_points"] + level["tower_sites"] + layout["walls"] + layout["attack"] +
              layout["active"] + [p for r in layout["routes"] for p in r] +
              [p for pair in layout["pillars"] for p in pair])
    for p in places:
        if not front - 1 <= p[2] <= front + FIELD_DEPTH:
            fail(level, f"{p} lies outside the field, {front} to {front + FIELD_DEPTH} along z")


def cover_layout(level):
    """Everything gen_levels.py places for the level's soldiers, as plain positions."""
    boxes = obstacles(level)
    check_spawn_points(level, boxes)
    routes = patrol_routes(level, boxes)
    layout = {
        "wander": wander_points(level, boxes),
        "walls": wall_positions(level, boxes),
        "pillars": pillar_positions(level, boxes),
        "routes": routes,
        "attack": attack_spots(level, boxes, routes),
        "active": active_spots(level, boxes),
    }
    check_depth(level, layout)
    soldiers = level["waves"] * level["soldiers_per_wave"]
    positions = len(layout["walls"]) + len(layout["pillars"])
    # A point stays held by a soldier even after it dies, so a level needs more points than
    # navigating soldiers over the whole level, not just at once.
    if len(layout["wander"]) <= soldiers or positions <= soldiers:
        fail(level, f"{len(layout['wander'])} wandering points and {positions} firing "
                    f"positions for {soldiers} soldiers: add more")
    return layout
