#!/usr/bin/env python3
"""Reads tools/levels.txt, the designer's one line per level, and puts each level together
from its layout and terrain (tools/level_layouts.py) into the level records gen_levels.py
builds environments from.

    python3 tools/level_table.py     # prints the mission's table and its curve

A line that names an unknown terrain, layout or sky, asks for what its layout cannot hold
(active soldiers off the compound, towers without sites, a boat without water, more barrels
than places) or is out of order stops the generator with the file's line number.
"""

import copy
import pathlib
import sys

import gen_explosives
import gen_helis
import gen_humvees
import level_layouts

TABLE = pathlib.Path(__file__).resolve().parent / "levels.txt"
COLUMNS = ["level", "terrain", "layout", "range", "sky", "weather", "waves", "size", "humvees",
           "helis", "boat", "kinds", "towers", "barrels", "huts"]
NUMBERS = {"level", "range", "waves", "size", "humvees", "helis", "boat", "towers", "barrels",
           "huts"}
# The firing point's distance from the field's front (metres along the view): the soldiers
# fight from the front to about FIELD_DEPTH beyond it.
RANGES = (25, 90)
# Start-up enemy letters -> element numbers of the level scene's start-up templates.
KINDS = {"P": 0, "C": 1, "J": 2, "A": 3}
SKIES = ["day", "dusk", "overcast", "night"]  # scenery_layout.SKIES order
WEATHER = {"clear": True, "haze": False}      # -> should_not_fog
TOWER = "watch_tower"


def fail(line_no, message):
    raise SystemExit(f"{TABLE.name}:{line_no}: {message}")


def rows():
    out = []
    for line_no, text in enumerate(TABLE.read_text().splitlines(), start=1):
        text = text.split("#", 1)[0].strip()
        if not text:
            continue
        cells = text.split()
        if len(cells) != len(COLUMNS):
            fail(line_no, f"{len(cells)} columns, expected {len(COLUMNS)}")
        row = dict(zip(COLUMNS, cells))
        for key in NUMBERS:
            if not row[key].isdigit():
                fail(line_no, f"{key} is not a number: {row[key]}")
            row[key] = int(row[key])
        if row["level"] != len(out) + 1:
            fail(line_no, f"level {row['level']} out of order")
        row["line"] = line_no
        out.append(row)
    return out


def env_name(n):
    return f"Level{n}Environment"


def place_firing_point(layout, range_):
    """Puts the firing point (or, on a ride, the place the cover is laid out for) `range_`
    short of the field's front."""
    key = "player_start" if layout.get("firing_point", True) else "cover_from"
    x, y, _ = layout[key]
    layout[key] = [x, y, layout["front_z"] - range_]


def register(name, table, value):
    """Gives a level the extras of its layout's first level; the first levels keep theirs."""
    if name not in table and value is not None:
        table[name] = value


