#!/usr/bin/env bash
# Configures and builds everything in release mode into build/ (or $BUILD_DIR).
# It configures when the build folder has no CMake cache yet, and again when
# the cache was made for another folder: a checkout that was moved or copied
# carries a build folder whose cache, build rules and test lists name the old
# place, and building it would build (and package) the old folder's sources.
# Any step that fails stops the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cache=$build_dir/CMakeCache.txt

# The value of one entry of the CMake cache ("NAME:TYPE=value").
cache_entry() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }

if [ -f "$cache" ]; then
  made_in=$(cache_entry CMAKE_CACHEFILE_DIR)
  made_from=$(cache_entry CMAKE_HOME_DIRECTORY)
  # -ef: the same folder on disk, whichever spelling (links) each path uses.
  if [ -z "$made_in" ] || [ -z "$made_from" ] || ! [ "$made_in" -ef "$build_dir" ] || ! [ "$made_from" -ef . ]; then
    echo "build: $build_dir was configured for ${made_in:-another folder} (sources ${made_from:-unknown});" \
      "configuring it again for $(pwd -P)" >&2
    # Only CMake's own records go; the objects stay and are rebuilt as needed.
    rm -rf "$cache" "$build_dir/CMakeFiles" "$build_dir/build.ninja"
  fi
fi
# A cache without build rules is left by a configure that failed half-way.
if [ ! -f "$cache" ] || [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)"
