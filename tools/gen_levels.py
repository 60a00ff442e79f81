#!/usr/bin/env python3
"""Writes the level content: one environment template per level and the level scene
"assult_scene" whose start-up list and spawner tables cover exactly those levels.

    python3 tools/gen_levels.py            # writes into content/
    python3 tools/gen_levels.py --check    # fails when content/ differs from what it would write

Each level is described once in LEVELS below; the scene's env_array, env_array_pos and the
spawner's four tables are derived from that list, so they always have one entry per level
(entry 0 unused) and never drift apart. The soldiers' wandering points, firing positions,
patrol routes and attack spots are worked out from each level's layout by level_cover.py,
which refuses a layout whose cover does not hide or whose runs go through walls.
"""

import sys

import audio_layout
import content_files
import gen_explosives
import gen_helis
import gen_humvees
import hud_layout
import level_table
import reload_sign_layout
import rifles
import scenery_layout
import ui_words
from level_cover import PILLAR_HEIGHT, PILLAR_SIZE, cover_layout

CONTENT = content_files.CONTENT

# Spawner tuning shared by every level: the next wave comes once the field is clear, so one
# wave fights at a time and a level lasts as long as its soldiers take to pick off.
MIN_ENEMIES = 0
# The first wave comes while the start-up soldiers (up to this many) still stand.
FIRST_WAVE_MIN_ENEMIES = 3

# Enemy templates the level start-up can place, by element number; element 0 is told its
# spawn id ("my_spawn_id").
PATROL, CLIP, PARATROOPER, ACTIVE = 0, 1, 2, 3
START_UP_ENEMIES = ["soldier_patrol", "soldier_clip", "soldier_paratrooper", "soldier_active"]

# The player stands on a firing tower at player_start and looks along +Z; the soldier spawn
# points lie ahead within about 120 units, on open ground (start-up enemies stand on them, a
# paratrooper drops onto one). Cover walls are x, y, z, length; pillars x, z; buildings x, y,
# z, width, height, depth. Wandering points fill wander_area (x0, x1, z0, z1) every
# wander_step units, in the open and in sight (level_cover.py). active_band_z: the line of attack spots of soldiers placed as active.
# Each level's line is in tools/levels.txt; its layout and terrain in tools/level_layouts.py.
LEVELS = level_table.levels()


class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


def point(ids, name, pos):
    return {"id": ids.take(), "name": name, "position": pos}


def ref(obj):
    return {"ref": obj["id"]}


