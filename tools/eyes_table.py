#!/usr/bin/env python3
"""The eyes bot against the touch bot: each level over a number of seeds, the eyes bot in
real windows (1280x720, at the app's normal clock, on Xvfb servers of this tool's own on
displays :65 to :69, one game a display), the touch bot headless on the same levels and
seeds. Prints per level the wins of each, the hit ratio (shots that hit / shots) and the
mean game seconds from START to the first kill, and how long the table took.

    python3 tools/eyes_table.py [--levels 1,2,3,4,5,10] [--seeds 10] [--cap 480]
                                [--fixed-step] [--binary build/sniper] [--json FILE]

Every run has its own preference file. Levels past the first few are played with what a
campaign would have bought by then: before the first such level the headless campaign bot
plays `--bot --levels K` (K = that level - 1) on a preference file, and each run of that
level starts from a copy of it. A window run still going after --cap real seconds is closed
(by its process id, as a window is closed; its summary still counts its shots) and counts as
not won.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DISPLAYS = [65, 66, 67, 68, 69]
# The copied game finds its copied content beside it.
ENV = {k: v for k, v in os.environ.items() if k != "SNIPER_CONTENT"}
CAMPAIGN_FROM = 6  # levels from here on start from a campaign's store


def start_xvfb(displays):
    servers = []
    for d in displays:
        if os.path.exists(f"/tmp/.X{d}-lock"):
            for p in servers:
                p.kill()
            sys.exit(f"eyes_table: display :{d} is taken (/tmp/.X{d}-lock)")
        servers.append(subprocess.Popen(["Xvfb", f":{d}", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(1.5)
    return servers


def parse_dump(text):
    try:
        return json.loads(text)
    except (ValueError, TypeError):
        return None


def campaign_store(binary, level, work):
    """A preference file as the headless campaign leaves it after level - 1 won levels."""
    path = os.path.join(work, f"campaign_{level - 1}.db")
    if os.path.exists(path):
        return path
    subprocess.run([binary, "--headless", "--bot", "--levels", str(level - 1), "--seed", "1",
                    "--prefs", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False, timeout=3600, env=ENV)
    return path


def prefs_for(binary, level, seed, who, work):
    path = os.path.join(work, f"{who}_{level}_{seed}.db")
    if level >= CAMPAIGN_FROM:
        shutil.copyfile(campaign_store(binary, level, work), path)
    return path


def row_of(dump):
    if not dump:
        return {"won": False, "outcome": "none", "shots": 0, "hits": 0, "first_kill_s": -1}
    f = dump.get("figures", {})
    return {"won": dump.get("outcome") == "won", "outcome": dump.get("outcome", "none"),
            "shots": f.get("shots", 0), "hits": f.get("hits", 0),
            "kills": f.get("kills", 0), "first_kill_s": f.get("first_kill_s", -1),
            "seen": dump.get("eyes", {}).get("seen_outcome")}


def run_touch(binary, jobs, work):
    """Headless touch-bot runs, a few at once."""
    results = {}
    running = []
    queue = list(jobs)
    while queue or running:
        while queue and len(running) < 8:
            level, seed = queue.pop(0)
            prefs = prefs_for(binary, level, seed, "touch", work)
            p = subprocess.Popen([binary, "--headless", "--level", str(level), "--bot", "--seed",
                                  str(seed), "--prefs", prefs, "--dump"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=ENV)
            running.append((level, seed, p))
        level, seed, p = running.pop(0)
        out, _ = p.communicate()
        results[(level, seed)] = row_of(parse_dump(out))
    return results


def run_eyes(binary, jobs, work, cap, fixed_step=False):
    """Window runs of the eyes bot, one a display; each ended after `cap` real seconds, or
    with `fixed_step` after `cap` game seconds of 1/60 s frames (however long they take)."""
    results = {}
    free = list(DISPLAYS)
    running = []
    queue = list(jobs)
    while queue or running:
        while queue and free:
            level, seed = queue.pop(0)
            d = free.pop(0)
            prefs = prefs_for(binary, level, seed, "eyes", work)
            out = open(os.path.join(work, f"eyes_{level}_{seed}.json"), "w+")
            # Mesa's software renderer would take every core.
            env = dict(ENV, DISPLAY=f":{d}", LP_NUM_THREADS=ENV.get("LP_NUM_THREADS", "2"))
            extra = ["--fixed-step", "--frames", str(int(cap * 60))] if fixed_step else []
            p = subprocess.Popen([binary, *extra, "--window", "1280x720", "--level", str(level),
                                  "--bot", "eyes", "--seed", str(seed), "--prefs", prefs, "--dump"],
                                 stdout=out, stderr=subprocess.DEVNULL, env=env)
            running.append((level, seed, d, p, out, time.monotonic()))
        time.sleep(1)
        still = []
        for level, seed, d, p, out, started in running:
            if p.poll() is None and (fixed_step or time.monotonic() - started < cap):
                still.append((level, seed, d, p, out, started))
                continue
            cut = p.poll() is None
            if cut:
                # This run's own process, by its id: asked to close as a window is, so it
                # still prints its summary; killed if it does not.
                p.terminate()
                try:
                    p.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
            out.seek(0)
            row = row_of(parse_dump(out.read()))
            if cut and not row["won"]:
                row["outcome"] = "cut"
            results[(level, seed)] = row
            out.close()
            free.append(d)
        running = still
    return results


def summary(rows):
    won = sum(1 for r in rows if r["won"])
    shots = sum(r["shots"] for r in rows)
    hits = sum(r["hits"] for r in rows)
    firsts = [r["first_kill_s"] for r in rows if r["first_kill_s"] >= 0]
    return {"won": won, "runs": len(rows), "hit_ratio": hits / shots if shots else 0.0,
            "first_kill_s": sum(firsts) / len(firsts) if firsts else None,
            "first_kills": len(firsts), "shots": shots,
            "outcomes": [r["outcome"] for r in rows]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--levels", default="1,2,3,4,5,10")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--cap", type=float, default=480, help="real seconds a window run may take")
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "sniper"))
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "content"))
    ap.add_argument("--fixed-step", action="store_true",
                    help="the windows step 1/60 s a frame: the same game on a busy machine, "
                         "--cap in game seconds")
    ap.add_argument("--json")
    a = ap.parse_args()
    levels = [int(x) for x in a.levels.split(",") if x]
    seeds = list(range(a.first_seed, a.first_seed + a.seeds))
    jobs = [(lv, s) for lv in levels for s in seeds]
    t0 = time.monotonic()
    work = tempfile.mkdtemp(prefix="eyes_table_")
    # The table plays one game throughout: the binary, its navigation packs and the content
    # as they were at its start, whatever is rebuilt or regenerated meanwhile.
    binary = os.path.join(work, "game", "sniper")
    shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(a.binary)), "nav"),
                    os.path.join(work, "game", "nav"))
    shutil.copy2(a.binary, binary)
    shutil.copytree(a.content, os.path.join(work, "game", "content"))
    servers = start_xvfb(DISPLAYS)
    try:
        touch = run_touch(binary, jobs, work)
        t_touch = time.monotonic() - t0
        eyes = run_eyes(binary, jobs, work, a.cap, a.fixed_step)
    finally:
        for s in servers:
            s.terminate()  # so the server takes its lock file with it
            try:
                s.wait(timeout=10)
            except subprocess.TimeoutExpired:
                s.kill()
                s.wait()
    took = time.monotonic() - t0
    table = []
    print(f"{'level':>5}  {'eyes won':>8} {'hit ratio':>9} {'1st kill s':>10}   "
          f"{'touch won':>9} {'hit ratio':>9} {'1st kill s':>10}")
    for lv in levels:
        e = summary([eyes[(lv, s)] for s in seeds])
        t = summary([touch[(lv, s)] for s in seeds])
        table.append({"level": lv, "eyes": e, "touch": t})
        fk = lambda v: "-" if v is None else f"{v:.1f}"
        print(f"{lv:>5}  {e['won']:>4}/{e['runs']:<3} {e['hit_ratio']:>9.2f} {fk(e['first_kill_s']):>10}   "
              f"{t['won']:>5}/{t['runs']:<3} {t['hit_ratio']:>9.2f} {fk(t['first_kill_s']):>10}")
    print(f"took {took:.0f} s (touch bot {t_touch:.0f} s); window runs capped at {a.cap:.0f} s")
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"levels": table, "seconds": took, "cap": a.cap}, f, indent=2)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
