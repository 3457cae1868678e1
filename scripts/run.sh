#!/usr/bin/env bash
# Runs the editor, fb_edit.exe, under wine64 on a demo game folder of synthetic saves.
#
# It installs what is missing (Debian packages), configures and builds only what is missing or
# stale (the win64 preset in build/win64), makes the demo folder build/demo once (three saves,
# their slot list and a Memory.dat, all made up), prepares the project's own wine prefix
# build/run-prefix (your ~/.wine is never touched) and names the demo folder as the first-run
# folder in C:\windows\fuyubard_.ini there. The editor's own settings in that prefix (window mode
# and last folder, in the registry) are left as the editor wrote them.
#
# The editor starts with the demo save Data001.dat open (named on its command line). With a
# display the editor's window opens there and the script waits until you close it.
# Without one (no $DISPLAY, or FB_HEADLESS=1) the editor starts under Xvfb, a screenshot of its
# window is saved to build/screenshot.png, and the editor is closed again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
wine=/usr/lib/wine/wine64
exe=$root/build/win64/editor/fb_edit.exe
window_class=TForm1
probe=$root/build/win64/tools/startup_probe.exe
make_samples=$root/build/win64/tools/make_samples.exe
demo=$root/build/demo
logs=$root/build/run-logs
screenshot=$root/build/screenshot.png

say() { echo "run: $*"; }
fail() { echo "run: $*" >&2; exit 1; }
show_log() { echo "--- last lines of $1:" >&2; tail -n 40 "$1" >&2; }

# shellcheck source=scripts/wine-gui-env.sh
. scripts/wine-gui-env.sh  # defines fb_gui_env_setup and fb_gui_env_stop; starts nothing yet

# Set before anything starts: whatever ends the script ends the editor, wine and Xvfb too.
cleanup() {
  if [ -n "${editor_pid:-}" ] && kill -0 "$editor_pid" 2>/dev/null; then
    kill "$editor_pid" 2>/dev/null || true
  fi
  fb_gui_env_stop
}
trap cleanup EXIT
trap 'exit 130' INT; trap 'exit 143' TERM HUP

mkdir -p "$logs"

say "checking the Debian packages (missing ones are installed with apt)..."
scripts/install-deps.sh all || fail "installing the packages failed"

targets=(fb_edit make_samples startup_probe)
configured=1
[ -f build/win64/CMakeCache.txt ] || configured=0
for t in "${targets[@]}"; do # a build configured before a target existed must learn of it
  grep -q "^$t:" build/win64/Makefile 2>/dev/null || configured=0
done
if [ $configured = 0 ]; then
  say "configuring the 64-bit Windows build in build/win64..."
  cmake --preset win64 >"$logs/configure.log" 2>&1 || { show_log "$logs/configure.log"; fail "configuring failed"; }
fi
before=$(stat -c %Y "$exe" 2>/dev/null || echo none)
say "building fb_edit.exe and its helpers (only what is missing or changed)..."
cmake --build --preset win64 -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" \
  >"$logs/build.log" 2>&1 || { show_log "$logs/build.log"; fail "building failed"; }
if [ "$before" = "$(stat -c %Y "$exe")" ]; then
  say "fb_edit.exe is up to date"
else
  say "built ${exe#"$root"/}"
fi

say "preparing wine in build/run-prefix (a new prefix takes a little longer)..."
FB_GUI_PREFIX=$root/build/run-prefix fb_gui_env_setup >"$logs/wine-setup.log" 2>&1 ||
  { show_log "$logs/wine-setup.log"; fail "wine or the display could not be set up"; }

# A path as wine's programs see it: the Linux root is drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

demo_files=(Data000.dat Data001.dat Data002.dat PlayList.dat Memory.dat)
for f in "${demo_files[@]}"; do
  if [ ! -f "$demo/DATA/SAVE/$f" ]; then
    say "making the demo game folder build/demo (synthetic saves)..."
    # make_samples keeps any file that is already there.
    "$wine" "$make_samples" "$(winpath "$demo")" >"$logs/make_samples.log" 2>&1 ||
      { show_log "$logs/make_samples.log"; fail "making the demo folder failed"; }
    break
  fi
