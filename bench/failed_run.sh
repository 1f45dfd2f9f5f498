#!/usr/bin/env bash
# A benchmark run that fails part way leaves no RAM folder behind: the Deflate and
# stored archives are measured (their extractions make the folder), then the engine
# fails on the encrypted one, made with another password than the benchmark's. Nor does
# a run stopped by a signal while it extracts: it ends the run under way and says why. A
# run of the whole install with no Wine prefix named is refused at once.
#   failed_run.sh CXZIP CX_BENCH SOURCE-FOLDER SCRATCH
set -euo pipefail
cxzip=$1 bench=$2 source=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
"$cxzip" "$scratch/deflate.zip" "$source"
"$cxzip" -0 "$scratch/stored.zip" "$source"
"$cxzip" -P Not-The-Benchmarks "$scratch/encrypted.zip" "$source"
echo "0.1 $(ls "$source" | wc -l) 0.1 0 synthetic" > "$scratch/corpus"

before=$(ls -d /dev/shm/cx-bench-* 2>/dev/null || true)
if "$bench" run "$scratch" 1 --engine-only > "$scratch/log" 2>&1; then
    echo "the run did not fail"
    exit 1
fi
grep -q "native cxunzip -t -c failed" "$scratch/log" || { cat "$scratch/log"; exit 1; }
grep -q "^stored, extracting" "$scratch/log" || { cat "$scratch/log"; exit 1; }
after=$(ls -d /dev/shm/cx-bench-* 2>/dev/null || true)
if [ "$after" != "$before" ]; then
    echo "left behind: $(comm -13 <(echo "$before") <(echo "$after"))"
    exit 1
fi
# Many rounds, so that the extractions are still going on when the signal comes.
env -u WINEPREFIX "$bench" run "$scratch" 200 --engine-only > "$scratch/log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    [ -d "/dev/shm/cx-bench-$pid" ] && break
    sleep 0.05
done
[ -d "/dev/shm/cx-bench-$pid" ] || { kill "$pid"; echo "the run made no RAM folder"; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -ne 0 ] || { echo "the stopped run ended with 0"; exit 1; }
grep -qx "cx_bench: stopped by signal 15" "$scratch/log" || { cat "$scratch/log"; exit 1; }
if [ -e "/dev/shm/cx-bench-$pid" ]; then
    echo "left behind: /dev/shm/cx-bench-$pid"
    rm -rf "/dev/shm/cx-bench-$pid"
    exit 1
fi
# Without a Wine prefix named, the Wine part is refused before anything runs: Wine would
# use, or make, the user's own prefix.
if env -u WINEPREFIX "$bench" run "$scratch" 1 --install-only > "$scratch/log" 2>&1; then
    echo "the run without WINEPREFIX did not fail"
    exit 1
fi
grep -qx "cx_bench: WINEPREFIX is not set: set up the project's Wine first (see the README)" "$scratch/log" ||
    { cat "$scratch/log"; exit 1; }
rm -rf "$scratch"
