#!/usr/bin/env bash
# How long 上書き保存 (Ctrl+S) takes in the real window with a full store of restore points (the
# store's limit, 200) against an empty one: tests/gui/save_probe starts fb_edit.exe with a demo
# save under wine on an Xvfb display and times RUNS saves in each store, from the keys to the
# status bar saying the save was written. Aim: the full store's median within 50 ms of the
# empty store's. Figures for docs/PERFORMANCE.md; nothing here asserts a time.
#
#   scripts/bench-window-save.sh [RUNS]    (default 10; builds fb_edit and save_probe, win64)
#
# The wine prefix is build/bench-prefix-save; wine and Xvfb are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-10}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
logs=$root/build/bench-logs
mkdir -p "$logs"

# shellcheck source=scripts/wine-gui-env.sh
. scripts/wine-gui-env.sh  # defines fb_gui_env_setup and fb_gui_env_stop; starts nothing yet
trap fb_gui_env_stop EXIT  # before anything starts: wine and Xvfb end with the script
trap 'exit 130' INT; trap 'exit 143' TERM HUP

if [ ! -f build/win64/CMakeCache.txt ]; then
  echo "configuring build/win64..."
  cmake --preset win64 >"$logs/configure.log" 2>&1 || { tail -n 40 "$logs/configure.log"; exit 1; }
fi
echo "building fb_edit and save_probe (win64 preset)..."
cmake --build --preset win64 -j 2 --target fb_edit save_probe >"$logs/build-save.log" 2>&1 ||
  { tail -n 40 "$logs/build-save.log"; exit 1; }

echo "preparing wine in build/bench-prefix-save under Xvfb..."
FB_HEADLESS=1 FB_GUI_PREFIX=$root/build/bench-prefix-save fb_gui_env_setup >"$logs/wine-setup-save.log" 2>&1 ||
  { tail -n 40 "$logs/wine-setup-save.log"; exit 1; }

echo "measuring: $runs saves with an empty store and $runs with a full one, after one warm-up each..."
# Output to a file, not a pipe: a wine service started on the way could hold a pipe open.
/usr/lib/wine/wine64 build/win64/tests/gui/save_probe.exe "$runs" >"$logs/window-save.txt" </dev/null
cat "$logs/window-save.txt"
