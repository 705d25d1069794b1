#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Quiet and quick when everything is already present; installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n
  libsqlite3-dev libsodium-dev libgtest-dev libgmock-dev
  fonts-noto-cjk
  xvfb xauth imagemagick poppler-utils
  unicode-data sqlite3
  desktop-file-utils librsvg2-bin
  libpq-dev postgresql-15 openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The server's programs are for the tests' throwaway server (test.sh): the
# package must not create and start a system-wide server of its own.
if ! dpkg -s postgresql-15 >/dev/null 2>&1; then
  "${sudo_cmd[@]}" mkdir -p /etc/postgresql-common
  echo "create_main_cluster = false" | "${sudo_cmd[@]}" tee /etc/postgresql-common/createcluster.conf >/dev/null
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
