#!/usr/bin/env python3
"""The first scene and the main menu, laid out at 1280x800 with the widgets:

  content/scenes/preloading.json   the start-up, the title picture and the 5 s loading bar
  content/scenes/main_menu.json    the main menu: the main panel (PLAY, settings, rating,
                                   more games, sharing, quit), the header with the coin, star
                                   and power-up counts, settings (music and sound switches,
                                   look speed, language), level selection, the pre-level
                                   store (tools/store_layout.py) and the loading panel

Every caption that changes with the interface language carries a language_changer with one
entry per language index (1 English, 5 Arabic; the others show English).

The level-selection panel comes from tools/level_select_layout.py when it is there:

    level_select_layout.level_selection_panel(ids) -> one object dict

`ids` is a dict: "main_menu" (1, the object with main_menu_1, whose level_btn_pressed(int)
and back_of_level_selection_pressed the panel's buttons call), "canvas" (the menu canvas
the panel is a child of) and "first", "last" (500, 599: the panel's object ids). The panel
is named "LevelSelection" and starts inactive. Without the module a placeholder panel with
one PLAY button (level 1) stands in.

Run: python3 tools/gen_menus.py (--check compares instead of writing).
"""

import sys

import audio_layout
import content_files
import promotion_layout
from hud_layout import BUTTON, BUTTON_GO, CARD, GOLD, PANEL_DIM, TEXT
from hud_layout import fill_parent, image, rect, ref, text
import store_layout  # after hud_layout, whose HUD takes the same panel

# ---- the main menu's ids ----
MAIN_MENU, CAMERA, SHARE_OBJ = 1, 2, 3
CANVAS = 10
BACKDROP = 11
MAIN_ITEM, MAIN_PANEL, ADV_PANEL = 20, 21, 22
PLAY, SETTINGS_BUTTON, RATE, MORE, SHARE, QUIT = 23, 24, 25, 26, 27, 28
HEADER = 30
SETTINGS = 40
MUSIC_BUTTON, MUSIC_ON, MUSIC_OFF, MUSIC_TEXT = 41, 42, 43, 44
SOUND_BUTTON, SOUND_ON, SOUND_OFF, SOUND_TEXT = 45, 46, 47, 48
SENSITIVITY, SENSITIVITY_FILL, SENSITIVITY_KNOB = 50, 51, 52
SETTINGS_BACK, ENGLISH, ARABIC = 53, 54, 55
ENGLISH_SELECTED, ARABIC_SELECTED = 61, 62
BATTERY_BUTTON, BATTERY_ON, BATTERY_OFF, BATTERY_TEXT = 56, 57, 58, 59
STORE = 60
LOADING, LOADING_CAPTION, LOADING_PERCENT, LOADING_BAR_BG, LOADING_BAR = 70, 71, 72, 73, 74
LEVEL_SELECTION_IDS = range(500, 600)
STORE_IDS = range(800, 900)  # the store panel's own objects

from ui_parts import ABOVE_BANNER, above_banner
from ui_words import ARABIC_INDEX, ENGLISH_INDEX
from ui_words import changer


def call(method, arg=None, target=MAIN_MENU, component="main_menu_1"):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def words(value, size=28, align="center", color=TEXT, mirror=False):
    """A caption's components: its text and its language entries."""
    return [text(value, size, align, color), changer(value, mirror=mirror)]


def label(name, anchor, pos, size, value, font=28, align="center", color=TEXT, i=None, mirror=False):
    o = {"name": name, "components": [rect(anchor, pos, size), *words(value, font, align, color, mirror)]}
    if i is not None:
        o["id"] = i
    return o


def button(i, name, anchor, pos, size, caption, on_click, color=BUTTON, font=28, mirror=False,
           extra=(), children=()):
    changer = [{"type": "language_changer", "texts": [], "mirror": True}] if mirror else []
    return {"id": i, "name": name,
            "components": [rect(anchor, pos, size), image(color), {"type": "Button", "on_click": on_click},
                           *changer, *extra],
            "children": [{"name": "Caption", "components": [fill_parent(), *words(caption, font)]},
                         *children]}


