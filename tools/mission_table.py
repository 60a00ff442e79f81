#!/usr/bin/env python3
"""Plays every level the level scene lists with the bot over several seeds and prints the
mission table: per level the win rate, the game minutes played (START to the end decision),
kills, coins earned, the health the hits took (med kits give it back, so it can pass 100),
the player's health left, and the med kits and air strikes the bot used, each a mean over
the seeds; then a line for each ten levels (means over them) and a totals line. Each run
keeps its store in memory, so runs share nothing.

    python3 tools/mission_table.py                      # every level, seeds 1..10
    python3 tools/mission_table.py --seeds 20 --jobs 6 --json build/mission.json
    python3 tools/mission_table.py --levels 1,4,5 --bin build/sniper

A level won on fewer than half its seeds, or shorter than a game minute on average, is
flagged on its line; with --strict a flagged level (or a run that crashed or never ended)
makes the exit status 1.
"""

import argparse
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL_SCENE = "scenes/assult_scene.json"
# A bot run ends with its level; this stops one that hangs (seconds of real time).
RUN_TIMEOUT = 300
SHORT_MINUTES = 1.0


def listed_levels(content):
    """The levels the level scene lists: its start-up's environment table, entry 0 unused."""
    with open(os.path.join(content, LEVEL_SCENE), encoding="utf-8") as f:
        scene = json.load(f)
    for obj in scene.get("objects", []):
        for comp in obj.get("components", []):
            if comp.get("type") == "game_starter":
                return list(range(1, len(comp.get("env_array", []))))
    return []


def parse_levels(text):
    try:
        levels = [int(x) for x in text.split(",") if x.strip()]
    except ValueError:
        raise argparse.ArgumentTypeError("wants level numbers like 1,2,5")
    if not levels or min(levels) < 1:
        raise argparse.ArgumentTypeError("wants level numbers like 1,2,5")
    return levels


def play(binary, level, seed):
    """One bot run of one level; the dump's figures, or an outcome of "crashed"."""
    cmd = [binary, "--headless", "--level", str(level), "--bot", "--seed", str(seed),
           "--prefs", ":memory:", "--dump"]
    run = {"level": level, "seed": seed, "outcome": "crashed", "minutes": 0.0, "kills": 0,
           "coins": 0, "hurt": 0, "health": 0, "med": 0, "air": 0}
    try:
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=RUN_TIMEOUT,
                              check=False)
        dump = json.loads(done.stdout)
    except (subprocess.TimeoutExpired, ValueError, OSError) as e:
        run["error"] = str(e).splitlines()[0] if str(e) else type(e).__name__
        return run
    seconds = dump.get("level_time", dump.get("time", 0.0))
    run.update(outcome=dump.get("outcome", "running"), minutes=seconds / 60.0,
               kills=dump.get("soldier_killed", 0), coins=dump.get("coins_earned", 0),
               hurt=dump.get("health_lost", 0), health=dump.get("player_health", 0),
               med=dump.get("counters", {}).get("med_kits_used", 0),
               air=dump.get("counters", {}).get("air_strikes_used", 0))
    return run


def mean(values):
    return sum(values) / len(values) if values else 0.0


def summarise(level, runs):
    won = sum(1 for r in runs if r["outcome"] == "won")
    row = {"level": level, "seeds": len(runs), "won": won,
           "win_rate": won / len(runs) if runs else 0.0,
           "minutes": mean([r["minutes"] for r in runs]),
           "kills": mean([r["kills"] for r in runs]),
           "coins": mean([r["coins"] for r in runs]),
           "hurt": mean([r["hurt"] for r in runs]),
           "health": mean([r["health"] for r in runs]),
           "med": mean([r["med"] for r in runs]),
           "air": mean([r["air"] for r in runs]),
           "not_ended": [r["seed"] for r in runs if r["outcome"] not in ("won", "lost")],
           "flags": []}
    if won * 2 < len(runs):
        row["flags"].append("won on fewer than half the seeds")
    if row["minutes"] < SHORT_MINUTES:
        row["flags"].append("shorter than a game minute")
    if row["not_ended"]:
        row["flags"].append("seeds that crashed or never ended: " +
                            ",".join(str(s) for s in row["not_ended"]))
    return row


