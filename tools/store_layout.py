#!/usr/bin/env python3
"""The power-up store panel, laid out at 1280x800, for both places it opens:

  the main menu's canvas (tools/gen_menus.py), after a level is picked: PLAY loads the level,
      RIFLES opens the weapon selection;
  the level's HUD overlay (tools/hud_layout.py), from the power-up buttons with none left:
      PLAY goes back to play (or restarts a level that has ended).

    store_panel(panel_id, ids, **refs) -> the "StorePanel" object, inactive

The panel carries `store_selection` and a `popup_scaling` that grows it into place. Under it:
"Title", "Coins" (the balance, a show_values), "Tabs/RocketsTab", "Tabs/MedKitsTab",
"Tabs/AirStrikesTab" (each with its "Selected" look), the pages "RocketsPage", "MedKitsPage",
"AirStrikesPage" (each with "Owned" and the buy buttons "BuySmall" and "BuyLarge", which
carry their `purchase_meta`), "PlayButton", "BackButton" and, in the menu, "RiflesButton".
Over them "NotEnoughCoins", shown when a BUY finds too few coins: its "OkButton" closes it,
and while the ads have a rewarded video ready its "VideoButton" plays one and pays
VIDEO_COINS, shown on "VideoReward" (whose "OkButton" closes the notice).
Bots and tests tap these by path, so the names stay.

What the packs cost is the PACKS table below: a level won for the first time pays about 100
to 250 coins (three to five a soldier, doubled on the first clear, five a head shot), a
replay about half; a med kit costs about one level's earnings, rockets and air strikes are
priced around it, and the large packs save a little.

Run on its own it prints the in-level panel as JSON.
"""

import json
import sys

from hud_layout import BUTTON, BUTTON_GO, CARD, GOLD, TEXT
from hud_layout import fill_parent, image, rect, ref, text
from ui_words import captioned, changer, count_of

COMPONENT = "store_selection"

# Tab by tab: its tab and page names, caption, buy operation, the show_values kind of its
# count (2 med kits, 3 air strikes, 4 rockets), the name of one unit and of several, and its
# packs (button name, units, price in coins).
TABS = [
    {"tab": "RocketsTab", "page": "RocketsPage", "caption": "ROCKETS", "buy": "buy_rocket_pack",
     "count": 4, "unit": ("ROCKET", "ROCKETS"), "icon": "rocket",
     "packs": [("BuySmall", 3, 100), ("BuyLarge", 10, 300)]},
    {"tab": "MedKitsTab", "page": "MedKitsPage", "caption": "MED KITS", "buy": "buy_medic_pack",
     "count": 2, "unit": ("MED KIT", "MED KITS"), "icon": "medkit",
     "packs": [("BuySmall", 1, 100), ("BuyLarge", 3, 250)]},
    {"tab": "AirStrikesTab", "page": "AirStrikesPage", "caption": "AIR STRIKES",
     "buy": "buy_air_strike_pack", "count": 3, "unit": ("AIR STRIKE", "AIR STRIKES"), "icon": "jet",
     "packs": [("BuySmall", 1, 150), ("BuyLarge", 3, 400)]},
]
PACKS = {t["page"]: t["packs"] for t in TABS}
# What a rewarded video watched to the end pays, from the notice a short BUY opens: the
# cheapest med kit or rocket pack, so a player who lost the first levels with nothing saved
# can stock up again without a win.
VIDEO_COINS = 100

PANEL_BACK = "#0b1118e8"
NOTICE_BACK = "#000000b0"
CARD_SOLID = "#1c2633"  # the video's reward hides the notice under it
DIM_TEXT = "#ffffff80"
PACK_BACK = "#24344ae8"
TAB_SELECTED = "#2f7d3a"
RIBBON = "#b8322a"
COIN = "#ffc21a"