def solid(obj, color, mesh="box", obstacle=True):
    """A part that is drawn and stops bullets; an obstacle is kept off the navigation mesh."""
    obj["components"] = obj.get("components", []) + [
        {"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}},
        {"type": "BoxCollider"},
    ] + ([{"type": "NavMeshSource", "walkable": False}] if obstacle else [])
    return obj


def building(name, x, y, z, width, height, depth, walls="#a89f8c", roof="#6e5b4a"):
    # A box of walls with a flat roof and a dark doorway, all unit parts scaled into place.
    # The roof overhangs high above a soldier's head, so only the walls block the way.
    return {
        "name": name, "position": [x, y, z],
        "children": [
            solid({"name": "Walls", "tag": "wall", "position": [0, height / 2, 0],
                   "scale": [width, height, depth]}, walls),
            solid({"name": "Roof", "tag": "wall", "position": [0, height + 0.25, 0],
                   "scale": [width + 1, 0.5, depth + 1]}, roof, obstacle=False),
            {"name": "Doorway", "position": [0, 1.25, -depth / 2 - 0.05], "scale": [2, 2.5, 0.1],
             "components": [{"type": "MeshRenderer", "mesh": "box",
                             "material": {"color": "#2a2420"}}]},
        ],
    }


def terrain_colours(terrain):
    return {k: terrain[k] for k in ("walls", "roof") if k in terrain}


def cover_wall(name, x, y, z, length):
    return solid({"name": name, "tag": "blocker", "position": [x, y + 0.7, z],
                  "scale": [length, 1.4, 0.6]}, "#8a8478")


def pillar(name, x, z):
    return solid({"name": name, "tag": "wall", "position": [x, PILLAR_HEIGHT / 2, z],
                  "scale": [PILLAR_SIZE, PILLAR_HEIGHT, PILLAR_SIZE]}, "#9a9284")


def point_list(ids, name, positions, point_name):
    """An object whose class_of_trans lists its child points in order."""
    points = [point(ids, f"{point_name}_{k}", p) for k, p in enumerate(positions)]
    return {"id": ids.take(), "name": name,
            "components": [{"type": "class_of_trans", "trasn": [ref(p) for p in points]}],
            "children": points}


def wandering_points(ids, layout):
    """The "dest_wand" object: wandering points and, per spawn id, a patrol route."""
    points = [point(ids, f"WanderPoint_{i}", p) for i, p in enumerate(layout["wander"])]
    routes = [point_list(ids, f"PatrolRoute_{i}", r, "RoutePoint")
              for i, r in enumerate(layout["routes"])]
    return {"name": "WanderingPoints", "tag": "dest_wand",
            "components": [
                {"type": "position_distributor", "wandering_pos": [ref(p) for p in points]},
                {"type": "array_class_of_trans", "class_of_trans_array": [ref(r) for r in routes]},
            ],
            "children": points + [{"name": "PatrolRoutes", "children": routes}]}


def firing_positions(ids, layout):
    """The "dest_pos" object: firing positions behind low walls and pillars, and the attack
    spot of each spawn id."""
    positions = [{**point(ids, f"WallSpot_{i}", p),
                  "components": [{"type": "target_properties", "is_blocker": True}]}
                 for i, p in enumerate(layout["walls"])]
    sides = []
    for i, (hide, side) in enumerate(layout["pillars"]):
        step_out = point(ids, f"PillarSide_{i}", side)
        sides.append(step_out)
        positions.append({**point(ids, f"PillarSpot_{i}", hide),
                          "components": [{"type": "target_properties", "is_pillar": True,
                                          "pillar_new_destination": ref(step_out)}]})
    spots = attack_spots(ids, layout["attack"])
    return {"name": "FiringPositions", "tag": "dest_pos",
            "components": [{"type": "dest_positions", "dest_pos": [ref(p) for p in positions],
                            "array_class_of_trans": [ref(s) for s in spots]}],
            "children": positions + [{"name": "PillarSides", "children": sides},
                                     {"name": "AttackSpots", "children": spots}]}


def active_firing_positions(ids, layout):
    """The "dest_pos_active" object: attack spots, per spawn id, of soldiers placed as active."""
    spots = attack_spots(ids, layout["active"])
    return {"name": "ActiveFiringPositions", "tag": "dest_pos_active",
            "components": [{"type": "dest_positions", "dest_pos": [],
                            "array_class_of_trans": [ref(s) for s in spots]}],
            "children": [{"name": "AttackSpots", "children": spots}]}


def attack_spots(ids, spots):
    return [point_list(ids, f"AttackSpot_{i}", [p], "Spot") for i, p in enumerate(spots)]


def environment(level):
    ids = Ids()
    layout = cover_layout(level)
    spawns = [point(ids, f"SpawnPoint_{i}", p) for i, p in enumerate(level["spawn_points"])]
    start = point(ids, "PlayerStart", level["player_start"])
    humvee_points = [point(ids, f"HumveeSpawn_{i}", p) for i, p in enumerate(level["humvee_spawns"])]
    heli_points = [point(ids, f"HeliSpawn_{i}", p) for i, p in enumerate(level["heli_spawns"])]
    sites = [point(ids, f"TowerSite_{i}", p) for i, p in enumerate(level["tower_sites"])]
    px, py, pz = level["player_start"]
    terrain = level.get("terrain", {})  # the first levels' bare desert has none

    components = [{
        "type": "array_start_pos",
        "array_enemy_pos": [ref(s) for s in spawns],
        "level_elements": level["level_elements"],
        "player_start_pos": ref(start),
        "rot_x_limits": level["rot_x_limits"],
        "rot_y_limits": level["rot_y_limits"],
        "should_not_fog": level["should_not_fog"],
    }]
    if level["towers"]:
        components.append({"type": "Wave_manager", "wave": [], "tower": level["towers"],
                           "tower_pos": [ref(s) for s in sites]})

    children = [
        solid({"name": "Ground", "tag": terrain.get("ground_tag", "sand"), "position": [0, -0.5, 40], "scale": [260, 1, 260],
               "components": [{"type": "NavMeshSource", "shape": "ground", "width": 1,
                               "depth": 1, "center": [0, 0.5, 0]}]},
              terrain.get("ground", "#b9a77a"), obstacle=False),
        *([solid({"name": "FiringPoint", "tag": "wall", "position": [px, py / 2, pz],
                  "scale": [6, py, 6]}, "#7d7468")] if level.get("firing_point", True) else []),
        {"name": "CoverWalls", "children": [cover_wall(f"CoverWall_{i}", *w)
                                           for i, w in enumerate(level["cover_walls"])]},
        {"name": "Pillars", "children": [pillar(f"Pillar_{i}", *p)
                                        for i, p in enumerate(level["pillars"])]},
        {"name": "Buildings", "children": [building(f"Building_{i}", *b, **terrain_colours(terrain))
                                          for i, b in enumerate(level["buildings"])]},
        *([{"name": "Scenery", "children": terrain["props"]}] if terrain.get("props") else []),
        {"name": "SoldierSpawnPoints", "children": spawns},
        *([] if gen_helis.rides(level) else [start]),  # a ride carries the start point
        wandering_points(ids, layout),
        firing_positions(ids, layout),
        gen_explosives.explosives_group(level),
    ]
    if layout["active"]:
        children.append(active_firing_positions(ids, layout))
    children += [
        {"name": "HumveeSpawnPoints", "tag": "humvee_spawn_pos",
         "components": [{"type": "class_of_trans", "trasn": [ref(p) for p in humvee_points]}],
         "children": humvee_points},
        {"name": "HeliSpawnPoints", "tag": "heli_spawn_pos",
         "components": [{"type": "class_of_trans", "trasn": [ref(p) for p in heli_points]}],
         "children": heli_points},
        *gen_humvees.level_objects(ids, level),
    ]
    if sites:
        children.append({"name": "TowerSites", "children": sites})
    if (heli_route := gen_helis.route(level)) is not None:
        children.append(heli_route)
    if (ride := gen_helis.ride(ids, level, start)) is not None:
        children += ride["objects"]
        components.append({"type": "Wave_manager", "wave": ride["waves"], "tower": [],
                           "tower_pos": []})
    return {"name": level["name"], "tag": "env", "components": components, "children": children}


# ---- the player's rig, weapons and HUD controls ----

WEAPON_LAYER = 9          # drawn only by the weapon camera
PLAYER_LAYER = 2          # the player's own body
WORLD_MASK = -1 & ~(1 << WEAPON_LAYER)
ZOOM_FOV_STEPS = [40, 30, 20]

# Ids of the level scene's objects that others refer to.
PLAYER, PIVOT, MAIN_CAMERA, WEAPON_CAMERA, HOLDER, GOLDEN_POS = 1, 2, 3, 4, 5, 6
CROSSHAIR, FIRE_BUTTON, CANVAS = 17, 18, 19
ZOOM_BUTTON, RADIAL, RADIAL_KNOB, SWITCH_BUTTON, CLIP_PANEL = 70, 71, 72, 73, 74
ROUND_ICONS, SPENT_ROUND = [75, 76, 77], 78
FIRE_POS, FIRE_SIZE = (-150, 150), 170  # from the bottom-right corner
ZOOM_PANEL, FADE, HEAD_SHOT = 80, 82, 83
RADIAL_FILL = 79
ROCKET_DAMAGE, BULLET_MANAGER, GOLDEN_SETTER = 90, 91, 92

# Weapon number -> kind; entry 0 of the holder is always the rocket launcher, entries 1-5
# the rifles of tools/rifles.py.
WEAPONS = [
    {"id": 60, "name": "RocketLauncher", "clips": "rocket_launcher", "bullet": "rocket",
     "flags": {"is_rocket_launcher": True, "InfinityAmmo": False}, "fire_rate": 0.5,
     "kick": 14, "color": "#4d5a3a"},
    *rifles.level_weapons(61),
]


def part(name, pos, scale, color, mesh="box", rotation=None, **extra):
    obj = {"name": name, "layer": WEAPON_LAYER, "position": pos, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh, "cast_shadows": False,
                           "material": {"color": color}}]}
    if rotation:
        obj["rotation"] = rotation
    obj.update(extra)
    return obj


