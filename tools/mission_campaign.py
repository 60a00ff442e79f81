#!/usr/bin/env python3
"""Plays the whole mission as a campaign - the bot from the first screen through the menus,
level by level on one preference file - and prints one line per level start: the level,
how it ended, game minutes, coins, and the resident memory and live objects when the level
came up. Memory should stay flat from the second level start to the last; growth past the
margin is flagged.

    python3 tools/mission_campaign.py                   # every level the scene lists
    python3 tools/mission_campaign.py --levels 10 --first-rifle --json build/campaign.json
    python3 tools/mission_campaign.py --prefs saved.db  # starts from a copy of that store
    python3 tools/mission_campaign.py --seeds 18        # seeds 1..18, a line each

The bot buys rifles, upgrades and power-ups on its way (with --first-rifle only power-ups),
and the check adds up the coins: the store's coins at the end must be the coins it held at
the first menu plus every level's earnings less every price paid. Exit status 1 when a
check fails.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import mission_table

# Resident memory may move this much between the second level start and the last.
MARGIN_KIB = 8 * 1024
MARGIN_SHARE = 0.05


def run_campaign(binary, levels, first_rifle, prefs, seed):
    cmd = [binary, "--headless", "--bot", "--levels", str(levels), "--prefs", prefs,
           "--seed", str(seed), "--dump"]
    if first_rifle:
        cmd.append("--bot-first-rifle")
    done = subprocess.run(cmd, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"the campaign run failed ({done.returncode}): {done.stderr.strip()[-500:]}")
    return json.loads(done.stdout)


def memory_check(played):
    """A failure text when memory grew from the second level start to the last, else ''."""
    if len(played) < 3:
        return ""
    second, last = played[1]["resident_kib"], played[-1]["resident_kib"]
    allowed = max(MARGIN_KIB, second * MARGIN_SHARE)
    if last - second > allowed:
        return (f"resident memory grew {(last - second) / 1024:.1f} MiB from the second level "
                f"start to the last (allowed {allowed / 1024:.1f} MiB)")
    return ""


def coins_check(dump):
    """A failure text when the store's coins are not start + earnings - prices, else ''."""
    start = dump.get("campaign", {}).get("coins_at_start", -1)
    if start < 0:
        return "the campaign never reached the main menu"
    earned = sum(r["coins_earned"] for r in dump["levels_played"])
    spent = sum(p["price"] for p in dump.get("purchases", []))
    held = dump["prefs"].get("total_coins", 0)
    if held != start + earned - spent:
        return (f"coins do not add up: {held} held, but {start} at the start + {earned} earned "
                f"- {spent} paid = {start + earned - spent}")
    return ""


def print_levels(dump, out=sys.stdout):
    played = dump["levels_played"]
    print(f"{'start':>5}  {'level':>5}  {'outcome':>7}  {'minutes':>7}  {'coins':>5}  "
          f"{'memory MiB':>10}  {'change':>7}  {'objects':>7}", file=out)
    base = played[1]["resident_kib"] if len(played) > 1 else 0
    for i, r in enumerate(played):
        change = f"{(r['resident_kib'] - base) / 1024:+7.1f}" if i >= 1 else f"{'':>7}"
        print(f"{i + 1:>5}  {r['level']:>5}  {r['outcome']:>7}  {r['time'] / 60:>7.2f}  "
              f"{r['coins_earned']:>5}  {r['resident_kib'] / 1024:>10.1f}  {change}  "
              f"{r['objects']:>7}", file=out)
    c = dump.get("campaign", {})
    line = (f"won {c.get('won', 0)} of {c.get('levels', 0)} levels in {c.get('attempts', 0)} "
            f"attempts")
    if c.get("replays"):
        line += f", {c['replays']} of them replays of an early level for coins"
    if c.get("gave_up_on"):
        line += f"; gave up on level {c['gave_up_on']}"
    print(line, file=out)
    spent = sum(p["price"] for p in dump.get("purchases", []))
    print(f"coins: {c.get('coins_at_start', 0)} at the start, "
          f"{sum(r['coins_earned'] for r in played)} earned, {spent} paid in "
          f"{len(dump.get('purchases', []))} purchases, {dump['prefs'].get('total_coins', 0)} "
          f"held; weapon {json.dumps(dump.get('weapon'))}", file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(mission_table.ROOT, "build", "sniper"))
    parser.add_argument("--content", default=os.path.join(mission_table.ROOT, "content"))
    parser.add_argument("--levels", type=int, help="levels to win (default: every level)")
    parser.add_argument("--first-rifle", action="store_true",
                        help="the bot keeps the first rifle and buys only power-ups")
    parser.add_argument("--seed", type=int, default=1, help="the (first) seed")
    parser.add_argument("--seeds", type=int, default=1, help="campaigns, one a seed (default 1)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                        help="campaigns at once with --seeds (default: the number of cores)")
    parser.add_argument("--prefs", metavar="FILE",
                        help="start from a copy of this preference file (default: a new one)")
    parser.add_argument("--json", metavar="FILE", help="also write the dump's figures as JSON")
    args = parser.parse_args()
    if not os.access(args.bin, os.X_OK):
        parser.error(f"no game binary at {args.bin} (build it first)")
    levels = args.levels or len(mission_table.listed_levels(args.content))
    if levels < 1:
        parser.error("no level to play")

    if args.seeds > 1:
        return several(args, levels)
    dump = campaign(args, levels, args.seed)
    print_levels(dump)
    failures = checks(dump, levels)
    for f in failures:
        print("FAILED: " + f)
    if args.json:
        keep = ("campaign", "levels_played", "memory_per_level", "purchases", "weapon")
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({k: dump.get(k) for k in keep} | {"failures": failures}, f, indent=2)
            f.write("\n")
    return 1 if failures else 0


def campaign(args, levels, seed):
    with tempfile.TemporaryDirectory() as tmp:
        prefs = os.path.join(tmp, "prefs.db")
        if args.prefs:
            shutil.copyfile(args.prefs, prefs)
        return run_campaign(args.bin, levels, args.first_rifle, prefs, seed)


def checks(dump, levels):
    failures = [f for f in (memory_check(dump["levels_played"]), coins_check(dump)) if f]
    won = dump.get("campaign", {}).get("won", 0)
    if won < levels:
        failures.append(f"the campaign won {won} of the {levels} levels")
    return failures


def several(args, levels):
    """One campaign per seed, from --seed on, a line each; exit 1 when any fails a check."""
    seeds = list(range(args.seed, args.seed + args.seeds))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        dumps = list(pool.map(lambda s: campaign(args, levels, s), seeds))
    failed = 0
    for seed, dump in zip(seeds, dumps):
        c = dump.get("campaign", {})
        played = dump["levels_played"]
        change = 0.0
        if len(played) > 2:
            change = (played[-1]["resident_kib"] - played[1]["resident_kib"]) / 1024
        failures = checks(dump, levels)
        failed += bool(failures)
        line = (f"seed {seed:>3}: won {c.get('won', 0)} of {levels} in {c.get('attempts', 0)} "
                f"attempts, {c.get('replays', 0)} replays for coins, memory {change:+.1f} MiB")
        print(line + ("  <- " + "; ".join(failures) if failures else ""))
    print(f"{len(seeds) - failed} of {len(seeds)} campaigns passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