class Ids:
    """Hands out the panel's object ids from a range it must not leave."""

    def __init__(self, ids):
        self.ids = iter(ids)

    def take(self):
        i = next(self.ids, None)
        assert i is not None, "the store panel ran out of ids"
        return i


def plain(value, size, color=TEXT):
    """A caption in the interface's language (tools/ui_words.py)."""
    return captioned(value, size, "center", color)


def box(name, pos, size, color, rotation=None):
    o = {"name": name, "components": [rect((0.5, 0.5), pos, size), image(color, False)]}
    if rotation is not None:
        o["rotation"] = [0, 0, rotation]
    return o


def coin(pos, size=34):
    return {"name": "Coin", "components": [rect((0.5, 0.5), pos, (size, size)),
                                           image(COIN, False, sprite="hud_disc")],
            "children": [{"name": "Mark", "components": [rect((0.5, 0.5), (0, 0), (size * 0.45, size * 0.45)),
                                                         image("#d89a00", False, sprite="hud_disc")]}]}


# ---- the pack pictures, drawn from boxes ----

def rocket(x):
    return {"name": "Rocket", "components": [rect((0.5, 0.5), (x, 0), (20, 80))], "children": [
        box("Body", (0, -4), (14, 56), "#9aa6b2"),
        box("Nose", (0, 29), (10, 10), "#d8342c", 45),
        box("Band", (0, 10), (14, 5), "#d8342c"),
        box("FinLeft", (-10, -26), (6, 18), "#5d6873"),
        box("FinRight", (10, -26), (6, 18), "#5d6873"),
        box("Flame", (0, -38), (8, 10), "#ffb02e")]}


def medkit(x):
    return {"name": "MedKit", "components": [rect((0.5, 0.5), (x, 0), (60, 52))], "children": [
        box("Case", (0, 0), (60, 48), "#f2f2f2"),
        box("Handle", (0, 28), (24, 8), "#b8c0c8"),
        box("CrossH", (0, 0), (34, 11), "#d8342c"),
        box("CrossV", (0, 0), (11, 34), "#d8342c")]}


def jet(x):
    return {"name": "Jet", "components": [rect((0.5, 0.5), (x, 0), (70, 70))], "children": [
        box("Wings", (0, 2), (64, 12), "#7b8794", 0),
        box("Body", (0, 0), (12, 66), "#aab4be"),
        box("Cockpit", (0, 20), (6, 12), "#2f6d9a"),
        box("Tail", (0, -28), (28, 8), "#7b8794"),
        box("Bomb", (-20, -14), (6, 14), "#3a3f45"),
        box("Bomb2", (20, -14), (6, 14), "#3a3f45")]}


ICONS = {"rocket": (rocket, 34), "medkit": (medkit, 68), "jet": (jet, 74)}


def picture(kind, units):
    draw, step = ICONS[kind]
    shown = min(units, 5)
    xs = [(n - (shown - 1) / 2) * step for n in range(shown)]
    children = [draw(x) for x in xs]
    if units > shown:
        children.append({"name": "More", "components": [rect((0.5, 0.5), ((shown / 2) * step + 34, -20),
                                                             (60, 36)), text("+" + str(units - shown), 24,
                                                                             "center", GOLD)]})
    return {"name": "Picture", "components": [rect((0.5, 0.5), (0, 18), (360, 90))], "children": children}


# ---- the panel ----

def pack_name(units, unit):
    english, arabic = count_of(units, *unit)
    return [text(english, 28, "center", TEXT), changer(english, arabic)]


