#!/usr/bin/env python3
"""Writes the level content: one environment template per level and the level scene
"assult_scene" whose start-up list and spawner tables cover exactly those levels.

    python3 tools/gen_levels.py            # writes into content/
    python3 tools/gen_levels.py --check    # fails when content/ differs from what it would write

Each level is described once in LEVELS below; the scene's env_array, env_array_pos and the
spawner's four tables are derived from that list, so they always have one entry per level
(entry 0 unused) and never drift apart.
"""

import argparse
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"

# Spawner tuning shared by every level.
MIN_ENEMIES = 3

# x, z of the soldier spawn points are far ahead of the player (who looks along +Z).
LEVELS = [
    {
        "name": "Level1Environment",
        "waves": 2, "soldiers_per_wave": 6, "humvees": 0, "helis": 0,
        "player_start": [0, 6, -40],
        "rot_x_limits": [70, -70, 0], "rot_y_limits": [25, -35, 0],
        "should_not_fog": False,
        "spawn_points": [[-36, 0, 70], [-18, 0, 78], [0, 0, 84], [18, 0, 78], [36, 0, 70],
                         [-8, 0, 92]],
        "level_elements": [0, 0, 0],
        "cover_walls": [[-24, 0, 30, 6], [-8, 0, 36, 5], [10, 0, 32, 6], [28, 0, 40, 5],
                        [0, 0, 52, 8], [-30, 0, 55, 4]],
        "buildings": [[-45, 0, 45, 10, 8, 12], [42, 0, 50, 12, 10, 10], [0, 0, 110, 20, 14, 10]],
        "humvee_spawns": [[-80, 0, 120], [80, 0, 120]],
        "heli_spawns": [[-60, 40, 150], [60, 40, 150]],
        "towers": [],
        "tower_sites": [],
    },
    {
        "name": "Level2Environment",
        "waves": 3, "soldiers_per_wave": 8, "humvees": 1, "helis": 1,
        "player_start": [0, 8, -45],
        "rot_x_limits": [80, -80, 0], "rot_y_limits": [25, -35, 0],
        "should_not_fog": False,
        "spawn_points": [[-40, 0, 65], [-20, 0, 75], [0, 0, 80], [20, 0, 75], [40, 0, 65],
                         [-10, 0, 95], [10, 0, 95]],
        "level_elements": [0, 0, 0, 0],
        "cover_walls": [[-30, 0, 28, 6], [-12, 0, 34, 6], [12, 0, 34, 6], [30, 0, 28, 6],
                        [-20, 0, 50, 5], [20, 0, 50, 5]],
        "buildings": [[-50, 0, 40, 10, 12, 10], [50, 0, 40, 10, 12, 10], [-20, 0, 115, 16, 10, 12],
                      [24, 0, 118, 14, 16, 12]],
        "humvee_spawns": [[-90, 0, 110], [90, 0, 110]],
        "heli_spawns": [[0, 45, 160]],
        "towers": ["watch_tower", "watch_tower"],
        "tower_sites": [[-60, 0, 90], [60, 0, 90], [0, 0, 130]],
    },
    {
        "name": "Level3Environment",
        "waves": 3, "soldiers_per_wave": 10, "humvees": 2, "helis": 1,
        "player_start": [0, 10, -50],
        "rot_x_limits": [90, -90, 0], "rot_y_limits": [25, -40, 0],
        "should_not_fog": True,
        "spawn_points": [[-45, 0, 60], [-25, 0, 70], [-8, 0, 80], [8, 0, 80], [25, 0, 70],
                         [45, 0, 60], [0, 0, 100]],
        "level_elements": [0, 0, 0, 0, 0],
        "cover_walls": [[-35, 0, 25, 6], [-15, 0, 30, 6], [5, 0, 28, 6], [25, 0, 32, 6],
                        [-25, 0, 48, 5], [0, 0, 52, 8], [28, 0, 50, 5]],
        "buildings": [[-55, 0, 35, 12, 10, 12], [55, 0, 38, 12, 14, 12], [-30, 0, 120, 14, 18, 12],
                      [0, 0, 125, 18, 12, 14], [32, 0, 118, 14, 20, 12]],
        "humvee_spawns": [[-100, 0, 100], [100, 0, 100], [0, 0, 170]],
        "heli_spawns": [[-70, 50, 160], [70, 50, 160]],
        "towers": [],
        "tower_sites": [],
    },
]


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


def building(name, x, y, z, width, height, depth):
    # A box of walls with a flat roof and a dark doorway, all unit parts scaled into place.
    return {
        "name": name, "position": [x, y, z],
        "children": [
            {"name": "Walls", "tag": "wall", "position": [0, height / 2, 0],
             "scale": [width, height, depth]},
            {"name": "Roof", "tag": "wall", "position": [0, height + 0.25, 0],
             "scale": [width + 1, 0.5, depth + 1]},
            {"name": "Doorway", "position": [0, 1.25, -depth / 2 - 0.05], "scale": [2, 2.5, 0.1]},
        ],
    }


def cover_wall(name, x, y, z, length):
    return {"name": name, "tag": "blocker", "position": [x, y + 0.7, z], "scale": [length, 1.4, 0.6]}


