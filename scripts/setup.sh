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
"${sudo_cmd[@]}" apt-get update -qq

# The server's programs are for the tests' throwaway server (test.sh), which
# makes its own data folder: the package should not create and start a
# system-wide server ("cluster") of its own here. So the first install of the
# server asks for no cluster through postgresql-common's createcluster.conf,
# and the file is put back as it was right after, whatever happens: the
# machine's own set-up stays as its administrator left it. A server PC set up
# through this script has no cluster: `pg_createcluster 15 main --start`.
server=postgresql-15
server_missing=0
others=()
for p in "${missing[@]}"; do
  if [ "$p" = "$server" ]; then server_missing=1; else others+=("$p"); fi
done
if [ $server_missing -eq 1 ] && ! dpkg -s postgresql-common >/dev/null 2>&1; then
  others+=(postgresql-common)   # brings createcluster.conf, written its own way
fi
if [ ${#others[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${others[@]}" >/dev/null
fi
if [ $server_missing -eq 1 ]; then
  conf=/etc/postgresql-common/createcluster.conf
  kept=$(mktemp)
  had_conf=0
  if [ -f "$conf" ]; then
    had_conf=1
    cat "$conf" >"$kept"
  fi
  # Written in place both ways, so the file keeps its owner and mode.
  put_back() {
    if [ $had_conf -eq 1 ]; then
      "${sudo_cmd[@]}" tee "$conf" <"$kept" >/dev/null
    else
      "${sudo_cmd[@]}" rm -f "$conf"
    fi
    rm -f "$kept"
  }
  trap put_back EXIT
  "${sudo_cmd[@]}" mkdir -p "$(dirname "$conf")"
  { cat "$kept"; echo "create_main_cluster = false"; } | "${sudo_cmd[@]}" tee "$conf" >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$server" >/dev/null
  put_back
  trap - EXIT
fi
echo "setup: done"
