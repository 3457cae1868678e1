#!/usr/bin/env bash
# Installs the Debian packages the project needs; packages already present are left alone.
#   scripts/install-deps.sh native   compilers and libraries for the Linux build
#   scripts/install-deps.sh all      also the Windows cross compilers, wine64, Xvfb, fonts, clang (fuzzing),
#                                    and chromium with python3 for the check of the guide page
set -euo pipefail

native=(cmake make g++ googletest libgtest-dev nlohmann-json3-dev libcli11-dev)
windows=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 fonts-wine xvfb x11-utils fonts-ipafont-gothic imagemagick cmark-gfm)
fuzzing=(clang)  # and the clang runtime of the release's clang, looked up below
# scripts/check-guide-page.py drives Debian's own browser headless; nothing is downloaded at run time.
guide_page=(chromium python3)

case "${1:-all}" in
  native) wanted=("${native[@]}") ;;
  all) wanted=("${native[@]}" "${windows[@]}" "${fuzzing[@]}" "${guide_page[@]}") ;;
  *) echo "usage: $0 [native|all]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update() { [ $updated = 1 ] || { $sudo apt-get update -qq; updated=1; }; }

# libFuzzer and the sanitizers come in a package named after the clang version, which differs
# from one Debian release to the next: take the version that the release's `clang` package
# depends on (from the installed package, else from apt's lists). Debian 12 and later call it
# libclang-rt-N-dev; earlier releases kept it in libclang-common-N-dev.
clang_runtime() {
  local version
  version=$({ dpkg-query -W -f='${Depends}\n' clang 2>/dev/null; apt-cache depends clang 2>/dev/null | grep 'Depends:'; } |
    grep -o -m 1 -E '\bclang-[0-9]+\b' | head -n 1 || true)
  version=${version#clang-}
  [ -n "$version" ] || return 1
  if dpkg-query -W "libclang-rt-$version-dev" >/dev/null 2>&1 || apt-cache show "libclang-rt-$version-dev" >/dev/null 2>&1; then
    echo "libclang-rt-$version-dev"
  else
    echo "libclang-common-$version-dev"
  fi
}
if [ "${1:-all}" = all ]; then
  if ! runtime=$(clang_runtime); then
    apt_update  # a fresh machine may have no package lists yet
    runtime=$(clang_runtime) || { echo "install-deps: apt knows no clang package on this system" >&2; exit 1; }
  fi
  wanted+=("$runtime")
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
apt_update
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