def totals(rows):
    seeds = sum(r["seeds"] for r in rows)
    won = sum(r["won"] for r in rows)
    return {"levels": len(rows), "seeds": seeds, "won": won,
            "win_rate": won / seeds if seeds else 0.0,
            "minutes": sum(r["minutes"] for r in rows),
            "kills": sum(r["kills"] for r in rows),
            "coins": sum(r["coins"] for r in rows),
            "hurt": sum(r["hurt"] for r in rows),
            "health": mean([r["health"] for r in rows]),
            "med": sum(r["med"] for r in rows),
            "air": sum(r["air"] for r in rows),
            "flagged": [r["level"] for r in rows if r["flags"]]}


def tens(rows):
    """Means over each ten levels (1-10, 11-20, ...): how the mission grows."""
    out = []
    for first in range(1, max((r["level"] for r in rows), default=0) + 1, 10):
        part = [r for r in rows if first <= r["level"] < first + 10]
        if not part:
            continue
        seeds = sum(r["seeds"] for r in part)
        out.append({"levels": f"{first}-{first + 9}", "seeds": seeds,
                    "won": sum(r["won"] for r in part),
                    **{k: mean([r[k] for r in part])
                       for k in ("minutes", "kills", "coins", "hurt", "health", "med", "air")}})
    return out


def print_table(rows, total, out=sys.stdout):
    head = (f"{'level':>5}  {'won':>7}  {'minutes':>7}  {'kills':>6}  {'coins':>6}  "
            f"{'hurt':>6}  {'health':>6}  {'med':>4}  {'air':>4}")

    def line(name, r):
        return (f"{name:>5}  {r['won']:>3}/{r['seeds']:<3}  {r['minutes']:>7.2f}  "
                f"{r['kills']:>6.1f}  {r['coins']:>6.0f}  {r['hurt']:>6.1f}  "
                f"{r['health']:>6.1f}  {r['med']:>4.1f}  {r['air']:>4.1f}")

    print(head, file=out)
    print("-" * len(head), file=out)
    for r in rows:
        text = line(r["level"], r)
        if r["flags"]:
            text += "  <- " + "; ".join(r["flags"])
        print(text, file=out)
    print("-" * len(head), file=out)
    # Each ten levels: means over them.
    for t in tens(rows):
        print(line(t["levels"], t), file=out)
    print("-" * len(head), file=out)
    # Minutes, kills, coins, health taken and power-ups add up over the mission; health left
    # is the mean.
    print(line("all", total), file=out)
    if total["flagged"]:
        print("flagged levels: " + ", ".join(str(n) for n in total["flagged"]), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "sniper"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--levels", type=parse_levels, help="levels to play (default: all)")
    parser.add_argument("--seeds", type=int, default=10, help="seeds per level (default 10)")
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                        help="runs at once (default: the number of cores)")
    parser.add_argument("--json", metavar="FILE", help="also write the table as JSON")
    parser.add_argument("--strict", action="store_true",
                        help="exit 1 when a level is flagged")
    args = parser.parse_args()
    if args.seeds < 1 or args.jobs < 1:
        parser.error("--seeds and --jobs want 1 or more")
    if not os.access(args.bin, os.X_OK):
        parser.error(f"no game binary at {args.bin} (build it first)")
    levels = args.levels or listed_levels(args.content)
    if not levels:
        parser.error(f"the level scene in {args.content} lists no level")

    seeds = range(args.first_seed, args.first_seed + args.seeds)
    jobs = [(level, seed) for level in levels for seed in seeds]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = list(pool.map(lambda j: play(args.bin, *j), jobs))
    rows = [summarise(level, [r for r in runs if r["level"] == level]) for level in levels]
    total = totals(rows)
    print_table(rows, total)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"seeds": list(seeds), "levels": rows, "tens": tens(rows), "totals": total,
                       "runs": runs}, f, indent=2)
            f.write("\n")
    return 1 if args.strict and total["flagged"] else 0


if __name__ == "__main__":
    sys.exit(main())
