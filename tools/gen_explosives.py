#!/usr/bin/env python3
"""Writes the explosives' content: the explosive barrel, the destructible building (a guard
hut), what each leaves when it blows up, and the air strike's jet; and gives the level
environments their barrels and huts (gen_levels.py asks explosives_group() for them).

    python3 tools/gen_explosives.py            # writes into content/
    python3 tools/gen_explosives.py --check    # fails when content/ differs from what it would write

A barrel stands just past the end of a low wall, on the line where the soldiers crouch behind
it, so a shot at the barrel catches the soldiers at that wall. A hut stands at the side of the
soldiers' ground, outside the area they wander in, so it never stands in a soldier's way.
Both are set up at level start by an explosive_spot, so each is made once, here. The collider
of each is on the object that carries on_barrel_explode: a shot tells the part it hit.
"""

import sys

import content_files

CONTENT = content_files.CONTENT

BARREL = "explosive_barrel"
BARREL_BLAST = "barrel_explosion"
HUT = "destructible_building"
HUT_COLLAPSE = "building_collapse"
JET = "air_strike_jet"

BEHIND_WALL = 1.2     # where the soldiers crouch behind a wall (level_cover.py)
PAST_WALL_END = 0.9   # a barrel's centre past the wall's end
HUT_SIZE = (5.0, 4.0, 5.0)

# Per level (by its environment's name): the walls a barrel stands beside, as (wall index,
# side: -1 the left end, +1 the right end), and the huts' x, z and turn about y.
PLACES = {
    "Level1Environment": {"barrels": [(0, -1), (2, 1), (4, 1), (6, -1)],
                          "huts": [(-47, 26, 10), (47, 30, -15)]},
    "Level2Environment": {"barrels": [(1, -1), (2, 1), (6, 1), (4, -1)],
                          "huts": [(-49, 16, 5), (49, 16, -5)]},
    "Level3Environment": {"barrels": [(1, -1), (3, 1), (5, -1), (11, -1), (12, 1)],
                          "huts": [(-51, 14, 8), (52, 16, -12)]},
    "Level4Environment": {"barrels": [(0, 1), (2, -1), (4, 1), (6, -1)],
                          "huts": [(-48, 24, 10), (48, 28, -15)]},
    "Level5Environment": {"barrels": [(0, -1), (2, 1), (4, 1), (6, -1)],
                          "huts": [(-47, 26, 10), (47, 30, -15)]},
}


def box(name, pos, scale, color, tag=None, collider=True, rotation=None, body=None):
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = pos
    if rotation:
        obj["rotation"] = rotation
    obj["scale"] = scale
    comps = [{"type": "MeshRenderer", "mesh": "box", "material": {"color": color}}]
    if collider:
        comps.append({"type": "BoxCollider"})
    if body:
        comps.append({"type": "Rigidbody", "mass": body})
    obj["components"] = comps
    return obj


def effect(name, pos, kind, size, **extra):
    return {"name": name, "position": pos,
            "components": [{"type": "BillboardEffect", "kind": kind, "size": size, **extra}]}


# ---- the barrel ----

def barrel():
    # Red drum with two dark hoops; the drum itself is what the shots hit.
    return {
        "name": "ExplosiveBarrel", "tag": "explosion_barrel",
        "components": [
            {"type": "on_barrel_explode", "destroy_prefab": [BARREL_BLAST], "is_building": False,
             "min_explode_distance": 6, "max_explode_distance": 10},
            # On the barrel itself: a shot tells the part it hit.
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.0, "center": [0, 0.5, 0]},
        ],
        "children": [
            {"name": "Drum", "position": [0, 0.5, 0], "scale": [0.7, 0.5, 0.7],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                             "material": {"color": "#b3261e"}}]},
            {"name": "HoopTop", "position": [0, 0.8, 0], "scale": [0.74, 0.04, 0.74],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                             "material": {"color": "#3a2a20"}}]},
            {"name": "HoopBottom", "position": [0, 0.2, 0], "scale": [0.74, 0.04, 0.74],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                             "material": {"color": "#3a2a20"}}]},
        ],
    }


def barrel_blast():
    # Made standing on its local z (a barrel's blast is turned -90 about x, z up). A fireball,
    # smoke, and the drum torn in pieces that fall.
    pieces = [
        box(f"Shard_{i}", pos, [0.35, 0.05, 0.45], "#8c1f18", rotation=rot, body=2)
        for i, (pos, rot) in enumerate([
            ([0.4, 0.2, 1.6], [30, 10, 0]), ([-0.5, -0.3, 2.0], [-20, 40, 10]),
            ([0.1, 0.5, 2.4], [60, -30, 20]), ([-0.2, 0.4, 1.2], [10, 80, -40])])
    ]
    return {
        "name": "BarrelExplosion",
        "children": [
            effect("Fireball", [0, 0, 1.5], "explosion", 5),
            effect("Smoke", [0, 0, 2.5], "smoke", 5),
            *pieces,
        ],
    }


# ---- the hut ----

