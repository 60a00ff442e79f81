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
    "Level4Environment": [[-46, 0, 90], [46, 0, 90]],
    "Level5Environment": [[-46, 0, 88], [46, 0, 88]],
}

# Boat routes by level name, for levels with water: where the boat is put at level start
# (facing along +X), then its route points with their speed_giver values. The boat is spotted
# at the first point (its riders and every soldier open fire); at the last it has got away
# and the level is lost.
BOAT_ROUTES = {
    "Level4Environment": {
        "start": [-78, 0, -23],
        "points": [
            {"at": [-56, 0, -26], "giver": {"speed": 3.5, "can_alert": True}},
            {"at": [-30, 0, -19], "giver": {"speed": 3.5}},
            {"at": [-4, 0, -27], "giver": {"speed": 4}},
            {"at": [22, 0, -19], "giver": {"speed": 4}},
            {"at": [46, 0, -26], "giver": {"speed": 4.5}},
            {"at": [78, 0, -22], "giver": {"speed": 4.5, "can_fail_level": True}},
        ],
    },
}

# The water of a level: x, z, width (along X) and depth (along Z) of its surface.
WATER = {
    "Level4Environment": [0, -23, 240, 22],
}

SAND, OLIVE, DARK, GLASS, BURNT = "#b8a57a", "#5d6440", "#262626", "#2e3a40", "#2b2622"
WATER_BLUE = "#2f6d8c"
BOAT_BROKEN = "boat_broken"
BOAT_RIDERS = [(6, [-0.6, 0.8, -1.6]), (7, [0.6, 0.8, 1.0])]  # local ids, places on the deck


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
            # Bullets, and now and then a rocket, as the gun's coin tosses fall.
            {"type": "enemy_weapon_controller", "fire_rate": 0.45,
             "min_distance": 0, "bullet": "enemy_bullet", "bullet_pos": {"ref": muzzle_id},
             "has_rocket": True, "rocket": "enemy_rocket"},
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
    """A patrol boat with two soldiers aboard that flees along the level's boat route. The
    hull carries the health (the helicopters' controller: it kills its riders with it) and
    the one collider the player's shots find; when it goes it takes the boat's root, and
    with it the route follower, along."""
    hull = {
        "name": "Hull", "tag": "metal",
        "components": [
            {"type": "BoxCollider", "size": [2.4, 1.2, 6.6], "center": [0, 0.5, 0.2]},
            {"type": "heli_controller", "enemy_in_tower": [{"ref": i} for i, _ in BOAT_RIDERS]},
            {"type": "Destructible", "broken": BOAT_BROKEN, "explosion_force": 8,
             "explosion_radius": 10, "upwards_modifier": 2, "pieces_lifetime": 6},
        ],
        "children": [
            box("Deck", [0, 0.4, 0], [2.4, 0.8, 6], OLIVE, collider=False),
            box("Bow", [0, 0.45, 3.4], [1.7, 0.7, 1.2], OLIVE, collider=False,
                rotation=[0, 45, 0]),
            box("Console", [0, 1.2, -0.5], [1.2, 0.8, 1.0], DARK, collider=False),
            box("Gun", [0, 1.8, 1.2], [0.12, 0.12, 1.4], DARK, collider=False),
            box("Wake", [0, 0.08, -3.6], [2.0, 0.05, 1.6], "#d8e4ea", collider=False),
            *[{"id": i, "name": f"Rider{n}", "template": "soldier_tower_island", "position": at}
              for n, (i, at) in enumerate(BOAT_RIDERS)],
        ],
    }
    return {"name": "Boat", "components": [{"type": "bird_movement_Boat", "damping": 0.9}],
            "children": [hull]}


def boat_broken():
    """What is left of the boat: planks thrown off the water."""
    pieces = [("DeckFront", [0, 0.4, 1.5], [2.2, 0.6, 2.8], OLIVE),
              ("DeckBack", [0, 0.4, -1.5], [2.2, 0.6, 2.8], OLIVE),
              ("Console", [0, 1.2, -0.5], [1.1, 0.7, 0.9], DARK),
              ("Bow", [0, 0.45, 3.4], [1.5, 0.6, 1.0], BURNT)]
    children = []
    for name, pos, scale, color in pieces:
        obj = box(name, pos, scale, color)
        obj["components"].append({"type": "Rigidbody", "mass": 1, "angular_drag": 0.5})
        children.append(obj)
    return {"name": "BoatWreck", "children": children}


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
                         for i, p in enumerate(route["points"])]}


def water(level):
    """The level's water surface (tag "water": shots splash on it), or None."""
    area = WATER.get(level["name"])
    if not area:
        return None
    x, z, width, depth = area
    return {"name": "Water", "tag": "water", "position": [x, 0.02, z], "scale": [width, 0.1, depth],
            "components": [{"type": "MeshRenderer", "mesh": "box",
                            "material": {"color": WATER_BLUE}},
                           {"type": "BoxCollider"}]}


def level_objects(ids, level):
    """What a level environment takes from here."""
    out = [end_points(ids, level)]
    if (w := water(level)) is not None:
        out.append(w)
    if (r := boat_route(level)) is not None:
        out.append(r)
        out.append({"name": "PatrolBoat", "template": BOAT, "position": BOAT_ROUTES[level["name"]]["start"],
                    "rotation": [0, 90, 0]})
    return out


def outputs():
    t = CONTENT / "templates"
    return {t / f"{HUMVEE}.json": humvee(), t / f"{WRECK}.json": wreck(),
            t / f"{BOAT}.json": boat(), t / f"{BOAT_BROKEN}.json": boat_broken()}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
