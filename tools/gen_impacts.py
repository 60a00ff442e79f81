#!/usr/bin/env python3
"""Writes the player bullet and what its shots leave where they land: the impact puffs on
sand, walls and concrete, metal, water and wood, the mark on metal, and the soldiers' blood.

    python3 tools/gen_impacts.py            # writes into content/templates/
    python3 tools/gen_impacts.py --check    # fails when content/ differs from what it would write

The puffs are made to tell apart at the first level's distances (60 to 120 units, where a
unit is about six pixels without the scope): a wide tan dust cloud on sand, grey dust with
dark chips flying off a wall, a short burst of bright sparks on metal, a red mist on a
soldier, a white column on water and brown chips off wood. Each is a few camera-facing
quads (BillboardEffect, kind "custom"); the bullet and the soldiers play them from the
level's effect pool, so every quad is told not to remove its object when it is done.
"""

import sys

import content_files

TEMPLATES = content_files.CONTENT / "templates"

BULLET = "player_bullet"
SAND, WALL, METAL, WATER, WOOD = "sand_impact", "wall_impact", "metal_impact", "water_impact", "wood_impact"
METAL_MARK = "metal_impact_mark"
BLOOD = "blood_effect"


def puff(name, color, sizes, life, velocity=(0, 0, 0), position=(0, 0, 0), additive=False,
         fade_in=0.08):
    """One quad growing from sizes[0] to sizes[1] over `life` seconds as it drifts."""
    obj = {"name": name}
    if any(position):
        obj["position"] = list(position)
    obj["components"] = [{
        "type": "BillboardEffect", "kind": "custom", "color": color,
        "start_size": sizes[0], "end_size": sizes[1], "lifetime": life, "fade_in": fade_in,
        "additive": additive, "velocity": list(velocity), "destroy_when_done": False}]
    return obj


def effect(name, children):
    return {"name": name, "children": children}


def sand():
    # A tall cloud paler than the ground it rises from, and a dark kick of grit at its foot;
    # raised a little, so the ground it strikes at a low angle does not cut it in half.
    return effect(SAND, [
        puff("Dust", "#f0e2b8f0", (2.0, 5.5), 1.6, (0, 1.6, 0), (0, 0.7, 0)),
        puff("DustSide", "#dcc898e0", (1.4, 3.8), 1.3, (1.2, 0.9, 0), (0.5, 0.5, 0)),
        puff("Grit", "#5e4628ff", (1.0, 2.0), 0.5, (0, 3.0, 0), (0, 0.3, 0), fade_in=0.0),
    ])


def wall():
    # Pale concrete dust (lighter than any wall it comes off), a white flash of the strike and
    # dark chips thrown out at different angles.
    chips = [puff(f"Chip{n}", "#1c1c1eff", (0.6, 0.35), 0.55, v, fade_in=0.0)
             for n, v in enumerate([(2.2, 3.0, 0), (-2.4, 2.4, 0.4), (0.6, 3.8, -1.2),
                                    (-0.9, 1.6, 1.8)])]
    return effect(WALL, [
        puff("Dust", "#e8e8ecf0", (1.4, 4.0), 1.2, (0, 0.8, 0)),
        puff("Core", "#ffffffff", (1.2, 1.8), 0.15, fade_in=0.0),
        *chips,
    ])


def metal():
    # A white-hot flash and sparks that fly off fast and are gone in a quarter of a second.
    sparks = [puff(f"Spark{n}", "#ffd870ff", (0.5, 0.15), 0.3, v, additive=True, fade_in=0.0)
              for n, v in enumerate([(6.0, 4.0, 0), (-5.4, 4.8, 1.0), (3.0, 6.6, -2.6),
                                     (-3.4, 2.2, 3.2), (0.8, 5.8, 3.6), (4.6, 1.4, -3.4)])]
    return effect(METAL, [
        puff("Flash", "#fff6d8ff", (1.6, 0.8), 0.1, additive=True, fade_in=0.0),
        puff("Glow", "#ffb040d0", (1.0, 2.0), 0.22, additive=True, fade_in=0.0),
        *sparks,
    ])


def water():
    # A white column thrown up, and a wider ring of spray at the surface.
    return effect(WATER, [
        puff("Column", "#f4faffe8", (0.9, 2.6), 0.9, (0, 4.0, 0), (0, 0.4, 0)),
        puff("Spray", "#d8ecffc0", (1.6, 4.2), 1.1, (0, 0.7, 0), (0, 0.5, 0)),
    ])


def wood():
    # Brown dust and pale splinters.
    chips = [puff(f"Chip{n}", "#d8b478ff", (0.5, 0.3), 0.5, v, fade_in=0.0)
             for n, v in enumerate([(1.8, 2.6, 0), (-1.6, 3.2, 0.6), (0.4, 2.0, -1.6)])]
    return effect(WOOD, [puff("Dust", "#7a5430e0", (0.9, 2.6), 0.9, (0, 0.7, 0)), *chips])


def blood():
    # A dark red mist round a bright burst, sinking a little; over a soldier's torso.
    return effect(BLOOD, [
        puff("Mist", "#8a0c0ce0", (0.9, 2.6), 0.8, (0, -0.5, 0)),
        puff("Burst", "#e01818ff", (0.7, 1.4), 0.25, fade_in=0.0),
        puff("Spray", "#b01010f0", (0.5, 1.2), 0.5, (1.4, 0.5, 0), (0.2, 0.1, 0)),
    ])


def metal_mark():
    return {"name": "MetalImpactMark", "scale": [0.08, 0.08, 0.01], "components": [
        {"type": "MeshRenderer", "mesh": "box", "cast_shadows": False,
         "material": {"color": "#202020"}}]}


def player_bullet():
    return {
        "name": "PlayerBullet",
        "components": [{
            "type": "player_bullet_mover",
            "sand_effect_prefab": SAND, "water_effect_prefab": WATER,
            "wood_effect_prefab": WOOD, "metal_effect_prefab": METAL,
            "metal_effect_prefab_impact": METAL_MARK, "wall_effect_prefab": WALL}],
        "children": [{
            "name": "Slug", "rotation": [90, 0, 0], "scale": [0.03, 0.12, 0.03],
            "components": [{"type": "MeshRenderer", "mesh": "capsule", "cast_shadows": False,
                            "material": {"color": "#d8b060", "emission": "#806020"}}]}],
    }


def outputs():
    return {TEMPLATES / f"{name}.json": doc for name, doc in [
        (BULLET, player_bullet()), (SAND, sand()), (WALL, wall()), (METAL, metal()),
        (WATER, water()), (WOOD, wood()), (METAL_MARK, metal_mark()), (BLOOD, blood())]}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
