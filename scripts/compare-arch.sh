#!/usr/bin/env bash
# Plays the same bot levels with the same seeds on the amd64 build (build/) and the arm64
# build (build-arm64/, under qemu-aarch64) and compares what each run's dump says: the
# outcome, kills, coins, frames, health and shots. Exit 1 when any differs.
#
#   scripts/compare-arch.sh [--levels "1 10 20"] [--seeds "1 2"]
#
# Build both first: cmake --preset default && cmake --build --preset default, and the same
# with the arm64 preset (scripts/deps-arm64.sh installs what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS="1 10 20"
SEEDS="1"
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) LEVELS="$2"; shift 2 ;;
    --seeds) SEEDS="$2"; shift 2 ;;
    *) echo "usage: $0 [--levels \"1 10 20\"] [--seeds \"1 2\"]" >&2; exit 2 ;;
  esac
done
NATIVE=build/sniper
ARM=build-arm64/sniper
for b in "$NATIVE" "$ARM"; do
  [ -x "$b" ] || { echo "missing $b: build it first" >&2; exit 2; }
done
export SNIPER_AUDIO=null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for level in $LEVELS; do
  for seed in $SEEDS; do
    args=(--headless --level "$level" --bot --seed "$seed" --dump --prefs ":memory:")
    "$NATIVE" "${args[@]}" > "$tmp/amd64.json" 2>/dev/null
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$ARM" "${args[@]}" > "$tmp/arm64.json" 2>/dev/null
    python3 - "$level" "$seed" "$tmp/amd64.json" "$tmp/arm64.json" <<'PY' || status=1
import json, sys
level, seed, a, b = sys.argv[1:]
keys = ["outcome", "soldier_killed", "coins_earned", "frame", "player_health", "health_lost",
        "shots_fired", "head_shot_count"]
runs = [json.load(open(p)) for p in (a, b)]
rows = [[str(r.get(k)) for k in keys] for r in runs]
same = rows[0] == rows[1]
print(f"level {level} seed {seed}: " + ("same" if same else "DIFFERENT"))
for arch, row in zip(("amd64", "arm64"), rows):
    print(f"  {arch}: " + ", ".join(f"{k} {v}" for k, v in zip(keys, row)))
sys.exit(0 if same else 1)
PY
  done
done
exit $status
