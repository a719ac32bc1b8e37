#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere, and
# runs the installed programs there with the source and build trees hidden
# (an empty folder mounted over each in a private mount namespace), so that
# they can only find what the install put in place.
#
#   installed_programs.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3

work=$(mktemp -d /tmp/velmar-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/stage" >/dev/null
# A prefix that is not where the install wrote it.
mkdir "$work/elsewhere"
mv "$work/stage" "$work/elsewhere/velmar"
prefix="$work/elsewhere/velmar"

# What the build tree's program prints for the sample day, to compare with.
expected_home="$work/expected-home"
mkdir -p "$work/fblock" "$work/runtime"
chmod 700 "$work/runtime"
export FIREBIRD_LOCK="$work/fblock" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/user"
"$build/bin/velmar-cli" import "$source/samples/hz261213.lzh" --home "$expected_home" >/dev/null
"$build/bin/velmar-cli" races --home "$expected_home" >"$work/expected-races.txt"

# The prefix's files, sizes and times before the programs run.
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | LC_ALL=C sort); }
snapshot >"$work/before.txt"

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
prefix=$1 work=$2 version=$3 build=$4 source=$5
fail() { echo "FAILED: $*" >&2; exit 1; }

for tree in "$build" "$source"; do
  if [ -e "$tree/CMakeLists.txt" ] || [ -e "$tree/CMakeCache.txt" ]; then
    fail "$tree is still visible"
  fi
done

out=$("$prefix/bin/velmar-cli" --version)
[ "$out" = "velmar-cli $version" ] || fail "velmar-cli --version printed '$out'"
out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/velmar" --version)
[ "$out" = "velmar $version" ] || fail "velmar --version printed '$out'"

# A new home gets the shipped standard data on the import of the sample day.
home="$work/home"
"$prefix/bin/velmar-cli" import "$prefix/share/velmar/samples/hz261213.lzh" --home "$home" >/dev/null
for dat in "$prefix"/share/velmar/Data/*.dat; do
  cmp -s "$dat" "$home/Data/$(basename "$dat")" || fail "the home lacks $(basename "$dat")"
done
"$prefix/bin/velmar-cli" races --home "$home" >"$work/races.txt"
cmp -s "$work/races.txt" "$work/expected-races.txt" ||
  fail "velmar-cli races on the installed sample day: $(diff "$work/expected-races.txt" "$work/races.txt" | head -5)"

# The desktop program opens the sample day in a home of its own.
desk="$work/desktop-home"
out=$(QT_QPA_PLATFORM=offscreen VELMAR_TEST_HOOKS=1 timeout -k 10 120 \
  "$prefix/bin/velmar" --exit-after-first-race ${VELMAR_DESKTOP_EXTRA:-} --home "$desk" \
  "$prefix/share/velmar/samples/hz261213.lzh" 2>"$work/velmar-stderr.txt") ||
  fail "velmar ended with status $?: $(head -5 "$work/velmar-stderr.txt")"
grep -qx started <<<"$out" || fail "velmar never showed the first race: $out"
ls "$desk"/cnx_den1.vd2 >/dev/null || fail "velmar did not import the sample day"
for dat in "$prefix"/share/velmar/Data/*.dat; do
  cmp -s "$dat" "$desk/Data/$(basename "$dat")" || fail "the desktop home lacks $(basename "$dat")"
done
echo "installed programs ran from $prefix"
INSIDE

# A sanitizer build's leak checker reads its suppressions from the source
# tree, which is hidden below: the programs read a copy.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$work/lsan.supp}"
fi

hide="mount -t tmpfs none '$build' && mount -t tmpfs none '$source'"
inside=(bash "$work/inside.sh" "$prefix" "$work" "$version" "$build" "$source")
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  unshare -m bash -c "$hide && exec \"\$@\"" _ "${inside[@]}"
elif unshare -rm true 2>/dev/null; then
  # In a user namespace the database's own user is unmapped and its embedded
  # engine refuses the desktop program's connection: it starts without.
  VELMAR_DESKTOP_EXTRA=--no-history unshare -rm bash -c "$hide && exec \"\$@\"" _ "${inside[@]}"
else
  # Without one the trees cannot be hidden, and a run beside them proves nothing.
  echo "skipped: this system gives no private mount namespace (unshare -rm)" >&2
  exit 77
fi

snapshot >"$work/after.txt"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "FAILED: the programs wrote into the install prefix:" >&2
  diff "$work/before.txt" "$work/after.txt" >&2 || true
  exit 1
fi
