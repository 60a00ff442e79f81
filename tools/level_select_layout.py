#!/usr/bin/env python3
"""The main menu's level selection panel, laid out at 1280x800: a title, the back button,
the two mission tabs (open or locked), and a vertical list of the mission's 30 level
buttons, five to a row, each shown open (its number, a tap starts it) or locked (dimmed,
with a padlock, taking no tap).

The menu's generator (tools/gen_menus.py) places the panel under the menu's canvas:

    level_selection_panel()   the "LevelSelection" object, inactive, ids 500-599

Its buttons call the main menu's controller, component `main_menu_1` on the object with id 1
("MainMenu"): a level button `level_btn_pressed` with its number 1-30 (the controller adds the
mission), the back button `back_of_level_selection_pressed`. The lock looks, the slide to the
current level and the easing back of an over-dragged list are the panel's own components.

Run on its own it prints the panel as JSON.
"""

import json
import sys

import weapon_layout
from hud_layout import fill_parent, image, rect, ref
from ui_parts import ABOVE_BANNER, check_ids
from ui_words import captioned

# The menu object whose main_menu_1 the buttons call (gen_menus.py owns it).
MAIN_MENU = 1
MENU_COMPONENT = "main_menu_1"

LEVELS = 30                    # one mission's levels
COLUMNS = 5
ROW_STEP, COLUMN_STEP = 175, 190
BUTTON_SIZE = 150
MARK_FROM_TOP = 100            # the current row's place below the list's top edge
LIST_BELOW_TOP = 216           # the list's top edge below the screen's top (under the tabs)

# ---- ids (500-599) ----
PANEL, TITLE, BACK = 500, 501, 502
MISSION_TABS = (503, 506)      # each tab, then its unlocked and locked looks
LIST, MARK, TRACK, CONTENT = 510, 511, 512, 513
RIFLES = 590                   # opens the weapon selection
FIRST_UNLOCKED = 520           # level n's open button: 519 + n
FIRST_LOCKED = 550             # level n's locked look: 549 + n

PANEL_BACK = "#0d141cf4"
LIST_BACK = "#00000040"
BUTTON = "#2d3b4ee0"
LEVEL_OPEN = "#2f6d9ae8"
LEVEL_LOCKED = "#262b31d8"
TAB_OPEN = "#2f7d3ae0"
TAB_LOCKED = "#30353cd0"
TEXT = "#ffffff"
DIM_TEXT = "#ffffff55"
GOLD = "#ffd24a"


def call(method, arg=None, target=MAIN_MENU, component=MENU_COMPONENT):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def label(name, anchor, pos, size, value, font=28, color=TEXT):
    return {"name": name, "components": [rect(anchor, pos, size), *captioned(value, font, color=color)]}


def padlock(pos, scale=1.0, color=GOLD):
    """A padlock drawn from plain boxes: a shackle (two posts and a bar) over a body."""
    def box(name, x, y, w, h, c=color):
        return {"name": name, "components": [
            rect((0.5, 0.5), (pos[0] + x * scale, pos[1] + y * scale), (w * scale, h * scale)),
            image(c, False)]}

    return [box("ShackleLeft", -11, 14, 5, 18), box("ShackleRight", 11, 14, 5, 18),
            box("ShackleTop", 0, 24, 27, 5), box("Body", 0, -2, 38, 28),
            box("Keyhole", 0, -2, 6, 12, "#000000a0")]


# ---- the level buttons ----

def level_position(n):
    row, col = divmod(n - 1, COLUMNS)
    return (-(COLUMNS - 1) / 2 * COLUMN_STEP + col * COLUMN_STEP, -row * ROW_STEP)


def level_button(n):
    """Level n's open look: its number, and a tap starts it."""
    return {"id": FIRST_UNLOCKED + n - 1, "name": f"Level{n}",
            "components": [rect((0.5, 1), level_position(n), (BUTTON_SIZE, BUTTON_SIZE)),
                           image(LEVEL_OPEN),
                           {"type": "Button", "on_click": call("level_btn_pressed", n)}],
            "children": [label("Caption", (0.5, 1), (0, -24), (140, 30), "LEVEL", 22, "#c8d8e8"),
                         label("Number", (0.5, 0.5), (0, -12), (140, 80), str(n), 60, GOLD)]}


def locked_look(n):
    """Level n's locked look, over the same place: dimmed, a padlock, no tap (it still takes
    the touch, so a drag that starts on it scrolls the list)."""
    return {"id": FIRST_LOCKED + n - 1, "name": f"Level{n}Locked",
            "components": [rect((0.5, 1), level_position(n), (BUTTON_SIZE, BUTTON_SIZE)),
                           image(LEVEL_LOCKED)],
            "children": [label("Number", (0.5, 0.5), (0, 36), (140, 50), str(n), 40, DIM_TEXT),
                         *padlock((0, -26), 1.3)]}


