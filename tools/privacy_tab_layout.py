#!/usr/bin/env python3
"""The main menu's promotion icon keeps its privacy link behind an info button: "i" in its
corner slides a "Privacy" tab out from behind the icon (the tab's animator runs
content/animations/privacy_tab.json, written here), a second press slides it back, and the
tab opens the ad network's privacy page. tools/custom_ads_layout.py puts the two into the
icon block:

    tab, info = info_and_tab(info_id, tab_id, icon_ad_id)
        tab   the "PrivacyTab", to be the block's first child (the icon picture covers it at
              rest; the picture takes the block's taps, so a tap on it still opens the game)
        info  the "InfoButton" with its `i_button_listner_script`, in the block's corner

    python3 tools/privacy_tab_layout.py          writes the animator controller
    python3 tools/privacy_tab_layout.py --check  compares instead
"""

import sys

import content_files
from ui_parts import fill_parent, image, rect, ref, text
from ui_words import WORDS, changer

CONTROLLER = "privacy_tab"
TAB_SIZE = (110, 32)
# At rest the tab lies behind the 128-unit icon picture (its top 12 units below the block's
# top); out, it stands 6 units right of the 170-unit-wide block.
TAB_REST = (0, -76)
SLIDE = 85 + 6 + TAB_SIZE[0] / 2
SLIDE_SECONDS = 0.25
TAB_BACK = "#2d3b4ee0"
TEXT = "#ffffff"


def caption(value, size):
    words = [text(value, size, "center", TEXT)]
    if value in WORDS:
        words.append(changer(value))
    return {"name": "Caption", "components": [fill_parent(), *words]}


def info_and_tab(info_id, tab_id, icon_ad_id):
    tab = {"id": tab_id, "name": "PrivacyTab",
           "components": [rect((0.5, 1), TAB_REST, TAB_SIZE), image(TAB_BACK),
                          {"type": "Button", "on_click": {"target": ref(icon_ad_id), "component": "native_icon_ad",
                                                          "method": "open_sponsored_link"}},
                          {"type": "Animator", "controller": CONTROLLER},
                          {"type": "animated_widget_offset"}],
           "children": [caption("Privacy", 18)]}
    info = {"id": info_id, "name": "InfoButton",
            "components": [rect((1, 0), (-4, 4), (28, 28), (1, 0)), image("#00000080"),
                           {"type": "Button", "on_click": {"target": ref(info_id),
                                                           "component": "i_button_listner_script",
                                                           "method": "i_button_listner"}},
                           {"type": "i_button_listner_script", "privacy_policy_button": ref(tab_id),
                            "alter": True}],
            "children": [caption("i", 18)]}
    return tab, info


def slide(name, start, end):
    return {"name": name, "length": SLIDE_SECONDS, "wrap": "clamp",
            "tracks": [{"path": "", "position": [[0, start, 0, 0], [SLIDE_SECONDS, end, 0, 0]]}]}


def controller():
    return {
        "parameters": [{"name": "move_out", "type": "bool", "default": False},
                       {"name": "move_back", "type": "bool", "default": False}],
        "states": [{"name": "rest", "clip": "Rest", "loop": False},
                   {"name": "out", "clip": "SlideOut", "loop": False},
                   {"name": "back", "clip": "SlideBack", "loop": False}],
        "default_state": "rest",
        "any_state_transitions": [
            {"to": "out", "conditions": [{"param": "move_out", "is": True}], "duration": 0},
            {"to": "back", "conditions": [{"param": "move_back", "is": True}], "duration": 0}],
        "clips": [slide("Rest", 0, 0), slide("SlideOut", 0, SLIDE), slide("SlideBack", SLIDE, 0)],
    }


def outputs():
    return {content_files.CONTENT / "animations" / (CONTROLLER + ".json"): controller()}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
