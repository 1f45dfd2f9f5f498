#!/usr/bin/env bash
# The benchmark's peers do the work they are timed for: on small archives made by cxzip
# (Deflate, stored, encrypted) each peer tests every entry and extracts files equal to
# the originals, and a damaged entry makes it fail.
#   peer_smoke.sh CXZIP PEER SOURCE-FOLDER SCRATCH
set -euo pipefail
cxzip=$1 peer=$2 source=$3 scratch=$4
password=Smoke-Password
rm -rf "$scratch"
mkdir -p "$scratch"
"$cxzip" "$scratch/deflate.zip" "$source"
"$cxzip" -0 "$scratch/stored.zip" "$source"
"$cxzip" -P "$password" "$scratch/encrypted.zip" "$source"
"$cxzip" -D "$scratch/descriptors.zip" "$source"
"$cxzip" -0 -N "$scratch/bare-descriptors.zip" "$source"
entries=$(ls "$source" | wc -l)

for tool in zlib libdeflate; do
    for kind in deflate stored encrypted descriptors bare-descriptors; do
        extra=()
        [ $kind = encrypted ] && extra=("$password")
        # Every entry is walked, those with data descriptors too.
        [ "$("$peer" $tool "$scratch/$kind.zip" "${extra[@]}")" = "$entries entries good" ]
        out="$scratch/out-$tool-$kind"
        mkdir -p "$out"
        "$peer" $tool -d "$out" "$scratch/$kind.zip" "${extra[@]}" >/dev/null
        for file in "$source"/*; do
            cmp "$file" "$out/$(basename "$file")"
        done
    done
    # One byte of the stored data changed: the CRC no longer fits.
    cp "$scratch/stored.zip" "$scratch/damaged.zip"
    size=$(stat -c %s "$scratch/damaged.zip")
    printf '\x5a' | dd of="$scratch/damaged.zip" bs=1 seek=$((size / 2)) conv=notrunc status=none
    if "$peer" $tool "$scratch/damaged.zip" >/dev/null 2>&1; then
        echo "peer_smoke: $tool took a damaged entry for good" >&2
        exit 1
    fi
    # The end record counts one entry more than were walked.
    cp "$scratch/descriptors.zip" "$scratch/miscounted.zip"
    size=$(stat -c %s "$scratch/miscounted.zip")
    printf "\\x$(printf %02x $((entries + 1)))" |
        dd of="$scratch/miscounted.zip" bs=1 seek=$((size - 12)) conv=notrunc status=none
    if "$peer" $tool "$scratch/miscounted.zip" >/dev/null 2>&1; then
        echo "peer_smoke: $tool took an archive whose directory lists more entries for whole" >&2
        exit 1
    fi
done
rm -rf "$scratch"
echo "peer_smoke: both peers test and extract every kind of archive, and refuse a damaged one and a miscounted one"
