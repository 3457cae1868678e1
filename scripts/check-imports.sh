#!/usr/bin/env bash
# Checks that every Windows program of the win64 and win32 builds imports only DLLs that come
# with Windows itself (libgcc, libstdc++ and winpthread are linked in statically).
set -uo pipefail
cd "$(dirname "$0")/.."
allowed='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|ole32|oleaut32|shlwapi|uxtheme|msvcrt|ntdll|version|imm32|ws2_32|bcrypt|crypt32|winmm)\.dll$'
failed=0 count=0
for preset in win64 win32; do
  case $preset in win64) objdump=x86_64-w64-mingw32-objdump ;; win32) objdump=i686-w64-mingw32-objdump ;; esac
  while IFS= read -r exe; do
    count=$((count + 1))
    dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    bad=$(echo "$dlls" | grep -v -E "$allowed")
    if [ -n "$bad" ]; then
      echo "!!! $exe imports DLLs that Windows does not have: $(echo $bad)"
      failed=1
    fi
  done < <(find "build/$preset" -name '*.exe' -not -path '*/drive_c/*' -not -path '*/wineprefix/*' -not -path '*/CMakeFiles/*')
done
[ $count -gt 0 ] || { echo "!!! no Windows programs found: build the win64 and win32 presets first"; exit 1; }
[ $failed -eq 0 ] && echo "$count Windows programs import only Windows' own DLLs"
exit $failed
