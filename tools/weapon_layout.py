#!/usr/bin/env python3
"""The main menu's weapon selection screen, laid out at 1280x800 below the menu's header:

  MainPage      the rifle cards (one shown at a time, paged by the arrows), each with its
                name, a side view drawn from the rifle's own model, three stat bars, and
                either the lock look (padlock, price, BUY) or EQUIP / EQUIPPED and PLAY;
                BACK, STORE, UPGRADE and NEXT along the bottom
  UpgradePage   the shown rifle's three upgrade rows (damage, clip size, stability: level
                bar, next price or "UPGRADED", UPGRADE) and BACK
  NotEnoughCoins  the notice shown when the coins are short, with OK

tools/gen_menus.py places the objects under the menu's canvas with one call:

    menu_objects(ids)   [the "Weapon_Selection" panel (inactive), the hand-over object]

`ids`: "loading" (the loading panel), "level_selection" (500), "store" (the pre-level
store panel). The screen's own ids are 3000-3999. The level selection panel's RIFLES
button comes from rifles_button(). Prices and upgrade prices come from content/economy.json
through tools/rifles.py.

Run on its own it prints the panel as JSON.
"""

import json
import sys

import rifles
from hud_layout import BUTTON, BUTTON_GO, CARD, GOLD, TEXT
from hud_layout import fill_parent, image, rect, ref, text
from ui_parts import above_banner, check_ids
from ui_words import captioned

FIRST_ID, LAST_ID = 3000, 3999
PANEL = 3000
PANEL_BACK = "#0b1118"
LOCK_DIM = "#05080c90"
BAR_BACK = "#ffffff24"
BAR_FILL = "#4caf50"
BUY = "#b8860be8"
DIM_TEXT = "#ffffff80"
SCREEN = "weapon_selection"
BOTTOM_ROW = above_banner(72)  # the pages' BACK, STORE, UPGRADE and NEXT, clear of the banner

ROWS = [("damage", "DAMAGE", "DamageRow"), ("clipsize", "CLIP SIZE", "ClipSizeRow"),
        ("stability", "STABILITY", "StabilityRow")]
KINDS = {"BOLT": "BOLT-ACTION", "SEMI": "SEMI-AUTOMATIC"}


class Ids:
    def __init__(self):
        self.next = PANEL + 1

    def take(self):
        i = self.next
        self.next += 1
        assert i <= LAST_ID, "the weapon selection ran out of ids"
        return i


def on(method, arg=None, target=PANEL, component=SCREEN):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def box(name, pos, size, color, anchor=(0.5, 0.5), raycast=False):
    return {"name": name, "components": [rect(anchor, pos, size), image(color, raycast)]}


def label(name, pos, size, value, font=28, color=TEXT, align="center", i=None):
    o = {"name": name, "components": [rect((0.5, 0.5), pos, size), *captioned(value, font, align, color)]}
    if i is not None:
        o["id"] = i
    return o


def button(i, name, pos, size, caption, on_click, color=BUTTON, font=28, active=True):
    o = {"id": i, "name": name,
         "components": [rect((0.5, 0.5), pos, size), image(color),
                        {"type": "Button", "on_click": on_click}],
         "children": [{"name": "Caption", "components": [fill_parent(), *captioned(caption, font)]}]}
    if not active:
        o["active"] = False
    return o


def padlock(pos, scale=1.0, color=GOLD):
    def part(name, x, y, w, h, c=color):
        return box(name, (pos[0] + x * scale, pos[1] + y * scale), (w * scale, h * scale), c)

    return [part("ShackleLeft", -11, 14, 5, 18), part("ShackleRight", 11, 14, 5, 18),
            part("ShackleTop", 0, 24, 27, 5), part("Body", 0, -2, 38, 28),
            part("Keyhole", 0, -2, 6, 12, "#000000a0")]


def silhouette(rifle, pos, scale=300):
    """The rifle seen from the side: each model part as a box at its (z, y)."""
    zs = [p[2] - p[4] / 2 for p in rifle["parts"]] + [p[2] + p[4] / 2 for p in rifle["parts"]]
    mid = (min(zs) + max(zs)) / 2
    parts = []
    for p in rifle["parts"]:
        name, _, z, y, length, height = p[:6]
        parts.append(box(name, ((z - mid) * scale, y * scale), (length * scale, height * scale),
                         p[7]))
    return {"name": "Picture", "components": [rect((0.5, 0.5), pos, (620, 180))],
            "children": parts}


def stat_bars(rifle):
    rows = []
    for n, (caption, fill) in enumerate(rifles.card_stats(rifle)):
        y = -62 - n * 34
        rows += [label(caption.title() + "Caption", (-200, y), (160, 30), caption, 20, DIM_TEXT, "left"),
                 box(caption.title() + "Back", (60, y), (320, 14), BAR_BACK),
                 {"name": caption.title() + "Bar", "components": [
                     rect((0.5, 0.5), (60, y), (320, 14)),
                     image(GOLD, False, image_type="filled", fill_method="horizontal", fill_origin=0,
                           fill_amount=round(fill, 3))]}]
    return {"name": "Stats", "components": [rect((0.5, 0.5), (0, 0), (700, 200))], "children": rows}


