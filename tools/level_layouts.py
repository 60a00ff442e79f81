#!/usr/bin/env python3
"""The fields the levels are played on: their layouts (where the player stands, the spawn
points, cover, buildings, vehicle points) and their terrains (the colours of the ground and
buildings, and the scenery props round the field's edge). tools/levels.txt picks one layout
and one terrain per level; tools/level_table.py puts them together.

A layout may be played mirrored ("town~"): every x is negated, so the same field comes from
the other side, with its cover and sight lines as sound as the original's. Layouts name the
first level that used them ("source"): that level's helicopter route, humvee end points,
water, boat route, ride and barrel places (gen_helis.py, gen_humvees.py, gen_explosives.py)
serve every level on the layout; EXTRA_ROUTES gives a route to layouts whose first level had
no helicopter.
"""

import copy

# The field of each layout; x across the player's view, z away from the player.
LAYOUTS = {
    "town": {
        "player_start": [0, 6, -40],
        "rot_x_limits": [70, -70, 0], "rot_y_limits": [25, -35, 0],
        "spawn_points": [[-36, 0, 68], [-18, 0, 74], [0, 0, 78], [18, 0, 74], [36, 0, 68],
                         [-8, 0, 62]],
        "cover_walls": [[-24, 0, 30, 6], [-8, 0, 36, 5], [10, 0, 32, 6], [28, 0, 40, 5],
                        [0, 0, 52, 8], [-30, 0, 55, 4], [-16, 0, 46, 6], [20, 0, 56, 6]],
        "pillars": [[-36, 24], [-14, 20], [22, 20], [38, 28]],
        "buildings": [[-45, 0, 45, 10, 8, 12], [42, 0, 50, 12, 10, 10], [0, 0, 110, 20, 14, 10]],
        "wander_area": [-40, 40, 8, 62], "wander_step": 9,
        "humvee_spawns": [[-80, 0, 120], [80, 0, 120]],
        "heli_spawns": [[-60, 40, 150], [60, 40, 150]],
        "tower_sites": [],
    },
    "outpost": {
        "player_start": [0, 8, -45],
        "rot_x_limits": [80, -80, 0], "rot_y_limits": [25, -35, 0],
        "spawn_points": [[-40, 0, 62], [-20, 0, 70], [0, 0, 74], [20, 0, 70], [40, 0, 62],
                         [-10, 0, 58], [10, 0, 58]],
        "cover_walls": [[-30, 0, 28, 6], [-12, 0, 34, 6], [12, 0, 34, 6], [30, 0, 28, 6],
                        [-20, 0, 50, 5], [20, 0, 50, 5], [0, 0, 44, 9], [-40, 0, 16, 6],
                        [40, 0, 16, 6], [0, 0, 20, 9], [-36, 0, 40, 6], [36, 0, 40, 6]],
        "pillars": [[-20, 10], [20, 10], [-8, 27], [8, 27], [-28, 58], [28, 58], [-46, 26],
                    [46, 26]],
        "buildings": [[-50, 0, 40, 10, 12, 10], [50, 0, 40, 10, 12, 10], [-20, 0, 115, 16, 10, 12],
                      [24, 0, 118, 14, 16, 12]],
        "wander_area": [-44, 44, 6, 60], "wander_step": 8,
        "humvee_spawns": [[-90, 0, 110], [90, 0, 110]],
        "heli_spawns": [[0, 45, 160]],
        "tower_sites": [[-50, 0, 58], [50, 0, 58], [0, 0, 80]],
    },
    "compound": {
        "player_start": [0, 10, -50],
        "rot_x_limits": [90, -90, 0], "rot_y_limits": [25, -40, 0],
        "spawn_points": [[-45, 0, 58], [-30, 0, 66], [-15, 0, 70], [0, 0, 72], [15, 0, 70],
                         [30, 0, 66], [45, 0, 58]],
        "cover_walls": [[-35, 0, 25, 6], [-15, 0, 30, 6], [5, 0, 28, 6], [25, 0, 32, 6],
                        [-25, 0, 48, 5], [0, 0, 52, 8], [28, 0, 50, 5], [-40, 0, 14, 9],
                        [40, 0, 16, 9], [-10, 0, 12, 6], [15, 0, 14, 6], [-12, 0, 40, 9],
                        [14, 0, 40, 9], [40, 0, 30, 6], [-40, 0, 36, 6]],
        "pillars": [[-28, 38], [28, 41], [-4, 44], [-48, 20], [48, 22], [-22, 6], [24, 4],
                    [2, 20]],
        "buildings": [[-55, 0, 35, 12, 10, 12], [55, 0, 38, 12, 14, 12], [-30, 0, 120, 14, 18, 12],
                      [0, 0, 125, 18, 12, 14], [32, 0, 118, 14, 20, 12]],
        "wander_area": [-46, 46, 4, 56], "wander_step": 8,
        "active_band_z": 55.5,
        "humvee_spawns": [[-100, 0, 100], [100, 0, 100], [0, 0, 170]],
        "heli_spawns": [[-70, 50, 160], [70, 50, 160]],
        "tower_sites": [],
    },
    # A river runs across the foot of the firing tower; a patrol boat flees along it
    # (gen_humvees.py) and the level is lost if it gets away.
    "river": {
        "player_start": [0, 8, -45],
        "rot_x_limits": [80, -80, 0], "rot_y_limits": [25, -40, 0],
        "spawn_points": [[-36, 0, 70], [-18, 0, 76], [0, 0, 78], [18, 0, 76], [36, 0, 70],
                         [8, 0, 64]],
        "cover_walls": [[-26, 0, 28, 6], [-6, 0, 34, 5], [12, 0, 30, 6], [30, 0, 38, 5],
                        [2, 0, 50, 8], [-28, 0, 52, 4], [-14, 0, 44, 6], [22, 0, 54, 6]],
        "pillars": [[-38, 22], [-12, 18], [24, 18], [40, 26]],
        "buildings": [[-46, 0, 44, 10, 8, 12], [44, 0, 48, 12, 10, 10], [4, 0, 112, 20, 14, 10]],
        "wander_area": [-40, 40, 8, 62], "wander_step": 9,
        "humvee_spawns": [[-80, 0, 120], [80, 0, 120]],
        "heli_spawns": [[0, 45, 160]],
        "tower_sites": [],
    },
}