def panel(i, name, children, active=False, color=PANEL_DIM, extra=()):
    return {"id": i, "name": name, "active": active,
            "components": [fill_parent(), image(color), *extra], "children": children}


def title_picture(y):
    """The game's title drawn with widgets: a scope ring with its cross hairs behind the name."""
    ring = [{"name": f"Ring{n}", "components": [rect((0.5, 0.5), (0, 0), (w, w)),
                                                 image(color, False, sprite="hud_ring")]}
            for n, (w, color) in enumerate([(260, "#00000080"), (240, "#d8342cd0")])]
    hairs = [{"name": name, "components": [rect((0.5, 0.5), pos, size), image("#d8342cd0", False)]}
             for name, pos, size in [("HairLeft", (-190, 0), (160, 4)), ("HairRight", (190, 0), (160, 4)),
                                     ("HairTop", (0, 145), (4, 80)), ("HairBottom", (0, -145), (4, 80))]]
    return {"name": "Title", "components": [rect((0.5, 0.5), (0, y), (700, 300))],
            "children": [*ring, *hairs,
                         {"name": "Dot", "components": [rect((0.5, 0.5), (0, 0), (14, 14)),
                                                        image("#d8342c", False, sprite="hud_dot")]},
                         {"name": "Shadow", "components": [rect((0.5, 0.5), (4, -4), (700, 140)),
                                                           *words("SNIPER", 120, color="#000000c0")]},
                         {"name": "Name", "components": [rect((0.5, 0.5), (0, 0), (700, 140)),
                                                         *words("SNIPER", 120, color=GOLD)]}]}


def backdrop(i=None):
    o = {"name": "Backdrop", "components": [fill_parent(), image("#9aa4b0", False, sprite="sky_dusk")],
         "children": [{"name": "Shade", "components": [fill_parent(), image("#00000070", False)]}]}
    if i is not None:
        o["id"] = i
    return o


def camera(i):
    return {"id": i, "name": "MainCamera", "tag": "MainCamera",
            "components": [{"type": "Camera", "clear_flags": "solid_color",
                            "background_color": [0.05, 0.06, 0.08, 1]},
                           *audio_layout.camera_components()]}


# ---- the first scene ----


# The audience network's placements on the ads object (their ids are the network's test ids).
AUDIENCE_PLACEMENTS = [
    {"type": "FB_InterstitialAdScene", "fb_ins_id": "fb-test-interstitial",
     "fb_fill_id": "fb-test-fill"},
    {"type": "Fb_Rect_banner", "rect_fb_id": "fb-test-rectangle"},
    {"type": "Fb_custom_banner", "Fb_custom_banner_id": "fb-test-banner"},
]

def preloading_scene():
    bar_frame = {"name": "BarFrame", "components": [rect((0.5, 0), (0, 130), (748, 36)),
                                                   image("#ffffff30", False)]}
    bar = {"id": 7, "name": "Bar", "components": [
        rect((0.5, 0), (0, 130), (740, 28)),
        image(GOLD, False, image_type="filled", fill_method="horizontal", fill_origin=0, fill_amount=0)]}
    loading = {"id": 3, "name": "LoadingPanel", "active": False,
               "components": [fill_parent(),
                              {"type": "fake_loading", "timeToLoad": 5, "buttonToLoad": ref(7),
                               "preloadingscene_script": ref(1)}],
               "children": [bar_frame, bar,
                            {"name": "Caption", "components": [rect((0.5, 0), (0, 180), (600, 50)),
                                                               *words("LOADING", 32)]}]}

    def consent_button(i, name, x, caption, granted):
        return {"id": i, "name": name,
                "components": [rect((0.5, 0.5), (x, -60), (220, 70)), image(BUTTON_GO if granted else BUTTON),
                               {"type": "Button", "on_click": {"target": ref(1), "component": "preloadingscene",
                                                               "method": "yes_consent", "arg": granted}}],
                "children": [{"name": "Caption", "components": [fill_parent(), *words(caption, 28)]}]}

    dialog = {"id": 4, "name": "ConsentDialog", "active": False,
              "components": [fill_parent(), image(PANEL_DIM)],
              "children": [{"name": "Card", "components": [rect((0.5, 0.5), (0, 0), (640, 300)), image(CARD, False)]},
                           {"name": "Question", "components": [
                               rect((0.5, 0.5), (0, 60), (600, 100)),
                               *words("Show ads picked for you?", 30)]},
                           consent_button(8, "YesButton", -130, "YES", True),
                           consent_button(9, "NoButton", 130, "NO", False)]}
    return promotion_layout.hook_preloading({
        "comment": "The first scene: consent, the ad mediation, the first-run defaults, then the main menu "
                   "behind the 5 s loading bar. Written by tools/gen_menus.py.",
        "objects": [
            {"id": 1, "name": "StartUp", "components": [{
                "type": "preloadingscene", "can_show_direct_rate_us": True, "doNotIncreaseCoins": False,
                "doNotAlterDateChecker": False, "ads_obj": ref(2), "loading_panel": ref(3),
                "dialog": ref(4), "date_checker": None}]},
            {"id": 2, "name": "AdsObject", "tag": "ads_obj", "components": AUDIENCE_PLACEMENTS},
            camera(6),
            {"id": 5, "name": "Canvas", "components": [{"type": "UiCanvas"}],
             "children": [backdrop(), title_picture(90), loading, dialog]},
        ],
    })


