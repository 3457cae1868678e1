#!/usr/bin/env bash
# Start-up and size of fb_edit.exe next to two yardsticks built beside it: a bare Win32 window
# (tools/bare_window.cpp) and the editor's main window with the same native controls, menu and
# fonts and nothing behind them (tools/bare_controls.cpp); all from the win64 preset's build,
# the one the run command starts.
#
#   scripts/benchmark.sh [--dpi DPI] [RUNS]
#       RUNS starts of each program, 15 when not given; DPI the display's dots per inch, 96
#       when not given (144 is 150% scaling)
#
# Builds what is missing, prepares the wine prefix build/bench-prefix-DPI (one prefix per DPI,
# so that the settings of one never meet the other) under Xvfb with that DPI (always headless,
# so that a desktop's window manager does not take part), and lets tools/startup_probe start the
# three programs in turns, one warm-up start each and then RUNS measured ones: the time from
# process start to the window being ready for input, and the working set at that moment. Then it
# prints fb_edit.exe's figures against each yardstick, the sizes of the exes and the DLLs they
# import, and whether the aims are met: start-up and working set (medians) within 110% of
# bare_controls.exe's, the x86_64 fb_edit.exe under 500 KB (500 x 1024 bytes). Last, the window
# tests' driver times opening the list of changes on a save with every value changed against
# opening the restore dialog (a figure, not an aim). The report is also
# written to build/benchmark.txt (build/benchmark-DPI.txt for another DPI than 96). Wine and Xvfb
# are stopped at the end.
# Then the slot dialog (スロットから開く): tests/gui/slot_dialog_probe shows it RUNS times on a
# folder of 99 saves with their slot list and on an empty folder, from the command to the
# dialog on the screen with all its rows; aim: the 99 saves' median within 200 ms of the empty
# folder's. With a save of the 99 open, the same probe shows the slot dialog and the dialog of
# 別のセーブからキャラクターを持ってくる in turn; aim: the latter's median within 50 ms of the former's.
# Last, the idle cost of following the open save: fb_edit.exe is left alone for IDLE_SECONDS (30
# unless FB_IDLE_SECONDS says otherwise) with no save and then with a demo save open (its one
# look a second at the save's size and time, and at every tenth its identity and bytes), and the
# CPU time that its Linux process and the prefix's wine server took meanwhile is read from /proc
# (schedstat: nanoseconds, every thread).
# Last, the restore dialog's preview: tests/gui/restore_preview_probe selects RUNS points of
# 200 listed and times each from the selection to the preview showing what restoring that
# point would change; aim: the median within 50 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
usage() { echo "usage: $0 [--dpi DPI] [RUNS]" >&2; exit 2; }
dpi=96
runs=
while [ $# -gt 0 ]; do
  case $1 in
    --dpi) [ $# -ge 2 ] || usage; dpi=$2; shift 2 ;;
    -*) usage ;;
    *) [ -z "$runs" ] || usage; runs=$1; shift ;;
  esac
done
runs=${runs:-15}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
if ! [[ $dpi =~ ^[1-9][0-9]*$ ]] || [ "$dpi" -lt 48 ] || [ "$dpi" -gt 480 ]; then usage; fi
wine=/usr/lib/wine/wine64
editor=build/win64/editor/fb_edit.exe
bare=build/win64/tools/bare_window.exe
controls=build/win64/tools/bare_controls.exe
probe=build/win64/tools/startup_probe.exe
slot_probe=build/win64/tests/gui/slot_dialog_probe.exe
make_samples=build/win64/tools/make_samples.exe
idle_seconds=${FB_IDLE_SECONDS:-30}
preview_probe=build/win64/tests/gui/restore_preview_probe.exe
editor32=build/win32/editor/fb_edit.exe
logs=$root/build/bench-logs
report=$root/build/benchmark.txt
[ "$dpi" = 96 ] || report=$root/build/benchmark-$dpi.txt
prefix=$root/build/bench-prefix-$dpi

# shellcheck source=scripts/wine-gui-env.sh
. scripts/wine-gui-env.sh  # defines fb_gui_env_setup and fb_gui_env_stop; starts nothing yet
trap fb_gui_env_stop EXIT  # before anything starts: wine and Xvfb end with the script
trap 'exit 130' INT; trap 'exit 143' TERM HUP
mkdir -p "$logs"

