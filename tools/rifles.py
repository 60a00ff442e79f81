#!/usr/bin/env python3
"""The player's five rifles: how each looks (a model of plain boxes and cylinders, seen from
the side as the weapon card's silhouette and in 3D in the player's hands) and how it feels
(kind, fire rate, bolt time, recoil, damage, scope reach, sway, shot sound). Their names,
prices and upgrade prices come from content/economy.json.

    level_weapons()        the level's weapon entries 1-5, for tools/gen_levels.py
    card_stats(rifle)      the three stat bars of a weapon card, 0..1
    RIFLES                 the rifles, weapon number order

A part is (name, shape, z, y, length, height, width, colour[, x]): z forward along the
rifle, y up, in the weapon's own units; "cyl" lies along z.
"""

import json

import content_files

ECONOMY = json.loads((content_files.CONTENT / "economy.json").read_text())


def _economy(number):
    return next(r for r in ECONOMY["rifles"] if r["number"] == number)


BLACK, STEEL = "#141414", "#1c1c1c"

RIFLES = [
    {"number": 1, "kind": "BOLT", "flags": {}, "fire_rate": 0.2, "cooldown": 0.8, "kick": 10,
     "damage_scale": 1.0, "zoom_base": 20, "zoom_per_level": 5, "sway": 0.1,
     "zoom_steps": [40, 30, 20], "sound": "gunshot", "muzzle_z": 0.72,
     "parts": [("Stock", "box", -0.33, -0.03, 0.2, 0.12, 0.06, "#5a3d22"),
               ("Body", "box", 0, 0, 0.5, 0.09, 0.07, "#3b3128"),
               ("Barrel", "cyl", 0.45, 0.02, 0.5, 0.025, 0.025, STEEL),
               ("Scope", "cyl", 0.05, 0.09, 0.28, 0.04, 0.04, "#101010"),
               ("Bolt", "box", -0.05, 0.03, 0.02, 0.02, 0.04, "#888888", 0.05),
               ("Magazine", "box", 0.05, -0.09, 0.07, 0.1, 0.05, STEEL)]},
    {"number": 2, "kind": "BOLT", "flags": {}, "fire_rate": 0.2, "cooldown": 0.6, "kick": 9,
     "damage_scale": 1.2, "zoom_base": 21, "zoom_per_level": 5, "sway": 0.08,
     "zoom_steps": [40, 28, 16], "sound": "hunter_shot", "muzzle_z": 0.86,
     "parts": [("Stock", "box", -0.36, -0.03, 0.24, 0.13, 0.06, "#3f4a2c"),
               ("Cheek", "box", -0.32, 0.05, 0.12, 0.04, 0.05, "#3f4a2c"),
               ("Body", "box", 0, 0, 0.52, 0.085, 0.07, "#4b5634"),
               ("Barrel", "cyl", 0.5, 0.02, 0.62, 0.024, 0.024, BLACK),
               ("Brake", "cyl", 0.82, 0.02, 0.07, 0.04, 0.04, "#2a2a2a"),
               ("Scope", "cyl", 0.04, 0.1, 0.34, 0.05, 0.05, "#0c0c0c"),
               ("ScopeBell", "cyl", 0.21, 0.1, 0.06, 0.065, 0.065, "#0c0c0c"),
               ("Bolt", "box", -0.06, 0.03, 0.02, 0.02, 0.04, "#9a9a9a", 0.05),
               # A short internal magazine's floor plate: the reload moves it.
               ("Magazine", "box", 0.04, -0.06, 0.07, 0.03, 0.05, "#2a2a2a")]},
    {"number": 3, "kind": "SEMI", "flags": {"SemiAuto": True}, "fire_rate": 0.35,
     "cooldown": 0.8, "kick": 6, "damage_scale": 0.9, "zoom_base": 12, "zoom_per_level": 5,
     "sway": 0.09, "zoom_steps": [40, 32, 24], "sound": "marksman_shot", "muzzle_z": 0.72,
     "parts": [("Stock", "box", -0.3, -0.02, 0.18, 0.1, 0.06, "#2f3436"),
               ("Grip", "box", -0.12, -0.09, 0.05, 0.1, 0.05, "#222629"),
               ("Body", "box", 0, 0, 0.46, 0.1, 0.075, "#3a4044"),
               ("Handguard", "box", 0.3, 0, 0.22, 0.08, 0.07, "#2a2e30"),
               ("Barrel", "cyl", 0.52, 0.01, 0.4, 0.022, 0.022, STEEL),
               ("Rail", "box", 0.05, 0.06, 0.5, 0.015, 0.04, "#1a1d1f"),
               ("Scope", "cyl", 0.0, 0.1, 0.22, 0.045, 0.045, "#101010"),
               ("Magazine", "box", 0.06, -0.12, 0.08, 0.15, 0.05, "#1a1a1a"),
               ("Bolt", "box", -0.08, 0.04, 0.03, 0.015, 0.03, "#5a5a5a", 0.045)]},  # charging handle
    {"number": 4, "kind": "SEMI", "flags": {"SemiAuto": True}, "fire_rate": 0.22,
     "cooldown": 0.8, "kick": 5, "damage_scale": 1.1, "zoom_base": 16, "zoom_per_level": 5,
     "sway": 0.06, "zoom_steps": [40, 30, 18], "sound": "viper_shot", "muzzle_z": 0.84,
     "parts": [("Stock", "box", -0.32, -0.02, 0.2, 0.11, 0.06, "#8a7a55"),
               ("Body", "box", 0, 0, 0.48, 0.09, 0.07, "#1a1a1a"),
               ("Handguard", "box", 0.3, 0, 0.24, 0.085, 0.07, "#8a7a55"),
               ("Barrel", "cyl", 0.48, 0.01, 0.3, 0.022, 0.022, STEEL),
               ("Suppressor", "cyl", 0.72, 0.01, 0.22, 0.055, 0.055, "#262626"),
               ("Scope", "cyl", 0.03, 0.1, 0.3, 0.045, 0.045, BLACK),
               ("Magazine", "box", 0.07, -0.1, 0.07, 0.12, 0.05, BLACK),
               ("Bolt", "box", -0.08, 0.04, 0.03, 0.015, 0.03, "#5a5a5a", 0.045)]},  # charging handle
    {"number": 5, "kind": "BOLT", "flags": {}, "fire_rate": 0.2, "cooldown": 1.1, "kick": 16,
     "damage_scale": 1.8, "zoom_base": 24, "zoom_per_level": 4, "sway": 0.05,
     "zoom_steps": [40, 24, 10], "sound": "titan_shot", "muzzle_z": 1.02,
     "parts": [("Stock", "box", -0.4, -0.03, 0.26, 0.15, 0.07, "#9c8457"),
               ("Body", "box", 0, 0, 0.6, 0.12, 0.09, "#b09a68"),
               ("Barrel", "cyl", 0.62, 0.02, 0.68, 0.035, 0.035, "#1e1e1e"),
               ("Brake", "box", 0.97, 0.02, 0.1, 0.07, 0.07, "#2a2a2a"),
               ("Scope", "cyl", 0.02, 0.13, 0.4, 0.06, 0.06, "#101010"),
               ("BipodLeft", "box", 0.34, -0.12, 0.02, 0.18, 0.02, "#2a2a2a", -0.03),
               ("BipodRight", "box", 0.36, -0.12, 0.02, 0.18, 0.02, "#2a2a2a", 0.03),
               ("Magazine", "box", 0.1, -0.11, 0.09, 0.1, 0.06, "#2a2a2a"),
               ("Bolt", "box", -0.08, 0.04, 0.025, 0.025, 0.05, "#b0b0b0", 0.06)]},
]

