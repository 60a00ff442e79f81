#!/usr/bin/env python3
"""The makers' own promotions as widgets, laid out at 1280x800.

tools/promotion_layout.py puts them in place:

    ads_object(first)      on the first scene's "AdsObject" (ids first .. first+29): the
                           downloader's companions (links, the more-games fetcher, the ad
                           impression counter, the second country lookup) and a canvas of its
                           own that survives scene loads, with the custom banner bar along the
                           bottom and the custom interstitial over everything
    date_checker(i)        the first scene's release-date checks
    fixed_banner(first)    the level's pause panel: a promotion of fixed pictures with MORE
                           GAMES, left of the panel's card (ids first .. first+9)
    main_menu_parts(first) the icon-sized promotion on the left of the main menu, the
                           NEW GAMES button on the right (shown in release mode only), and the hidden unlock (five taps on
                           the top-left corner, then a text field and SUBMIT) (ids first ..
                           first+19)

The scene's own pictures (content/pictures/promo_*.png, tools/promo_pictures.py) stand in
for promotions that have not arrived. Run on its own it prints the ads object's parts as JSON.
"""

import json
import sys

import privacy_tab_layout
from ui_parts import fill_parent, image, rect, ref, text
from ui_words import WORDS, changer

TEXT = "#ffffff"
GOLD = "#ffd24a"
BAR = "#142033f2"
BUTTON = "#2d3b4ee0"
BUTTON_GO = "#2f7d3ae0"

# Names and links of the makers' other games, for slots no download has filled.
FALLBACK_NAMES = ["", "Sniper Strike", "Mountain Shooter", "Desert Ops", "City Hunter", "Coast Guard"]
FALLBACK_LINKS = [""] + ["https://play.google.com/store/apps/developer?id=Sniper+Studio"] * 5
FALLBACK_ICON = "promo_icon_fallback"
FALLBACK_INST = "promo_inst_fallback"
COUNTDOWN = 5.0


def click(target, component, method, arg=None):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return {"type": "Button", "on_click": c}


def words(value, size=26, align="center", color=TEXT):
    """A caption's text and, for a word of the interface's table, its language entries."""
    return [text(value, size, align, color), *([changer(value)] if value in WORDS else [])]


def caption(value, size=26, color=TEXT):
    return {"name": "Caption", "components": [fill_parent(), *words(value, size, color=color)]}


def custom_banner(first):
    """The bar along the bottom: icon, name, PLAY; a tap anywhere opens the game's page."""
    holder, bar, icon, name, close = first, first + 1, first + 2, first + 3, first + 4
    return {"id": holder, "name": "CustomBanner",
            "components": [fill_parent(),
                           {"type": "custom_banner_timer", "banner_obj": ref(bar), "icon": ref(icon),
                            "game_name": ref(name), "fallback_images": [""] + [FALLBACK_ICON] * 5,
                            "game_names": FALLBACK_NAMES, "games_links": FALLBACK_LINKS}],
            "children": [{
                "id": bar, "name": "Bar", "active": False,
                "components": [rect((0.5, 0), (0, 0), (640, 72), (0.5, 0)), image(BAR),
                               click(holder, "custom_banner_timer", "open_link")],
                "children": [
                    {"id": icon, "name": "Icon", "components": [rect((0, 0.5), (8, 0), (60, 60), (0, 0.5)),
                                                                image("#ffffff", False)]},
                    {"id": name, "name": "GameName", "components": [rect((0, 0.5), (84, 0), (380, 60), (0, 0.5)),
                                                                    text("", 28, "left")]},
                    {"name": "Play", "components": [rect((1, 0.5), (-84, 0), (120, 48), (1, 0.5)),
                                                    image(BUTTON_GO, False)],
                     "children": [caption("PLAY", 24)]},
                    {"name": "AdMark", "components": [rect((0, 1), (2, -2), (28, 16), (0, 1)),
                                                      *words("AD", 12, color=GOLD)]},
                    {"id": close, "name": "CloseButton",
                     "components": [rect((1, 0.5), (0, 0), (72, 72), (1, 0.5)), image("#00000000"),
                                    click(holder, "custom_banner_timer", "close_btn_banner")],
                     "children": [caption("X", 22)]},
                ]}]}


