#!/usr/bin/env bash
# Checks that every Windows program of the win64 and win32 builds imports only DLLs that come
# with Windows itself (libgcc, libstdc++ and winpthread are linked in statically).
#
#   scripts/check-imports.sh            every .exe of build/win64 and build/win32
#   scripts/check-imports.sh EXE...     just these (a 64-bit objdump reads both kinds)
#
# An exe that objdump cannot read, or in which it finds no imported DLL at all, fails the
# check: every Windows program imports at least kernel32.dll, so an empty list means the
# listing went wrong, not that the program is clean.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
allowed='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|ole32|oleaut32|shlwapi|uxtheme|msvcrt|ntdll|version|imm32|ws2_32|bcrypt|crypt32|winmm)\.dll$'
failed=0 count=0

check() {  # check OBJDUMP EXE
  local listing dlls bad
  count=$((count + 1))
  if ! listing=$("$1" -p "$2" 2>&1); then
    echo "!!! $2: $1 could not read it: $(head -n 1 <<<"$listing")"
    failed=1
    return
  fi
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$listing" | tr 'A-Z' 'a-z' | sort -u)
  if [ -z "$dlls" ]; then
    echo "!!! $2: objdump lists no imported DLL at all"
    failed=1
    return
  fi
  bad=$(grep -v -E "$allowed" <<<"$dlls")
  if [ -n "$bad" ]; then
    echo "!!! $2 imports DLLs that Windows does not have: $(echo $bad)"
    failed=1
  fi
}

if [ $# -gt 0 ]; then
  for exe in "$@"; do check x86_64-w64-mingw32-objdump "$exe"; done
else
  for preset in win64 win32; do
    case $preset in win64) objdump=x86_64-w64-mingw32-objdump ;; win32) objdump=i686-w64-mingw32-objdump ;; esac
    while IFS= read -r exe; do
      check "$objdump" "$exe"
    done < <(find "build/$preset" -name '*.exe' -not -path '*/drive_c/*' -not -path '*/wineprefix/*' -not -path '*/CMakeFiles/*' 2>/dev/null)
  done
  [ $count -gt 0 ] || { echo "!!! no Windows programs found: build the win64 and win32 presets first"; exit 1; }
fi
[ $failed -eq 0 ] && echo "$count Windows programs import only Windows' own DLLs"
exit $failed
