#!/usr/bin/env python3
"""The level scene's HUD overlay, laid out at 1280x800: the play panel (health bar, armour,
kills, power-up buttons, rocket counter, pause), the pause panel, the ad area, the success,
failure and doubled-coins panels, the store panel, the damage and cracked-screen overlays,
the loading panel, and the in-level store controller.

tools/gen_levels.py builds the level scene and calls:

    hud_objects()             children of the "InGameGUI" object (ids 200-499)
    START_PANEL, LEVEL_TEXT, TUTORIAL_PANEL, TIPS_PANEL   the start-up's panels
    ingamegui_component()     the InGameGUI component with its references
    player_damage_fields()    the overlay references of the player's player_damage_controller
    switch_button_components()  the weapon switch button's components (SWITCH_BUTTON)
    PLAY_PANEL                the play panel's id, to hide with the start objects

Run on its own it prints the HUD objects as JSON.
"""

import json
import sys

import audio_layout
import hit_feedback_layout
import promotion_layout
import scenery_layout
import gen_explosives
from ui_parts import fill_parent, image, rect, ref, text  # noqa: F401 (imported from here too)
from ui_words import captioned as words

# Objects of the level scene the HUD refers to (gen_levels.py owns them).
INGAMEGUI = 10
PLAYER, MAIN_CAMERA, CROSSHAIR, FIRE_BUTTON, CANVAS = 1, 3, 17, 18, 19
ZOOM_BUTTON, SWITCH_BUTTON, ROCKET_DAMAGE = 70, 73, 90

# ---- ids of the HUD's own objects (200-499) ----
OVERLAY = 200
DAMAGE_FLASH, SCRATCHES = 201, 202
PLAY_PANEL = 210
HEALTH_BAR, HEALTH_FILL, HEALTH_VALUE = 211, 212, 213
ARMOUR_LABEL, ARMOUR_VALUE = 214, 215
KILLS, KILLS_VALUE = 216, 217
AIR_STRIKE_BUTTON, AIR_STRIKE_VALUE = 220, 221
MED_KIT_BUTTON, MED_KIT_VALUE = 222, 223
ROCKET_KIT_BUTTON = 224
ROCKET_COUNTER, ROCKET_VALUE = 225, 226
OUT_OF_ROCKETS = 227
PAUSE_BUTTON = 228
PAUSE_PANEL, SOUND_TOGGLE, MUSIC_TOGGLE, RESUME_BUTTON = 240, 242, 244, 246
AD_AREA = 250
SUCCESS_PANEL, SUCCESS_TITLE, SUCCESS_COINS, SUCCESS_KILLS, SUCCESS_HEADSHOTS = 260, 261, 262, 263, 264
SUCCESS_NEXT, SUCCESS_RESTART, SUCCESS_HOME, DOUBLE_COINS, SHARE = 265, 266, 267, 268, 269
SUCCESS_DECOR = 270
FAIL_PANEL, FAIL_RESTART, FAIL_HOME, FAIL_STORE = 280, 281, 282, 283
DOUBLED_PANEL, DOUBLED_VALUE, DOUBLED_OK = 290, 291, 292
STORE_PANEL = 300
STORE_IDS = range(410, 500)  # the store panel's own objects
LOADING_PANEL, LOADING_CAPTION, LOADING_PERCENT, LOADING_BAR_BG, LOADING_BAR = 310, 311, 312, 313, 314
LOOKS = 320
HEALTH_RED, HEALTH_BLUE = 321, 322
SWITCH_ROCKET, SWITCH_RIFLE = 323, 324
TOGGLE_ON, TOGGLE_OFF = 325, 326
START_PANEL, START_BUTTON, LEVEL_TEXT = 330, 331, 332
TUTORIAL_PANEL, TIPS_PANEL = 335, 336
SENSITIVITY, SENSITIVITY_FILL, SENSITIVITY_KNOB = 247, 248, 249
STORE_ITEMS, SHARE_OBJ = 400, 401

# Colours of the plain-colour looks.
PANEL_DIM = "#000000b0"
CARD = "#1c2633f0"
BUTTON = "#2d3b4ee0"
BUTTON_GO = "#2f7d3ae0"
TEXT = "#ffffff"
GOLD = "#ffd24a"