def custom_interstitial(first):
    """The full-screen picture with the countdown, CLOSE, PLAY NOW and the privacy link."""
    holder, bg, timer, fill, count = first, first + 1, first + 2, first + 3, first + 4
    return {"id": holder, "name": "CustomInterstitial",
            "components": [fill_parent(),
                           {"type": "Custom_Interstitial", "TimerImageObj": ref(timer), "inst_bg": ref(bg),
                            "close_button": ref(first + 5),
                            "fallback_images": [FALLBACK_INST] * 5, "links": FALLBACK_LINKS[:5]}],
            "children": [{
                "id": bg, "name": "Picture", "active": False,
                "components": [fill_parent(), image("#ffffff"), click(holder, "Custom_Interstitial", "open_game")],
                "children": [
                    {"name": "AdMark", "components": [rect((0, 1), (16, -16), (60, 30), (0, 1)),
                                                      image("#000000a0", False)],
                     "children": [caption("AD", 18, GOLD)]},
                    {"id": first + 5, "name": "CloseButton",
                     "components": [rect((1, 1), (-20, -20), (150, 60), (1, 1)), image("#000000c0"),
                                    click(holder, "Custom_Interstitial", "UI_Close_btn")],
                     "children": [caption("CLOSE", 24)]},
                    {"id": timer, "name": "Countdown", "active": False,
                     "components": [rect((1, 1), (-190, -20), (60, 60), (1, 1)),
                                    {"type": "Image", "color": "#000000c0", "raycast_target": False,
                                     "sprite": "hud_disc"}],
                     "children": [
                         {"id": fill, "name": "Fill",
                          "components": [fill_parent(),
                                         image(GOLD, False, sprite="hud_ring", image_type="filled",
                                               fill_method="radial360", fill_amount=1)]},
                         {"id": count, "name": "Seconds", "components": [fill_parent(), text("5", 26)]}]},
                    {"id": first + 6, "name": "PlayButton",
                     "components": [rect((0.5, 0), (0, 40), (320, 84), (0.5, 0)), image(BUTTON_GO),
                                    click(holder, "Custom_Interstitial", "open_game")],
                     "children": [caption("PLAY NOW", 36)]},
                    {"id": first + 7, "name": "PrivacyButton",
                     "components": [rect((0, 0), (16, 16), (150, 40), (0, 0)), image("#000000a0"),
                                    click(holder, "Custom_Interstitial", "open_privacy")],
                     "children": [caption("Privacy", 18)]},
                ]}]}


def _timer_components(fill, count):
    return {"type": "timer_counter", "total_time": COUNTDOWN, "filling_image": ref(fill),
            "counter_text": ref(count)}


def ads_object(first):
    """Components for the ads object and its canvas child."""
    components = [{"type": "links", "plate_form": 0}, {"type": "remote_more_games"},
                  {"type": "Ads_Count_Analytics"}, {"type": "GeoData"}]
    banner = custom_banner(first + 1)
    inst = custom_interstitial(first + 10)
    timer = inst["children"][0]["children"][2]
    timer["components"].append(_timer_components(first + 13, first + 14))
    canvas = {"id": first, "name": "PromoCanvas", "components": [{"type": "UiCanvas", "sort_order": 90}],
              "children": [banner, inst]}
    return components, canvas


def date_checker(i):
    return {"id": i, "name": "DateChecker", "components": [{"type": "read_date"}, {"type": "read_date_starter"}]}


