#!/usr/bin/env bash
# How long one guarded write takes with the native fbedit: `fbedit set` on a demo save with an
# empty store and with a full store (200 restore points: each write reads every manifest to
# number and prune), and how long a second writer waits behind the writers' lock while a first
# one holds it; then, through tools/hold_probe, how long a guarded write holds its target (the
# game's own save of that file fails meanwhile on Windows) in an empty and a full store, and the
# restore of one save in an empty and in a full store. Figures for docs/PERFORMANCE.md; nothing here asserts a
# time.
#   scripts/bench-writes.sh [RUNS]    (default 20; needs build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
fbedit=build/native/cli/fbedit
samples=build/native/tools/make_samples
probe=build/native/tools/hold_probe
[ -x "$fbedit" ] && [ -x "$samples" ] && [ -x "$probe" ] || { echo "build the native preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$samples" "$work/game" >/dev/null
save="$work/game/DATA/SAVE/Data001.dat"

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

time_sets() {  # time_sets STORE: the median of RUNS sets, in ms
  local store=$1 i start
  for i in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    FB_EDIT_BACKUP_DIR=$store "$fbedit" set "$save" "world.funds=$((1000 + i))" >/dev/null
    ms "$start"
  done | median
}

empty=$(time_sets "$work/empty")
# A full store: 200 points made by the program itself.
for i in $(seq 1 200); do FB_EDIT_BACKUP_DIR="$work/full" "$fbedit" set "$save" "world.funds=$((5000 + i))" >/dev/null; done
full=$(time_sets "$work/full")

# Two writers started together on two saves of one folder: the one that waits takes about
# the other's time longer.
both=()
for i in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  FB_EDIT_BACKUP_DIR="$work/full" "$fbedit" set "$save" "world.funds=$((9000 + i))" >/dev/null &
  FB_EDIT_BACKUP_DIR="$work/full" "$fbedit" set "$work/game/DATA/SAVE/Data002.dat" "world.funds=$((9000 + i))" >/dev/null &
  wait
  both+=("$(ms "$start")")
done
pair=$(printf '%s\n' "${both[@]}" | median)

echo "fbedit set, median of $runs: empty store ${empty} ms, full store (200 points) ${full} ms"
echo "two sets started together (full store), both done after: ${pair} ms (one alone: ${full} ms)"
"$probe" "$work/probe" "$runs"
