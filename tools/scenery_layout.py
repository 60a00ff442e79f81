#!/usr/bin/env python3
"""The level scene's tutorial and scenery objects (ids 700-799).

tools/gen_levels.py and tools/hud_layout.py include them through:

    scene_objects()          root objects of the level scene: the tutorial, its manager
    tutorial_step_panels()   the three instruction panels, children of the HUD's TutorialPanel

Run on its own it prints both as JSON.
"""

import json
import sys

# ---- ids of the tutorial's and the scenery's objects (700-799) ----
TUTORIAL, TUT_MANAGER = 700, 701
MOVE_PANEL, ZOOM_PANEL, SHOOT_PANEL = 710, 711, 712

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


def scene_objects():
    tut = {"id": TUTORIAL, "name": "Tutorial", "tag": "tutorial",
           "components": [{"type": "tutorial", "move_tut_panel": ref(MOVE_PANEL),
                           "zoom_btn_panel": ref(ZOOM_PANEL),
                           "shoot_tut_panel": ref(SHOOT_PANEL)}]}
    manager = {"id": TUT_MANAGER, "name": "TutManager", "tag": "tut_manager",
               "components": [{"type": "tut_manager"}]}
    return [tut, manager]


def in_range(i):
    return 700 <= i <= 799


if __name__ == "__main__":
    json.dump({"scene_objects": scene_objects(), "tutorial_step_panels": tutorial_step_panels()},
              sys.stdout, indent=1)
    sys.stdout.write("\n")
