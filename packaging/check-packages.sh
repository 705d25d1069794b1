#!/usr/bin/env bash
# Checks what the two packages install, in a temporary root:
#   check-packages.sh tree BUILD_DIR   the tree `cmake --install` makes from a build
#   check-packages.sh debs DIR         the .deb files in DIR (exit 77 when there are none)
# It checks the files, the desktop entries (desktop-file-validate) and the
# icons, and runs the launchers with a fresh home folder: the first start
# prepares each user folder (a new OK.db, the texts, Tamsor.db, the links),
# Mazurel keeps running at its login, tamsor-cli answers, and a second start
# after an upgrade keeps what the user changed and renews the rest.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen   # Mazurel is started at its login, with no display

mode=${1:-}
source_dir=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "-- $*"; }

case "$mode" in
  tree)
    cmake --install "$source_dir" --prefix "$root/usr" >/dev/null
    ;;
  debs)
    shopt -s nullglob
    debs=("$source_dir"/mazurel_*.deb "$source_dir"/tamsor_*.deb)
    if [ ${#debs[@]} -eq 0 ]; then
      echo "no packages in $source_dir (scripts/package.sh builds them): skipped"
      exit 77
    fi
    for deb in "${debs[@]}"; do
      dpkg-deb -x "$deb" "$root"
    done
    ;;
  *)
    echo "usage: $0 tree BUILD_DIR | debs DIR" >&2
    exit 2
    ;;
esac
usr=$root/usr

# --- the packages' own fields ---
if [ "$mode" = debs ]; then
  note "package fields"
  for name in mazurel tamsor; do
    deb=$(ls "$source_dir"/${name}_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || { fail "no ${name}_*.deb"; continue; }
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 fonts-noto-cjk qt6-translations-l10n; do
      [[ "$depends" == *"$needed"* ]] || fail "$name does not depend on $needed: $depends"
    done
    other=$([ $name = mazurel ] && echo tamsor || echo mazurel)
    if dpkg-deb -c "$deb" | grep -qi "$other"; then
      fail "$name holds files of $other"
    fi
  done
  [[ "$(dpkg-deb -f "$source_dir"/mazurel_*.deb Recommends)" == *tamsor* ]] || fail "mazurel does not recommend tamsor"
  [[ "$(dpkg-deb -f "$source_dir"/mazurel_*.deb Depends)" == *libpq5* ]] || fail "mazurel does not depend on libpq5"
  [[ "$(dpkg-deb -f "$source_dir"/mazurel_*.deb Suggests)" == *postgresql* ]] || fail "mazurel does not suggest postgresql"
  # The password hashes (found by dpkg-shlibdeps from the programs' links).
  [[ "$(dpkg-deb -f "$source_dir"/mazurel_*.deb Depends)" == *libsodium23* ]] || fail "mazurel does not depend on libsodium23"

  # Debian's documents, as the package itself lists them: someone given only
  # the two files finds the copyright, the changelog and the README there.
  note "documents in the packages"
  for name in mazurel tamsor; do
    deb=$(ls "$source_dir"/${name}_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || continue
    listing=$(dpkg-deb -c "$deb")
    for doc in copyright changelog.Debian.gz README.md; do
      grep -Eq "^-rw-r--r-- root/root .* \./usr/share/doc/$name/$doc\$" <<<"$listing" \
        || fail "$name has no readable usr/share/doc/$name/$doc"
    done
    # A purge then leaves nothing behind outside the users' folders.
    grep -q ' \./etc/' <<<"$listing" && fail "$name installs files in /etc"
    scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tf - | grep -Ev '^\./$|^\./(control|md5sums)$' || true)
    [ -n "$scripts" ] && fail "$name has maintainer files: $scripts"
    version=$(dpkg-deb -f "$deb" Version)
    top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/$name/changelog.Debian.gz 2>/dev/null | gzip -dc | head -n 1)
    [[ "$top" == *"($version)"* ]] || fail "$name's changelog begins with '$top', not version $version"
  done
  grep -q "/usr/share/doc/mazurel/README.md" <<<"$(dpkg-deb -f "$source_dir"/mazurel_*.deb Description)" \
    || fail "mazurel's description does not name its README"
fi

# --- files ---
note "files"
for f in bin/mazurel bin/mazurel-admin lib/mazurel/mazurel bin/tamsor bin/tamsor-cli lib/tamsor/tamsor lib/tamsor/tamsor-cli; do
  [ -x "$usr/$f" ] || fail "missing program usr/$f"
done
for f in lib/mazurel/user-folder lib/mazurel/user-folder.sh lib/tamsor/user-folder.sh \
  share/mazurel/skin/默认皮肤.qss \
  share/mazurel/help/使用说明.txt share/mazurel/help/药品进销存说明.txt share/mazurel/help/版本修改历史.txt \
  share/tamsor/Tamsor.db \
  share/tamsor/help/about.txt share/tamsor/help/中医学的运气学说.txt share/tamsor/help/黄帝内经-素问.txt \
  share/tamsor/help/黄帝内经-灵枢.txt share/tamsor/help/运气学七篇.txt share/tamsor/help/一些问题.txt; do
  [ -s "$usr/$f" ] || fail "missing file usr/$f"
done
[ -e "$usr/lib/tamsor/user-folder" ] && fail "Tamsor needs no user-folder marker"
for name in mazurel tamsor; do
  [ -s "$usr/share/doc/$name/copyright" ] || fail "missing usr/share/doc/$name/copyright"
  gzip -t "$usr/share/doc/$name/changelog.Debian.gz" 2>/dev/null || fail "usr/share/doc/$name/changelog.Debian.gz is no gzip file"
  grep -q '^## Several PCs' "$usr/share/doc/$name/README.md" 2>/dev/null || fail "usr/share/doc/$name/README.md has no Several PCs"
done

# --- desktop entries ---
note "desktop entries"
check_entry() {
  local file=$usr/share/applications/$1.desktop; shift
  [ -f "$file" ] || { fail "missing $file"; return; }
  local report
  if ! report=$(desktop-file-validate "$file" 2>&1); then
    fail "desktop-file-validate $file: $report"
  elif grep -Eiq 'error|warning' <<<"$report"; then
    fail "desktop-file-validate $file: $report"
  fi
  local line
  for line in "$@"; do
    grep -qxF "$line" "$file" || fail "$file has no line $line"
  done
  grep -q '^Name\[zh_CN\]=.*[^ -~]' "$file" || fail "$file has no Chinese name"
  grep -q '^Comment\[zh_CN\]=.*[^ -~]' "$file" || fail "$file has no Chinese comment"
}
check_entry mazurel Name=Mazurel Exec=mazurel Icon=mazurel Type=Application "Categories=Office;MedicalSoftware;"
check_entry tamsor Name=Tamsor Exec=tamsor Icon=tamsor Type=Application "Categories=Education;Science;"
# Tamsor's entry names the years the program serves, as tamsor-cli states them.
range=$("$usr/lib/tamsor/tamsor-cli" --help | sed -n 's/.*（\([0-9]*\) 至 \([0-9]*\) 年）.*/\1 \2/p' | head -n 1)
if [ -z "$range" ]; then
  fail "tamsor-cli --help names no range of years"
else
  read -r first last <<<"$range"
  entry=$usr/share/applications/tamsor.desktop
  grep -q "^Comment=.* the years $first to $last[ ,]" "$entry" || fail "tamsor.desktop's Comment does not say the years $first to $last"
  grep -q "^Comment\[zh_CN\]=$first 至 $last 年" "$entry" || fail "tamsor.desktop's Comment[zh_CN] does not say $first 至 $last 年"
  if [ "$mode" = debs ]; then
    description=$(dpkg-deb -f "$source_dir"/tamsor_*.deb Description | tr -s ' \n' '  ')
    [[ "$description" == *"years $first to $last"* ]] || fail "tamsor's description does not say the years $first to $last"
  fi
fi

# --- icons ---
note "icons"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for name in mazurel tamsor; do
  for size in 16 22 24 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x${size}/apps/$name.png
    if [ ! -f "$icon" ]; then
      fail "missing icon $icon"
    elif [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
      fail "$icon is no PNG"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
      fail "$icon is $(png_size "$icon"), not ${size}x${size}"
    fi
  done
  grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$name.svg" 2>/dev/null || fail "missing scalable icon of $name"
done

# --- the launchers, with a fresh home folder ---
note "first start"
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
clinic=$HOME/.local/share/mazurel
calc=$HOME/.local/share/tamsor

out=$("$usr/bin/tamsor-cli" 2024 2>&1) || fail "tamsor-cli 2024 through the launcher: $out"
[[ "$out" == *甲辰* ]] || fail "tamsor-cli 2024 printed: $out"
[ -s "$calc/Tamsor.db" ] || fail "no Tamsor.db in $calc"
[ -s "$calc/黄帝内经-素问.txt" ] || fail "no help texts in $calc"

# Mazurel waits at its login: still running a few seconds after the launcher
# handed over to it (on a busy machine the launcher's own work takes a while).
"$usr/bin/mazurel" >"$work/mazurel.log" 2>&1 &
launched=$!
program=$(readlink -f "$usr/lib/mazurel/mazurel")
for _ in $(seq 300); do
  [ "$(readlink -f /proc/$launched/exe 2>/dev/null)" = "$program" ] && break
  kill -0 $launched 2>/dev/null || break
  sleep 0.1
done
sleep 3
if [ "$(readlink -f /proc/$launched/exe 2>/dev/null)" = "$program" ]; then
  kill $launched
  wait $launched 2>/dev/null || true
else
  rc=0
  if kill -0 $launched 2>/dev/null; then
    kill $launched
    fail "the launcher did not start mazurel within 30 s"
  fi
  wait $launched || rc=$?
  fail "mazurel ended with $rc instead of waiting at the login: $(cat "$work/mazurel.log")"
fi
[ -s "$clinic/OK.db" ] || fail "the first start made no OK.db"
"$usr/bin/mazurel-admin" check-db "$clinic/OK.db" >/dev/null 2>&1 || fail "the new OK.db fails check-db"
cmp -s "$clinic/使用说明.txt" "$usr/share/mazurel/help/使用说明.txt" || fail "使用说明.txt not copied"
[ -f "$clinic/skin/默认皮肤.qss" ] || fail "no skin folder in $clinic"
[ "$(readlink -f "$clinic/tamsor")" = "$(readlink -f "$usr/bin/tamsor")" ] || fail "no link to Tamsor in $clinic"

note "upgrade"
# The user writes: clinic data, a help text; Tamsor rewrote its database.
sqlite3 "$clinic/OK.db" "update 设置表 set 诊所名称='升级测试诊所'"
echo "我的笔记" >>"$clinic/使用说明.txt"
# The next package brings other texts and another Tamsor.db.
echo "新版本" >>"$usr/share/mazurel/help/使用说明.txt"
echo "新版本" >>"$usr/share/mazurel/help/版本修改历史.txt"
echo "新版本" >>"$usr/share/tamsor/help/about.txt"
sqlite3 "$usr/share/tamsor/Tamsor.db" "pragma user_version = 7"
# The programs themselves are not needed to see what the launchers did.
printf '#!/bin/sh\nexit 0\n' >"$usr/lib/mazurel/mazurel"
"$usr/bin/mazurel" || fail "mazurel's launcher failed at the second start"
"$usr/bin/tamsor-cli" 2024 >/dev/null || fail "tamsor-cli failed after the upgrade"

[ "$(sqlite3 "$clinic/OK.db" "select 诊所名称 from 设置表")" = 升级测试诊所 ] || fail "OK.db was replaced"
[ "$(tail -n 1 "$clinic/使用说明.txt")" = 我的笔记 ] || fail "the user's 使用说明.txt was replaced"
cmp -s "$clinic/版本修改历史.txt" "$usr/share/mazurel/help/版本修改历史.txt" || fail "版本修改历史.txt not renewed"
cmp -s "$calc/about.txt" "$usr/share/tamsor/help/about.txt" || fail "Tamsor's about.txt not renewed"
[ "$(sqlite3 "$calc/Tamsor.db" "pragma user_version")" = 7 ] || fail "Tamsor.db not renewed"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed ($mode)"