done

# The editor's first-run folder comes from [Work] HDPath in fuyubard_.ini in the Windows folder;
# it adds \DATA\SAVE\ itself. Plain ASCII with CR LF lines, or UTF-16 with a byte-order mark when
# the path has other characters (both read the same through the W functions).
ini=$WINEPREFIX/drive_c/windows/fuyubard_.ini
hdpath=$(winpath "$demo")
if LC_ALL=C grep -q '[^ -~]' <<<"$hdpath"; then
  { printf '\xff\xfe'; printf '[Work]\r\nHDPath=%s\r\n' "$hdpath" | iconv -f UTF-8 -t UTF-16LE; } >"$ini"
else
  printf '[Work]\r\nHDPath=%s\r\n' "$hdpath" >"$ini"
fi
say "first-run folder: $hdpath\\DATA\\SAVE (set in C:\\windows\\fuyubard_.ini of the prefix)"

# The editor opens a demo save given on its command line, as "Open with" or a drop on the exe would.
demo_save=$(winpath "$demo/DATA/SAVE/Data001.dat")

if [ -z "${FB_XVFB_PID:-}" ]; then
  say "starting the editor on $DISPLAY; close its window to finish."
  say "The demo save Data001.dat is open; ファイル (File) → 開く opens the others in the demo folder."
  "$wine" "$exe" "$demo_save" || fail "the editor ended with exit code $?"
  say "the editor was closed."
  exit 0
fi

say "no display: starting the editor under Xvfb ($DISPLAY)..."
"$wine" "$exe" "$demo_save" </dev/null >"$logs/editor.log" 2>&1 &
editor_pid=$!
rect=
for _ in $(seq 30); do
  kill -0 "$editor_pid" 2>/dev/null || { show_log "$logs/editor.log"; fail "the editor ended before showing its window"; }
  # Output to a file, not a pipe: a wine service started on the way could hold a pipe open.
  if "$wine" "$probe" wait-window "$window_class" 2000 >"$logs/window.txt" 2>/dev/null </dev/null; then
    rect=$(cat "$logs/window.txt")
    break
  fi
done
[ -n "$rect" ] || fail "the editor's window did not appear within a minute"
read -r left top width height <<<"$rect"

# The virtual desktop lies at the top left of the Xvfb screen, so screen and desktop coordinates
# agree; a window partly off screen is cut to the screen. The picture is taken once two
# captures with a round of the editor's messages between them agree: by then the window shows
# what it has painted.
capture() { import -window root -crop "${width}x${height}+${left}+${top}" +repage "ppm:$1" 2>"$logs/screenshot.log"; }
shot=$logs/screenshot
steady=0
if capture "$shot-1.ppm"; then
  for _ in $(seq 30); do
    "$wine" "$probe" wait-window "$window_class" 2000 >/dev/null 2>&1 </dev/null || break
    capture "$shot-2.ppm" || break
    if cmp -s "$shot-1.ppm" "$shot-2.ppm"; then
      steady=1
      break
    fi
    mv "$shot-2.ppm" "$shot-1.ppm"
  done
fi
if [ -f "$shot-1.ppm" ] && convert "$shot-1.ppm" "$screenshot" 2>>"$logs/screenshot.log"; then
  say "screenshot of the editor's window (${width}x${height}): ${screenshot#"$root"/}"
  [ $steady = 1 ] || say "(the window was still changing when the picture was taken)"
else
  show_log "$logs/screenshot.log"
  say "could not take the screenshot"
fi
rm -f "$shot-1.ppm" "$shot-2.ppm"

say "closing the editor..."
if "$wine" "$probe" close-window "$window_class" 15000 >/dev/null 2>&1 </dev/null; then
  wait "$editor_pid" 2>/dev/null || true
else
  say "the editor did not close by itself; stopping wine"
fi
editor_pid=
say "done. Look at the picture: ${screenshot#"$root"/}"
