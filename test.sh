#!/usr/bin/env bash
# Installs what is missing, builds, prepares var/ and runs the whole test
# suite through CTest; GUI tests run offscreen. A throwaway PostgreSQL server
# runs for the suite (scripts/test-server.sh), so the tests of the server
# engine run too; the suite fails if any of them was skipped.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/prepare-var.sh
source scripts/test-server.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
# A server test skips only when it finds no server: with one set, a skip
# means the server's half of the suite did not run.
if grep -q "\[  SKIPPED \].*PostgreSQL" build/Testing/Temporary/LastTest.log; then
  echo "test.sh: tests of the PostgreSQL engine were skipped" >&2
  exit 1
fi
