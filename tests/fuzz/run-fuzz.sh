#!/usr/bin/env bash
# Runs one fuzz target for a bounded time in a scratch folder of its own, on a copy of
# its seed corpus. Fails on a crash, a leak, a time-out, or a file left beside the
# scratch folder's expected contents. The input that failed goes with the scratch folder
# unless CX_FUZZ_ARTIFACTS names a folder to keep it in.
#   run-fuzz.sh TARGET SEEDS SECONDS [libFuzzer options...]
set -euo pipefail
target=$1
seeds=$2
seconds=$3
shift 3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cxfuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/jail"
cp "$seeds"/* "$scratch/corpus/"
cd "$scratch/jail"
# A target's own scratch folder lies in here too, so that it goes with the rest even
# when the target crashes and its exit handlers never run.
export TMPDIR="$scratch"
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$@" "$scratch/corpus" 2>"$scratch/log" || {
    tail -n 60 "$scratch/log"
    for input in "$scratch"/jail/{crash,leak,timeout,oom,slow-unit}-*; do
        [ -f "$input" ] || continue
        if [ -n "${CX_FUZZ_ARTIFACTS:-}" ] && mkdir -p "$CX_FUZZ_ARTIFACTS" &&
            cp "$input" "$CX_FUZZ_ARTIFACTS/"; then
            echo "the failing input is kept as $CX_FUZZ_ARTIFACTS/$(basename "$input")"
        else
            echo "the failing input $(basename "$input") is not kept: set CX_FUZZ_ARTIFACTS to a folder"
        fi
    done
    exit 1
}
tail -n 12 "$scratch/log"
extra=$(ls -A "$scratch" | grep -v -x -e corpus -e jail -e log || true)
if [ -n "$extra" ]; then
    echo "files created beside the scratch folder: $extra"
    exit 1
fi
