#!/usr/bin/env bash
# Makes the media of the work-phase scenarios, each a folder with the work-phase runner as
# SETUP.EXE, a setup.cx made by cxzip and the documentation files stamped with the
# runner's own time, as on a real medium:
#   sample   the sample product with the stand-in main program as CORVEX32.EX_
#   large    the same and MEDIA.PAK, 24 MiB that do not compress, extracted last
#   damaged  the sample's setup.cx cut off in the middle of its largest entry's data
#   flipped  the sample's setup.cx with one byte flipped in the middle of CORVEX32.EX_'s data
#   resigned the sample's setup.cx with one bit flipped in CXDATA.BIN's local header
#            signature (PK 3 4 read as PK 2 4)
#   make-media.sh RUNNER STANDIN CXZIP PASSWORD SOURCE-ROOT OUT
set -euo pipefail
runner=$1 standin=$2 cxzip=$3 password=$4 root=$5 out=$6

if [ ! -x "$cxzip" ]; then
    echo "make-media: $cxzip is not built (build the native tree first)" >&2
    exit 1
fi
rm -rf "$out"
mkdir -p "$out/product"
cp -r "$root/sample/product/." "$out/product/"
cp "$standin" "$out/product/CORVEX32.EX_"

args=()
[ -n "$password" ] && args+=(-P "$password")

medium() {  # NAME PRODUCT-FOLDER
    local dir="$out/$1"
    mkdir -p "$dir"
    cp "$runner" "$dir/SETUP.EXE"
    for f in "$root"/sample/docs/*; do
        cp "$f" "$dir/"
        touch -r "$dir/SETUP.EXE" "$dir/$(basename "$f")"
    done
    "$cxzip" "${args[@]}" "$dir/setup.cx" "$2" >/dev/null
}

medium sample "$out/product"

mkdir -p "$out/large-product"
cp -r "$out/product/." "$out/large-product/"
python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(7).randbytes(24 << 20))' \
    > "$out/large-product/MEDIA.PAK"
medium large "$out/large-product"

medium damaged "$out/product"
# Walk the local headers (signature, 30 bytes, name, extra, data) to the largest entry
# and cut the archive in the middle of its data.
python3 - "$out/damaged/setup.cx" <<'PY'
import struct, sys
path = sys.argv[1]
data = open(path, 'rb').read()
at, best = 0, None
while data[at:at + 4] == b'PK\x03\x04':
    flags, = struct.unpack_from('<H', data, at + 6)
    size, = struct.unpack_from('<I', data, at + 18)
    name_length, extra_length = struct.unpack_from('<HH', data, at + 26)
    start = at + 30 + name_length + extra_length
    if best is None or size > best[1]:
        best = (start, size)
    at = start + size + (16 if flags & 8 else 0)
open(path, 'r+b').truncate(best[0] + best[1] // 2)
PY

# Changes one bit of a file's entry in setup.cx, walking its local headers to the entry:
#   flip_bit SETUP-CX NAME data    the byte in the middle of the entry's data (0x10)
#   flip_bit SETUP-CX NAME header  the local header's signature (0x01 of its third byte)
flip_bit() {
    python3 - "$@" <<'PY'
import struct, sys
path, wanted, where = sys.argv[1:4]
data = bytearray(open(path, 'rb').read())
at = 0
while data[at:at + 4] == b'PK\x03\x04':
    flags, = struct.unpack_from('<H', data, at + 6)
    size, = struct.unpack_from('<I', data, at + 18)
    name_length, extra_length = struct.unpack_from('<HH', data, at + 26)
    name = bytes(data[at + 30:at + 30 + name_length]).decode('latin-1')
    start = at + 30 + name_length + extra_length
    if name.replace('\\', '/').split('/')[-1].upper() == wanted:
        if where == 'data':
            data[start + size // 2] ^= 0x10
        else:
            data[at + 2] ^= 0x01
        open(path, 'wb').write(data)
        sys.exit(0)
    at = start + size + (16 if flags & 8 else 0)
sys.exit('make-media: no ' + wanted + ' in ' + path)
PY
}

medium flipped "$out/product"
flip_bit "$out/flipped/setup.cx" CORVEX32.EX_ data
medium resigned "$out/product"
flip_bit "$out/resigned/setup.cx" CXDATA.BIN header