def call(method, arg=None, target=INGAMEGUI, component="InGameGUI"):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def label(i, name, anchor, pos, size, value="", font=28, align="center", color=TEXT):
    return {"id": i, "name": name, "components": [rect(anchor, pos, size), *words(value, font, align, color)]}


def caption(value, size=26, top=1.0):
    """A button's caption, centred in the part of the button below `top` (a share of its
    height), so a count badge in the corner above stays clear of it."""
    return {"name": "Caption", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, top], "size": [0, 0]},
        *words(value, size)]}


def button(i, name, anchor, pos, size, label_text, on_click, color=BUTTON, children=(), extra=(),
           caption_top=1.0):
    return {"id": i, "name": name,
            "components": [rect(anchor, pos, size), image(color),
                           {"type": "Button", "on_click": on_click}, *extra],
            "children": [caption(label_text, top=caption_top), *children]}


def panel(i, name, children, active=False, color=PANEL_DIM, extra=()):
    """A full-screen panel that takes every touch while it is shown."""
    return {"id": i, "name": name, "active": active,
            "components": [fill_parent(), image(color), *extra], "children": children}


def card(size, y=0):
    """The solid box a panel's captions and buttons sit on, so the scope's reticle and the
    level behind the dimmed screen do not run through them; drawn first, it takes no touch."""
    return {"name": "Card", "components": [rect((0.5, 0.5), (0, y), size), image(CARD, False)]}


# ---- the play panel ----

def play_panel():
    health = {"id": HEALTH_BAR, "name": "HealthBar",
              "components": [rect((0, 1), (24, -24), (320, 34), (0, 1)), image("#00000090", False)],
              "children": [
                  {"id": HEALTH_FILL, "name": "HealthFill", "components": [
                      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                       "size": [-6, -6]},
                      image("#2f7bff", False, image_type="filled", fill_method="horizontal",
                            fill_origin=0, fill_amount=1)]},
                  label(HEALTH_VALUE, "HealthValue", (0.5, 0.5), (0, 0), (120, 30), "100", 24),
              ]}
    armour = {"id": ARMOUR_LABEL, "name": "ArmourLabel", "active": False,
              "components": [rect((0, 1), (24, -66), (150, 30), (0, 1)), image("#3a5f7ac0", False)],
              "children": [
                  {"name": "Caption", "components": [rect((0, 0.5), (8, 0), (80, 28), (0, 0.5)),
                                                     *words("ARMOUR", 18, "left")]},
                  label(ARMOUR_VALUE, "ArmourValue", (1, 0.5), (-30, 0), (50, 28), "0", 22),
              ]}
    kills = {"id": KILLS, "name": "KillCounter",
             "components": [rect((0.5, 1), (0, -28), (220, 40)), image("#00000080", False)],
             "children": [
                 {"name": "Caption", "components": [rect((0, 0.5), (10, 0), (110, 36), (0, 0.5)),
                                                    *words("KILLS", 22, "left")]},
                 label(KILLS_VALUE, "KillsValue", (1, 0.5), (-40, 0), (70, 36), "0", 28, color=GOLD),
             ]}

    def count(i, name):
        return {"id": i, "name": name,
                "components": [rect((1, 1), (-4, -4), (36, 24), (1, 1)), image("#000000c0", False),
                               text("0", 18)]}

    air = button(AIR_STRIKE_BUTTON, "AirStrikeButton", (0, 0), (70, 450), (110, 80), "AIR",
                 call("air_strike_pressed"), children=[count(AIR_STRIKE_VALUE, "Count")],
                 caption_top=0.66)
    med = button(MED_KIT_BUTTON, "MedKitButton", (0, 0), (70, 340), (110, 80), "MED",
                 call("medi_kit_pressed"), color="#7d2f2fe0", children=[count(MED_KIT_VALUE, "Count")],
                 caption_top=0.66)
    rockets = button(ROCKET_KIT_BUTTON, "RocketKitButton", (0, 0), (70, 230), (110, 80), "+RKT",
                     call("rocket_kit_pressed"))
    counter = {"id": ROCKET_COUNTER, "name": "RocketCounter", "active": False,
               "components": [rect((1, 0), (-260, 330), (120, 44)), image("#00000090", False)],
               "children": [
                   {"name": "Caption", "components": [rect((0, 0.5), (8, 0), (60, 40), (0, 0.5)),
                                                      *words("RKT", 20, "left")]},
                   label(ROCKET_VALUE, "RocketValue", (1, 0.5), (-26, 0), (44, 40), "0", 26, color=GOLD),
               ]}
    out = {"id": OUT_OF_ROCKETS, "name": "OutOfRockets", "active": False,
           "components": [rect((0.5, 0.5), (0, -90), (380, 50)), image("#8a1d1dc0", False),
                          *words("OUT OF ROCKETS", 30)]}
    pause = button(PAUSE_BUTTON, "PauseButton", (1, 1), (-50, -50), (64, 64), "II",
                   call("paused_btn_pressed"))
    return {"id": PLAY_PANEL, "name": "PlayPanel", "components": [fill_parent()],
            "children": [health, armour, kills, air, med, rockets, counter, out, pause]}