def level_list():
    """The scrolled list: a track a fixed way below the list's top, where the current row
    rests, and the content under it with the buttons' rows going down from the track. A
    content at height -y shows the button at layout height y on the track, so the list rests
    between the first row there (0) and the last (5 rows down)."""
    buttons = []
    for n in range(1, LEVELS + 1):
        buttons += [level_button(n), locked_look(n)]
    rows = (LEVELS + COLUMNS - 1) // COLUMNS
    drag_start = [call("StartDrag", target=PANEL, component="LevelSelectionScroll"),
                  call("StartDrag", target=LIST, component="ScrollRectSnap_vertical")]
    drag_end = [call("EndDrag", target=LIST, component="ScrollRectSnap_vertical")]
    return {"id": LIST, "name": "LevelList",
            "components": [
                # From just above the banner to a fixed way below the screen's top, so a
                # taller screen shows more rows.
                {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [0.5, 1],
                 "pivot": [0.5, 0], "anchored_position": [0, ABOVE_BANNER],
                 "size": [1040, -(ABOVE_BANNER + LIST_BELOW_TOP)]},
                image(LIST_BACK),
                {"type": "RectMask"},
                {"type": "ScrollView", "content": ref(CONTENT), "horizontal": False,
                 "vertical": True, "movement": 0, "inertia": False},
                {"type": "ScrollRectSnap_vertical", "panel": ref(CONTENT),
                 "bttn": [ref(FIRST_UNLOCKED + n - 1) for n in range(1, LEVELS + 1)],
                 "center": ref(MARK)},
                {"type": "EventTrigger", "begin_drag": drag_start, "end_drag": drag_end}],
            "children": [
                {"id": MARK, "name": "CurrentRow",
                 "components": [rect((0.5, 1), (0, -MARK_FROM_TOP), (8, 8))]},
                {"id": TRACK, "name": "Track",
                 "components": [rect((0.5, 1), (0, -MARK_FROM_TOP), (1000, 0))],
                 "children": [
                     {"id": CONTENT, "name": "Content",
                      "components": [rect((0.5, 0.5), (0, 0), (1000, rows * ROW_STEP), (0.5, 1))],
                      "children": buttons}]}]}


# ---- the mission tabs, the title and the back button ----

def mission_tab(m):
    i = MISSION_TABS[m]
    x = -150 + 300 * m
    name = f"MISSION {m + 1}"
    open_look = {"id": i + 1, "name": "Unlocked",
                 "components": [fill_parent(), image(TAB_OPEN, False), *captioned(name, 28)]}
    locked = {"id": i + 2, "name": "Locked", "active": False,
              "components": [fill_parent(), image(TAB_LOCKED, False)],
              "children": [label("Caption", (0.5, 0.5), (18, 0), (200, 44), name, 28, DIM_TEXT),
                           *padlock((-96, 0), 0.75)]}
    return {"id": i, "name": f"Mission{m + 1}",
            "components": [rect((0.5, 1), (x, -166), (260, 52))],
            "children": [open_look, locked]}


def level_selection_panel(ids=None):
    """The level selection panel, inactive; a child of the main menu's canvas. `ids` are the
    menu's own (its main_menu_1 object must be id 1, the one the buttons call)."""
    if ids is not None:
        assert ids.get("main_menu", 1) == 1, "the level buttons call main_menu_1 on object 1"
        assert ids.get("first", PANEL) <= PANEL, "the panel's ids start at 500"
    unlocked = [None] + [ref(FIRST_UNLOCKED + n - 1) for n in range(1, LEVELS + 1)]
    locked = [None] + [ref(FIRST_LOCKED + n - 1) for n in range(1, LEVELS + 1)]
    panel = {
        "id": PANEL, "name": "LevelSelection", "active": False,
        "components": [
            fill_parent(), image(PANEL_BACK),
            {"type": "mission_sel_locking",
             "mission_unlocked": [ref(MISSION_TABS[0] + 1), ref(MISSION_TABS[1] + 1)],
             "mission_locked": [ref(MISSION_TABS[0] + 2), ref(MISSION_TABS[1] + 2)]},
            {"type": "level_selection_locking", "unlocked_levels": unlocked,
             "locked_levels": locked},
            {"type": "LevelSelectionScroll", "Scroll_Type": 1, "frames": 20, "Com1": ref(MARK),
             "panel": ref(CONTENT)}],
        "children": [
            {"id": TITLE, **label("Title", (0.5, 1), (0, -100), (600, 64), "SELECT LEVEL", 48)},
            {"id": BACK, "name": "BackButton",
             "components": [rect((0, 1), (110, -100), (170, 64)), image(BUTTON),
                            {"type": "Button", "on_click": call("back_of_level_selection_pressed")}],
             "children": [{"name": "Caption", "components": [fill_parent(), *captioned("BACK", 30)]}]},
            weapon_layout.rifles_button(RIFLES, (1, 1), (-110, -100), (170, 64)),
            mission_tab(0), mission_tab(1),
            level_list(),
        ]}
    check_ids(panel, 500, 599)
    return panel


if __name__ == "__main__":
    json.dump(level_selection_panel(), sys.stdout, indent=1)
    sys.stdout.write("\n")
