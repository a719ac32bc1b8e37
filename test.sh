#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the normal
# build (core, desktop program under the offscreen platform, command-line tool)
# and everything again under AddressSanitizer and UBSan (the windows on the
# offscreen platform too); then the core, velmar-cli and velmar-gen for Windows
# (MinGW-w64), their tests under Wine, and a check that the Windows programs
# write the same bytes as the Linux ones.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Windows: Wine's prefix lives in the build tree; creating it takes a while,
# so it is made once, before anything runs under Wine.
export WINEPREFIX="$PWD/build-mingw/wine" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1
fi
# What cannot run on Windows here is named with its reason.
cmake --preset mingw | grep "Windows build:"
cmake --build --preset mingw -j "$jobs"
# One Wine session for all the tests, not one per program (status 2: a server
# runs already). Its services start here, away from the tests' output: started
# by a test, they would keep CTest's pipe open after the test ends.
wineserver -p || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot >/dev/null 2>&1 </dev/null
ctest --preset mingw -j "$jobs"
grep -h -A1 ": Skipped" build-mingw/Testing/Temporary/LastTest.log || true
scripts/compare_windows_output.sh build/bin build-mingw/bin

# The Debian package is slow to build: only when asked for.
if [ "${VELMAR_PACKAGE:-0}" = 1 ]; then
  scripts/package.sh
fi