def weapon(w, index):
    base = w["id"] * 10  # local ids of the weapon's own parts
    launcher = w["flags"].get("is_rocket_launcher", False)
    tip = w["rifle"]["muzzle_z"] if "rifle" in w else 0.75
    if launcher:
        model_parts = [
            part("Tube", [0, 0, 0.1], [0.12, 0.45, 0.12], w["color"], "cylinder", [90, 0, 0]),
            part("Grip", [0, -0.09, 0.2], [0.04, 0.1, 0.05], "#222222"),
            part("Sight", [-0.065, 0.04, 0.32], [0.025, 0.04, 0.06], "#2a2a2a"),
            {**part("Rocket", [0, 0, 0.58], [0.09, 0.12, 0.09], "#6b6b30", "cone", [90, 0, 0]),
             "id": base + 5},
        ]
    elif "rifle" in w:
        model_parts = rifles.model_parts(w["rifle"], WEAPON_LAYER, part)
    else:
        model_parts = [
            part("Body", [0, 0, 0], [0.07, 0.09, 0.5], w["color"]),
            {**part("Barrel", [0, 0.02, 0.45], [0.025, 0.25, 0.025], "#1c1c1c", "cylinder",
                    [90, 0, 0]), "id": base + 6},
            part("Scope", [0, 0.09, 0.05], [0.04, 0.14, 0.04], "#101010", "cylinder", [90, 0, 0]),
            part("Stock", [0, -0.03, -0.33], [0.06, 0.12, 0.2], "#5a3d22"),
            part("Bolt", [0.05, 0.03, -0.05], [0.04, 0.02, 0.02], "#888888"),
            part("Magazine", [0, -0.09, 0.05], [0.05, 0.1, 0.07], "#1c1c1c"),
        ]
    gun = {
        "type": "Gun", **w["flags"],
        "zoom_btn": {"ref": ZOOM_BUTTON}, "shoot_btn": {"ref": FIRE_BUTTON},
        "switch_btn": {"ref": SWITCH_BUTTON},
        "MissileOuter": {"ref": base + 1}, "Bullets": "bullet_tracer",
        "Shell": None if launcher else "shell_case", "ShellSpawn": {"ref": base + 2},
        "NormalCamera": {"ref": MAIN_CAMERA}, "FireRate": w["fire_rate"], "KickPower": w["kick"],
        "ZoomFOVLists": ZOOM_FOV_STEPS,
        "SoundGunFire": "rocket_launch" if launcher else "gunshot",
        "SoundBoltStart": "bolt", "SoundBoltEnd": "bolt", "SoundReloadStart": "reload",
        "zoom_panel": {"ref": ZOOM_PANEL}, "non_zoom_panel": {"ref": CROSSHAIR},
        "golden_bullet_pos": {"ref": GOLDEN_POS}, "golden_bullet_obj": "golden_bullet",
        "clip_size_panel": {"ref": CLIP_PANEL}, "head_shot_obj": {"ref": HEAD_SHOT},
        "player_bullet": w["bullet"], "muzzle": {"ref": base + 3},
        "weapon_model": {"ref": base + 4}, **audio_layout.gun_fields(),
    }
    if "rifle" in w:
        gun.update(rifles.gun_fields(w["rifle"]))
    if launcher:
        gun["rocket"] = {"ref": base + 5}
    if w["flags"].get("is_machine_gun"):
        gun["rot"] = {"ref": base + 6}
    return {
        "id": w["id"], "name": w["name"], "tag": "gun",
        "components": [
            gun,
            {"type": "Animation", "clips": [f"{w['clips']}:{c}" for c in
                                            ("Idle", "Shoot", "Bolt", "Reload")],
             "clip": "Idle"},
            {"type": "Animator", "controller": "scope_zoom"},
            {"type": "AudioSource", "play_on_awake": False},
        ],
        "children": [
            {"name": "ScopeMount"},
            {"id": base + 4, "name": "Model", "layer": WEAPON_LAYER, "children": model_parts},
            {"id": base + 1, "name": "Muzzle", "position": [0, 0.02, tip]},
            {"id": base + 2, "name": "ShellSpawn", "position": [0.05, 0.03, 0]},
            {"id": base + 3, "name": "MuzzleFlash", "active": False, "layer": WEAPON_LAYER,
             "position": [0, 0.02, tip + 0.05],
             "components": [{"type": "BillboardEffect", "kind": "muzzle_flash", "size": 0.3}]},
        ],
    }


