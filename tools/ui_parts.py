#!/usr/bin/env python3
"""The UI component records every layout tool writes: references, rectangles, pictures and
texts. It imports nothing of the game's tools, so any of them can use it."""

TEXT = "#ffffff"

# The makers' banner bar (tools/custom_ads_layout.py) takes the bottom 78 units of the screen
# in the menus; their lowest controls stay above it, their lower edge at least this high.
ABOVE_BANNER = 114
REFERENCE_HEIGHT = 800


def above_banner(height):
    """The y, from the middle of the screen, of the centre of a control `height` units tall
    whose lower edge sits just above the banner bar."""
    y = -REFERENCE_HEIGHT / 2 + ABOVE_BANNER + height / 2
    return int(y) if y == int(y) else y


def ref(i):
    return {"ref": i}


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(anchor), "anchor_max": list(anchor),
            "pivot": list(pivot), "anchored_position": list(pos), "size": list(size)}


def fill_parent():
    return {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}


def image(color, raycast=True, **extra):
    return {"type": "Image", "color": color, "raycast_target": raycast, **extra}


def text(value, size=28, align="center", color=TEXT):
    return {"type": "Text", "text": value, "font_size": size, "align": align,
            "vertical_align": "middle", "color": color}


def check_ids(panel, first, last):
    """Every id under `panel` within first..last and used once; an AssertionError names the
    object that is not."""
    seen = set()

    def walk(o):
        if "id" in o:
            assert first <= o["id"] <= last, f"{o['name']}: id {o['id']} outside {first}-{last}"
            assert o["id"] not in seen, f"{o['name']}: id {o['id']} used twice"
            seen.add(o["id"])
        for c in o.get("children", []):
            walk(c)

    walk(panel)