# ---- the main menu ----

def header():
    """The counts along the top; right to left they run from the other side."""
    items = [("COINS", 0, GOLD), ("STARS", 1, GOLD), ("MED KITS", 2, TEXT), ("AIR STRIKES", 3, TEXT),
             ("ROCKETS", 4, TEXT)]
    children = []
    for n, (caption, kind, color) in enumerate(items):
        x = 20 + n * 250
        children.append({
            "name": caption.title().replace(" ", ""),
            "components": [rect((0, 0.5), (x, 0), (236, 56), (0, 0.5)), image("#00000090", False),
                           {"type": "language_changer", "texts": [], "mirror": True}],
            "children": [
                {"name": "Caption", "components": [rect((0, 0.5), (10, 0), (150, 50), (0, 0.5)),
                                                   *words(caption, 20, "left", mirror=True)]},
                {"name": "Value", "components": [rect((1, 0.5), (-10, 0), (80, 50), (1, 0.5)),
                                                 text("0", 28, "right", color),
                                                 {"type": "show_values", "value_type": kind},
                                                 {"type": "language_changer", "texts": [], "mirror": True}]}]})
    return {"id": HEADER, "name": "Header",
            "components": [{"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [1, 1],
                            "pivot": [0.5, 1], "anchored_position": [0, 0], "size": [0, 76]},
                           image("#10161fc0", False)],
            "children": children}


def main_panel():
    row_y, w = -255, 220
    row = [(RATE, "RateButton", "RATE US", "rate_us_btn_pressed"),
           (MORE, "MoreGamesButton", "MORE GAMES", "more_game_pressed"),
           (SHARE, "ShareButton", "SHARE", "share_game"),
           (QUIT, "QuitButton", "QUIT", "quit")]
    buttons = [button(i, name, (0.5, 0.5), (-360 + n * 240, row_y), (w, 64), caption, call(method), font=24,
                      color="#7d2f2fe0" if i == QUIT else BUTTON, mirror=True)
               for n, (i, name, caption, method) in enumerate(row)]
    return {"id": MAIN_PANEL, "name": "MainPanel", "components": [fill_parent()],
            "children": [
                button(PLAY, "PlayButton", (0.5, 0.5), (0, -30), (360, 110), "PLAY", call("play_btn_presssed"),
                       color=BUTTON_GO, font=48),
                button(SETTINGS_BUTTON, "SettingsButton", (0.5, 0.5), (0, -147), (300, 76), "SETTINGS",
                       call("setting_btn_pressed")),
                *buttons]}


def state_words(value):
    """A switch's ON / OFF: the game writes it, in every language, into the label's changer."""
    return [text(value, 28), {"type": "language_changer", "texts": []}]


# Settings in two columns, a fingertip (48 dp on a phone) between rows: the switches on the
# left, the look speed and the language on the right.
COLUMN = 300