# ---- the pause panel and the ad area ----

def toggle(i, name, caption, method, y):
    return button(i, name, (0.5, 0.5), (0, y), (300, 70), caption, call(method, ref(i)),
                  color="#2f7d3ae0",
                  extra=[{"type": "sprite_swap", "look_a": ref(TOGGLE_ON), "look_b": ref(TOGGLE_OFF)}])


def sensitivity_slider(y):
    """The look sensitivity: a track with its fill and knob; the overlay's sensitivity_value
    keeps it and "sen_value" in step."""
    track = {"id": SENSITIVITY, "name": "Sensitivity",
             "components": [rect((0.5, 0.5), (0, y), (300, 28)), image("#00000080"),
                            {"type": "Slider", "fill_rect": ref(SENSITIVITY_FILL),
                             "handle_rect": ref(SENSITIVITY_KNOB),
                             "on_value_changed": {"target": ref(OVERLAY),
                                                  "component": "sensitivity_value",
                                                  "method": "on_slider_change"}}],
             "children": [
                 {"name": "FillArea", "components": [fill_parent()], "children": [
                     {"id": SENSITIVITY_FILL, "name": "Fill",
                      "components": [fill_parent(), image("#2f7d3ae0", False)]}]},
                 {"name": "HandleArea", "components": [fill_parent()], "children": [
                     {"id": SENSITIVITY_KNOB, "name": "Knob",
                      "components": [rect((0, 0.5), (0, 0), (36, 44)), image("#ffffff")]}]},
             ]}
    return [label(239, "SensitivityCaption", (0.5, 0.5), (0, y + 36), (300, 34), "LOOK SPEED", 24),
            track]


def pause_panel():
    return panel(PAUSE_PANEL, "PausePanel", [
        card((560, 700), 0),
        label(241, "Title", (0.5, 0.5), (0, 300), (500, 70), "PAUSED", 56),
        toggle(SOUND_TOGGLE, "SoundToggle", "SOUND", "sound_clicked", 200),
        toggle(MUSIC_TOGGLE, "MusicToggle", "MUSIC", "music_clicked", 90),
        audio_layout.subtitles_toggle(button, -20),
        *sensitivity_slider(-130),
        button(RESUME_BUTTON, "ResumeButton", (0.5, 0.5), (0, -262), (300, 80), "RESUME",
               call("resume_pressed"), color=BUTTON_GO),
    ])


# ---- the start panel, the tutorial container and the tips ----

def start_panel():
    """Shown, with time stopped, until the player presses START."""
    return panel(START_PANEL, "StartPanel", [
        card((560, 420), 0),
        label(333, "Caption", (0.5, 0.5), (0, 150), (500, 40), "LEVEL", 30, color="#c8d2dc"),
        label(LEVEL_TEXT, "LevelText", (0.5, 0.5), (0, 95), (300, 80), "1", 72, color=GOLD),
        label(334, "Objective", (0.5, 0.5), (0, 20), (520, 40), "ELIMINATE EVERY ENEMY", 28),
        button(START_BUTTON, "StartButton", (0.5, 0.5), (0, -110), (320, 96), "START",
               call("start_the_game", component="game_starter"), color=BUTTON_GO),
    ])


def tutorial_panel():
    """The container the tutorial's step panels sit in; it takes no touches itself."""
    return {"id": TUTORIAL_PANEL, "name": "TutorialPanel", "active": False,
            "components": [fill_parent()], "children": scenery_layout.tutorial_step_panels()}