scripts/install-deps.sh all
if [ ! -f build/win64/CMakeCache.txt ]; then
  echo "configuring build/win64..."
  cmake --preset win64 >"$logs/configure.log" 2>&1 || { tail -n 40 "$logs/configure.log"; exit 1; }
fi
echo "building fb_edit, bare_window, bare_controls, startup_probe, gui_tests, slot_dialog_probe and restore_preview_probe (win64 preset)..."
cmake --build --preset win64 -j "$(nproc 2>/dev/null || echo 2)" --target fb_edit bare_window bare_controls startup_probe gui_tests \
  slot_dialog_probe make_samples restore_preview_probe \
  >"$logs/build.log" 2>&1 || { tail -n 40 "$logs/build.log"; exit 1; }

echo "preparing wine in ${prefix#"$root"/} under Xvfb at $dpi DPI..."
FB_HEADLESS=1 FB_GUI_DPI=$dpi FB_GUI_PREFIX=$prefix fb_gui_env_setup >"$logs/wine-setup.log" 2>&1 ||
  { tail -n 40 "$logs/wine-setup.log"; exit 1; }

echo "measuring: $runs starts of each program after one warm-up start each..."
# Output to a file, not a pipe: a wine service started on the way could hold a pipe open.
"$wine" "$probe" --runs "$runs" --warmup 1 "$bare" "$controls" "$editor" >"$logs/startup.txt" </dev/null
table=$(cat "$logs/startup.txt")
echo "timing the list of changes against the restore dialog..."
"$wine" build/win64/tests/gui/gui_tests.exe --gtest_also_run_disabled_tests \
  --gtest_filter='GuiEdit.DISABLED_BenchmarkListOfChangesAgainstRestoreDialog' >"$logs/dialogs.txt" 2>&1 </dev/null || true
dialogs=$(grep -a '^list of changes' "$logs/dialogs.txt" || echo "list of changes: not measured (see ${logs#"$root"/}/dialogs.txt)")
echo "measuring: the slot dialog on 99 saves and on an empty folder, $runs showings each..."
"$wine" "$slot_probe" "$runs" >"$logs/slot-dialog.txt" </dev/null
echo "measuring: the restore dialog's preview with 200 restore points, $runs selections..."
"$wine" "$preview_probe" "$runs" >"$logs/restore-preview.txt" </dev/null

