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
cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
QT_QPA_PLATFORM=offscreen bash packaging/check-packages.sh debs "$out" >/dev/null
for deb in "$out"/*.deb; do
  printf '%s  %s KiB (installed %s KiB)\n' "$deb" "$(( $(stat -c %s "$deb") / 1024 ))" \
    "$(dpkg-deb -f "$deb" Installed-Size)"
done