def tips_panel():
    """How to play, along the top of the first level for a few seconds; touches pass through."""
    tips = "DRAG LEFT SIDE TO LOOK  -  ZOOM, THEN TURN THE DIAL  -  HOLD FIRE"
    return {"id": TIPS_PANEL, "name": "TipsPanel", "active": False,
            "components": [rect((0.5, 1), (0, -92), (900, 44)), image("#000000a0", False),
                           {"type": "diable_after", "disable_after": 8}],
            "children": [{"name": "Tips", "components": [fill_parent(), *words(tips, 24)]}]}


def ad_area():
    """Where the network's banner goes while paused and on the end screens; the ads draw the
    banner, so the area has no look of its own that could peek out round it."""
    return {"id": AD_AREA, "name": "AdArea", "active": False,
            "components": [rect((0.5, 0), (0, 0), (728, 50), (0.5, 0))]}


# ---- the end screens ----

def row(i, name, caption, y, value_color=GOLD):
    """A caption on the left of a box and its value on the right."""
    return {"name": name + "Row", "components": [rect((0.5, 0.5), (0, y), (520, 52))],
            "children": [
                {"name": "Caption", "components": [rect((0, 0.5), (0, 0), (320, 50), (0, 0.5)),
                                                   *words(caption, 30, "left")]},
                label(i, name, (1, 0.5), (-90, 0), (180, 50), "0", 36, "right", value_color),
            ]}


def success_panel():
    animator = {"type": "Success_animator", "anim": [], "disable": [ref(SUCCESS_DECOR)],
                "level_obj": ref(SUCCESS_TITLE)}
    return panel(SUCCESS_PANEL, "SuccessPanel", [
        card((760, 656), 22),
        {"id": SUCCESS_DECOR, "name": "Decoration",
         "components": [rect((0.5, 0.5), (0, 230), (600, 8)), image(GOLD, False)]},
        label(SUCCESS_TITLE, "Title", (0.5, 0.5), (0, 260), (700, 80), "MISSION COMPLETE", 56, color=GOLD)
        | {"active": False},
        row(SUCCESS_COINS, "Coins", "COINS", 150),
        row(SUCCESS_KILLS, "Kills", "ENEMIES KILLED", 90, TEXT),
        row(SUCCESS_HEADSHOTS, "HeadShots", "HEAD SHOTS", 30, TEXT),
        button(SUCCESS_HOME, "HomeButton", (0.5, 0.5), (-230, -80), (200, 76), "HOME",
               call("home_btn_pressed")),
        button(SUCCESS_RESTART, "RestartButton", (0.5, 0.5), (0, -80), (200, 76), "RESTART",
               call("restart_btn_pressed")),
        button(SUCCESS_NEXT, "NextButton", (0.5, 0.5), (230, -80), (200, 76), "NEXT",
               call("next_button_pressed"), color=BUTTON_GO),
        button(DOUBLE_COINS, "DoubleCoinsButton", (0.5, 0.5), (-120, -190), (220, 70), "2X COINS",
               call("double_coins_pressed", target=DOUBLE_COINS, component="reward_video_interface"),
               color="#8a6d1de0",
               extra=[{"type": "reward_video_interface", "is_double_coins": True}]),
        button(SHARE, "ShareButton", (0.5, 0.5), (120, -190), (220, 70), "SHARE +100",
               call("share_game"), color="#2f5d8ae0"),
    ], extra=[animator])


def fail_panel():
    return panel(FAIL_PANEL, "FailPanel", [
        card((760, 380), 90),
        label(284, "Title", (0.5, 0.5), (0, 200), (700, 80), "MISSION FAILED", 56, color="#ff5a4a"),
        button(FAIL_HOME, "HomeButton", (0.5, 0.5), (-230, -40), (200, 76), "HOME",
               call("home_btn_pressed")),
        button(FAIL_RESTART, "RestartButton", (0.5, 0.5), (0, -40), (200, 76), "RESTART",
               call("restart_btn_pressed"), color=BUTTON_GO),
        button(FAIL_STORE, "StoreButton", (0.5, 0.5), (230, -40), (200, 76), "STORE",
               call("buy_button_pressed")),
    ])


