#!/usr/bin/env bash
# Builds the two Debian packages, mazurel_*.deb and tamsor_*.deb, from the
# release build in build/ into build/packages/, and checks them (files,
# desktop entries, icons, the launchers with a fresh home folder).
#   apt install ./build/packages/mazurel_*.deb ./build/packages/tamsor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
bash scripts/setup.sh
bash scripts/build.sh
out=$build_dir/packages
rm -rf "$out"
# CPack can report an error of an install step and still exit with 0: any
# error it prints fails the packaging.
log=$(cpack --config "$build_dir/CPackConfig.cmake" -B "$out" 2>&1) || { echo "$log" >&2; exit 1; }
if grep -Eq "(CMake|CPack) Error" <<<"$log"; then
  echo "$log" >&2
  exit 1
fi
rm -rf "$out/_CPack_Packages"
for name in mazurel tamsor; do
  ls "$out/${name}"_*.deb >/dev/null 2>&1 || { echo "package: no ${name}_*.deb in $out" >&2; exit 1; }
done
QT_QPA_PLATFORM=offscreen bash packaging/check-packages.sh debs "$out" >/dev/null
for deb in "$out"/*.deb; do
  printf '%s  %s KiB (installed %s KiB)\n' "$deb" "$(( $(stat -c %s "$deb") / 1024 ))" \
    "$(dpkg-deb -f "$deb" Installed-Size)"
done