# The player rides a helicopter round the town's field (gen_helis.py PLAYER_RIDES) instead
# of standing on a tower; the look turns with the ride.
LAYOUTS["ride"] = {
    "player_start": None,  # the seat of the ride, worked out per level
    "firing_point": False, "cover_from": [0, 6, -40],
    "rot_x_limits": [-15, -165, -90], "rot_y_limits": [15, -70, 0],
    **{k: copy.deepcopy(v) for k, v in LAYOUTS["town"].items()
       if k not in ("player_start", "rot_x_limits", "rot_y_limits")},
    "heli_spawns": [[0, 45, 160]],
}

SOURCE = {"town": "Level1Environment", "outpost": "Level2Environment",
          "compound": "Level3Environment", "river": "Level4Environment",
          "ride": "Level5Environment"}

# Helicopter routes for layouts whose first level sent none: ahead of the firing point, high
# over the field and in sight within the look limits.
EXTRA_ROUTES = {
    "town": [[-20, 26, 80], [20, 28, 84], [0, 30, 100]],
    "river": [[-22, 26, 82], [22, 28, 86], [0, 30, 104]],
}

# Humvee end points for the later levels of a layout, where its first level's leave a
# stopped humvee behind a building from the firing point.
EXTRA_ENDS = {
    "town": [[-34, 0, 96], [34, 0, 96]],
    "river": [[-34, 0, 98], [34, 0, 98]],
}

# Layouts that cannot be mirrored: the boat runs along +X, the ride circles anticlockwise.
UNMIRRORED = {"river", "ride"}


def mirror_x(p):
    return [-p[0], *p[1:]]


def mirrored(layout):
    """The layout seen from the other side: every x negated, the yaw limits swapped."""
    m = copy.deepcopy(layout)
    for key in ("spawn_points", "humvee_spawns", "heli_spawns", "tower_sites", "pillars",
                "cover_walls", "buildings"):
        m[key] = [mirror_x(p) for p in m[key]]
    for key in ("player_start", "cover_from"):
        if m.get(key):
            m[key] = mirror_x(m[key])
    x0, x1, z0, z1 = m["wander_area"]
    m["wander_area"] = [-x1, -x0, z0, z1]
    big, small, start = m["rot_x_limits"]
    m["rot_x_limits"] = [-small, -big, -start]
    return m


def mirrored_barrels(barrels):
    """Barrel places are (wall index, end): a mirrored wall's left end is its right."""
    return [(w, -side) for w, side in barrels]