def player_rig(start):
    # The body enemy bullets hit: a trigger, so the player's own aim ray (which skips
    # triggers) passes out of it, on the layer set aside for the player.
    return {
        "id": PLAYER, "name": "Player", "tag": "Player", "layer": PLAYER_LAYER, "position": start,
        "components": [
            {"type": "CapsuleCollider", "is_trigger": True, "radius": 0.6, "height": 2,
             "center": [0, 1.0, 0]},
            {"type": "MouseLook"},
            {"type": "GunHanddle", "FPScamera": {"ref": MAIN_CAMERA},
             "Guns": [{"ref": w["id"]} for w in WEAPONS]},
            {"type": "FPSInputController"},
            {"type": "FPSController", "FPSCamera": {"ref": MAIN_CAMERA}, "FPSmain": {"ref": PIVOT},
             "GunView": {"ref": WEAPON_CAMERA}},
            {"type": "player_damage_controller", **hud_layout.player_damage_fields()},
            {"type": "go_into_heli", "optional": True},  # on a level with a ride, the player gets in
        ],
        "children": [{
            "id": PIVOT, "name": "Pivot", "position": [0, 1.6, 0],
            "children": [{
                "id": MAIN_CAMERA, "name": "MainCamera", "tag": "MainCamera",
                "components": [{"type": "Camera", "field_of_view": 60, "near_clip": 0.1,
                                "far_clip": 1500, "culling_mask": WORLD_MASK},
                               *audio_layout.camera_components()],
                "children": [
                    {"id": WEAPON_CAMERA, "name": "WeaponCamera",
                     "components": [{"type": "Camera", "field_of_view": 50, "near_clip": 0.01,
                                     "far_clip": 10, "depth": 1, "clear_flags": "depth",
                                     "culling_mask": 1 << WEAPON_LAYER}]},
                    {"id": HOLDER, "name": "WeaponHolder", "position": [0.24, -0.23, 0.5],
                     "children": [weapon(w, i) for i, w in enumerate(WEAPONS)]},
                    {"id": GOLDEN_POS, "name": "GoldenBulletPos", "position": [0.22, -0.15, 1.2]},
                ],
            }],
        }],
    }


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(anchor), "anchor_max": list(anchor),
            "pivot": list(pivot), "anchored_position": list(pos), "size": list(size)}


