#!/usr/bin/env python3
"""The level HUD's signs of the rifle's ammunition, laid out at 1280x800.

tools/gen_levels.py puts them on the HUD canvas:

    reload_sign(fire_pos, fire_size)   the sign in the fire button's place while the bolt
                                       or a reload runs (ids 370-379): a ring round the
                                       button's place that fills as it runs, and under it
                                       "BOLT" or "RELOADING"
    rounds_caption()                   the "ROUNDS" caption over the round counter

The gun hides the fire, zoom and switch buttons while it reloads (and until the bolt after
it is done); the reload_sign component (game/player/reload_sign.h) shows the ring meanwhile,
so the player sees why the buttons went and when they come back. Nothing here takes a touch.

Run on its own it prints the sign as JSON.
"""

import json
import sys

from ui_parts import check_ids, image, rect, ref, text
from ui_words import changer

SIGN, SHOWN, TRACK, RING, BOLT_CAPTION, RELOAD_CAPTION = 370, 371, 372, 373, 374, 375
FIRST_ID, LAST_ID = 370, 379

RING_COLOUR = "#ffd24a"
TRACK_COLOUR = "#00000070"
RING_MARGIN = 24     # the ring's width beyond the fire button's
CAPTION_BELOW = 16   # from the ring's lower edge to the caption's middle


def caption(i, word, ring_size):
    return {"id": i, "name": word.title() + "Caption", "active": False,
            "components": [rect((0.5, 0.5), (0, -ring_size / 2 - CAPTION_BELOW), (220, 30)),
                           text(word, 22, color=RING_COLOUR), changer(word)]}


def reload_sign(fire_pos, fire_size):
    """The sign over the fire button (anchored as the button is: from the bottom-right)."""
    ring_size = fire_size + RING_MARGIN
    sign = {
        "id": SIGN, "name": "ReloadSign",
        "components": [rect((1, 0), fire_pos, (ring_size, ring_size)),
                       {"type": "reload_sign", "shown": ref(SHOWN), "ring": ref(RING),
                        "bolt_caption": ref(BOLT_CAPTION), "reload_caption": ref(RELOAD_CAPTION)}],
        "children": [{
            "id": SHOWN, "name": "Shown", "active": False,
            "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                            "size": [0, 0]}],
            "children": [
                {"id": TRACK, "name": "Track",
                 "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                                 "size": [0, 0]},
                                image(TRACK_COLOUR, False, sprite="hud_ring")]},
                {"id": RING, "name": "Ring",
                 "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                                 "size": [0, 0]},
                                image(RING_COLOUR, False, sprite="hud_ring", image_type="filled",
                                      fill_method="radial360", fill_origin=2, fill_amount=0)]},
                caption(BOLT_CAPTION, "BOLT", ring_size),
                caption(RELOAD_CAPTION, "RELOADING", ring_size),
            ]}]}
    check_ids(sign, FIRST_ID, LAST_ID)
    return sign


def rounds_caption():
    """A tab on top of the round counter's plate, over its icons."""
    return {"name": "Caption",
            "components": [rect((0, 1), (0, 0), (110, 26), (0, 0)), image("#00000060", False)],
            "children": [{"name": "Words",
                          "components": [rect((0.5, 0.5), (0, 0), (100, 26)),
                                         text("ROUNDS", 20, "center", "#f0d890"), changer("ROUNDS")]}]}


if __name__ == "__main__":
    json.dump(reload_sign((-150, 150), 170), sys.stdout, indent=1)
    sys.stdout.write("\n")
