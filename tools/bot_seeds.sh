#!/usr/bin/env bash
# Plays a level with the bot over many seeds and counts the outcomes ("won", "lost",
# "running"); the seeds of every run that did not end are listed. Each run keeps its store
# in memory, so runs do not share med kits or unlocked levels.
#   tools/bot_seeds.sh [LEVEL] [SEEDS] [BINARY]      e.g. tools/bot_seeds.sh 1 500
set -euo pipefail
level=${1:-1}
seeds=${2:-100}
bin=${3:-build/sniper}
jobs=$(nproc 2>/dev/null || echo 2)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export bin level dir
seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c '
  "$bin" --headless --prefs :memory: --level "$level" --bot --dump --seed {} 2>/dev/null |
    python3 -c "import json,sys; d=json.load(sys.stdin); print({}, d[\"outcome\"], d[\"frame\"])" \
    >"$dir/{}" || echo "{} crashed 0" >"$dir/{}"'
cat "$dir"/* | awk '{n[$2]++} END {for (k in n) print k, n[k]}' | sort
cat "$dir"/* | awk '$2 != "won" && $2 != "lost" {print "seed", $1, $2, "at frame", $3}' | sort -n -k2
