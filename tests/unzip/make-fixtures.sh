#!/usr/bin/env bash
# Makes the archives of the Windows engine tests with the native cxzip, so that a fault in
# the engine's own CRC or key functions cannot be mirrored in its fixtures. Every entry is
# stored and stamped 2024-07-15 12:00 (local MS-DOS time, UTC here):
#   a.zip      a.txt, 30,000 bytes of 'a'
#   umlaut.zip "über.txt" (0x81 in code page 850), "umlaut"
#   two.zip    one.txt "one" and two.bin, 100,000 bytes of 't'
#   setup.cx   program/corvex32.ex_ "main program" and readme.txt, 50,000 bytes of 'r',
#              encrypted with PASSWORD (empty: none)
#   alpha.zip  a.txt "alpha" and b.txt, "0123456789" 100 times
#   make-fixtures.sh CXZIP PASSWORD OUT
set -euo pipefail
cxzip=$1 password=$2 out=$3
if [ ! -x "$cxzip" ]; then
    echo "make-fixtures: $cxzip is not built (build the native tree first)" >&2
    exit 1
fi
export TZ=UTC
rm -rf "$out"
mkdir -p "$out"
work="$out/sources"

archive() {  # NAME [CXZIP-OPTIONS...]: packs $work/NAME into $out/NAME
    local name=$1
    shift
    find "$work/$name" -type f -exec touch -d '2024-07-15 12:00:00' {} +
    "$cxzip" -0 "$@" "$out/$name" "$work/$name" >/dev/null
}
repeat() {  # COUNT CHARACTER
    head -c "$1" /dev/zero | tr '\0' "$2"
}

mkdir -p "$work/a.zip" "$work/umlaut.zip" "$work/two.zip" "$work/setup.cx/program" "$work/alpha.zip"
repeat 30000 a > "$work/a.zip/a.txt"
printf umlaut > "$work/umlaut.zip/über.txt"
printf one > "$work/two.zip/one.txt"
repeat 100000 t > "$work/two.zip/two.bin"
printf 'main program' > "$work/setup.cx/program/corvex32.ex_"
repeat 50000 r > "$work/setup.cx/readme.txt"
printf alpha > "$work/alpha.zip/a.txt"
for n in $(seq 100); do printf 0123456789; done > "$work/alpha.zip/b.txt"

archive a.zip
archive umlaut.zip
archive two.zip
if [ -n "$password" ]; then
    archive setup.cx -P "$password"
else
    archive setup.cx
fi
archive alpha.zip
rm -rf "$work"
