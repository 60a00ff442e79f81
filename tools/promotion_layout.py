#!/usr/bin/env python3
"""The rating, sharing and analytics pieces of the menus and the level's HUD, laid out at
1280x800 with the widgets.

tools/gen_menus.py calls, on the first scene:

    hook_preloading(scene)

which puts the promotion downloader (it keeps the ads object across scene loads) and its
companions on the "AdsObject", with the custom banner and interstitial on a canvas of the ads
object's own (tools/custom_ads_layout.py), and the release-date checks on "DateChecker", which
the start-up's testing mode moves; and once the main menu's objects are made:

    hook_main_menu(objects, {"first": 600, "main_menu": MAIN_MENU})

which puts the rating prompt (the panel the QUIT button now asks for: RATE US, NOT NOW, QUIT)
and the share notice at the end of "MenuCanvas" (ids 600-619), makes "MainPanel/RateButton" a
rate_us_check button (a rating or a more-games button by the stored mode; its scene click only
plays the click sound of main_menu_1), gives the "Share" object its notice, and adds the icon
ad, the NEW GAMES button and the hidden unlock to "MainPanel" (ids 700-719).

tools/hud_layout.py calls, on the level's HUD objects:

    hook_hud(objects, {"notice": 402, "analytics": 403})

which adds the share notice to "HUDOverlay", the level-start analytics object, the completion
and failure analytics to "SuccessPanel" and "FailPanel", the notice to "Share", and the
promotion of fixed pictures to "PausePanel" (ids 490-499).

Run on its own it prints the rating prompt and the share notice as JSON.
"""

import json
import sys

import custom_ads_layout
from ui_parts import fill_parent, image, rect, ref, text
from ui_words import WORDS, changer

TEXT = "#ffffff"
GOLD = "#ffd24a"
CARD = "#1c2633f0"
BUTTON = "#2d3b4ee0"
BUTTON_GO = "#2f7d3ae0"
PANEL_DIM = "#000000b0"

NOTICE_SECONDS = 3.0


def words(value, size=28, color=TEXT):
    """A caption's text and, for a word of the interface's table, its language entries."""
    return [text(value, size, color=color), *([changer(value)] if value in WORDS else [])]


def share_notice(i):
    """The line that says where the shared text went; Share shows it for a few seconds."""
    return {"id": i, "name": "ShareNotice", "active": False,
            "components": [rect((0.5, 1), (0, -130), (720, 56)), image("#000000d0", False)],
            "children": [{"name": "Caption", "components": [fill_parent(), text("", 26)]}]}


def share_components(notice):
    return [{"type": "Share", "notice": ref(notice), "notice_seconds": NOTICE_SECONDS}]


def rate_us_prompt(first, title_text="ENJOYING SNIPER?"):
    """An always-active holder with rate_us_panel, and its panel (hidden until asked for)."""
    prompt, panel = first, first + 1

    def button(i, name, x, caption, method, color=BUTTON):
        return {"id": i, "name": name,
                "components": [rect((0.5, 0.5), (x, -90), (220, 76)), image(color),
                               {"type": "Button", "on_click": {"target": ref(prompt), "component": "rate_us_panel",
                                                               "method": method}}],
                "children": [{"name": "Caption", "components": [fill_parent(), *words(caption, 28)]}]}

    return {"id": prompt, "name": "RatePrompt",
            "components": [fill_parent(), {"type": "rate_us_panel", "panel": ref(panel)}],
            "children": [{
                "id": panel, "name": "RatePanel", "active": False,
                "components": [fill_parent(), image(PANEL_DIM)],
                "children": [
                    {"name": "Card", "components": [rect((0.5, 0.5), (0, 0), (780, 380)), image(CARD, False)]},
                    {"name": "Title", "components": [rect((0.5, 0.5), (0, 110), (740, 70)),
                                                     *words(title_text, 44, color=GOLD)]},
                    {"name": "Question", "components": [rect((0.5, 0.5), (0, 35), (740, 60)),
                                                        *words("Rate it in the store: it takes a moment.", 28)]},
                    button(first + 2, "RateButton", -250, "RATE US", "rate_us_pressed", BUTTON_GO),
                    button(first + 3, "NotNowButton", 0, "NOT NOW", "close_ingame_pressed"),
                    button(first + 4, "QuitButton", 250, "QUIT", "close_main_menu_pressed", "#7d2f2fe0"),
                ]}]}


def _search(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
        found = _search(o.get("children", []), name)
        if found is not None:
            return found
    return None


def _find(objects, name):
    found = _search(objects, name)
    if found is None:
        raise KeyError(f"no object named {name}")
    return found


def hook_main_menu(objects, ids):
    first = ids["first"]
    prompt, notice = first, first + 10
    _find(objects, "MenuCanvas")["children"] += [rate_us_prompt(prompt), share_notice(notice)]
    panel = _find(objects, "MainPanel")["children"]
    quit_button = _find(panel, "QuitButton")
    _button_of(quit_button)["on_click"] = {"target": ref(prompt), "component": "rate_us_panel",
                                            "method": "open_panel"}
    rate = _find(panel, "RateButton")
    _button_of(rate)["on_click"] = {"target": ref(ids["main_menu"]), "component": "main_menu_1",
                                    "method": "a_sound_click"}
    rate["components"].append({"type": "rate_us_check", "more_Games": "", "rate_us": ""})
    _find(objects, "Share")["components"] = share_components(notice)
    panel += custom_ads_layout.main_menu_parts(MAIN_MENU_PROMO_FIRST)
    return objects


# Ids of the first scene's promotion objects.
PRELOADING_PROMO_FIRST = 20
DATE_CHECKER = 60
MAIN_MENU_PROMO_FIRST = 700
HUD_PROMO_FIRST = 490


def hook_preloading(scene):
    ads = _find(scene["objects"], "AdsObject")
    components, canvas = custom_ads_layout.ads_object(PRELOADING_PROMO_FIRST)
    ads.setdefault("components", []).extend(
        [{"type": "Get_Data_From_Server", "screen_type_is": 0, "account_is": 0}, *components])
    ads.setdefault("children", []).append(canvas)
    scene["objects"].append(custom_ads_layout.date_checker(DATE_CHECKER))
    startup = next(c for c in _find(scene["objects"], "StartUp")["components"] if c["type"] == "preloadingscene")
    startup["date_checker"] = ref(DATE_CHECKER)
    return scene


def hook_hud(objects, ids):
    _find(objects, "HUDOverlay")["children"].append(share_notice(ids["notice"]))
    _find(objects, "SuccessPanel")["components"].append({"type": "level_complete_analytics"})
    _find(objects, "FailPanel")["components"].append({"type": "Level_Fail_Analytics"})
    _find(objects, "Share")["components"] = share_components(ids["notice"])
    _find(objects, "PausePanel")["children"].append(custom_ads_layout.fixed_banner(HUD_PROMO_FIRST))
    objects.append({"id": ids["analytics"], "name": "LevelAnalytics",
                    "components": [{"type": "level_Start_analytics"}]})
    return objects


def _button_of(o):
    return next(c for c in o["components"] if c["type"] == "Button")


if __name__ == "__main__":
    json.dump([rate_us_prompt(600), share_notice(610)], sys.stdout, indent=1)
    sys.stdout.write("\n")
