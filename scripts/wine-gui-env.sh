# Prepares a wine64 prefix in which the editor's window can be shown, and an X display for it.
# Sourcing it only defines two functions; the caller sets the clean-up trap first, so that an
# Xvfb or wine server started by a setup that fails half-way is ended too:
#
#   . scripts/wine-gui-env.sh
#   trap fb_gui_env_stop EXIT
#   FB_GUI_PREFIX=/abs/prefix [FB_HEADLESS=1] [FB_GUI_DPI=144] fb_gui_env_setup || exit 1
#   ... /usr/lib/wine/wine64 build/win64/editor/fb_edit.exe ...
#
# - Without a usable $DISPLAY (or with FB_HEADLESS=1) it starts Xvfb on a display number the X
#   server picks itself (-displayfd), so parallel runs never meet on one display, and turns on
#   wine's virtual desktop (no window manager there: wine then draws the captions itself and
#   a closing dialog costs no timeout). With a real display the windows go to it as usual.
# - The display's DPI is FB_GUI_DPI; under Xvfb it is 96 unless FB_GUI_DPI says otherwise (set
#   again at every setup, so that a prefix never keeps another from an earlier run). On a real
#   display the prefix keeps whatever DPI was chosen for it (winecfg).
# - The prefix is booted with that display (wine's desktop process binds to the display it
#   started with), Japanese UI faces are mapped to the IPA fonts, and wine's server is left
#   running with its services started detached from the caller's pipes. The server ends by
#   itself a minute after its last program, should fb_gui_env_stop never run.
# - Exports WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES and FB_XVFB_PID (empty when no Xvfb
#   was started). fb_gui_env_stop ends the wine server of that prefix and the Xvfb started here;
#   it does nothing when nothing was started.
# fb_gui_env_setup returns non-zero (and says why) when the display or the prefix cannot be set up.

# fb_wine_stop: the wine server and every process of a prefix, ended and waited for.
. "$(dirname "${BASH_SOURCE[0]}")/wine-stop.sh"

fb_gui_env_setup() {
  local wine=/usr/lib/wine
  : "${FB_GUI_PREFIX:?set FB_GUI_PREFIX to the absolute path of the prefix}"
  # Recorded before anything starts: the prefix whose server fb_gui_env_stop ends.
  FB_GUI_ENV_PREFIX=$FB_GUI_PREFIX
  export WINEPREFIX=$FB_GUI_PREFIX
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=d}
  FB_XVFB_PID=
  mkdir -p "$(dirname "$WINEPREFIX")"

  local headless=${FB_HEADLESS:-0}
  if [ "$headless" != 1 ] && { [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; }; then
    headless=1
  fi
  if [ "$headless" = 1 ]; then
    # Xvfb takes the first free display number and writes it to the pipe once it accepts
    # connections; an Xvfb that fails closes the pipe, and the read ends with nothing.
    local fifo number=
    fifo=$(mktemp -d) && mkfifo "$fifo/display" || return 1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo/display" </dev/null >/dev/null 2>&1 &
    FB_XVFB_PID=$!
    read -r -t 60 number <"$fifo/display"
    rm -rf "$fifo"
    if [ -z "$number" ]; then
      echo "wine-gui-env: Xvfb did not start" >&2
      return 1
    fi
    export DISPLAY=":$number"
  fi
  export FB_XVFB_PID

  # A server left from an earlier run may be bound to another display: end it first.
  "$wine/wineserver64" -k 2>/dev/null
  "$wine/wineserver64" -w 2>/dev/null

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine/wine64" wineboot -i </dev/null >/dev/null 2>&1 || {
      echo "wine-gui-env: could not create the prefix $WINEPREFIX" >&2
      return 1
    }
  fi
  local reg="$wine/wine64 reg add" subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local f
  for f in "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "MS PGothic" "Tahoma"; do
    $reg "$subst" /v "$f" /t REG_SZ /d IPAPGothic /f </dev/null >/dev/null 2>&1
  done
  $reg "$subst" /v "MS Gothic" /t REG_SZ /d IPAGothic /f </dev/null >/dev/null 2>&1
  # The caption buttons are drawn with Marlett, which Debian's wine does not load on its own.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
  if [ "$headless" = 1 ]; then
    $reg 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f </dev/null >/dev/null 2>&1
    $reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1024x768 /f </dev/null >/dev/null 2>&1
  else
    "$wine/wine64" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f </dev/null >/dev/null 2>&1
  fi
  if [ "$headless" = 1 ] || [ -n "${FB_GUI_DPI:-}" ]; then
    $reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${FB_GUI_DPI:-96}" /f </dev/null >/dev/null 2>&1
  fi
  # Restart so that the settings apply, and keep a server running whose services hold none of
  # our pipes. It stays a minute after the last wine program, far longer than any pause
  # between the programs of a run, and then ends by itself.
  "$wine/wineserver64" -k 2>/dev/null
  "$wine/wineserver64" -w 2>/dev/null
  "$wine/wineserver64" -p60 </dev/null >/dev/null 2>&1
  "$wine/wine64" wineboot </dev/null >/dev/null 2>&1
  return 0
}

fb_gui_env_stop() {
  # Safe under `set -e`, and in a trap set before the setup ran: a server that is not running
  # is no failure here, and without a recorded prefix no server is touched (a bare
  # `wineserver -k` would end the one of the user's own ~/.wine).
  if [ -n "${FB_GUI_ENV_PREFIX:-}" ]; then
    fb_wine_stop "$FB_GUI_ENV_PREFIX" || true
    FB_GUI_ENV_PREFIX=
  fi
  if [ -n "${FB_XVFB_PID:-}" ]; then
    kill "$FB_XVFB_PID" 2>/dev/null
    wait "$FB_XVFB_PID" 2>/dev/null
    FB_XVFB_PID=
  fi
  return 0
}
