#!/usr/bin/env python3
"""The level HUD's shot feedback, laid out at 1280x800: the hit marker round the crosshair,
the "MISS -12" line under it and the pool of direction chevrons that point toward whoever
hurt the player. The hit_feedback component (game/player/hit_feedback.h) tints, fades and
places them; here they are drawn white and hidden.

tools/hud_layout.py puts these in the level scene's HUD:

    hud_objects()     objects under the "InGameGUI" object (ids 350-369)

Their canvas has the HUD overlay's sort order and comes before it, so it draws above the
scope's overlay and under the pause, store and end panels. Nothing here takes a touch.

Run on its own it prints the objects as JSON.
"""

import json
import sys

from ui_parts import check_ids, rect, ref, text

FEEDBACK, HIT_MARKER, MISS_LABEL = 350, 351, 352
DIRECTION_MARKS = list(range(353, 357))  # as many as hit_feedback::kDirectionMarks
FIRST_ID, LAST_ID = 350, 369
SORT_ORDER = 2  # the HUD overlay's

WHITE = "#ffffff"
# Half-axes of the ring the chevrons sit on, inside the screen's edge at 16:9 and 16:10.
RING_X, RING_Y = 540, 300


def bar(name, pos, size, angle):
    obj = {"name": name, "components": [rect((0.5, 0.5), pos, size),
                                        {"type": "Image", "color": WHITE, "raycast_target": False}]}
    if angle:
        obj["rotation"] = [0, 0, angle]
    return obj


def hit_marker():
    """Four short ticks on the diagonals, clear of the crosshair's own ticks and dot."""
    ticks = [bar(f"Tick{n}", (15 * sx, 15 * sy), (15, 4), 45 * sx * sy)
             for n, (sx, sy) in enumerate([(1, 1), (-1, 1), (-1, -1), (1, -1)])]
    return {"id": HIT_MARKER, "name": "HitMarker", "active": False,
            "components": [rect((0.5, 0.5), (0, 0), (60, 60))], "children": ticks}


def miss_label():
    return {"id": MISS_LABEL, "name": "MissLabel", "active": False,
            "components": [rect((0.5, 0.5), (0, -62), (260, 46)),
                           text("MISS -12", 34, color="#ff3326")]}


def direction_mark(i, n):
    """Two chevrons, one inside the other, pointing up (outward once turned)."""
    arms = []
    for row, (y, length) in enumerate([(8, 34), (-8, 24)]):
        half = length * 0.37
        arms += [bar(f"Arm{row}L", (-half, y), (length, 8), 40),
                 bar(f"Arm{row}R", (half, y), (length, 8), -40)]
    return {"id": i, "name": f"DirectionMark{n}", "active": False,
            "components": [rect((0.5, 0.5), (0, RING_Y), (64, 48))], "children": arms}


def hud_objects():
    feedback = {
        "id": FEEDBACK, "name": "HitFeedback", "tag": "hit_feedback",
        "components": [
            {"type": "UiCanvas", "sort_order": SORT_ORDER},
            {"type": "hit_feedback", "hit_marker": ref(HIT_MARKER), "miss_label": ref(MISS_LABEL),
             "direction_marks": [ref(i) for i in DIRECTION_MARKS],
             "ring_x": RING_X, "ring_y": RING_Y}],
        "children": [hit_marker(), miss_label(),
                     *[direction_mark(i, n) for n, i in enumerate(DIRECTION_MARKS)]],
    }
    check_ids(feedback, FIRST_ID, LAST_ID)
    return [feedback]


if __name__ == "__main__":
    json.dump(hud_objects(), sys.stdout, indent=1)
    sys.stdout.write("\n")
