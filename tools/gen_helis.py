#!/usr/bin/env python3
"""Writes the enemy helicopter, built from primitives like the soldiers, and its broken
pieces; gen_levels.py takes each level's helicopter route from here.

    python3 tools/gen_helis.py            # writes into content/templates/
    python3 tools/gen_helis.py --check    # fails when content/ differs from what it would write

The helicopter flies from the spawner's point straight to the first point of the level's
route (tag "heli_wandering_pos"), then round the route in a loop (its bird_movement_1, which
the approach switches on; it reveals no soldiers, the player's ride does that); its door gunner is a tower soldier riding in the doorway,
killed with it. The whole body is one box collider tagged "metal" on the root, where the
player's bullets and rockets find the helicopter's health.
"""

import math
import sys

import content_files

CONTENT = content_files.CONTENT
TEMPLATE = "heli_gunship"
BROKEN = "heli_gunship_broken"

ROUTE_SPEED = 8
ROUTE_TURN = 0.9
HULL, DARK, GLASS = "#4b5540", "#2b2f2a", "#6f8ea0"
RIDER = 5  # local id of the door gunner

# Route points per level (world positions), ahead of the player and within sight of the
# firing point; the first is where the approach ends. The gunship flies the loop at
# ROUTE_SPEED and turns toward each next point at ROUTE_TURN (the route follower's damping).
ROUTES = {
    "Level2Environment": [[-22, 26, 78], [22, 28, 82], [0, 30, 100]],
    "Level3Environment": [[-26, 30, 80], [26, 30, 84], [0, 32, 104]],
}


# Levels where the player rides a helicopter (tag "player_heli") round the field: it flies
# the level's "heli_wandering_pos" route anticlockwise seen from above, so the field stays on
# its left, where the player sits in the open door. Each set-out reveals the next group of
# soldiers standing in the field ("show_enemy" to the environment's Wave_manager). The ride
# is spotted at its first point (every soldier opens fire) and has fuel for `laps` rounds:
# at the last point it turns for home and the level is lost.
PLAYER_RIDES = {
    "Level5Environment": {
        "centre": [0, 40], "radius": 48, "height": 24, "points": 8, "speed": 6, "laps": 4,
        # Groups of standing soldiers, revealed one per set-out, in this order.
        "groups": [[[-18, 0, 30], [-12, 0, 33]],
                   [[16, 0, 24], [22, 0, 27]],
                   [[30, 0, 48], [24, 0, 52]],
                   [[-30, 0, 52], [-36, 0, 48]]],
    },
}
PLAYER_LAYER = 2  # the player's own layer: the ride's parts are drawn but never hit
SEAT = [-0.7, -1.2, 0.4]  # the player's feet in the ride, left of its centre line


def ride_points(ride):
    """The route's points, lap after lap, anticlockwise from just past the start (the
    circle's south)."""
    cx, cz = ride["centre"]
    n = ride["points"]
    out = []
    for k in range(1, n * ride["laps"] + 1):
        a = math.radians(-90 + 360 * k / n)
        out.append([round(cx + ride["radius"] * math.cos(a), 2), ride["height"],
                    round(cz + ride["radius"] * math.sin(a), 2)])
    return out


def ride_start(ride):
    """Where the ride is at level start: the circle's south, heading along +X."""
    cx, cz = ride["centre"]
    return [cx, ride["height"], cz - ride["radius"]]


def ride_seat(level_name):
    """The player's start point for a level with a ride: the seat, in the world, at level start
    (the ride faces +X, so its left is +Z)."""
    ride = PLAYER_RIDES[level_name]
    x, y, z = ride_start(ride)
    return [round(x + SEAT[2], 2), round(y + SEAT[1], 2), round(z - SEAT[0], 2)]


def rides(level):
    """Whether the player rides a helicopter in the level."""
    return level["name"] in PLAYER_RIDES


def player_heli(ride, start):
    """The helicopter the player rides: an open cabin, its rotors turning, nothing solid. It
    carries the player's start point at the seat, so the point goes where the player goes."""
    def shell(name, pos, scale, color):
        obj = part(name, pos, scale, color)
        obj["layer"] = PLAYER_LAYER
        return obj
    parts = [
        shell("Floor", [0, -1.3, 0], [2.6, 0.2, 5.0], DARK),
        shell("Roof", [0, 1.3, 0], [2.6, 0.2, 5.0], HULL),
        shell("RightWall", [1.25, 0, 0], [0.1, 2.6, 5.0], HULL),
        shell("DoorPostFront", [-1.25, 0, 1.9], [0.12, 2.6, 0.4], HULL),
        shell("DoorPostBack", [-1.25, 0, -1.9], [0.12, 2.6, 0.4], HULL),
        shell("Cockpit", [0, 0, 3.0], [2.4, 2.4, 1.0], GLASS),
        shell("Nose", [0, -0.3, 3.9], [2.0, 1.8, 0.8], HULL),
        shell("TailBoom", [0, 0.5, -5.0], [0.6, 0.6, 5.0], HULL),
        shell("TailFin", [0, 1.3, -7.3], [0.2, 1.6, 0.8], HULL),
        shell("SkidLeft", [-1.1, -1.9, 0], [0.12, 0.12, 4.5], DARK),
        shell("SkidRight", [1.1, -1.9, 0], [0.12, 0.12, 4.5], DARK),
        rotor("MainRotor", [0, 1.6, 0], [11.0, 0.08, 0.4], 1, 1080),
        rotor("TailRotor", [0.35, 1.3, -7.3], [0.06, 1.8, 0.2], 0, 1440),
        {**start, "position": SEAT},
    ]
    return {"name": "PlayerHeli", "tag": "player_heli", "position": ride_start(ride),
            "rotation": [0, 90, 0],
            "components": [{"type": "bird_movement_1", "damping": 0.9}],
            "children": parts}


