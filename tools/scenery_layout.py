#!/usr/bin/env python3
"""The level scene's tutorial and scenery objects (ids 700-799).

tools/gen_levels.py and tools/hud_layout.py include them through:

    scene_objects()          root objects of the level scene: the tutorial, its manager, the
                             level's scenery set-up and the sky's turn
    tutorial_step_panels()   the three instruction panels, children of the HUD's TutorialPanel

Run on its own it prints both as JSON.
"""

import json
import sys

# ---- ids of the tutorial's and the scenery's objects (700-799) ----
TUTORIAL, TUT_MANAGER = 700, 701
MOVE_PANEL, ZOOM_PANEL, SHOOT_PANEL = 710, 711, 712
ENV_START_META, SKY_ROTATION = 720, 721

# The level scene's sun (gen_levels.py owns it); the scenery colours it.
SUN = 900

# The skies (content/pictures, made by make_pictures.py) with their colour: the ambient
# light, the fog and the sun's colour under that sky. Ambient and sun add up, so each stays
# near half to keep the ground from washing out.
SKIES = [
    ("day", [0.58, 0.58, 0.55]),
    ("dusk", [0.62, 0.42, 0.32]),
    ("overcast", [0.48, 0.5, 0.52]),
    ("night", [0.18, 0.22, 0.36]),
]
DAY, DUSK, OVERCAST, NIGHT = range(len(SKIES))
# Sky per level number (entry 0 is not a level): level 1 by day, level 2 at dusk; later
# levels draw any sky at each start.
SKY_PER_LEVEL = [DAY, DAY, DUSK]
RANDOM_AFTER = 1  # start_effects: the table up to random_after_no, then random
# Hazy, not hiding a soldier 150 units off; a level whose environment says should_not_fog
# keeps the lowest.
FOG_RANGE = (0.0025, 0.005)

STEP_TEXTS = [
    (MOVE_PANEL, "MoveTutPanel", "DRAG ON THE LEFT SIDE TO LOOK AROUND"),
    (ZOOM_PANEL, "ZoomBtnPanel", "PRESS ZOOM, THEN TURN THE DIAL"),
    (SHOOT_PANEL, "ShootTutPanel", "HOLD FIRE TO SHOOT"),
]


def ref(i):
    return {"ref": i}


def tutorial_step_panels():
    """One instruction strip per step, in the screen's upper middle; touches pass through so
    the player can do what it asks."""
    return [{"id": i, "name": name, "active": False,
             "components": [{"type": "RectTransform", "anchor_min": [0.5, 0.5],
                             "anchor_max": [0.5, 0.5], "pivot": [0.5, 0.5],
                             "anchored_position": [0, 190], "size": [760, 64]},
                            {"type": "Image", "color": "#000000b0", "raycast_target": False}],
             "children": [{"name": "Text", "components": [
                 {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                  "size": [0, 0]},
                 {"type": "Text", "text": text, "font_size": 30, "align": "center",
                  "vertical_align": "middle", "color": "#ffd24a"}]}]}
            for i, name, text in STEP_TEXTS]


def scene_objects(level_skies=None):
    """`level_skies`: the sky of each level from level 1 on; without it SKY_PER_LEVEL."""
    skies = [DAY] + list(level_skies) if level_skies else SKY_PER_LEVEL
    tut = {"id": TUTORIAL, "name": "Tutorial", "tag": "tutorial",
           "components": [{"type": "tutorial", "move_tut_panel": ref(MOVE_PANEL),
                           "zoom_btn_panel": ref(ZOOM_PANEL),
                           "shoot_tut_panel": ref(SHOOT_PANEL)}]}
    manager = {"id": TUT_MANAGER, "name": "TutManager", "tag": "tut_manager",
               "components": [{"type": "tut_manager"}]}
    scenery = {"id": ENV_START_META, "name": "EnvStartMeta", "components": [{
        "type": "env_start_meta",
        "skyboxes": [{"name": name, "texture": f"sky_{name}", "rotation": 0} for name, _ in SKIES],
        "ambient_color": [c for _, c in SKIES],
        "public_seq_array": skies,
        "random_after_no": len(skies) - 1,
        "start_effects_type": RANDOM_AFTER,
        "fog_intial_value": FOG_RANGE[0], "fog_final_value": FOG_RANGE[1],
        "fog_value": 0,
        "dir_light": ref(SUN)}]}
    # After the set-up, so it turns the sky the set-up chose.
    sky_turn = {"id": SKY_ROTATION, "name": "SkyBoxRotation",
                "components": [{"type": "sky_box_rotation"}]}
    return [tut, manager, scenery, sky_turn]


def in_range(i):
    return 700 <= i <= 799


if __name__ == "__main__":
    json.dump({"scene_objects": scene_objects(), "tutorial_step_panels": tutorial_step_panels()},
              sys.stdout, indent=1)
    sys.stdout.write("\n")