def image(color, raycast=True, **extra):
    return {"type": "Image", "color": color, "raycast_target": raycast, **extra}


def call(target, component, method):
    return {"target": {"ref": target}, "component": component, "method": method}


def crosshair_ticks():
    """Four short red ticks round a dot, leaving the centre clear to see the target; each has
    a dark edge, so it shows on bright sand and sky as on dark hills."""
    red, edge = "#ff3b30e8", "#000000b0"
    ticks = [((0, 13), (3, 12)), ((0, -13), (3, 12)), ((13, 0), (12, 3)), ((-13, 0), (12, 3)),
             ((0, 0), (3, 3))]
    outlines = [{"name": f"Edge{n}", "components": [rect((0.5, 0.5), pos, (w + 2, h + 2)),
                                                    image(edge, False)]}
                for n, (pos, (w, h)) in enumerate(ticks)]
    marks = [{"name": "Dot" if n == len(ticks) - 1 else f"Tick{n}",
              "components": [rect((0.5, 0.5), pos, size), image(red, False)]}
             for n, (pos, size) in enumerate(ticks)]
    return outlines + marks


# The zoom dial turns through this many degrees from its knob's rest at the top, clockwise
# (radial_slider_zoom::kArcDegrees); a thumb turns through about half a circle round a point
# without moving its hand, and beyond that the knob would run under the thumb's own base.
DIAL_ARC = 155
DIAL_SIZE = 170     # the dial's touch square; its ring is drawn a little inside
DIAL_RING = 150


