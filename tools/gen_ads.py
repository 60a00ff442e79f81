#!/usr/bin/env python3
"""The ad layer's content: the ad settings asset (content/settings/AdSettingsData.json) and
the screens of the desktop test network - the labelled test banner, the full-screen test
interstitial with its close button, the rewarded test video with its countdown - and the
on-screen log of the ad mediation's debug mode (content/templates/).

    python3 tools/gen_ads.py            write the files
    python3 tools/gen_ads.py --check    report files that differ from what it would write
"""

import sys

import content_files
from hud_layout import ref, rect, fill_parent, image, text

# The networks in the order of the game's enumeration.
NETWORKS = ["Admob", "Vungle", "AdColony", "Chartboost", "Unity", "Heyzap", "AppLovin",
            "Facebook", "MoPub", "IronSource"]
# The networks the screens' ad calls name; each has an adapter. Only Unity is backed by an
# SDK (on a desktop: the test network); the others answer that they have nothing.
WITH_ADAPTER = ["Admob", "Chartboost", "Unity", "Heyzap", "AppLovin", "Facebook"]
# (banner, interstitial, rewarded) order under order mediation and weight under percent
# mediation; 0: the network does not serve that type.
ORDERS = {"Admob": (1, 1, 2), "Chartboost": (0, 3, 3), "Unity": (2, 2, 1), "Heyzap": (0, 4, 0),
          "AppLovin": (3, 5, 4), "Facebook": (4, 6, 0)}
WEIGHTS = {"Admob": (40, 30, 20), "Chartboost": (0, 10, 10), "Unity": (40, 40, 50),
           "Heyzap": (0, 5, 0), "AppLovin": (10, 10, 20), "Facebook": (10, 5, 0)}

# How often a full-screen ad may come. The screens ask for one at every pause, Settings
# opening, later level start and end screen; the mediation shows none before the player has
# won this many levels, and none within this many seconds of game use (the game's running
# clock: on through pauses and menus, stopped while the game is away) of the last one,
# the makers' own interstitial included. 0 turns either off.
INTERSTITIAL_AFTER_LEVELS_WON = 1
INTERSTITIAL_CAP_SECONDS = 180

BANNER, INTERSTITIAL, REWARDED = 1, 2, 3
ORDER_MEDIATION = 0

INK = "#101418"
GOLD = "#f2c230"
CARD = "#18222ef6"
WHITE = "#ffffff"


def type_settings(ad_type, order, weight):
    values = {"adType": ad_type}
    for platform in ("Android", "iOS", "Windows"):
        values["order" + platform] = order
        values["weight" + platform] = weight
        values["percent" + platform] = weight
    return values


def mediation(i, name):
    order = ORDERS.get(name, (0, 0, 0))
    weight = WEIGHTS.get(name, (0, 0, 0))
    return {"advertiser": i, "advertiserName": name,
            "bannerSettings": type_settings(BANNER, order[0], weight[0]),
            "interstitialSettings": type_settings(INTERSTITIAL, order[1], weight[1]),
            "rewardedSettings": type_settings(REWARDED, order[2], weight[2])}


def placement(network, kind):
    return {"id": f"{network.lower()}-test-{kind}", "displayName": f"{network} test {kind}",
            "notRequired": False}


def advertiser(i, name):
    platforms = []
    for p, platform in enumerate(("Android", "iOS", "Windows")):
        platforms.append({"platform": p, "enabled": True,
                          "appId": placement(name, "app"), "idBanner": placement(name, "banner"),
                          "idInterstitial": placement(name, "interstitial"),
                          "idRewarded": placement(name, "rewarded"),
                          "hasBanner": True, "hasInterstitial": True, "hasRewarded": True,
                          "directedForChildren": False})
    return {"advertiser": i, "useSDK": name in WITH_ADAPTER,
            "preprocessorDirective": "USE_" + name.upper(), "sdkLink": "",
            "platformSettings": platforms}