def ride(ids, level, start):
    """For a level with a ride: the environment's objects (the ride with the player's start
    point `start`, its route, the hidden soldier groups) and the groups' ids for the
    Wave_manager; None for a level without."""
    r = PLAYER_RIDES.get(level["name"])
    if not r:
        return None
    points = ride_points(r)

    def giver(i):
        g = {"type": "speed_giver", "speed": r["speed"]}
        if i == 0:
            g["can_alert"] = True
        if i == len(points) - 1:
            g["can_fail_level"] = True
        return g
    route_obj = {"name": "RideRoute", "tag": "heli_wandering_pos",
                 "children": [{"name": f"RidePoint_{i}", "position": p, "components": [giver(i)]}
                              for i, p in enumerate(points)]}
    groups = []
    for g, soldiers in enumerate(r["groups"]):
        groups.append({"id": ids.take(), "name": f"RideWave_{g}", "active": False,
                       "children": [{"name": f"Soldier_{k}", "template": "soldier_tower",
                                     "position": at, "rotation": [0, 180, 0]}
                                    for k, at in enumerate(soldiers)]})
    return {"objects": [player_heli(r, start), route_obj, {"name": "RideWaves", "children": groups}],
            "waves": [{"ref": g["id"]} for g in groups]}


def part(name, pos, scale, color, mesh="box", rotation=None, **extra):
    obj = {"name": name, "position": pos, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}}]}
    if rotation:
        obj["rotation"] = rotation
    obj.update(extra)
    return obj


def rotor(name, pos, blade_scale, axis, speed):
    return {"name": name, "position": pos,
            "components": [{"type": "heli_rotor", "degrees_per_second": speed, "axis": axis}],
            "children": [part("Blade", [0, 0, 0], blade_scale, DARK),
                         part("Blade2", [0, 0, 0], blade_scale, DARK,
                              rotation=[0, 90, 0] if axis == 1 else [90, 0, 0])]}


def helicopter():
    return {
        "name": "Helicopter", "tag": "metal",
        "components": [
            {"type": "BoxCollider", "size": [2.6, 2.4, 12.0], "center": [0, 0, -1.8]},
            {"type": "heli_controller", "enemy_in_tower": [{"ref": RIDER}]},
            {"type": "heli_movement", "speed": 8},
            {"type": "bird_movement_1", "enabled": False, "chasing_speed": ROUTE_SPEED,
             "damping": ROUTE_TURN, "reveals_enemies": False},
            {"type": "Destructible", "broken": BROKEN, "explosion_force": 10,
             "explosion_radius": 12, "upwards_modifier": 1.5, "pieces_lifetime": 6},
        ],
        "children": [
            part("Fuselage", [0, 0, 0], [2.4, 2.2, 6.0], HULL),
            part("Cockpit", [0, -0.2, 3.4], [1.8, 1.6, 1.2], GLASS),
            part("TailBoom", [0, 0.4, -5.5], [0.6, 0.6, 5.0], HULL),
            part("TailFin", [0, 1.2, -7.8], [0.2, 1.6, 0.8], HULL),
            part("Mast", [0, 1.25, 0], [0.3, 0.3, 0.3], DARK),
            rotor("MainRotor", [0, 1.4, 0], [11.0, 0.08, 0.4], 1, 1080),
            rotor("TailRotor", [0.35, 1.2, -7.8], [0.06, 1.8, 0.2], 0, 1440),
            part("SkidLeft", [-1.0, -1.4, 0], [0.12, 0.12, 4.5], DARK),
            part("SkidRight", [1.0, -1.4, 0], [0.12, 0.12, 4.5], DARK),
            {"id": RIDER, "name": "DoorGunner", "template": "soldier_tower",
             "position": [1.0, -1.1, 0.8], "rotation": [0, 180, 0]},
        ],
    }


def broken():
    pieces = [
        ("FuselageFront", [0, 0, 1.5], [2.2, 2.0, 3.0], HULL),
        ("FuselageBack", [0, 0, -1.5], [2.2, 2.0, 3.0], HULL),
        ("Cockpit", [0, -0.2, 3.4], [1.6, 1.4, 1.1], GLASS),
        ("TailBoom", [0, 0.4, -5.5], [0.6, 0.6, 4.6], HULL),
        ("TailFin", [0, 1.2, -7.8], [0.2, 1.6, 0.8], HULL),
        ("RotorBlade", [-2.5, 1.4, 0], [5.0, 0.08, 0.4], DARK),
        ("RotorBlade2", [2.5, 1.4, 0], [5.0, 0.08, 0.4], DARK),
        ("Skid", [-1.0, -1.4, 0], [0.12, 0.12, 4.5], DARK),
    ]
    children = []
    for name, pos, scale, color in pieces:
        obj = part(name, pos, scale, color)
        obj["components"] += [{"type": "BoxCollider"},
                              {"type": "Rigidbody", "mass": 1, "angular_drag": 0.5}]
        children.append(obj)
    return {"name": "HelicopterWreck", "children": children}


def route(level):
    """The level's helicopter route as an environment child, or None for a level without one."""
    points = ROUTES.get(level["name"])
    if not level.get("helis") or not points:
        return None
    return {"name": "HeliRoute", "tag": "heli_wandering_pos",
            "children": [{"name": f"HeliRoutePoint_{i}", "position": p,
                          "components": [{"type": "speed_giver", "speed": ROUTE_SPEED}]}
                         for i, p in enumerate(points)]}


def outputs():
    templates = CONTENT / "templates"
    return {templates / f"{TEMPLATE}.json": helicopter(),
            templates / f"{BROKEN}.json": broken()}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