def pack_button(ids, panel_id, tab, name, units, price, x, ribbons):
    i, price_id = ids.take(), ids.take()
    children = [
        {"name": "Name", "components": [rect((0.5, 0.5), (0, 86), (360, 40)),
                                        *pack_name(units, tab["unit"])]},
        picture(tab["icon"], units),
        {"name": "PriceRow", "components": [rect((0.5, 0.5), (0, -52), (240, 44))], "children": [
            coin((-50, 0)),
            {"id": price_id, "name": "Price", "components": [rect((0.5, 0.5), (34, 0), (120, 44)),
                                                             text(str(price), 34, "left", GOLD)]}]},
        {"name": "BuyStrip", "components": [rect((0.5, 0.5), (0, -100), (340, 42)), image(BUTTON_GO, False)],
         "children": [{"name": "Caption", "components": [fill_parent(), *plain("BUY", 26)]}]},
    ]
    if ribbons is not None:
        ribbons.append(ids.take())
        children.append({"id": ribbons[-1], "name": "Ribbon",
                         "components": [rect((0.5, 1), (0, 0), (170, 30)), image(RIBBON, False)],
                         "children": [{"name": "Caption", "components": [fill_parent(),
                                                                         *plain("BEST VALUE", 18)]}]})
    return {"id": i, "name": name,
            "components": [rect((0.5, 0.5), (x, -22), (380, 250)), image(PACK_BACK),
                           {"type": "Button", "on_click": {"target": ref(panel_id), "component": COMPONENT,
                                                           "method": tab["buy"], "arg": ref(i)}},
                           {"type": "purchase_meta", "text_label": ref(price_id), "number_of_items": units,
                            "price": price}],
            "children": children}


def page(ids, panel_id, n, tab, ribbons):
    i = ids.take()
    owned = {"name": "Owned", "components": [rect((0.5, 0.5), (0, 142), (420, 40)), image("#00000060", False)],
             "children": [
                 {"name": "Caption", "components": [rect((0, 0.5), (14, 0), (260, 36), (0, 0.5)),
                                                    *captioned("YOU HAVE", 24, "left")]},
                 {"name": "Value", "components": [rect((1, 0.5), (-14, 0), (120, 36), (1, 0.5)),
                                                  text("0", 28, "right", GOLD),
                                                  {"type": "show_values", "value_type": tab["count"]}]}]}
    # The large pack wears a ribbon that drops in once the panel has grown into place.
    packs = [pack_button(ids, panel_id, tab, name, units, price, x, extra)
             for (name, units, price), x, extra in zip(tab["packs"], (-210, 210), (None, ribbons))]
    return i, {"id": i, "name": tab["page"], "active": n == 0,
               "components": [rect((0.5, 0.5), (0, -20), (840, 330))],
               "children": [owned, *packs]}


def tab_button(ids, panel_id, n, tab, caption):
    i, selected = ids.take(), ids.take()
    return selected, {
        "id": i, "name": tab["tab"],
        "components": [rect((0.5, 0.5), ((n - 1) * 280, 0), (264, 64)), image(BUTTON),
                       {"type": "Button", "on_click": {"target": ref(panel_id), "component": COMPONENT,
                                                       "method": "button_item_clicked", "arg": n}}],
        "children": [
            {"id": selected, "name": "Selected", "active": n == 0,
             "components": [fill_parent(), image(TAB_SELECTED, False)],
             "children": [box("Underline", (0, -28), (264, 6), GOLD)]},
            {"name": "Caption", "components": [fill_parent(), *caption(tab["caption"], 26, TEXT)]}]}


def button(i, name, pos, size, label, method, caption, panel_id, color=BUTTON, font=30):
    return {"id": i, "name": name,
            "components": [rect((0.5, 0.5), pos, size), image(color),
                           {"type": "Button", "on_click": {"target": ref(panel_id), "component": COMPONENT,
                                                           "method": method}}],
            "children": [{"name": "Caption", "components": [fill_parent(), *caption(label, font, TEXT)]}]}


# ---- the notice over the panel when the coins are short ----

# The notice's card stands over the upper half of the panel, so a second tap on a BUY (whose
# packs fill the middle) lands on the notice's backdrop, never on its video offer.
CARD_Y, CARD_SIZE = 85, (600, 330)

def translated(english, arabic, size, color=TEXT):
    """A caption that is not in the common table (it carries a number)."""
    return [text(english, size, "center", color), changer(english, arabic)]