def mirrored_huts(huts):
    return [(-x, z, -turn) for x, z, turn in huts]


# ---- terrains: colours and the props round the field ---------------------------------------
# Props stand outside the played field (|x| > 104, or z > 140 off the field's middle), clear
# of every humvee's and helicopter's way; they are drawn and stop shots but are not on the
# navigation mesh's way. Desert keeps the bare look of the first levels.

TERRAINS = {
    "desert": {"ground": "#b9a77a", "ground_tag": "sand", "walls": "#a89f8c", "roof": "#6e5b4a",
               "props": "none"},
    "port": {"ground": "#8e8d86", "ground_tag": "wall", "walls": "#9c8f7c", "roof": "#4e5660",
             "props": "port"},
    "mountain": {"ground": "#8b8168", "ground_tag": "sand", "walls": "#8f8b80", "roof": "#5a5046",
                 "props": "mountain"},
    "forest": {"ground": "#5f7440", "ground_tag": "sand", "walls": "#8c7a5c", "roof": "#4a3b2a",
               "props": "forest"},
    "city": {"ground": "#4a4a4e", "ground_tag": "wall", "walls": "#7c7a78", "roof": "#3a3a3e",
             "props": "city"},
}


def prop(name, pos, scale, color, mesh="box", rotation=None):
    obj = {"name": name, "position": pos, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}},
                          {"type": "BoxCollider"}]}
    if rotation:
        obj["rotation"] = rotation
    return obj


def side_rows(step, z0=-20, z1=150):
    """(x, z) places along both sides of the field, every `step` units of z."""
    out = []
    z = z0
    while z <= z1:
        out += [(-118, z), (118, z)]
        z += step
    return out


def back_row(step):
    """(x, z) places along the far edge, leaving the middle free for the humvees' road."""
    return [(x, 160) for x in range(-110, 111, step) if abs(x) > 30]


def mountain_props():
    out = []
    for i, (x, z) in enumerate(side_rows(34)):
        h = 34 + (i * 13) % 24
        out.append(prop(f"Ridge_{i}", [x, h / 2 - 4, z], [22, h, 36], "#76705f",
                        rotation=[0, (i * 17) % 30 - 15, 0]))
    for i, (x, z) in enumerate(back_row(30)):
        out.append(prop(f"Peak_{i}", [x, 10, z + 6], [26, 26, 14], "#6c6656"))
    return out


def forest_props():
    out = []
    for i, (x, z) in enumerate(side_rows(12) + back_row(14)):
        jitter = (i * 7) % 9 - 4
        h = 9 + (i * 5) % 6
        out.append(prop(f"Trunk_{i}", [x + jitter, h / 2, z], [1.2, h, 1.2], "#4b3621",
                        mesh="cylinder"))
        out.append(prop(f"Crown_{i}", [x + jitter, h + 3, z], [7, 9, 7], "#2f4a22", mesh="cone"))
    return out


def port_props():
    out = []
    for i, (x, z) in enumerate(side_rows(20)):
        colour = ["#8c3b2e", "#2e5a8c", "#8c7a2e", "#3b6b45"][i % 4]
        stack = 1 + i % 3
        out.append(prop(f"Containers_{i}", [x, 1.3 * stack, z], [6, 2.6 * stack, 12], colour))
    for i, x in enumerate((-96, 96)):
        out.append(prop(f"CraneLeg_{i}", [x + (8 if x < 0 else -8), 14, 150], [2, 28, 2], "#c9a227"))
        out.append(prop(f"CraneJib_{i}", [x, 28, 150], [24, 1.6, 2], "#c9a227"))
    return out


def city_props():
    out = []
    for i, (x, z) in enumerate(side_rows(26) + back_row(24)):
        h = 30 + (i * 11) % 34
        out.append(prop(f"Tower_{i}", [x, h / 2, z], [18, h, 20], ["#5c5a58", "#4a4c52"][i % 2]))
        for k in range(2):  # a lit window band or two
            out.append({"name": f"Windows_{i}_{k}", "position": [x, h * (0.45 + 0.3 * k), z],
                        "scale": [18.2, 1.2, 20.2],
                        "components": [{"type": "MeshRenderer", "mesh": "box",
                                        "material": {"color": "#e8d27a"}}]})
    return out


PROPS = {"none": lambda: [], "port": port_props, "mountain": mountain_props,
         "forest": forest_props, "city": city_props}


def props(terrain):
    return PROPS[TERRAINS[terrain]["props"]]()