def environment(level):
    ids = Ids()
    spawns = [point(ids, f"SpawnPoint_{i}", p) for i, p in enumerate(level["spawn_points"])]
    start = point(ids, "PlayerStart", level["player_start"])
    humvee_points = [point(ids, f"HumveeSpawn_{i}", p) for i, p in enumerate(level["humvee_spawns"])]
    heli_points = [point(ids, f"HeliSpawn_{i}", p) for i, p in enumerate(level["heli_spawns"])]
    sites = [point(ids, f"TowerSite_{i}", p) for i, p in enumerate(level["tower_sites"])]
    px, py, pz = level["player_start"]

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
        {"name": "Ground", "tag": "sand", "position": [0, -0.5, 40], "scale": [260, 1, 260]},
        {"name": "FiringPoint", "tag": "wall", "position": [px, py / 2, pz], "scale": [6, py, 6]},
        {"name": "CoverWalls", "children": [cover_wall(f"CoverWall_{i}", *w)
                                           for i, w in enumerate(level["cover_walls"])]},
        {"name": "Buildings", "children": [building(f"Building_{i}", *b)
                                          for i, b in enumerate(level["buildings"])]},
        {"name": "SoldierSpawnPoints", "children": spawns},
        start,
        {"name": "HumveeSpawnPoints", "tag": "humvee_spawn_pos",
         "components": [{"type": "class_of_trans", "trasn": [ref(p) for p in humvee_points]}],
         "children": humvee_points},
        {"name": "HeliSpawnPoints", "tag": "heli_spawn_pos",
         "components": [{"type": "class_of_trans", "trasn": [ref(p) for p in heli_points]}],
         "children": heli_points},
    ]
    if sites:
        children.append({"name": "TowerSites", "children": sites})
    return {"name": level["name"], "tag": "env", "components": components, "children": children}


def level_scene():
    count = len(LEVELS)
    table = lambda key: [0] + [lv[key] for lv in LEVELS]  # entry 0 is not a level
    placements = [{"id": 40 + n, "name": f"Level{n}Placement", "position": [0, 0, 0]}
                  for n in range(1, count + 1)]
    return {
        "comment": "The level scene; one scene serves every level. Written by tools/gen_levels.py.",
        "objects": [
            {"id": 1, "name": "Player", "tag": "Player", "position": LEVELS[0]["player_start"],
             "children": [{"name": "MainCamera", "tag": "MainCamera", "position": [0, 1.6, 0]}]},
            {"id": 10, "name": "InGameGUI", "tag": "ingamegui",
             "components": [
                 {"type": "InGameGUI"},
                 {"type": "game_starter",
                  "prefabs_enemy_objs": ["enemy_soldier"],
                  "env_array": [None] + [f"level_{n}_env" for n in range(1, count + 1)],
                  "env_array_pos": [None] + [ref(p) for p in placements],
                  "level_show_text": {"ref": 13},
                  "start_panel": {"ref": 11},
                  "tutorial_panel": {"ref": 15},
                  "tips_panel": {"ref": 16},
                  "start_objs": [{"ref": 17}, {"ref": 18}, None],
                  "player": {"ref": 1}},
                 {"type": "GameManager"},
             ],
             "children": [
                 {"id": 11, "name": "StartPanel", "active": False, "children": [
                     {"id": 12, "name": "StartButton",
                      "components": [{"type": "start_button", "starter": {"ref": 10}}]},
                     {"id": 13, "name": "LevelText", "components": [{"type": "hud_label"}]},
                 ]},
                 {"id": 15, "name": "TutorialPanel", "active": False},
                 {"id": 16, "name": "TipsPanel", "active": False},
                 {"id": 17, "name": "Crosshair"},
                 {"id": 18, "name": "FireButton"},
             ]},
            {"id": 20, "name": "EnemySpawner", "tag": "enemy_spawner",
             "components": [{
                 "type": "enemy_spawner",
                 "number_of_waves": table("waves"),
                 "max_number_of_waves": table("soldiers_per_wave"),
                 "number_of_humvees": table("humvees"),
                 "number_of_helis": table("helis"),
                 "soldier_prefab": "enemy_soldier",
                 "humvee_prefab": "humvee_placeholder",
                 "heli_prefab": "heli_placeholder",
                 "min_enemies": MIN_ENEMIES,
             }]},
            {"id": 30, "name": "LevelPlacements", "children": placements},
        ],
    }


def dump(value, indent=0):
    """JSON with short lists and small objects on one line, the rest one item a line."""
    pad = "  " * indent
    inner = "  " * (indent + 1)
    flat = json.dumps(value)
    if not isinstance(value, (dict, list)) or len(pad) + len(flat) <= 96 and "children" not in flat:
        return flat
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def outputs():
    files = {CONTENT / "scenes" / "assult_scene.json": level_scene()}
    for n, level in enumerate(LEVELS, start=1):
        files[CONTENT / "templates" / f"level_{n}_env.json"] = environment(level)
    return {path: dump(doc) + "\n" for path, doc in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    stale = []
    for path, text in outputs().items():
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(path)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
            print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        for p in stale:
            print(f"out of date: {p.relative_to(ROOT)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