def fixed_banner(first):
    """The pause panel's promotion of fixed pictures (one shown at random): a tap on the
    picture opens that game's store page, MORE GAMES the makers' current more-games link."""
    holder = first
    games = [("com.sniperstudio.mountain.shooter", "Mountain Shooter", FALLBACK_INST),
             ("com.sniperstudio.coast.guard", "Coast Guard", FALLBACK_ICON)]
    pictures = []
    for n, (package, name, sprite) in enumerate(games):
        pictures.append({"id": first + 1 + n, "name": "Banner" + str(n + 1), "active": False,
                         "components": [rect((0.5, 1), (0, -10), (260, 200), (0.5, 1)),
                                        image("#ffffff", sprite=sprite, preserve_aspect=True),
                                        click(holder, "custom_banner", "open_link", package)],
                         "children": [{"name": "Name", "components": [
                             rect((0.5, 0), (0, 4), (250, 34), (0.5, 0)), image("#000000a0", False),
                             text(name, 22)]}]})
    return {"id": holder, "name": "FixedBanner",
            "components": [rect((0, 0.5), (40, 0), (280, 440), (0, 0.5)), image("#142033e0"),
                           {"type": "custom_banner", "banners": [ref(p["id"]) for p in pictures]}],
            "children": [
                *pictures,
                {"id": first + 5, "name": "MoreGamesButton",
                 "components": [rect((0.5, 0), (0, 124), (240, 56), (0.5, 0)), image(BUTTON),
                                click(holder, "custom_banner", "more_game_pressed_1")],
                 "children": [caption("MORE GAMES", 24)]},
                {"name": "AdMark", "components": [rect((0, 0), (10, 12), (120, 30), (0, 0)),
                                                  *words("SPONSORED", 14, "left", GOLD)]},
                {"id": first + 6, "name": "CloseButton",
                 "components": [rect((1, 0), (-8, 8), (60, 60), (1, 0)), image("#00000080"),
                                click(holder, "custom_banner", "close_btn_banner")],
                 "children": [caption("X", 20)]}]}


def main_menu_parts(first):
    """The icon ad (left), NEW GAMES (right) and the hidden unlock."""
    icon_ad, icon, name = first, first + 1, first + 2
    hidden, field, field_text, submit = first + 10, first + 11, first + 12, first + 13
    privacy_tab, info_button = privacy_tab_layout.info_and_tab(first + 3, first + 4, icon_ad)
    icon_block = {"id": icon_ad, "name": "NativeIconAd",
                  "components": [rect((0, 0.5), (30, 40), (170, 210), (0, 0.5)), image("#142033d0"),
                                 {"type": "native_icon_ad", "icon": ref(icon), "game_name": ref(name),
                                  "fallback_images": [""] + [FALLBACK_ICON] * 5, "game_names": FALLBACK_NAMES,
                                  "games_links": FALLBACK_LINKS},
                                 click(icon_ad, "native_icon_ad", "open_link")],
                  "children": [
                      privacy_tab,
                      # The picture takes the block's taps (they go up to its button) over the
                      # privacy tab lying behind it.
                      {"id": icon, "name": "Icon", "components": [rect((0.5, 1), (0, -12), (128, 128), (0.5, 1)),
                                                                  image("#ffffff", True)]},
                      {"id": name, "name": "GameName", "components": [rect((0.5, 0), (0, 34), (160, 36), (0.5, 0)),
                                                                      text("", 20)]},
                      # The mark ends short of the "i" in the corner, read either way.
                      {"name": "AdMark", "components": [rect((0, 0), (6, 6), (128, 24), (0, 0)),
                                                        *words("SPONSORED", 14, "left", GOLD)]},
                      info_button]}
    new_games = {"id": first + 5, "name": "TopNewGames",
                 "components": [rect((1, 0.5), (-30, 40), (190, 70), (1, 0.5)), image(BUTTON),
                                {"type": "Top_new_games"}, {"type": "can_enable"},
                                click(first + 5, "Top_new_games", "open_top_new_game")],
                 "children": [caption("NEW GAMES", 24)]}
    unlock = {"id": hidden, "name": "SuperMode",
              "components": [rect((0, 1), (0, -80), (90, 90), (0, 1)), image("#00000000"),
                             {"type": "supermode", "submit_btn": ref(submit), "input_string_holder": ref(field)},
                             click(hidden, "supermode", "clicked")],
              "children": [
                  {"id": field, "name": "UnlockField", "active": False,
                   "components": [rect((0, 1), (100, -10), (320, 56), (0, 1)), image("#ffffffe0"),
                                  {"type": "InputField", "text_component": ref(field_text), "character_limit": 64}],
                   "children": [{"id": field_text, "name": "Text",
                                 "components": [fill_parent(), text("", 24, "left", "#000000")]}]},
                  {"id": submit, "name": "SubmitButton", "active": False,
                   "components": [rect((0, 1), (430, -10), (150, 56), (0, 1)), image(BUTTON_GO),
                                  click(hidden, "supermode", "submit")],
                   "children": [caption("SUBMIT", 24)]}]}
    return [icon_block, new_games, unlock]


if __name__ == "__main__":
    comps, canvas = ads_object(20)
    json.dump({"components": comps, "canvas": canvas, "menu": main_menu_parts(700)}, sys.stdout, indent=1)
    sys.stdout.write("\n")