def ad_settings():
    return {
        "mediationSettings": [mediation(i, n) for i, n in enumerate(NETWORKS)],
        "advertiserSettings": [advertiser(i, n) for i, n in enumerate(NETWORKS) if n in WITH_ADAPTER],
        "debugMode": False,
        "canShowBanner": True,
        "bannerMediation": ORDER_MEDIATION,
        "interstitialMediation": ORDER_MEDIATION,
        "rewardedMediation": ORDER_MEDIATION,
        # No order file is fetched until the makers' server for it is set here.
        "externalFileUrl": "",
        "interstitialCapSeconds": INTERSTITIAL_CAP_SECONDS,
        "interstitialAfterLevelsWon": INTERSTITIAL_AFTER_LEVELS_WON,
        "testNetwork": {"fillRate": 1.0, "loadDelay": 0.5, "videoSeconds": 5.0, "seed": 1},
    }


def label(name, anchor, pos, size, value, font=28, color=WHITE, align="center"):
    return {"name": name, "components": [rect(anchor, pos, size), text(value, font, align, color)]}


def close_button(i):
    return {"id": i, "name": "CloseButton",
            "components": [rect((1, 1), (-56, -56), (80, 80)), image("#e04040f0"),
                           {"type": "Button", "on_click": {"target": ref(1), "component": "TestAdScreen",
                                                           "method": "close_pressed"}}],
            "children": [{"name": "Caption", "components": [fill_parent(), text("X", 40)]}]}


def full_screen(name, title, body, countdown=False):
    screen = {"type": "TestAdScreen", "close_button": ref(3), "content": ref(2)}
    children = [
        label("Badge", (0, 1), (150, -50), (240, 60), "TEST AD", 40, GOLD),
        label("Title", (0.5, 0.5), (0, 120), (1000, 70), title, 48),
        label("Body", (0.5, 0.5), (0, 30), (1000, 90), body, 28),
        label("Network", (0.5, 0), (0, 60), (1000, 40), "sniper test network - no real advertiser",
              22, "#9fb0c0"),
    ]
    if countdown:
        screen["countdown"] = ref(4)
        children.append({"id": 4, **label("Countdown", (0.5, 0.5), (0, -80), (800, 70),
                                          "Reward in 5 s", 44, GOLD)})
    return {"id": 1, "name": name,
            "components": [{"type": "UiCanvas", "sort_order": 100}, screen],
            "children": [
                {"id": 2, "name": "Backdrop", "components": [fill_parent(), image(CARD)],
                 "children": children},
                close_button(3),
            ]}


def banner():
    return {"id": 1, "name": "TestAdBanner",
            "components": [{"type": "UiCanvas", "sort_order": 90},
                           {"type": "TestAdScreen", "content": ref(2)}],
            "children": [
                {"id": 2, "name": "Banner",
                 "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 0],
                                 "pivot": [0.5, 0], "anchored_position": [0, 0], "size": [0, 50]},
                                image(GOLD)],
                 "children": [{"name": "Caption", "components": [
                     fill_parent(), text("TEST AD  -  banner  -  sniper test network", 24, color=INK)]}]},
            ]}


def debug_log():
    return {"name": "AdDebugLog",
            "components": [{"type": "UiCanvas", "sort_order": 110}],
            "children": [
                {"name": "Lines",
                 "components": [{"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1],
                                 "pivot": [0, 1], "anchored_position": [10, -90], "size": [760, 230]},
                                image("#000000a0", raycast=False)],
                 "children": [{"name": "Text", "components": [
                     {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                      "size": [-16, -12]},
                     {"type": "Text", "text": "", "font_size": 18, "align": "left",
                      "vertical_align": "top", "color": "#b0ffb0"}]}]},
            ]}


def documents():
    c = content_files.CONTENT
    return {
        c / "settings" / "AdSettingsData.json": ad_settings(),
        c / "templates" / "test_ad_banner.json": banner(),
        c / "templates" / "test_ad_interstitial.json":
            full_screen("TestAdInterstitial", "Sniper test network - interstitial",
                        "A test advertisement. Close it with the X to go on."),
        c / "templates" / "test_ad_rewarded.json":
            full_screen("TestAdRewarded", "Sniper test network - rewarded video",
                        "Watch to the end for the reward; closing early pays nothing.",
                        countdown=True),
        c / "templates" / "ad_debug_log.json": debug_log(),
    }


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, documents()))