def switch_row(y, caption, button_id, on_id, off_id, text_id, method, x=-COLUMN):
    looks = [{"id": on_id, "name": "On", "components": [fill_parent(), image("#2f7d3ae0", False)]},
             {"id": off_id, "name": "Off", "active": False,
              "components": [fill_parent(), image("#5a5a5ae0", False)]},
             {"id": text_id, "name": "State", "components": [fill_parent(), *state_words("ON")]}]
    return [label(caption.title() + "Caption", (0.5, 0.5), (x - 130, y), (240, 60), caption, 30, "left",
                  mirror=True),
            {"id": button_id, "name": caption.title() + "Switch",
             "components": [rect((0.5, 0.5), (x + 140, y), (180, 64)), image("#00000000"),
                            {"type": "Button", "on_click": call(method, ref(button_id))},
                            {"type": "language_changer", "texts": [], "mirror": True}],
             "children": looks}]


def sensitivity(y, x=COLUMN):
    """The look speed: the same slider and component the pause panel uses, on "sen_value"."""
    track = {"id": SENSITIVITY, "name": "Sensitivity",
             "components": [rect((0.5, 0.5), (x + 110, y), (240, 28)), image("#00000080"),
                            {"type": "Slider", "fill_rect": ref(SENSITIVITY_FILL), "handle_rect": ref(SENSITIVITY_KNOB),
                             "on_value_changed": {"target": ref(SETTINGS), "component": "sensitivity_value",
                                                  "method": "on_slider_change"}},
                            {"type": "language_changer", "texts": [], "mirror": True}],
             "children": [
                 {"name": "FillArea", "components": [fill_parent()], "children": [
                     {"id": SENSITIVITY_FILL, "name": "Fill", "components": [fill_parent(), image("#2f7d3ae0", False)]}]},
                 {"name": "HandleArea", "components": [fill_parent()], "children": [
                     {"id": SENSITIVITY_KNOB, "name": "Knob",
                      "components": [rect((0, 0.5), (0, 0), (36, 44)), image("#ffffff")]}]}]}
    return [label("LookSpeedCaption", (0.5, 0.5), (x - 140, y), (220, 60), "LOOK SPEED", 30, "left", mirror=True),
            track]


def battery_saver_row(y, x=-COLUMN):
    """Holds the frame rate at 30 to save the battery; kept under "battery_saver"."""
    on, off, state = BATTERY_ON, BATTERY_OFF, BATTERY_TEXT
    looks = [{"id": on, "name": "On", "active": False,
              "components": [fill_parent(), image("#2f7d3ae0", False)]},
             {"id": off, "name": "Off", "components": [fill_parent(), image("#5a5a5ae0", False)]},
             {"id": state, "name": "State", "components": [fill_parent(), *state_words("OFF")]}]
    return [label("BatterySaverCaption", (0.5, 0.5), (x - 130, y), (240, 60), "BATTERY SAVER", 26,
                  "left", mirror=True),
            {"id": BATTERY_BUTTON, "name": "BatterySaverSwitch",
             "components": [rect((0.5, 0.5), (x + 140, y), (180, 64)), image("#00000000"),
                            {"type": "Button", "on_click": call("toggle", target=BATTERY_BUTTON,
                                                                component="battery_saver_switch")},
                            {"type": "battery_saver_switch", "state_text": ref(state),
                             "on_look": ref(on), "off_look": ref(off)},
                            {"type": "language_changer", "texts": [], "mirror": True}],
             "children": looks}]


def language_button(i, look, name, x, caption, language, y=0):
    """A language's button: a tap chooses it; while it is the interface's language the button
    is lit, with a bar along its bottom and a tick."""
    selected = {"id": look, "name": "Selected", "active": False,
                "components": [fill_parent(), image(BUTTON_GO, False)],
                "children": [{"name": "Bar", "components": [rect((0.5, 0), (0, 0), (150, 6), (0.5, 0)),
                                                            image(GOLD, False)]},
                             {"name": "Tick", "components": [rect((1, 1), (-2, -1), (18, 18), (1, 1)),
                                                             text("\u2713", 16, color=GOLD)]}]}
    return {"id": i, "name": name,
            "components": [rect((0.5, 0.5), (x, y), (150, 60)), image(BUTTON),
                           {"type": "Button", "on_click": call("set_language", language, target=i,
                                                               component="language_changer")},
                           {"type": "language_changer", "texts": [], "mirror": True,
                            "language": language, "selected_look": ref(look)}],
            "children": [selected, {"name": "Caption", "components": [fill_parent(), *words(caption, 22)]}]}


