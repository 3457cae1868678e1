#!/usr/bin/env bash
# Runs the program on a demo game folder of synthetic saves (made by tools/make_samples).
# For now this is the command-line tool: it shows the first demo save.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
[ -f build/native/CMakeCache.txt ] || cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc 2>/dev/null || echo 2)" --target fbedit make_samples >/dev/null
demo=build/demo
[ -f "$demo/DATA/SAVE/Data000.dat" ] || build/native/tools/make_samples "$demo"
echo "\$ fbedit show $demo/DATA/SAVE/Data000.dat"
build/native/cli/fbedit show "$demo/DATA/SAVE/Data000.dat"
echo
echo "More: build/native/cli/fbedit --help"