# CPU time in ns of every process of this prefix named like $1 (the Linux processes wine runs
# the exe in, and the wine server), all their threads.
cpu_ns() {
  local pid total=0 task
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    for task in /proc/"$pid"/task/*/schedstat; do
      total=$((total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}
idle_cpu() {  # idle_cpu [FILE]: fb_edit.exe started (with FILE on its command line), left alone, closed
  "$wine" "$editor" "$@" >/dev/null 2>&1 </dev/null &
  "$wine" "$probe" wait-window TForm1 30000 >/dev/null </dev/null
  sleep 3  # its start-up is over
  local e0 s0 e1 s1
  e0=$(cpu_ns 'fb_edit\.exe'); s0=$(cpu_ns '/wineserver')
  sleep "$idle_seconds"
  e1=$(cpu_ns 'fb_edit\.exe'); s1=$(cpu_ns '/wineserver')
  "$wine" "$probe" close-window TForm1 30000 >/dev/null </dev/null
  wait
  awk -v e=$((e1 - e0)) -v s=$((s1 - s0)) -v t="$idle_seconds" \
    'BEGIN { printf "%.2f ms of fb_edit.exe, %.2f ms of the wine server a minute\n", e / t * 60 / 1e6, s / t * 60 / 1e6 }'
}
echo "measuring: fb_edit.exe left alone ${idle_seconds} s with no save, then with a save open..."
idle_dir=$logs/idle
"$wine" "$make_samples" "Z:${idle_dir//\//\\}" --force >/dev/null </dev/null
idle_none=$(idle_cpu)
idle_save=$(idle_cpu "Z:${idle_dir//\//\\}\\DATA\\SAVE\\Data001.dat")

column_of() { awk -v p="$1" -v c="$2" '$1 == p { print $c }' <<<"$table"; } # 3/4 ms min/median, 5/6 KiB
imports() { "$1" -p "$2" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' '; }
size_line() {  # size_line EXE OBJDUMP LABEL
  local bytes
  bytes=$(stat -c %s "$1")
  printf '%-34s %9d %8.1f  %s\n' "$3" "$bytes" "$(awk -v b="$bytes" 'BEGIN { print b / 1024 }')" "$(imports "$2" "$1")"
}
against() {  # against YARDSTICK: fb_edit.exe's start-up and working set next to the yardstick's
  awk -v name="$1" -v bmin="$(column_of "$1" 3)" -v bmed="$(column_of "$1" 4)" -v bset="$(column_of "$1" 6)" \
    -v emin="$(column_of fb_edit.exe 3)" -v emed="$(column_of fb_edit.exe 4)" -v eset="$(column_of fb_edit.exe 6)" 'BEGIN {
    printf "fb_edit.exe against %s: start-up minimum %.0f%% (%+.1f ms), median %.0f%% (%+.1f ms); working set median %.0f%% (%+.0f KiB)\n",
      name, emin / bmin * 100, emin - bmin, emed / bmed * 100, emed - bmed, eset / bset * 100, eset - bset
  }'
}

{
  echo "FB_EDIT benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $($wine --version), Xvfb at $dpi DPI"
  echo
  echo "Start-up under wine64: from process start to the window ready for input (WaitForInputIdle,"
  echo "then the visible main window answering WM_NULL); working set at that moment. $runs runs each."
  echo "$table"
  against bare_window.exe
  against bare_controls.exe
  awk -v bmed="$(column_of bare_controls.exe 4)" -v bset="$(column_of bare_controls.exe 6)" \
    -v emed="$(column_of fb_edit.exe 4)" -v eset="$(column_of fb_edit.exe 6)" 'BEGIN {
    printf "aim: median start-up within 110%% of bare_controls.exe'"'"'s: %s; median working set within 110%% of bare_controls.exe'"'"'s: %s\n",
      emed / bmed <= 1.10 ? "met" : "NOT met", eset / bset <= 1.10 ? "met" : "NOT met"
  }'
  echo
  echo "Dialogs, from choosing the menu item to the dialog ready (the window tests' driver):"
  echo "$dialogs"
  echo "The slot dialog (スロットから開く): from the command to the dialog on the screen with all its rows."
  grep '^slot-dialog' "$logs/slot-dialog.txt"
  echo "Bringing a character (別のセーブからキャラクターを持ってくる) against the slot dialog, a save of the 99 open:"
  grep '^copy-dialog' "$logs/slot-dialog.txt"
  echo "Idle, ${idle_seconds} s each, CPU time (schedstat) of the editor's process and of the wine server:"
  echo "  no save open (nothing followed):       $idle_none"
  echo "  a save open (one look a second at it): $idle_save"
  echo "The restore dialog's preview: from selecting a point to the dialog showing what restoring it would change."
  grep '^restore-preview' "$logs/restore-preview.txt" || echo "restore-preview: not measured (see ${logs#"$root"/}/restore-preview.txt)"
  echo
  printf '%-34s %9s %8s  %s\n' "exe" "bytes" "KiB" "imported DLLs"
  size_line "$editor" x86_64-w64-mingw32-objdump "fb_edit.exe (x86_64)"
  size_line "$controls" x86_64-w64-mingw32-objdump "bare_controls.exe (x86_64)"
  size_line "$bare" x86_64-w64-mingw32-objdump "bare_window.exe (x86_64)"
  if [ -f "$editor32" ]; then
    size_line "$editor32" i686-w64-mingw32-objdump "fb_edit.exe (i686)"
  fi
  editor_bytes=$(stat -c %s "$editor")
  echo "aim: x86_64 fb_edit.exe under 500 KB (512000 bytes): $([ "$editor_bytes" -lt 512000 ] && echo met || echo "NOT met")"
} | tee "$report"
echo
echo "(also written to ${report#"$root"/})"