def settings_panel():
    return panel(SETTINGS, "SettingsPanel", [
        {"name": "Card", "components": [rect((0.5, 0), (0, ABOVE_BANNER - 8), (1240, 596), (0.5, 0)),
                                        image(CARD, False)]},
        label("Title", (0.5, 0.5), (0, 230), (600, 70), "SETTINGS", 52),
        *switch_row(130, "MUSIC", MUSIC_BUTTON, MUSIC_ON, MUSIC_OFF, MUSIC_TEXT, "music_clicked"),
        *switch_row(20, "SOUND", SOUND_BUTTON, SOUND_ON, SOUND_OFF, SOUND_TEXT, "sound_clicked"),
        *battery_saver_row(-90),
        *sensitivity(130),
        label("LanguageCaption", (0.5, 0.5), (COLUMN - 140, 20), (220, 60), "LANGUAGE", 30, "left", mirror=True),
        language_button(ENGLISH, ENGLISH_SELECTED, "EnglishButton", COLUMN + 50, "ENGLISH", ENGLISH_INDEX, 20),
        language_button(ARABIC, ARABIC_SELECTED, "ArabicButton", COLUMN + 210, "ARABIC", ARABIC_INDEX, 20),
        button(SETTINGS_BACK, "BackButton", (0.5, 0.5), (0, above_banner(76)), (260, 76), "BACK",
               call("back_of_setting_pressed"), color=BUTTON_GO),
    ], extra=[{"type": "sensitivity_value", "sen_slider": ref(SENSITIVITY)}])


def placeholder_level_selection(ids):
    """Level selection until its own panel is built: one PLAY button for level 1."""
    first = ids["first"]
    return panel(first, "LevelSelection", [
        {"name": "Card", "components": [rect((0.5, 0.5), (0, -30), (600, 420)), image(CARD, False)]},
        label("Title", (0.5, 0.5), (0, 120), (560, 70), "SELECT LEVEL", 48, i=first + 1),
        button(first + 2, "PlayButton", (0.5, 0.5), (0, 0), (300, 96), "PLAY",
               call("level_btn_pressed", 1, target=ids["main_menu"]), color=BUTTON_GO, font=40),
        button(first + 3, "BackButton", (0.5, 0.5), (0, -150), (240, 70), "BACK",
               call("back_of_level_selection_pressed", target=ids["main_menu"])),
    ], color="#10161fd0")


# ---- the level-selection hook: tools/level_select_layout.py supplies the panel ----
def level_selection():
    ids = {"main_menu": MAIN_MENU, "canvas": CANVAS,
           "first": LEVEL_SELECTION_IDS[0], "last": LEVEL_SELECTION_IDS[-1]}
    try:
        import level_select_layout
    except ImportError:
        return placeholder_level_selection(ids)
    return level_select_layout.level_selection_panel(ids)


def store_panel():
    """The pre-level store (tools/store_layout.py): PLAY loads the picked level, RIFLES opens
    the weapon selection."""
    return store_layout.store_panel(STORE, STORE_IDS, LOADING, header=HEADER,
                                    level_selection=LEVEL_SELECTION_IDS[0], rifles=True)


# ---- the weapon selection hook: tools/weapon_layout.py supplies the screen ----
def weapon_selection():
    import weapon_layout
    return weapon_layout.menu_objects({"loading": LOADING, "level_selection": LEVEL_SELECTION_IDS[0],
                                       "store": STORE})


