#!/usr/bin/env bash
# Installs the Debian packages the project needs; packages already present are left alone.
#   scripts/install-deps.sh native   compilers and libraries for the Linux build
#   scripts/install-deps.sh all      also the Windows cross compilers, wine64, Xvfb, fonts, clang (fuzzing)
set -euo pipefail

native=(cmake make g++ googletest libgtest-dev nlohmann-json3-dev)
windows=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 fonts-wine xvfb x11-utils fonts-ipafont-gothic imagemagick)
fuzzing=(clang libclang-rt-14-dev)

case "${1:-all}" in
  native) wanted=("${native[@]}") ;;
  all) wanted=("${native[@]}" "${windows[@]}" "${fuzzing[@]}") ;;
  *) echo "usage: $0 [native|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
