#!/usr/bin/env bash
# Checks scripts/build.sh on a moved and on a copied checkout, with a small
# CMake project in place of the real one (it builds in a moment):
#   check-build-script.sh SOURCE_DIR
# A build folder carried along names the old place in its cache; build.sh
# must configure it again for the new place, leave the old checkout alone,
# keep a folder reached through a link as it is, and fail when a step fails.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

checkout=$work/first
mkdir -p "$checkout/scripts"
cp "$source_dir/scripts/build.sh" "$checkout/scripts/"
cat >"$checkout/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(moved LANGUAGES NONE)
# What the build rules were made from, as a built file shows it.
add_custom_command(OUTPUT where.txt
  COMMAND ${CMAKE_COMMAND} -E echo ${CMAKE_SOURCE_DIR} > where.txt)
add_custom_target(where ALL DEPENDS where.txt)
CMAKE

# build CHECKOUT: runs its build.sh, keeping its messages in $work/log.
build() { bash "$1/scripts/build.sh" >"$work/log" 2>&1; }
built_from() { tr -d '\n' <"$1/build/where.txt"; }
cached_dir() { sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$1/build/CMakeCache.txt"; }

build "$checkout" || fail "the first build failed: $(cat "$work/log")"
[ "$(built_from "$checkout")" = "$checkout" ] || fail "the first build was made from $(built_from "$checkout")"

# A copy: configured again for itself; the original keeps its own build.
cp -a "$checkout" "$work/copy"
build "$work/copy" || fail "the copy did not build: $(cat "$work/log")"
grep -q "configuring it again" "$work/log" || fail "the copy was not configured again: $(cat "$work/log")"
[ "$(cached_dir "$work/copy")" = "$work/copy/build" ] || fail "the copy's cache names $(cached_dir "$work/copy")"
[ "$(built_from "$work/copy")" = "$work/copy" ] || fail "the copy built from $(built_from "$work/copy")"
[ "$(cached_dir "$checkout")" = "$checkout/build" ] || fail "the original's cache now names $(cached_dir "$checkout")"

# A move: the old place is gone.
mv "$checkout" "$work/moved"
build "$work/moved" || fail "the moved checkout did not build: $(cat "$work/log")"
[ "$(built_from "$work/moved")" = "$work/moved" ] || fail "the moved checkout built from $(built_from "$work/moved")"

# A second build, and one through a link to the same folder, keep the cache.
for place in "$work/moved" "$work/link"; do
  [ "$place" = "$work/link" ] && ln -s "$work/moved" "$work/link"
  build "$place" || fail "building $place failed: $(cat "$work/log")"
  grep -q "configuring it again" "$work/log" && fail "$place was configured again: $(cat "$work/log")"
done

# A step that fails fails the script: a broken CMakeLists.txt, then a
# configure that stops half-way in a fresh copy.
echo 'message(FATAL_ERROR "broken on purpose")' >>"$work/moved/CMakeLists.txt"
build "$work/moved" && fail "build.sh succeeded with a broken CMakeLists.txt"
cp -a "$work/moved" "$work/broken-copy"
build "$work/broken-copy" && fail "build.sh succeeded on a copy that cannot be configured"
build "$work/broken-copy" && fail "build.sh succeeded at the second try on a copy that cannot be configured"
sed -i '/broken on purpose/d' "$work/broken-copy/CMakeLists.txt"
build "$work/broken-copy" || fail "the repaired copy did not build: $(cat "$work/log")"
[ "$(built_from "$work/broken-copy")" = "$work/broken-copy" ] || fail "the repaired copy built from $(built_from "$work/broken-copy")"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
