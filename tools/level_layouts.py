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

# The field of each layout; x across the player's view, z away from the player. front_z is
# the field's front: a level's range (tools/levels.txt) puts the firing point that far short
# of it, and the soldiers' places lie within level_cover.FIELD_DEPTH beyond it. The layouts
# are laid out so that their cover rules (level_cover.py) hold from range 25 to 90; the pillars
# stand where nothing a soldier fires from lies behind them from any of those firing points.
LAYOUTS = {
    "town": {
        "player_start": [0, 6, -40], "front_z": 30,
        "rot_x_limits": [70, -70, 0], "rot_y_limits": [25, -35, 0],
        "spawn_points": [[-36, 0, 62], [-18, 0, 62], [0, 0, 62], [18, 0, 62], [36, 0, 60],
                         [-8, 0, 58]],
        "cover_walls": [[10, 0, 32, 6], [-8, 0, 36, 5], [-24, 0, 30, 6], [28, 0, 40, 5],
                        [-16, 0, 46, 6], [-27, 0, 54, 4], [23, 0, 54, 6], [0, 0, 52, 8]],
        "pillars": [[-38, 30], [-4, 44], [9, 44], [38, 34]],
        "buildings": [[-48, 0, 45, 10, 8, 12], [48, 0, 50, 12, 10, 10], [0, 0, 110, 20, 14, 10]],
        "wander_area": [-40, 40, 26, 60], "wander_step": 8,
        "humvee_spawns": [[-80, 0, 120], [80, 0, 120]],
        "heli_spawns": [[-60, 40, 150], [60, 40, 150]],
        "tower_sites": [],
    },
    "outpost": {
        "player_start": [0, 8, -45], "front_z": 16,
        "rot_x_limits": [80, -80, 0], "rot_y_limits": [25, -35, 0],
        "spawn_points": [[-34, 0, 54], [-16, 0, 56], [0, 0, 50], [16, 0, 56], [34, 0, 54],
                         [-8, 0, 48], [8, 0, 48]],
        "cover_walls": [[-30, 0, 24, 6], [-12, 0, 30, 6], [12, 0, 30, 6], [30, 0, 24, 6],
                        [-20, 0, 42, 5], [20, 0, 42, 5], [0, 0, 38, 9], [-38, 0, 16, 6],
                        [38, 0, 16, 6], [0, 0, 18, 9], [-34, 0, 34, 6], [34, 0, 34, 6]],
        "pillars": [[-40, 47], [40, 47], [-8, 25], [8, 25], [-26, 46], [26, 46], [-44, 26],
                    [44, 26]],
        "buildings": [[-50, 0, 40, 10, 12, 10], [50, 0, 40, 10, 12, 10], [-20, 0, 115, 16, 10, 12],
                      [24, 0, 118, 14, 16, 12]],
        "wander_area": [-40, 40, 12, 54], "wander_step": 7,
        "humvee_spawns": [[-90, 0, 110], [90, 0, 110]],
        "heli_spawns": [[0, 45, 160]],
        "tower_sites": [[-42, 0, 40], [42, 0, 40], [0, 0, 58]],
    },
    "compound": {
        "player_start": [0, 10, -50], "front_z": 8,
        "rot_x_limits": [90, -90, 0], "rot_y_limits": [25, -40, 0],
        "spawn_points": [[-42, 0, 40], [-28, 0, 44], [-14, 0, 46], [0, 0, 47], [14, 0, 46],
                         [28, 0, 44], [42, 0, 40]],
        "cover_walls": [[-35, 0, 19, 6], [5, 0, 21, 6], [-15, 0, 22, 6], [-25, 0, 32, 5],
                        [25, 0, 23, 6], [28, 0, 33, 5], [0, 0, 34, 8], [-40, 0, 13, 9],
                        [40, 0, 14, 9], [-10, 0, 12, 6], [14, 0, 27, 9], [15, 0, 13, 6],
                        [-12, 0, 27, 9], [40, 0, 22, 6], [-40, 0, 25, 6]],
        "pillars": [[-19, 30], [28, 28], [-4, 30], [-48, 16], [48, 18], [-22, 9], [24, 8]],
        "buildings": [[-55, 0, 35, 12, 10, 12], [55, 0, 38, 12, 14, 12], [-30, 0, 120, 14, 18, 12],
                      [0, 0, 125, 18, 12, 14], [32, 0, 118, 14, 20, 12]],
        "wander_area": [-46, 46, 8, 44], "wander_step": 7,
        "active_band_z": 38.5,
        "humvee_spawns": [[-100, 0, 100], [100, 0, 100], [0, 0, 170]],
        "heli_spawns": [[-70, 50, 160], [70, 50, 160]],
        "tower_sites": [],
    },
    # A river runs across the foot of the firing tower; a patrol boat flees along it
    # (gen_humvees.py) and the level is lost if it gets away.
    "river": {
        "player_start": [0, 8, -45], "front_z": -4,
        "rot_x_limits": [80, -80, 0], "rot_y_limits": [25, -40, 0],
        "spawn_points": [[-34, 0, 32], [-18, 0, 36], [0, 0, 36], [18, 0, 36], [34, 0, 32],
                         [8, 0, 30]],
        "cover_walls": [[-26, 0, -4, 6], [-6, 0, 2, 5], [12, 0, -2, 6], [30, 0, 6, 5],
                        [2, 0, 18, 8], [-28, 0, 20, 4], [-14, 0, 12, 6], [22, 0, 22, 6]],
        "pillars": [[-38, 14], [-12, 26], [28, 24], [40, 20]],
        "buildings": [[-46, 0, 44, 10, 8, 12], [50, 0, 50, 12, 10, 10], [4, 0, 112, 20, 14, 10]],
        "wander_area": [-40, 40, -4, 36], "wander_step": 8,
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