def doubled_panel():
    return panel(DOUBLED_PANEL, "DoubledPanel", [
        {"name": "Box", "components": [rect((0.5, 0.5), (0, 0), (520, 300)), image(CARD)],
         "children": [
             label(293, "Caption", (0.5, 0.5), (0, 90), (480, 50), "COINS DOUBLED", 36),
             label(DOUBLED_VALUE, "Value", (0.5, 0.5), (0, 20), (300, 60), "0", 48, color=GOLD),
             button(DOUBLED_OK, "OkButton", (0.5, 0.5), (0, -90), (180, 70), "OK",
                    call("ok_pressed_doubled"), color=BUTTON_GO),
         ]},
    ], color="#00000080")


def store_panel():
    """The power-up store (tools/store_layout.py): PLAY goes back to play."""
    import store_layout  # it takes its widget helpers from this file
    return store_layout.store_panel(STORE_PANEL, STORE_IDS, LOADING_PANEL)


def loading_panel():
    def bar(i, name, color, raycast=False):
        return {"id": i, "name": name,
                "components": [rect((0.5, 0.5), (0, -60), (640, 24)),
                               image(color, raycast, image_type="filled", fill_method="horizontal",
                                     fill_origin=0, fill_amount=0)]}

    return panel(LOADING_PANEL, "LoadingPanel", [
        {"name": "BarFrame", "components": [rect((0.5, 0.5), (0, -60), (648, 32)),
                                            image("#ffffff30", False)]},
        bar(LOADING_BAR_BG, "BarBack", "#7a5a10"),
        bar(LOADING_BAR, "Bar", GOLD),
        label(LOADING_CAPTION, "Caption", (0.5, 0.5), (0, 40), (500, 70), "LOADING .", 48),
        label(LOADING_PERCENT, "Percent", (0.5, 0.5), (0, -110), (200, 50), "0%", 30),
    ], color="#000000", extra=[{
        "type": "loading_text", "loading_string": ref(LOADING_CAPTION),
        "percentage_loaded": ref(LOADING_PERCENT), "loading_bar": ref(LOADING_BAR),
        "loading_bar_bg": ref(LOADING_BAR_BG), "objs": [ref(AD_AREA)]}])


def looks():
    """Hidden images whose picture and tint the HUD copies onto the ones it changes."""
    def look(i, name, color, sprite=None):
        extra = {"sprite": sprite} if sprite else {}
        return {"id": i, "name": name, "components": [image(color, False, **extra)]}

    return {"id": LOOKS, "name": "Looks", "active": False, "children": [
        look(HEALTH_RED, "HealthRed", "#e23b2e"),
        look(HEALTH_BLUE, "HealthBlue", "#2f7bff"),
        look(SWITCH_ROCKET, "SwitchRocket", "#b0782ac0", "hud_disc"),
        look(SWITCH_RIFLE, "SwitchRifle", "#30a050c0", "hud_disc"),
        look(TOGGLE_ON, "ToggleOn", "#2f7d3ae0"),
        look(TOGGLE_OFF, "ToggleOff", "#5a5a5ae0"),
    ]}


# ---- what gen_levels.py calls ----

def hud_objects():
    overlay = {
        "id": OVERLAY, "name": "HUDOverlay",
        # The look sensitivity reaches play from the level's start, not only once the pause
        # panel with its slider has been opened.
        "components": [{"type": "UiCanvas", "sort_order": 2},
                       {"type": "sensitivity_value", "sen_slider": ref(SENSITIVITY)}],
        "children": [
            {"id": DAMAGE_FLASH, "name": "DamageFlash",
             "components": [fill_parent(), image("#d01010", False, sprite="hud_damage")]},
            {"id": SCRATCHES, "name": "Scratches", "active": False,
             "components": [fill_parent(), image("#d8e0e840", False)],
             "children": [
                 {"name": f"Crack{n}", "components": [
                     rect((0.5, 0.5), (x, y), (w, 3)), image("#f0f4f8c0", False)],
                  "rotation": [0, 0, angle]}
                 for n, (x, y, w, angle) in enumerate([(-120, 60, 520, 28), (80, -40, 640, -35),
                                                       (-60, -120, 360, 62), (200, 140, 300, -70)])]},
            play_panel(),
            *audio_layout.overlay_objects(),  # under the panels that cover play
            tutorial_panel(),
            tips_panel(),
            ad_area(),
            pause_panel(),
            success_panel(),
            fail_panel(),
            doubled_panel(),
            store_panel(),
            start_panel(),
            loading_panel(),
            looks(),
        ]}
    store_items = {"id": STORE_ITEMS, "name": "StoreItemController", "tag": "store_item_controller",
                   "components": [{"type": "store_item_controller", "jet": gen_explosives.JET,
                                   "player": ref(PLAYER), "gui_script": ref(INGAMEGUI)}]}
    share = {"id": SHARE_OBJ, "name": "Share", "components": [{"type": "Share"}]}
    feedback = hit_feedback_layout.hud_objects()  # drawn over the scope, under the panels
    return promotion_layout.hook_hud([*feedback, overlay, store_items, share], {"notice": 402, "analytics": 403})