def not_enough_coins(ids, panel_id, caption):
    """"NOT ENOUGH COINS" with OK, as the rifles page has it, and the rewarded-video offer."""
    notice, offer, reward, amount = ids.take(), ids.take(), ids.take(), ids.take()
    close = {"target": ref(panel_id), "component": COMPONENT, "method": "hide_not_enough_coins"}

    def ok(y, base=CARD_Y):
        return {"id": ids.take(), "name": "OkButton",
                "components": [rect((0.5, 0.5), (0, base + y), (200, 64)), image(BUTTON),
                               {"type": "Button", "on_click": close}],
                "children": [{"name": "Caption", "components": [fill_parent(), *caption("OK", 28, TEXT)]}]}

    video = {"id": offer, "name": "VideoButton", "active": False,
             "components": [rect((0.5, 0.5), (0, CARD_Y + 40), (440, 76)), image(BUTTON_GO),
                            {"type": "Button", "on_click": {"target": ref(offer),
                                                            "component": "reward_video_interface",
                                                            "method": "double_coins_pressed"}},
                            {"type": "reward_video_interface", "is_double_coins": False,
                             "is_any_panel_to_enable": True, "random_coins_or_not": False,
                             "how_much_coins_to_give": VIDEO_COINS,
                             "panel_to_enable_for_reward": ref(reward), "coins_text": ref(amount)}],
             "children": [
                 {"name": "Play", "components": [rect((0.5, 0.5), (-175, 0), (40, 50)),
                                                 text("\u25b6", 30, "center", TEXT)]},
                 {"name": "Caption", "components": [rect((0.5, 0.5), (-30, 0), (220, 60)),
                                                    *translated("WATCH VIDEO", "شاهد فيديو", 30)]},
                 coin((100, 0), 32),
                 {"name": "Amount", "components": [rect((0.5, 0.5), (160, 0), (90, 60)),
                                                   text("+" + str(VIDEO_COINS), 30, "center", GOLD)]}]}
    paid = {"id": reward, "name": "VideoReward", "active": False,
            "components": [rect((0.5, 0.5), (0, CARD_Y), CARD_SIZE), image(CARD_SOLID)],
            "children": [
                {"name": "Title", "components": [rect((0.5, 0.5), (0, 110), (560, 60)),
                                                 *translated("COINS ADDED", "أضيفت العملات", 38, GOLD)]},
                coin((-80, 15), 56),
                {"id": amount, "name": "Value", "components": [rect((0.5, 0.5), (40, 15), (160, 70)),
                                                              text(str(VIDEO_COINS), 56, "left", GOLD)]},
                ok(-110, 0)]}
    return {"id": notice, "name": "NotEnoughCoins", "active": False,
            "components": [fill_parent(), image(NOTICE_BACK)],
            "children": [
                {"name": "Card", "components": [rect((0.5, 0.5), (0, CARD_Y), CARD_SIZE), image(CARD, False)]},
                {"name": "Caption", "components": [rect((0.5, 0.5), (0, CARD_Y + 133), (560, 44)),
                                                   *caption("NOT ENOUGH COINS", 36, GOLD)]},
                {"name": "Hint", "components": [rect((0.5, 0.5), (0, CARD_Y + 95), (560, 36)),
                                                *translated("Win levels to earn more",
                                                            "اربح المراحل لتكسب المزيد", 24, DIM_TEXT)]},
                video, ok(-55), paid]}, notice, offer, reward