def rifle_card(ids, rifle):
    n = rifle["number"]
    card, equip, equipped, play, lock, price = (ids.take() for _ in range(6))
    owned_row = [
        button(equip, "EquipButton", (-140, -185), (240, 66), "EQUIP",
               {"target": ref(card), "component": "equip_weapon_buttons", "method": "btn_equip"}),
        {"id": equipped, "name": "EquippedLook",
         "components": [rect((0.5, 0.5), (-140, -185), (240, 66)), image("#2f7d3a60", False)],
         "children": [box("Edge", (0, -31), (240, 4), BAR_FILL),
                      {"name": "Caption", "components": [fill_parent(), *captioned("EQUIPPED", 28, color="#9be59f")]}]},
        button(play, "PlayButton", (140, -185), (240, 66), "PLAY", on("next_pressed"), BUTTON_GO, 32),
    ]
    locked = {"id": lock, "name": "Locked", "active": False,
              "components": [rect((0.5, 0.5), (0, 0), (760, 450)), image(LOCK_DIM)],
              "children": [*padlock((300, 175), 1.4),
                           label("Caption", (300, 130), (160, 30), "LOCKED", 22, GOLD),
                           {"name": "CoinIcon", "components": [rect((0.5, 0.5), (-230, -185), (34, 34)),
                                                      image(GOLD, False, sprite="hud_dot")]},
                           label("Price", (-120, -185), (160, 50), str(rifle["price"]), 34, GOLD, "left", i=price),
                           button(ids.take(), "BuyButton", (140, -185), (240, 66), "BUY",
                                  on("buy_weapon", ref(price)), BUY, 32)]}
    return {"id": card, "name": f"Rifle{n}", "active": False,
            "components": [rect((0.5, 0.5), (0, 0), (760, 450)), image(CARD, False),
                           {"type": "guns", "this_weapon_no": n, "locked_obj": ref(lock)},
                           {"type": "equip_weapon_buttons", "equip_btn_obj": ref(equip),
                            "equiped_btn_obj": ref(equipped), "play_button": ref(play)}],
            "children": [label("Name", (0, 185), (600, 60), rifle["name"], 46, GOLD),
                         label("Kind", (0, 145), (600, 30), KINDS[rifle["kind"]], 20, DIM_TEXT),
                         silhouette(rifle, (0, 50)),
                         stat_bars(rifle), *owned_row, locked]}


def upgrade_row(ids, rifle, key, caption, name, y, notice):
    i, bar, price, btn = (ids.take() for _ in range(4))
    # The bar fills a fifth a level (the inventory's rule); its back shows only the levels
    # there are to buy, so the last upgrade fills it.
    final = rifles.ECONOMY["upgrade_levels"]["final"]
    back = 360 * 0.2 * final
    children = [label("Caption", (-400, 0), (220, 50), caption, 28, TEXT, "left"),
                box("BarBack", (-240 + back / 2, 0), (back, 30), BAR_BACK),
                {"id": bar, "name": "Bar", "components": [
                    rect((0.5, 0.5), (-60, 0), (360, 30)),
                    image(BAR_FILL, False, image_type="filled", fill_method="horizontal", fill_origin=0,
                          fill_amount=0)]},
                *[box(f"Tick{t}", (-240 + 72 * t, 0), (3, 30), "#0b1118") for t in range(1, final)],
                label("Price", (220, 0), (170, 50), "", 30, GOLD, i=price),
                button(btn, "UpgradeButton", (410, 0), (190, 62), "UPGRADE",
                       on("upgrade_pressed", target=i, component="inventory"), BUTTON_GO, 24)]
    prices = rifle["upgrades"][key]
    if key == "clipsize":
        # The rounds a bolt chambers, under the caption: a dim slot for each level, lit gold
        # up to the level bought.
        blips = [ids.take() for _ in range(final)]
        slots = [{"name": f"Slot{k + 1}", "components": [
            rect((0.5, 0.5), (-100 + 20 * k, 0), (10, 14)), image(BAR_BACK, False)]}
            for k in range(final)]
        rounds = [{"id": b, "name": f"Round{k + 1}", "components": [
            rect((0.5, 0.5), (-100 + 20 * k, 0), (10, 14)), image(GOLD, False)]}
            for k, b in enumerate(blips)]
        children.append({"name": "Blips", "components": [
            rect((0.5, 0.5), (-400, -30), (220, 16)),
            {"type": "clip_size_controller", "weapon_number": rifle["number"],
             "final_value": final, "blips": [None] + [ref(b) for b in blips],
             "upgrade_prices": prices}],
            "children": slots + rounds})
    return {"id": i, "name": name,
            "components": [rect((0.5, 0.5), (0, y), (1100, 90)), image("#ffffff0c", False),
                           {"type": "inventory", "inventory_name": key, "weapon_number": rifle["number"],
                            "initial_value": rifles.ECONOMY["upgrade_levels"]["initial"],
                            "final_value": rifles.ECONOMY["upgrade_levels"]["final"],
                            "upgrade_price_text": ref(price), "upgrade_btn": ref(btn),
                            "not_enough_coinobj": ref(notice), "bar_image": ref(bar),
                            "upgrade_prices": prices}],
            "children": children}