def build(row):
    n, line = row["level"], row["line"]
    base = row["layout"].rstrip("~")
    mirror = row["layout"].endswith("~")
    if base not in level_layouts.LAYOUTS:
        fail(line, f"unknown layout {base}")
    if row["terrain"] not in level_layouts.TERRAINS:
        fail(line, f"unknown terrain {row['terrain']}")
    if row["sky"] not in SKIES:
        fail(line, f"unknown sky {row['sky']}")
    if row["weather"] not in WEATHER:
        fail(line, f"unknown weather {row['weather']}")
    if mirror and base in level_layouts.UNMIRRORED:
        fail(line, f"layout {base} cannot be mirrored")
    if any(k not in KINDS for k in row["kinds"]):
        fail(line, f"unknown kind in {row['kinds']} (P, C, A, J)")
    layout = copy.deepcopy(level_layouts.LAYOUTS[base])
    if "A" in row["kinds"] and not layout.get("active_band_z"):
        fail(line, f"active soldiers need the compound, not {base}")
    if row["towers"] > len(layout["tower_sites"]):
        fail(line, f"{row['towers']} towers but {base} has {len(layout['tower_sites'])} sites")
    if row["boat"] and base != "river":
        fail(line, "a boat needs the river")
    if row["helis"] and base == "ride":
        fail(line, "no enemy helicopters on a ride")
    if not RANGES[0] <= row["range"] <= RANGES[1]:
        fail(line, f"range {row['range']} is not within {RANGES[0]} to {RANGES[1]}")
    place_firing_point(layout, row["range"])
    if base == "river":
        _, wz, _, depth = gen_humvees.WATER[level_layouts.SOURCE[base]]
        if layout["player_start"][2] + 3 > wz - depth / 2 - 1:
            fail(line, f"range {row['range']}: the firing point stands in the river")

    name = env_name(n)
    source = level_layouts.SOURCE[base]
    places = gen_explosives.PLACES[source]
    if row["barrels"] > len(places["barrels"]) or row["huts"] > len(places["huts"]):
        fail(line, f"{base} has {len(places['barrels'])} barrel and {len(places['huts'])} hut places")
    route = gen_helis.ROUTES.get(source, level_layouts.EXTRA_ROUTES.get(base))
    if row["helis"] and not route:
        fail(line, f"no helicopter route on {base}")
    ends = level_layouts.EXTRA_ENDS.get(base, gen_humvees.HUMVEE_ENDS[source])
    barrels, huts = places["barrels"][:row["barrels"]], places["huts"][:row["huts"]]
    if mirror:
        layout = level_layouts.mirrored(layout)
        route = route and [level_layouts.mirror_x(p) for p in route]
        ends = [level_layouts.mirror_x(p) for p in ends]
        barrels = level_layouts.mirrored_barrels(barrels)
        huts = level_layouts.mirrored_huts(huts)

    register(name, gen_humvees.HUMVEE_ENDS, ends)
    register(name, gen_explosives.PLACES, {"barrels": barrels, "huts": huts})
    if row["helis"]:
        register(name, gen_helis.ROUTES, route)
    if base == "river":
        register(name, gen_humvees.WATER, gen_humvees.WATER[source])
        if row["boat"]:
            register(name, gen_humvees.BOAT_ROUTES, gen_humvees.BOAT_ROUTES[source])
    if base == "ride":
        register(name, gen_helis.PLAYER_RIDES, gen_helis.PLAYER_RIDES[source])
        layout["player_start"] = gen_helis.ride_seat(name)

    terrain = level_layouts.TERRAINS[row["terrain"]]
    level = {
        "name": name,
        "waves": row["waves"], "soldiers_per_wave": row["size"],
        "humvees": row["humvees"], "helis": row["helis"],
        **layout,
        "should_not_fog": WEATHER[row["weather"]],
        "level_elements": [KINDS[k] for k in row["kinds"]],
        "towers": [TOWER] * row["towers"],
        "sky": SKIES.index(row["sky"]),
    }
    if row["terrain"] != "desert":
        level["terrain"] = {**terrain, "props": level_layouts.props(row["terrain"])}
    return level


def levels():
    return [build(r) for r in rows()]


def curve_lines(levels_):
    """The mission's table as the curve reads: what each level sends, and the bullet damage
    and invulnerability window that follow from its number."""
    out = ["level  waves x size  soldiers  humvees helis boat  start-up  towers  damage  window"]
    for n, lv in enumerate(levels_, start=1):
        boat = n_boat(lv)
        dmg = min(max(n // 2, 3), 6) - (1 if boat else 0)
        window = min(max(1.2 - 0.05 * n, 0.3), 1.2)
        soldiers = lv["waves"] * lv["soldiers_per_wave"] + len(lv["level_elements"]) + len(lv["towers"])
        out.append(f"{n:5}  {lv['waves']:5} x {lv['soldiers_per_wave']:<4}  {soldiers:8}  "
                   f"{lv['humvees']:7} {lv['helis']:5} {boat:4}  {len(lv['level_elements']):8}  "
                   f"{len(lv['towers']):6}  {dmg:6}  {window:6.2f}")
    return out


def n_boat(level):
    return 1 if level["name"] in gen_humvees.BOAT_ROUTES else 0


if __name__ == "__main__":
    print("\n".join(curve_lines(levels())))