def store_panel(panel_id, ids, loading, header=None, level_selection=None, rifles=False, caption=plain):
    """The store panel. `ids`: the range its other objects take; `loading`, `header`,
    `level_selection`: ids of the loading panel, the menu's header and level selection (or
    None); `rifles`: with the RIFLES button; `caption(word, size, color)`: a caption's
    components (the menu's carry their translations)."""
    ids = Ids(ids)
    tabs, looks, pages, page_ids, ribbons = [], [], [], [], []
    for n, tab in enumerate(TABS):
        look, tab_obj = tab_button(ids, panel_id, n, tab, caption)
        looks.append(look)
        tabs.append(tab_obj)
        i, page_obj = page(ids, panel_id, n, tab, ribbons)
        page_ids.append(i)
        pages.append(page_obj)
    coins_id = ids.take()
    coins = {"name": "Coins", "components": [rect((0.5, 0.5), (330, 274), (210, 52)), image("#00000080", False)],
             "children": [coin((-70, 0), 36),
                          {"id": coins_id, "name": "Value", "components": [
                              rect((0.5, 0.5), (20, 0), (130, 48)), text("0", 32, "right", GOLD),
                              {"type": "show_values", "value_type": 0}]}]}
    bottom = -276
    if rifles:
        row = [(ids.take(), "RiflesButton", (-290, bottom), (220, 72), "RIFLES", "open_weapon_selection", BUTTON),
               (ids.take(), "BackButton", (-40, bottom), (220, 72), "BACK", "back_pressed", BUTTON),
               (ids.take(), "PlayButton", (250, bottom), (300, 84), "PLAY", "play_btn_pressed", BUTTON_GO)]
    else:
        row = [(ids.take(), "BackButton", (-170, bottom), (240, 72), "BACK", "back_pressed", BUTTON),
               (ids.take(), "PlayButton", (170, bottom), (300, 84), "PLAY", "play_btn_pressed", BUTTON_GO)]
    buttons = [button(i, name, pos, size, label, method, caption, panel_id, color,
                      40 if name == "PlayButton" else 28)
               for i, name, pos, size, label, method, color in row]
    notice, notice_id, offer_id, reward_id = not_enough_coins(ids, panel_id, caption)
    selection = {"type": COMPONENT, "weapon_sel_panel": None, "loading_panel": ref(loading),
                 "header_panel": ref(header) if header is not None else None,
                 "level_selection_panel": ref(level_selection) if level_selection is not None else None,
                 "total_coins_label": ref(coins_id),
                 "store_item": [ref(i) for i in page_ids], "store_item_button": [ref(i) for i in looks],
                 "not_enough_coinobj": ref(notice_id), "video_offer": ref(offer_id),
                 "video_reward_panel": ref(reward_id)}
    popup = {"type": "popup_scaling", "curve": [[0, 0.3], [1, 0.8]], "speed": 3,
             "initial_scale_factor": 0.75, "final_scale_factor": 1, "is_sound_depended": False,
             "hit_sound": None, "sound_player": None, "sound_end_effect": None, "next_obj": [ref(i) for i in ribbons]}
    return {"id": panel_id, "name": "StorePanel", "active": False,
            "components": [fill_parent(), image(PANEL_BACK), selection, popup],
            "children": [
                {"name": "Card", "components": [rect((0.5, 0.5), (0, -6), (900, 660)), image(CARD, False)]},
                {"name": "Title", "components": [rect((0.5, 0.5), (0, 274), (400, 60)),
                                                 *caption("STORE", 48, TEXT)]},
                coins,
                {"name": "Tabs", "components": [rect((0.5, 0.5), (0, 196), (840, 64))], "children": tabs},
                *pages,
                *buttons,
                notice,
            ]}


def link_weapon_selection(canvas):
    """Points the store's RIFLES at the canvas's "Weapon_Selection" panel, where there is one."""
    children = canvas.get("children", [])
    target = next((c for c in children if c.get("name") == "Weapon_Selection" and "id" in c), None)
    store = next((c for c in children if c.get("name") == "StorePanel"), None)
    if target is None or store is None:
        return
    for c in store["components"]:
        if c["type"] == COMPONENT:
            c["weapon_sel_panel"] = ref(target["id"])


if __name__ == "__main__":
    json.dump(store_panel(300, range(410, 500), 310), sys.stdout, indent=1)
    sys.stdout.write("\n")