for _r in RIFLES:
    _e = _economy(_r["number"])
    _r["name"], _r["price"], _r["upgrades"] = _e["name"], _e["price"], _e["upgrades"]


def model_parts(rifle, layer, make_part):
    """The 3D parts through gen_levels' part(name, pos, scale, colour, mesh, rotation)."""
    out = []
    for p in rifle["parts"]:
        name, shape, z, y, length, height, width, color = p[:8]
        x = p[8] if len(p) > 8 else 0
        if shape == "cyl":
            # The cylinder is 2 units long and 1 across; turned to lie along z.
            out.append(make_part(name, [x, y, z], [width, length / 2, height], color, "cylinder",
                                 [90, 0, 0]))
        else:
            out.append(make_part(name, [x, y, z], [width, height, length], color))
    return out


def gun_fields(rifle):
    return {"FireRate": rifle["fire_rate"], "CooldownTime": rifle["cooldown"],
            "KickPower": rifle["kick"], "damage_scale": rifle["damage_scale"],
            "zoom_base": rifle["zoom_base"], "zoom_per_level": rifle["zoom_per_level"],
            "sway": rifle["sway"], "ZoomFOVLists": rifle["zoom_steps"],
            "SoundGunFire": rifle["sound"]}


def level_weapons(first_id):
    """The level's entries for weapons 1-5; ids first_id, first_id + 1, ..."""
    return [{"id": first_id + n, "name": r["name"].title() + "Rifle", "clips": "rifle",
             "bullet": "player_bullet", "flags": r["flags"], "fire_rate": r["fire_rate"],
             "kick": r["kick"], "color": r["parts"][1][7], "rifle": r}
            for n, r in enumerate(RIFLES)]


def card_stats(rifle):
    """DAMAGE, ZOOM and STEADY as bar fills: the rifle at its first levels against the best."""
    reach = rifle["zoom_base"] + rifle["zoom_per_level"]
    return [("DAMAGE", min(1.0, rifle["damage_scale"] / 1.8)),
            ("ZOOM", min(1.0, reach / 28)),
            ("STEADY", min(1.0, 0.05 / rifle["sway"]))]