def scope_overlay():
    """What the scope shows round the view: a duplex reticle (thin lines across the middle,
    thick posts towards the rim, each dark with a light edge so it shows on sky and on dark
    hills), the dark surround with its round hole as high as the window (hud_scope: its black
    reaches 4 window heights wide, and bars at the sides cover wider windows), and the
    centre dot, orange-red on a dark ring, where the shot goes."""
    glow, dark = "#f2f4f0a0", "#0c0c0ce6"
    long = 3000  # beyond the hole: the surround covers the rest
    post_from = 150  # where the posts start, from the centre
    lines = [("H", (0, 0), (long, 2), (0.5, 0.5)), ("V", (0, 0), (2, long), (0.5, 0.5))]
    posts = [("Top", (0, post_from), (7, long), (0.5, 0)),
             ("Bottom", (0, -post_from), (7, long), (0.5, 1)),
             ("Left", (-post_from, 0), (long, 7), (1, 0.5)),
             ("Right", (post_from, 0), (long, 7), (0, 0.5))]

    def bar(name, pos, size, pivot, color, grow):
        return {"name": name, "components": [
            rect((0.5, 0.5), pos, (size[0] + grow, size[1] + grow), pivot), image(color, False)]}

    reticle = ([bar(f"ReticleEdge{n}", p, sz, pv, glow, 3) for n, p, sz, pv in lines]
               + [bar(f"PostEdge{n}", p, sz, pv, glow, 3) for n, p, sz, pv in posts]
               + [bar(f"Reticle{n}", p, sz, pv, dark, 0) for n, p, sz, pv in lines]
               + [bar(f"Post{n}", p, sz, pv, dark, 0) for n, p, sz, pv in posts])
    surround = [
        {"name": "ScopeSurround", "components": [
            {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [0.5, 1],
             "size": [40000, 0]},
            image("#ffffff", False, sprite="hud_scope", preserve_aspect=True)]},
        {"name": "ScopeLeft", "components": [
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0.1, 1],
             "size": [0, 0]}, image("#060708", False)]},
        {"name": "ScopeRight", "components": [
            {"type": "RectTransform", "anchor_min": [0.9, 0], "anchor_max": [1, 1],
             "size": [0, 0]}, image("#060708", False)]},
    ]
    dot = [
        {"name": "CentreDotEdge", "components": [rect((0.5, 0.5), (0, 0), (13, 13)),
                                                 image("#000000d8", False, sprite="hud_dot")]},
        {"name": "CentreDot", "components": [rect((0.5, 0.5), (0, 0), (8, 8)),
                                             image("#ff5a1e", False, sprite="hud_dot")]},
    ]
    return reticle + surround + dot


