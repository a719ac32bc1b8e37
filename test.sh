#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the
# programs and benchmarks of the normal build; every test under
# AddressSanitizer and UBSan (the core, the command-line tool and the windows
# on the offscreen platform); then the core, velmar-cli and velmar-gen for
# Windows (MinGW-w64), their tests under Wine, and a check that the Windows
# programs write the same bytes as the Linux ones.
#
# The tests run once, in the sanitizer build: a second run in the normal build
# would cost a third of the time and find nothing the sanitizers miss (the
# golden outputs compare every output file byte for byte there too). The
# Windows build and the sanitizer build run beside the normal build at the
# lowest priority, taking what it leaves idle. Their output is shown in full
# if they fail.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
export jobs
# ccache reuses compiles of files built with a precompiled header only with
# this sloppiness (a fresh machine has no ccache settings).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# Wine's prefix lives in the build tree.
export WINEPREFIX="$PWD/build-mingw/wine" WINEDEBUG=-all
logs=$(mktemp -d)
background=()
cleanup() {
  for group in "${background[@]}"; do
    kill -- "-$group" 2>/dev/null || true
  done
  wineserver -k 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT

stage() { printf '\n== %s (%d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

# start NAME FUNCTION NICE: runs a stage in the background, in its own process
# group (stopped with the script), its output kept for finish; NICE is 1..19,
# the higher the lower its priority.
start() {
  # A new session is a scheduling group of its own where the kernel groups
  # tasks by session (autogroup): the group's own nice value is lowered too,
  # or the stage would take an equal share from the foreground.
  # The last line of the log is the stage's own time in seconds.
  setsid nice -n "$3" bash -c "echo $3 >/proc/self/autogroup 2>/dev/null || true
    $2; status=\$?; echo \$SECONDS; exit \$status" >"$logs/$1.log" 2>&1 </dev/null &
  background+=($!)
  printf -v "pid_$1" %s $!
}
# finish NAME: waits for a background stage; its log is shown when it failed.
finish() {
  local pid_var="pid_$1"
  if ! wait "${!pid_var}"; then
    cat "$logs/$1.log"
    echo "test.sh: the $1 stage failed (its output is above)" >&2
    exit 1
  fi
  local took
  took=$(tail -n 1 "$logs/$1.log")
  printf 'the %s stage took %d:%02d\n' "$1" $((took / 60)) $((took % 60))
}

windows_build() {
  set -euo pipefail
  # Creating Wine's prefix takes a while: it is made once, before anything
  # runs under Wine.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1
    # The server it started ends on its own: the tests' session is started
    # later at normal priority.
    wineserver -w
  fi
  cmake --preset mingw
  cmake --build --preset mingw -j "$jobs"
}
asan_build() {
  set -euo pipefail
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
}
export -f windows_build asan_build

# Both background builds start at once and take what the normal build leaves
# idle. The sanitizer build is the longer way to the end, so it goes before
# the Windows build, which takes what the sanitizer build and its tests leave.
stage "AddressSanitizer and Windows builds started beside the others"
start asan asan_build 10
start windows windows_build 19

stage "build of the programs and benchmarks"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target velmar velmar-cli velmar-gen velmar_benchmarks

stage "AddressSanitizer build finished"
finish asan
stage "tests under AddressSanitizer and UBSan"
# Many tests wait on processes, sockets and the database's writes: one more
# at once than there are cores keeps the cores busy.
ctest --preset asan -j "$((jobs + 1))"

stage "Windows build finished"
finish windows
# What cannot run on Windows here is named with its reason.
grep "Windows build:" "$logs/windows.log"
# One Wine session for all the tests, not one per program (status 2: a server
# runs already). Its services start here, away from the tests' output: started
# by a test, they would keep CTest's pipe open after the test ends.
wineserver -p || true
wine wineboot >/dev/null 2>&1 </dev/null
stage "Windows tests under Wine"
ctest --preset mingw -j "$jobs"
grep -h -A1 ": Skipped" build-mingw/Testing/Temporary/LastTest.log || true
scripts/compare_windows_output.sh build/bin build-mingw/bin
wineserver -k 2>/dev/null || true

# The Debian package is slow to build: only when asked for.
if [ "${VELMAR_PACKAGE:-0}" = 1 ]; then
  scripts/package.sh
fi
