# Ending wine for good. Sourcing it only defines the functions:
#
#   . scripts/wine-stop.sh
#   fb_wine_stop PREFIX...        end the wine server of each prefix and every process of it
#   fb_wine_leftovers ROOT...     list "pid name prefix" of wine's processes whose WINEPREFIX
#                                 begins with one of ROOT (nothing when none is left)
#
# `wineserver -k` alone returns before its processes are gone, and a wine service that was
# being started while the server went down (winedevice.exe, svchost.exe) outlives it, parented
# to init: it starts a server of its own and can hold its prefix for good. So fb_wine_stop
# ends the server, waits for it (-w), then waits a few seconds for any process of the prefix
# and kills what is still there, once more ending a server it may have started. It returns 1
# (naming them on stderr) when processes had to be killed or would not go.

fb_wine_leftovers() {
  local proc pid prefix root
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$pid" = "$$" ] && continue
    prefix=$({ tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | sed -n 's/^WINEPREFIX=//p' | head -n 1)
    [ -n "$prefix" ] || continue
    # Only wine's own programs: a shell of the run that merely exports WINEPREFIX is not one.
    case "$(readlink "$proc/exe" 2>/dev/null)" in
      */wine*|*/wine64*|*/wineserver*|*/wine64-preloader*|*/wine-preloader*) ;;
      *) continue ;;
    esac
    for root in "$@"; do
      case "$prefix" in
        "$root"*) echo "$pid $({ tr '\0' ' ' <"$proc/cmdline"; } 2>/dev/null | cut -c1-80) $prefix"; break ;;
      esac
    done
  done
}

fb_wine_stop() {
  local prefix left i status=0
  for prefix in "$@"; do
    [ -n "$prefix" ] || continue
    WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null
    WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -w 2>/dev/null
  done
  for i in 1 2 3 4 5 6 7 8 9 10; do
    left=$(fb_wine_leftovers "$@")
    [ -z "$left" ] && return 0
    sleep 0.5
  done
  echo "wine-stop: wine processes outlived their server; killed:" >&2
  echo "$left" | sed 's/^/  /' >&2
  echo "$left" | while read -r pid _; do kill -9 "$pid" 2>/dev/null; done
  for prefix in "$@"; do
    [ -n "$prefix" ] || continue
    WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null
    WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -w 2>/dev/null
  done
  sleep 0.5
  left=$(fb_wine_leftovers "$@")
  if [ -n "$left" ]; then
    echo "wine-stop: these would not end:" >&2
    echo "$left" | sed 's/^/  /' >&2
  fi
  return 1
}