def zoom_dial():
    """The radial zoom dial: a dark disc behind a dim track over the dial's arc, the fill
    growing from the knob's rest (the top) clockwise with the zoom, marks at both ends, and
    the knob, which turns round the dial's centre on its arm."""
    arc = DIAL_ARC / 360
    ring = rect((0.5, 0.5), (0, 0), (DIAL_RING, DIAL_RING))
    knob_from_top = (DIAL_SIZE - DIAL_RING) / 2 + DIAL_RING * (1 - 0.85) / 2  # on the ring

    def mark(name, angle):
        return {"name": name, "rotation": [0, 0, angle],
                "components": [hud_layout.fill_parent()],
                "children": [{"name": "Line", "components": [
                    rect((0.5, 1), (0, -knob_from_top), (4, 30)),
                    image("#ffffffd0", False)]}]}

    return {"id": RADIAL, "name": "RadialZoom", "components": [
        rect((1, 0), (-175, 505), (DIAL_SIZE, DIAL_SIZE)),
        image([0, 0, 0, 0]),  # takes the touches over the whole dial
        {"type": "radial_slider_zoom", "_bar": {"ref": RADIAL_FILL}, "button": {"ref": RADIAL_KNOB}}],
        "children": [
            {"name": "Back", "components": [
                rect((0.5, 0.5), (0, 0), (DIAL_RING + 8, DIAL_RING + 8)),
                image("#00000070", False, sprite="hud_disc")]},
            {"name": "Track", "components": [
                ring, image("#ffffff60", False, sprite="hud_dial", image_type="filled",
                            fill_method="radial360", fill_origin=2, fill_clockwise=True,
                            fill_amount=arc)]},
            {"id": RADIAL_FILL, "name": "Fill", "components": [
                ring, image("#ffd460e8", False, sprite="hud_dial", image_type="filled",
                            fill_method="radial360", fill_origin=2, fill_clockwise=True,
                            fill_amount=0)]},
            mark("StartMark", 0),
            mark("EndMark", -DIAL_ARC),
            {"id": RADIAL_KNOB, "name": "KnobArm", "components": [hud_layout.fill_parent()],
             "children": [{"name": "Knob", "components": [
                 rect((0.5, 1), (0, -knob_from_top), (36, 36)),
                 image("#ffffff", False, sprite="hud_knob")]}]},
        ]}


def hud_canvas():
    """The level's touch controls; the fire, zoom and switch buttons and the zoom dial sit
    on the right half, leaving the left half to the look."""
    rounds = [{"id": i, "name": f"Round{n}",
               "components": [rect((0, 0.5), (12 + 22 * n, 0), (16, 40)), image("#e0c060")]}
              for n, i in enumerate(ROUND_ICONS)]
    return {
        "id": CANVAS, "name": "HUDCanvas", "components": [{"type": "UiCanvas", "sort_order": 1}],
        "children": [
            {"id": ZOOM_PANEL, "name": "ZoomPanel", "tag": "zoom_panel", "active": False,
             "children": scope_overlay()},
            {"id": FADE, "name": "Fade", "tag": "fade", "components": [
                {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                 "size": [0, 0]},
                image([0, 0, 0, 0], False), {"type": "fade"}]},
            {"id": CROSSHAIR, "name": "Crosshair", "components": [rect((0.5, 0.5), (0, 0), (44, 44))],
             "children": crosshair_ticks()},
            {"id": FIRE_BUTTON, "name": "FireButton", "components": [
                rect((1, 0), FIRE_POS, (FIRE_SIZE, FIRE_SIZE)), image("#c03030c0", sprite="hud_disc"),
                {"type": "Button"}, {"type": "continous_clicked"}],
             "children": [hud_layout.caption("FIRE", 30)]},
            reload_sign_layout.reload_sign(FIRE_POS, FIRE_SIZE),
            {"id": ZOOM_BUTTON, "name": "ZoomButton", "components": [
                rect((1, 0), (-330, 110), (110, 110)), image("#3060c0c0", sprite="hud_disc"),
                {"type": "Button", "on_click": call(PLAYER, "FPSInputController", "zoom_pressed")}],
             "children": [hud_layout.caption("ZOOM", 22)]},
            {"id": SWITCH_BUTTON, "name": "SwitchButton", "components":
                hud_layout.switch_button_components(rect((1, 0), (-150, 330), (100, 100))),
             "children": [hud_layout.caption("SWITCH", 18)]},
            zoom_dial(),
            {"id": CLIP_PANEL, "name": "RoundCounter", "components": [
                rect((0, 0), (120, 60), (160, 60)), image("#00000060", False),
                {"type": "clip_size_manager", "bullets": [None] + [{"ref": i} for i in ROUND_ICONS],
                 "fired_bullet_anim": {"ref": SPENT_ROUND}}],
             "children": [reload_sign_layout.rounds_caption()] + rounds + [
                 # The round just fired, shown a moment after each shot.
                 {"id": SPENT_ROUND, "name": "SpentRound", "active": False,
                  "components": [rect((1, 0.5), (0, 0), (16, 40)), image("#806030"),
                                 {"type": "diable_after", "disable_after": 0.6}]}]},
            {"id": HEAD_SHOT, "name": "HeadShotBadge", "active": False, "components": [
                rect((0.5, 1), (0, -120), (300, 60)),
                {"type": "Text", "text": "HEAD SHOT", "font_size": 40, "align": "center"},
                ui_words.changer("HEAD SHOT")]},
        ],
    }


