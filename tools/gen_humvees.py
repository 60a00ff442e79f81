#!/usr/bin/env python3
"""Writes the enemy vehicles that drive or sail: the humvee with its mounted gun, its wreck,
and the boat that follows a level's "boat_wandering_pos" route. gen_levels.py takes each
level's humvee end points (and a boat route, for a level with water) from here.

    python3 tools/gen_humvees.py            # writes into content/templates/
    python3 tools/gen_humvees.py --check    # fails when content/ differs from what it would write

All models are unit primitives scaled into place; a humvee faces +Z, the way its navigation
agent drives it.
"""

import sys

import content_files

CONTENT = content_files.CONTENT

HUMVEE = "humvee"
WRECK = "humvee_wreck"
BOAT = "boat"

# Humvee end points by level name, in the order of the level's humvee spawn points: a humvee
# from spawn point k drives to end point k. They stand on open ground in the player's view,
# clear of buildings and tower sites.
HUMVEE_ENDS = {
    "Level1Environment": [[-46, 0, 88], [46, 0, 88]],
    "Level2Environment": [[-44, 0, 92], [44, 0, 92]],
    "Level3Environment": [[-50, 0, 86], [50, 0, 86], [0, 0, 98]],
}

# Boat routes (speed_giver values per point) by level name, for levels with water.
BOAT_ROUTES = {}

SAND, OLIVE, DARK, GLASS, BURNT = "#b8a57a", "#5d6440", "#262626", "#2e3a40", "#2b2622"


def box(name, pos, scale, color, tag=None, collider=True, mesh="box", rotation=None):
    obj = {"name": name, "position": pos, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}}]}
    if rotation:
        obj["rotation"] = rotation
    if tag:
        obj["tag"] = tag
    if collider:
        obj["components"].append({"type": "BoxCollider"})
    return obj


def wheels(color, collider):
    out = []
    for side, x in (("Left", -1.15), ("Right", 1.15)):
        for end, z in (("Front", 1.5), ("Rear", -1.5)):
            out.append(box(f"Wheel{end}{side}", [x, 0.45, z], [0.9, 0.35, 0.9], color,
                           mesh="cylinder", rotation=[0, 0, 90], collider=collider))
    return out


def humvee():
    """The humvee: its body parts are tagged "Enemy", so the player's bullet hands its
    damage to the humvee's root ("damage_is") and a rocket's blast finds it."""
    gun_id, muzzle_id = 2, 3
    gun = {
        "id": gun_id, "name": "MountedGun", "position": [0, 2.75, -0.4],
        "components": [
            {"type": "send_message_to_fire"},
            {"type": "enemy_weapon_controller", "fire_rate": 0.45, "min_distance": 0,
             "bullet": "enemy_bullet", "bullet_pos": {"ref": muzzle_id}},
        ],
        "children": [
            box("Mount", [0, -0.15, 0], [0.5, 0.3, 0.5], DARK, tag="Enemy"),
            box("Barrel", [0, 0.05, 0.8], [0.12, 0.12, 1.6], DARK, collider=False),
            {"id": muzzle_id, "name": "Muzzle", "position": [0, 0.05, 1.7]},
        ],
    }
    return {
        "name": "Humvee", "tag": "Enemy",
        "components": [
            {"type": "NavMeshAgent", "speed": 8, "acceleration": 6, "angular_speed": 90,
             "radius": 1.4, "height": 2.4},
            {"type": "humvee_controller", "total_health": 100, "weapon": {"ref": gun_id},
             "destroyed_car": WRECK, "air_strike_explosion": "rocket_explosion"},
        ],
        "children": [
            box("Chassis", [0, 0.95, 0], [2.3, 0.8, 4.8], SAND, tag="Enemy"),
            box("Hood", [0, 1.45, 1.5], [2.1, 0.3, 1.6], SAND, tag="Enemy"),
            box("Cabin", [0, 1.85, -0.5], [2.1, 0.9, 2.4], SAND, tag="Enemy"),
            box("Windshield", [0, 1.9, 0.72], [1.9, 0.6, 0.06], GLASS, collider=False),
            box("Turret", [0, 2.45, -0.4], [1.0, 0.3, 1.0], OLIVE, tag="Enemy"),
            *wheels(DARK, collider=False),
            gun,
        ],
    }


def wreck():
    """What is left of a humvee: blackened, tilted parts on the ground. It stops bullets."""
    return {
        "name": "HumveeWreck", "tag": "metal",
        "children": [
            box("Chassis", [0, 0.6, 0], [2.3, 0.7, 4.8], BURNT, tag="metal",
                rotation=[0, 0, 6]),
            box("Cabin", [0.2, 1.3, -0.7], [2.0, 0.6, 2.2], BURNT, tag="metal",
                rotation=[4, 0, -10]),
            box("Door", [1.8, 0.15, 0.4], [0.1, 0.9, 1.4], BURNT, tag="metal",
                rotation=[0, 20, 80]),
            *wheels("#181818", collider=False),
        ],
    }


def boat():
    """A patrol boat on the level's boat route; a gunner's seat with a mounted gun."""
    return {
        "name": "Boat", "tag": "Enemy",
        "components": [{"type": "bird_movement_Boat", "damping": 0.9}],
        "children": [
            box("Hull", [0, 0.4, 0], [2.4, 0.8, 6], OLIVE, tag="Enemy"),
            box("Bow", [0, 0.45, 3.4], [1.7, 0.7, 1.2], OLIVE, tag="Enemy", rotation=[0, 45, 0]),
            box("Console", [0, 1.2, -0.5], [1.2, 0.8, 1.0], DARK, tag="Enemy"),
            box("Gun", [0, 1.8, 1.2], [0.12, 0.12, 1.4], DARK, collider=False),
        ],
    }


def end_points(ids, level):
    """The level's "humvee_end_pos" point list; `ids` hands out the environment's local ids."""
    points = [{"id": ids.take(), "name": f"HumveeEnd_{i}", "position": p}
              for i, p in enumerate(HUMVEE_ENDS.get(level["name"], []))]
    return {"name": "HumveeEndPoints", "tag": "humvee_end_pos",
            "components": [{"type": "class_of_trans", "trasn": [{"ref": p["id"]} for p in points]}],
            "children": points}


def boat_route(level):
    """The level's "boat_wandering_pos" route, or None for a level without water."""
    route = BOAT_ROUTES.get(level["name"])
    if not route:
        return None
    return {"name": "BoatRoute", "tag": "boat_wandering_pos",
            "children": [{"name": f"BoatPoint_{i}", "position": p["at"],
                          "components": [{"type": "speed_giver", **p["giver"]}]}
                         for i, p in enumerate(route)]}


def level_objects(ids, level):
    """What a level environment takes from here."""
    out = [end_points(ids, level)]
    if (r := boat_route(level)) is not None:
        out.append(r)
    return out


def outputs():
    t = CONTENT / "templates"
    return {t / f"{HUMVEE}.json": humvee(), t / f"{WRECK}.json": wreck(),
            t / f"{BOAT}.json": boat()}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