def ingamegui_component():
    return {
        "type": "InGameGUI",
        "loading_obj": ref(LOADING_PANEL), "more_game_panal": None, "zoom_btn": ref(ZOOM_BUTTON),
        "store_panel": ref(STORE_PANEL), "ingame_penel": ref(PLAY_PANEL),
        "pause_panel": ref(PAUSE_PANEL), "level_success_panel": ref(SUCCESS_PANEL),
        "level_fail_panel": ref(FAIL_PANEL), "scrath_panel": ref(SCRATCHES),
        "doubled_panel": ref(DOUBLED_PANEL), "adv_obj": ref(AD_AREA),
        "rocket_launcher_obj": None,
        "air_strike_count": ref(AIR_STRIKE_VALUE), "medi_kit_count": ref(MED_KIT_VALUE),
        "health_value_count": ref(HEALTH_VALUE), "enemies_killed_count": ref(KILLS_VALUE),
        "armour_value_count": ref(ARMOUR_VALUE), "rocket_count": ref(ROCKET_VALUE),
        "armour_label": ref(ARMOUR_LABEL),
        "double_coins_text": ref(DOUBLED_VALUE), "game_end_total_coins": ref(SUCCESS_COINS),
        "game_end_enimies_killed_count": ref(SUCCESS_KILLS),
        "game_end_headshot_count": ref(SUCCESS_HEADSHOTS),
        "ss": ref(INGAMEGUI), "but": ref(SWITCH_BUTTON), "rocket_sprite": ref(SWITCH_ROCKET),
        "rocket_count_left": ref(ROCKET_COUNTER), "out_of_rockets": ref(OUT_OF_ROCKETS),
        "cross": ref(CROSSHAIR), "health_img": ref(HEALTH_FILL),
        "red_health": ref(HEALTH_RED), "blue_health": ref(HEALTH_BLUE),
        "sound_toggle": ref(SOUND_TOGGLE), "music_toggle": ref(MUSIC_TOGGLE),
    }


def player_damage_fields():
    return {"damage_shower_texture": ref(DAMAGE_FLASH), "scraths": ref(SCRATCHES),
            "ingame_panel": ref(PLAY_PANEL)}


def switch_button_components(rect_component):
    """The weapon switch button: it starts offering the rocket launcher; a press tells the
    HUD (which switches the weapon) and then swaps the button to the other weapon's look."""
    return [rect_component, image("#b0782ac0", sprite="hud_disc"),
            {"type": "Button", "on_click": [
                call("switch_gun"),
                call("sprite_swap2", target=SWITCH_BUTTON, component="sprite_swap")]},
            {"type": "sprite_swap", "look_a": ref(SWITCH_ROCKET), "look_b": ref(SWITCH_RIFLE)}]


def _check_ids(objects):
    seen = set()

    def walk(o):
        if "id" in o and not scenery_layout.in_range(o["id"]):
            assert 200 <= o["id"] <= 499 or o["id"] in audio_layout.IDS, \
                f"{o['name']}: id {o['id']} outside 200-499"
            assert o["id"] not in seen, f"{o['name']}: id {o['id']} used twice"
            seen.add(o["id"])
        for c in o.get("children", []):
            walk(c)

    for o in objects:
        walk(o)


_check_ids(hud_objects())

if __name__ == "__main__":
    json.dump(hud_objects(), sys.stdout, indent=1)
    sys.stdout.write("\n")