def level_scene():
    count = len(LEVELS)
    table = lambda key: [0] + [lv[key] for lv in LEVELS]  # entry 0 is not a level
    placements = [{"id": 2000 + n, "name": f"Level{n}Placement", "position": [0, 0, 0]}
                  for n in range(1, count + 1)]
    return {
        "comment": "The level scene; one scene serves every level. Written by tools/gen_levels.py.",
        "objects": [
            player_rig(LEVELS[0]["player_start"]),
            {"id": 900, "name": "Sun", "rotation": [50, -30, 0],
             "components": [{"type": "Light", "color": "#fff4d6", "intensity": 1.0,
                             "shadows": True}]},
            {"id": 901, "name": "RenderSettings",
             "components": [{"type": "RenderSettings",
                             "skybox": {"name": "day", "texture": "sky_day", "rotation": 0},
                             "ambient_light": [0.42, 0.45, 0.5], "fog": True,
                             "fog_color": [0.73, 0.82, 0.91], "fog_mode": "exponential",
                             "fog_density": 0.004, "shadow_distance": 80}]},
            {"id": 10, "name": "InGameGUI", "tag": "ingamegui",
             "components": [
                 hud_layout.ingamegui_component(),
                 {"type": "game_starter",
                  "prefabs_enemy_objs": START_UP_ENEMIES,
                  "env_array": [None] + [f"level_{n}_env" for n in range(1, count + 1)],
                  "env_array_pos": [None] + [ref(p) for p in placements],
                  "level_show_text": hud_layout.ref(hud_layout.LEVEL_TEXT),
                  "start_panel": hud_layout.ref(hud_layout.START_PANEL),
                  "tutorial_panel": hud_layout.ref(hud_layout.TUTORIAL_PANEL),
                  "tips_panel": hud_layout.ref(hud_layout.TIPS_PANEL),
                  "start_objs": [{"ref": CROSSHAIR}, {"ref": FIRE_BUTTON},
                                 {"ref": hud_layout.PLAY_PANEL}],
                  "player": {"ref": PLAYER}},
                 {"type": "GameManager"},
             ],
             "children": [
                 hud_canvas(),
                 *hud_layout.hud_objects(),
             ]},
            {"id": 20, "name": "EnemySpawner", "tag": "enemy_spawner",
             "components": [{
                 "type": "enemy_spawner",
                 "number_of_waves": table("waves"),
                 "max_number_of_waves": table("soldiers_per_wave"),
                 "number_of_humvees": table("humvees"),
                 "number_of_helis": table("helis"),
                 "soldier_prefab": "enemy_soldier",
                 "humvee_prefab": gen_humvees.HUMVEE,
                 "heli_prefab": gen_helis.TEMPLATE,
                 "min_enemies": MIN_ENEMIES,
                 "first_wave_min_enemies": FIRST_WAVE_MIN_ENEMIES,
             }]},
            {"id": 30, "name": "LevelPlacements", "children": placements},
            {"id": ROCKET_DAMAGE, "name": "RocketDamageController", "tag": "rocket_damage_controller",
             "components": [{"type": "rocket_damage_controller", "explosion": "rocket_explosion",
                             "min_explode_distance": 6, "max_explode_distance": 15}]},
            {"id": BULLET_MANAGER, "name": "bullet_manager",
             "components": [{"type": "bullet_manager"}]},
            {"id": GOLDEN_SETTER, "name": "GoldenBulletSetter",
             "components": [{"type": "golden_bullet_setter"}]},
            *audio_layout.level_objects(),
            *scenery_layout.scene_objects([lv["sky"] for lv in LEVELS]),
        ],
    }


def outputs():
    files = {CONTENT / "scenes" / "assult_scene.json": level_scene()}
    for n, level in enumerate(LEVELS, start=1):
        files[CONTENT / "templates" / f"level_{n}_env.json"] = environment(level)
    return files


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
