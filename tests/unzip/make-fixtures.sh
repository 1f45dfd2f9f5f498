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
#   dev-N.zip  0before.txt "b", then the N-th name of the device table below
#   near.zip   names that only look like devices
#   root.zip   names with a leading '\' and '/'
#   j.zip, k.zip, l.zip  names with double-byte characters of code page 932 whose trail
#              byte is 0x5C: 表 95 5C, 十 8F 5C, ソ 83 5C
#   lone.zip   aaa.txt "a", then "x" and a lone lead byte 0x81 of code page 932
#   zero.zip   aaa.txt "a", then "x", the lead byte 0x81, a zero byte and "bbb"
# Names a file system of this machine cannot hold are written as placeholders of the same
# length and then put into the archive's headers (the CRCs cover the data, not the names).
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

# The device table of win_engine_test.cpp, in its order.
devices=(NUL nul.txt AUX COM1 CON LPT1.dat dir/Lpt9.x.y 'CONIN$' 'conout$.txt' 'prn .txt'
         'a.txt:hidden' 'nul\a.txt' dir/com2.txt/b.txt 'COM¹' 'lpt².txt')
for i in "${!devices[@]}"; do
    name=${devices[$i]}
    mkdir -p "$work/dev-$i.zip/$(dirname "$name")"
    printf b > "$work/dev-$i.zip/0before.txt"
    printf 'to a device' > "$work/dev-$i.zip/$name"
    archive "dev-$i.zip"
done
mkdir -p "$work/near.zip/con/aux"
for pair in console.txt:1 COM10:2 nul_:3 x.nul:4 con/aux/last.txt:5; do
    printf %s "${pair#*:}" > "$work/near.zip/${pair%%:*}"
done
archive near.zip

# Placeholders: "H1" 表, "J1" 十, "S1" ソ, "Xc" "/c", "zz" "x" and a lone lead byte, "zy0"
# "x", that lead byte and a zero byte.
rename() {  # ARCHIVE: the placeholders in every local and central header's name
    python3 - "$1" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
pairs = [(b'H1', b'\x95\x5c'), (b'J1', b'\x8f\x5c'), (b'S1', b'\x83\x5c'), (b'Xc', b'/c'), (b'zz', b'x\x81'), (b'zy0', b'x\x81\x00')]
def fix(start, length):
    name = bytes(data[start:start + length])
    for old, new in pairs:
        name = name.replace(old, new)
    data[start:start + length] = name
at = 0
while True:
    local, central = data.find(b'PK\x03\x04', at), data.find(b'PK\x01\x02', at)
    found = [p for p in (local, central) if p >= 0]
    if not found:
        break
    at = min(found)
    if at == local:
        fix(at + 30, struct.unpack_from('<H', data, at + 26)[0])
    else:
        fix(at + 46, struct.unpack_from('<H', data, at + 28)[0])
    at += 4
open(path, 'wb').write(data)
PY
}
mkdir -p "$work/root.zip"
printf r > "$work/root.zip/\\cxunzip-root-probe.txt"
printf s > "$work/root.zip/Xcxunzip-root-probe2.txt"
mkdir -p "$work/j.zip/dir" "$work/k.zip/dir" "$work/l.zip"
printf hyo > "$work/j.zip/H1.txt"
printf juu > "$work/j.zip/J1.txt"
printf so > "$work/j.zip/S1"
printf 'a folder entry' > "$work/j.zip/H1\\"
printf 'last component' > "$work/j.zip/dir/H1"
printf 'in hyo' > "$work/k.zip/H1\\a.txt"
printf 'in dir' > "$work/k.zip/dir/J1.txt"
printf listed > "$work/l.zip/H1.txt"
printf 'not listed' > "$work/l.zip/J1.txt"
mkdir -p "$work/lone.zip"
printf a > "$work/lone.zip/aaa.txt"
printf 'cut inside a character' > "$work/lone.zip/zz"
mkdir -p "$work/zero.zip"
printf a > "$work/zero.zip/aaa.txt"
printf 'a zero byte inside the name' > "$work/zero.zip/zy0bbb"
for name in root.zip j.zip k.zip l.zip lone.zip zero.zip; do
    archive "$name"
    rename "$out/$name"
done
rm -rf "$work"