def loading_panel():
    def bar(i, name, color):
        return {"id": i, "name": name, "components": [
            rect((0.5, 0.5), (0, -60), (640, 24)),
            image(color, False, image_type="filled", fill_method="horizontal", fill_origin=0, fill_amount=0)]}

    return panel(LOADING, "LoadingPanel", [
        {"name": "BarFrame", "components": [rect((0.5, 0.5), (0, -60), (648, 32)), image("#ffffff30", False)]},
        bar(LOADING_BAR_BG, "BarBack", "#7a5a10"),
        bar(LOADING_BAR, "Bar", GOLD),
        {"id": LOADING_CAPTION, "name": "Caption",
         "components": [rect((0.5, 0.5), (0, 40), (500, 70)), *words("LOADING .", 48)]},
        {"id": LOADING_PERCENT, "name": "Percent",
         "components": [rect((0.5, 0.5), (0, -110), (200, 50)), text("0%", 30)]},
    ], color="#000000", extra=[{
        "type": "loading_text", "loading_string": ref(LOADING_CAPTION), "percentage_loaded": ref(LOADING_PERCENT),
        "loading_bar": ref(LOADING_BAR), "loading_bar_bg": ref(LOADING_BAR_BG), "objs": [ref(ADV_PANEL)]}])


def main_menu_scene():
    canvas = {"id": CANVAS, "name": "MenuCanvas", "components": [{"type": "UiCanvas"}], "children": [
        backdrop(BACKDROP),
        {"id": MAIN_ITEM, "name": "MainItem", "components": [fill_parent()], "children": [title_picture(185)]},
        main_panel(),
        # Where the network's banner goes; the banner is drawn by the ads, so the area has no
        # look of its own that could peek out round it.
        {"id": ADV_PANEL, "name": "AdArea", "active": False,
         "components": [rect((0.5, 0), (0, 0), (728, 50), (0.5, 0))]},
        settings_panel(),
        level_selection(),
        # The store opens over the weapon selection, and its BACK goes back to it.
        *weapon_selection(),
        store_panel(),
        header(),
        loading_panel(),
    ]}
    store_layout.link_weapon_selection(canvas)
    menu = {"id": MAIN_MENU, "name": "MainMenu", "components": [
        {"type": "main_menu_1", "sound_objs": [ref(CAMERA)],
         "level_selection_panel": ref(LEVEL_SELECTION_IDS[0]), "setting_menu_panel": ref(SETTINGS),
         "main_menu_panel": ref(MAIN_PANEL), "main_menu_item": ref(MAIN_ITEM), "adv_panel": ref(ADV_PANEL),
         "header_panel": ref(HEADER), "store_panel": ref(STORE), "store_penel_play": None,
         "anim": [], "share_obj": ref(SHARE_OBJ)},
        {"type": "sprite_switch", "Music_On": ref(MUSIC_ON), "Music_Off": ref(MUSIC_OFF),
         "Sound_on": ref(SOUND_ON), "Sound_Off": ref(SOUND_OFF), "Music_text": ref(MUSIC_TEXT),
         "Sound_text": ref(SOUND_TEXT)},
        {"type": "GameManager1"}]}
    objects = [menu, camera(CAMERA), {"id": SHARE_OBJ, "name": "Share", "components": [{"type": "Share"}]},
               canvas]
    promotion_layout.hook_main_menu(objects, {"first": 600, "main_menu": MAIN_MENU})
    return {"comment": "The main menu. Written by tools/gen_menus.py.", "objects": objects}


def _check(scene):
    seen = set()

    def walk(o, inside_selection):
        if o.get("name") == "LevelSelection":
            assert o.get("active") is False, "LevelSelection must start inactive"
            inside_selection = True
        if "id" in o:
            i = o["id"]
            assert i not in seen, f"{o['name']}: id {i} used twice"
            assert (i in LEVEL_SELECTION_IDS) == inside_selection, f"{o['name']}: id {i} out of its range"
            seen.add(i)
        for c in o.get("children", []):
            walk(c, inside_selection)

    for o in scene["objects"]:
        walk(o, False)
    assert LEVEL_SELECTION_IDS[0] in seen, "the level-selection panel must have the id 500"


def outputs():
    menu = main_menu_scene()
    _check(menu)
    return {content_files.CONTENT / "scenes" / "preloading.json": preloading_scene(),
            content_files.CONTENT / "scenes" / "main_menu.json": menu}


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