def hut():
    w, h, d = HUT_SIZE
    wall = "#9c8f78"
    return {
        "name": "DestructibleBuilding", "tag": "explosion_barrel",
        "components": [
            {"type": "on_barrel_explode", "destroy_prefab": [HUT_COLLAPSE], "is_building": True,
             "min_explode_distance": 8, "max_explode_distance": 14},
            # One collider on the hut itself: a shot tells the part it hit.
            {"type": "BoxCollider", "center": [0, (h + 0.4) / 2, 0], "size": [w, h + 0.4, d]},
        ],
        "children": [
            box("Walls", [0, h / 2, 0], [w, h, d], wall, collider=False),
            box("Roof", [0, h + 0.2, 0], [w + 0.8, 0.4, d + 0.8], "#5e4a3a", collider=False),
            box("Door", [0, 1.1, -d / 2 - 0.03], [1.2, 2.2, 0.06], "#2a2420", collider=False),
            box("WindowLeft", [-1.5, 2.4, -d / 2 - 0.03], [0.9, 0.8, 0.06], "#1f2326",
                collider=False),
            box("WindowRight", [1.5, 2.4, -d / 2 - 0.03], [0.9, 0.8, 0.06], "#1f2326",
                collider=False),
            box("Sign", [0, h - 0.5, -d / 2 - 0.05], [2.2, 0.5, 0.06], "#c9a227", collider=False),
        ],
    }


def hut_collapse():
    # A heap where the hut stood, the walls and the roof falling onto it in slabs, fire and
    # smoke. The slabs start where the walls stood, tilted, and topple under gravity.
    w, h, d = HUT_SIZE
    wall, roof = "#9c8f78", "#5e4a3a"
    slabs = [
        box("SlabFront", [0, h / 2 + 0.2, -d / 2], [w, h, 0.4], wall, rotation=[-12, 0, 3],
            body=200),
        box("SlabBack", [0, h / 2 + 0.2, d / 2], [w, h, 0.4], wall, rotation=[10, 0, -4],
            body=200),
        box("SlabLeft", [-w / 2, h / 2 + 0.2, 0], [0.4, h, d - 1], wall, rotation=[0, 0, 14],
            body=200),
        box("SlabRight", [w / 2, h / 2 + 0.2, 0], [0.4, h, d - 1], wall, rotation=[3, 0, -10],
            body=200),
        box("RoofHalfA", [-1.2, h + 0.6, 0], [w / 2 + 0.4, 0.4, d + 0.8], roof,
            rotation=[0, 0, 20], body=150),
        box("RoofHalfB", [1.2, h + 0.9, 0.3], [w / 2 + 0.4, 0.4, d + 0.8], roof,
            rotation=[5, 0, -25], body=150),
    ]
    heap = [
        box("Heap", [0, 0.4, 0], [w - 0.5, 0.8, d - 0.5], "#7b705e", tag="wall"),
        box("HeapTop", [0.4, 0.95, -0.3], [w - 2, 0.5, d - 2.2], "#6b604f", tag="wall",
            rotation=[0, 20, 0]),
    ]
    return {
        "name": "BuildingCollapse",
        "children": [
            *heap,
            *slabs,
            effect("Blast", [0, 2, 0], "explosion", 12),
            effect("DustLeft", [-2, 1.5, -1], "smoke", 9),
            effect("DustRight", [2, 2.5, 1], "smoke", 10),
        ],
    }


# ---- the jet ----

def jet():
    # The jet object flies along the line through the player, so its model flies well ahead
    # of the player and above the field (60 units along the jet's right, 18 up), where the
    # player sees it cross the view. The model points along the jet's forward axis.
    grey, dark = "#7c858c", "#3d4348"
    return {
        "name": "AirStrikeJet",
        "components": [{"type": "air_strike_movement"}],
        "children": [{
            "name": "Model", "position": [60, 18, 0],
            "children": [
                box("Fuselage", [0, 0, 0], [1.6, 1.5, 13], grey, collider=False),
                box("Nose", [0, -0.1, 7.2], [1.0, 0.9, 1.6], dark, collider=False),
                box("Canopy", [0, 0.9, 3.5], [0.9, 0.6, 2.6], "#2b4a66", collider=False),
                box("Wings", [0, -0.2, -0.5], [13, 0.25, 3.2], grey, collider=False),
                box("TailPlane", [0, 0.1, -5.6], [5.5, 0.2, 1.6], grey, collider=False),
                box("Fin", [0, 1.6, -5.6], [0.25, 2.6, 1.8], dark, collider=False),
                effect("Exhaust", [0, 0, -7.4], "muzzle_flash", 2.5, loop=True),
                effect("Trail", [0, 0, -9], "smoke", 3, loop=True),
            ],
        }],
    }


# ---- the level environments' places ----

def spot(name, pos, prefab, turn=0):
    obj = {"name": name, "position": pos}
    if turn:
        obj["rotation"] = [0, turn, 0]
    obj["components"] = [{"type": "explosive_spot", "prefab": prefab}]
    return obj


def barrel_position(wall, side):
    x, y, z, length = wall
    return [round(x + side * (length / 2 + PAST_WALL_END), 2), y, round(z + BEHIND_WALL, 2)]


def explosives_group(level):
    """The level environment's barrels and huts, as one child of the environment."""
    places = PLACES.get(level["name"], {"barrels": [], "huts": []})
    children = [spot(f"BarrelSpot_{i}", barrel_position(level["cover_walls"][w], side), BARREL)
                for i, (w, side) in enumerate(places["barrels"])]
    children += [spot(f"HutSpot_{i}", [x, 0, z], HUT, turn)
                 for i, (x, z, turn) in enumerate(places["huts"])]
    return {"name": "Explosives", "children": children}


def outputs():
    templates = CONTENT / "templates"
    return {
        templates / f"{BARREL}.json": barrel(),
        templates / f"{BARREL_BLAST}.json": barrel_blast(),
        templates / f"{HUT}.json": hut(),
        templates / f"{HUT_COLLAPSE}.json": hut_collapse(),
        templates / f"{JET}.json": jet(),
    }


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