def upgrade_page(ids, notice):
    page = ids.take()
    groups = []
    for rifle in rifles.RIFLES:
        g = ids.take()
        rows = [upgrade_row(ids, rifle, key, caption, name, 90 - 120 * n, notice)
                for n, (key, caption, name) in enumerate(ROWS)]
        groups.append((rifle["number"], {
            "id": g, "name": f"Rifle{rifle['number']}Upgrades", "active": False,
            "components": [fill_parent()],
            "children": [label("Name", (0, 200), (600, 60), rifle["name"], 44, GOLD), *rows]}))
    obj = {"id": page, "name": "UpgradePage", "active": False, "components": [fill_parent()],
           "children": [label("Title", (0, 270), (600, 60), "UPGRADE", 48),
                        *[g for _, g in groups],
                        button(ids.take(), "BackButton", (0, BOTTOM_ROW), (260, 72), "BACK", on("back_of_upgrade"))]}
    return obj, [None] + [ref(g["id"]) for _, g in groups]


def main_page(ids, cards):
    page = ids.take()
    return page, {
        "id": page, "name": "MainPage", "components": [fill_parent()],
        "children": [
            # The cards sit high enough that their PLAY and EQUIP are a fingertip (48 dp on a
            # phone) above the bottom row.
            label("Title", (0, 297), (600, 50), "RIFLES", 48),
            {"name": "Cards", "components": [rect((0.5, 0.5), (0, 45), (760, 450))], "children": cards},
            button(ids.take(), "PrevButton", (-470, 45), (100, 150), "<", on("prev_weapon_btn_click"), font=60),
            button(ids.take(), "NextButton", (470, 45), (100, 150), ">", on("next_weapon_btn_click"), font=60),
            button(ids.take(), "BackButton", (-450, BOTTOM_ROW), (200, 72), "BACK", on("back_pressed")),
            button(ids.take(), "StoreButton", (-220, BOTTOM_ROW), (200, 72), "STORE", on("open_store")),
            button(ids.take(), "UpgradeButton", (60, BOTTOM_ROW), (260, 72), "UPGRADE", on("upgrade_weapon")),
            button(ids.take(), "NextLevelButton", (400, BOTTOM_ROW), (260, 72), "NEXT", on("next_pressed"),
                   BUTTON_GO, 34),
        ]}


def not_enough_coins(ids, i):
    return {"id": i, "name": "NotEnoughCoins", "active": False,
            "components": [fill_parent(), image("#000000b0")],
            "children": [box("Card", (0, 0), (560, 260), CARD),
                         label("Caption", (0, 50), (520, 60), "NOT ENOUGH COINS", 38, GOLD),
                         label("Hint", (0, 0), (520, 40), "Win levels to earn more", 24, DIM_TEXT),
                         button(ids.take(), "OkButton", (0, -70), (200, 64), "OK", on("hide_not_enough_coins"))]}


def weapon_selection_panel(ids_in):
    ids = Ids()
    notice = ids.take()
    cards = [rifle_card(ids, r) for r in rifles.RIFLES]
    page, main = main_page(ids, cards)
    upgrades, rows = upgrade_page(ids, notice)
    panel = {
        "id": PANEL, "name": "Weapon_Selection", "active": False,
        "components": [
            fill_parent(), image(PANEL_BACK),
            {"type": "weapon_selection", "guns": [None] + [ref(c["id"]) for c in cards],
             "loading_panel": ref(ids_in["loading"]), "not_enough_coinobj": ref(notice),
             "level_sel_panel": ref(ids_in["level_selection"]), "store_panel": ref(ids_in["store"]),
             "weapon_button": ref(page), "upgrade_panel": ref(upgrades["id"]), "upgrade_rows": rows}],
        "children": [main, upgrades, not_enough_coins(ids, notice)]}
    check_ids(panel, FIRST_ID, LAST_ID)
    return panel


def menu_objects(ids):
    """The screen and the always-shown object that hands the stored levels over at start."""
    return [weapon_selection_panel(ids),
            {"name": "WeaponHandOver", "components": [{"type": "weapon_hand_over"}]}]


def rifles_button(i, anchor, pos, size, color=BUTTON):
    """The RIFLES button of a panel shown before a level is picked: opens the screen."""
    return {"id": i, "name": "RiflesButton",
            "components": [rect(anchor, pos, size), image(color),
                           {"type": "Button", "on_click": {"target": ref(i), "component": "open_weapon_selection",
                                                           "method": "open"}},
                           {"type": "open_weapon_selection", "weapon_selection_panel": ref(PANEL),
                            "before_level": True}],
            "children": [{"name": "Caption", "components": [fill_parent(), *captioned("RIFLES", 30)]}]}


if __name__ == "__main__":
    json.dump(weapon_selection_panel({"loading": 70, "level_selection": 500, "store": 60}), sys.stdout, indent=1)
    sys.stdout.write("\n")
