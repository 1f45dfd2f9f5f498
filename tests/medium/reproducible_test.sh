#!/usr/bin/env bash
# Two fresh clones of the last commit, in folders of different depths, built one after
# the other (at least two seconds apart, in two time zones) as far as the sample medium
# needs, make byte-identical media whose files carry the same time stamps. What is not
# committed is not in the clones: this checks the commit.
#   reproducible_test.sh SOURCE-ROOT SCRATCH
# Exit code 77 (skipped) where the sources are no git checkout.
set -uo pipefail
export LC_ALL=C
root=$1 scratch=$2
unset SOURCE_DATE_EPOCH  # the media take the commit's time
if ! git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
    echo "skipped: $root is no git checkout with a commit"
    exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Both clones check out the commit of now, should another be made while they build.
commit=$(git -C "$root" rev-parse HEAD)

# build CLONE-FOLDER TIME-ZONE: the clone's cxzip, SETUP.EXE, stand-in main program and
# sample medium; false with the log shown when a step fails.
build() {
    local clone=$1 log="$scratch/$(basename "$1").log"
    git clone -q "$root" "$clone" >"$log" 2>&1 &&
    git -C "$clone" checkout -q --detach "$commit" >>"$log" 2>&1 &&
    (cd "$clone" &&
     cmake --preset native >/dev/null && cmake --build build/native -j2 --target cxzip &&
     cmake --preset win >/dev/null && cmake --build build/win -j2 --target setup_exe corvex32 &&
     TZ=$2 scripts/sample-medium build/win dist/medium) >>"$log" 2>&1 ||
    { fail "the clone in $clone does not build: $(tail -20 "$log")"; return 1; }
}
stamps() {  # MEDIUM: each file's name and last-write time, and the folder's
    (cd "$1" && stat -c '%n %Y' * .)
}

first="$scratch/a/first"
second="$scratch/b/deeper/second"
build "$first" UTC || exit 1
sleep 2
build "$second" America/New_York || exit 1

diff -r "$first/dist/medium" "$second/dist/medium" >/dev/null ||
    fail "the two media differ: $(diff -rq "$first/dist/medium" "$second/dist/medium" | tr '\n' ' ')"
[ "$(stamps "$first/dist/medium")" = "$(stamps "$second/dist/medium")" ] ||
    fail "the two media's time stamps differ: $(diff <(stamps "$first/dist/medium") <(stamps "$second/dist/medium") | tr '\n' ' ')"
time=$(git -C "$root" log -1 --format=%ct "$commit")
[ "$(stat -c %Y "$first/dist/medium/SETUP.EXE")" = "$time" ] ||
    fail "SETUP.EXE does not carry the commit's time $time"
[ "$(ls "$first/dist/medium" | wc -l)" = 9 ] || fail "the medium holds $(ls "$first/dist/medium" | tr '\n' ' ')"

[ $failures -eq 0 ] && echo "two clones: the same medium"
exit $((failures > 0))
