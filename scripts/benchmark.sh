#!/usr/bin/env bash
# Start-up and size of fb_edit.exe next to a bare Win32 window program (tools/bare_window.cpp),
# both from the win64 preset's build, the one the run command starts.
#
#   scripts/benchmark.sh [RUNS]     (RUNS starts of each program, 15 when not given)
#
# Builds what is missing, prepares the wine prefix build/bench-prefix under Xvfb (always headless,
# so that a desktop's window manager does not take part), and lets tools/startup_probe start the
# two programs in turns, one warm-up start each and then RUNS measured ones: the time from
# process start to the window being ready for input, and the working set at that moment. Then it
# prints the sizes of the exes and the DLLs they import, and whether the aims are met: start-up
# within 10% of the bare window (medians), the x86_64 fb_edit.exe under 500 KB (500 x 1024
# bytes). The report is also written to build/benchmark.txt. Wine and Xvfb are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-15}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
wine=/usr/lib/wine/wine64
editor=build/win64/editor/fb_edit.exe
bare=build/win64/tools/bare_window.exe
probe=build/win64/tools/startup_probe.exe
editor32=build/win32/editor/fb_edit.exe
logs=$root/build/bench-logs
report=$root/build/benchmark.txt

# shellcheck source=scripts/wine-gui-env.sh
. scripts/wine-gui-env.sh  # defines fb_gui_env_setup and fb_gui_env_stop; starts nothing yet
trap fb_gui_env_stop EXIT  # before anything starts: wine and Xvfb end with the script
mkdir -p "$logs"

scripts/install-deps.sh all
if [ ! -f build/win64/CMakeCache.txt ]; then
  echo "configuring build/win64..."
  cmake --preset win64 >"$logs/configure.log" 2>&1 || { tail -n 40 "$logs/configure.log"; exit 1; }
fi
echo "building fb_edit, bare_window and startup_probe (win64 preset)..."
cmake --build --preset win64 -j "$(nproc 2>/dev/null || echo 2)" --target fb_edit bare_window startup_probe \
  >"$logs/build.log" 2>&1 || { tail -n 40 "$logs/build.log"; exit 1; }

echo "preparing wine in build/bench-prefix under Xvfb..."
FB_HEADLESS=1 FB_GUI_PREFIX=$root/build/bench-prefix fb_gui_env_setup >"$logs/wine-setup.log" 2>&1 ||
  { tail -n 40 "$logs/wine-setup.log"; exit 1; }

echo "measuring: $runs starts of each program after one warm-up start each..."
# Output to a file, not a pipe: a wine service started on the way could hold a pipe open.
"$wine" "$probe" --runs "$runs" --warmup 1 "$bare" "$editor" >"$logs/startup.txt" </dev/null
table=$(cat "$logs/startup.txt")

column_of() { awk -v p="$1" -v c="$2" '$1 == p { print $c }' <<<"$table"; } # column 3 min, 4 median
imports() { "$1" -p "$2" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' '; }
size_line() {  # size_line EXE OBJDUMP LABEL
  local bytes
  bytes=$(stat -c %s "$1")
  printf '%-34s %9d %8.1f  %s\n' "$3" "$bytes" "$(awk -v b="$bytes" 'BEGIN { print b / 1024 }')" "$(imports "$2" "$1")"
}

{
  echo "FB_EDIT benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $($wine --version), Xvfb"
  echo
  echo "Start-up under wine64: from process start to the window ready for input (WaitForInputIdle,"
  echo "then the visible main window answering WM_NULL); working set at that moment. $runs runs each."
  echo "$table"
  awk -v bmin="$(column_of bare_window.exe 3)" -v bmed="$(column_of bare_window.exe 4)" \
    -v emin="$(column_of fb_edit.exe 3)" -v emed="$(column_of fb_edit.exe 4)" 'BEGIN {
    printf "fb_edit.exe start-up against the bare window: minimum %.0f%% (%+.1f ms), median %.0f%% (%+.1f ms)\n",
      emin / bmin * 100, emin - bmin, emed / bmed * 100, emed - bmed
    printf "aim: median within 110%% of the bare window'"'"'s: %s\n", emed / bmed <= 1.10 ? "met" : "NOT met"
  }'
  echo
  printf '%-34s %9s %8s  %s\n' "exe" "bytes" "KiB" "imported DLLs"
  size_line "$editor" x86_64-w64-mingw32-objdump "fb_edit.exe (x86_64)"
  size_line "$bare" x86_64-w64-mingw32-objdump "bare_window.exe (x86_64)"
  if [ -f "$editor32" ]; then
    size_line "$editor32" i686-w64-mingw32-objdump "fb_edit.exe (i686)"
  fi
  editor_bytes=$(stat -c %s "$editor")
  echo "x86_64 fb_edit.exe under 500 KB (512000 bytes): $([ "$editor_bytes" -lt 512000 ] && echo met || echo "NOT met")"
} | tee "$report"
echo
echo "(also written to ${report#"$root"/})"
