#!/usr/bin/env bash
# scripts/make-medium on folders made here and a stand-in Windows tree (a CMakeCache.txt
# with a password and this native tree, and a SETUP.EXE of known bytes): each bad folder
# is refused with its fault named and no medium; a good run makes the medium, whose
# setup.cx holds the product with CORVEX32.EXE as CORVEX32.EX_, encrypted.
#   make_medium_test.sh SOURCE-ROOT NATIVE-TREE CXUNZIP SCRATCH
set -uo pipefail
export LC_ALL=C  # the listings below are compared in byte order
root=$1 native=$2 cxunzip=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

tree="$scratch/win"
mkdir -p "$tree/setup"
printf 'MZ stand-in SETUP.EXE' > "$tree/setup/SETUP.EXE"
touch -d '2026-03-01 10:00:00' "$tree/setup/SETUP.EXE"
cat > "$tree/CMakeCache.txt" <<CACHE
CMAKE_TOOLCHAIN_FILE:FILEPATH=$root/cmake/mingw-i686.cmake
CX_ARCHIVE_PASSWORD:STRING=Vendor Secret 7
CX_NATIVE_BUILD_DIR:PATH=$native
CACHE

# A product and the seven documentation files, fresh for each case.
fresh() {
    rm -rf "$scratch/product" "$scratch/docs" "$scratch/medium"
    mkdir -p "$scratch/product/data" "$scratch/docs"
    printf 'the main program' > "$scratch/product/CORVEX32.EXE"
    printf 'tips' > "$scratch/product/CXTIPS.TXT"
    printf 'data' > "$scratch/product/data/CXDATA.BIN"
    cp "$root"/sample/docs/* "$scratch/docs/"
}

# refused WHAT EXPECTED-TEXT...: make-medium, with the options in `options`, ends with 1,
# names each fault, makes nothing.
options=()
refused() {
    local what=$1
    shift
    local status=0
    CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" "${options[@]}" "$scratch/product" \
        "$scratch/docs" "$scratch/medium" 2>"$scratch/err" >/dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit code $status, not 1"
    for text in "$@"; do
        grep -qF -- "$text" "$scratch/err" || fail "$what: no \"$text\" in: $(cat "$scratch/err")"
    done
    [ ! -e "$scratch/medium" ] || fail "$what: a medium was made"
    [ -z "$(ls -A "$scratch" | grep '^\.make-medium')" ] || fail "$what: a work folder was left"
}

fresh
rm "$scratch/product/CORVEX32.EXE"
refused "no main program" "holds no CORVEX32.EXE"

fresh
rm "$scratch/docs/ORDER.TXT"
refused "a documentation file missing" "has no ORDER.TXT"

fresh
printf 'notes' > "$scratch/docs/NOTES.TXT"
refused "an extra documentation file" "holds NOTES.TXT, which is none of the seven"

fresh
mv "$scratch/docs/README.TXT" "$scratch/docs/readme.txt"
rm "$scratch/product/CORVEX32.EXE"
refused "three faults at once" "has no README.TXT" "holds readme.txt" "holds no CORVEX32.EXE" "3 fault(s)"

fresh
rm "$tree/setup/SETUP.EXE"
refused "SETUP.EXE not built" "SETUP.EXE is not built"
printf 'MZ stand-in SETUP.EXE' > "$tree/setup/SETUP.EXE"
touch -d '2026-03-01 10:00:00' "$tree/setup/SETUP.EXE"

# A good run, the tree given on the command line.
fresh
status=0
"$root/scripts/make-medium" --build "$tree" "$scratch/product" "$scratch/docs" "$scratch/medium" \
    >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "good run: exit code $status: $(cat "$scratch/err")"
m="$scratch/medium"
expected="CORVEX.TXT FILE_ID.DIZ LICENSE.TXT ORDER.TXT README.TXT SETUP.EXE VENDOR.TXT WHATSNEW.TXT setup.cx"
[ "$(ls "$m" | sort | tr '\n' ' ')" = "$expected " ] || fail "good run: the medium holds $(ls "$m" | tr '\n' ' ')"
cmp -s "$tree/setup/SETUP.EXE" "$m/SETUP.EXE" || fail "good run: SETUP.EXE is not the tree's"
for name in README.TXT ORDER.TXT FILE_ID.DIZ; do
    cmp -s "$root/sample/docs/$name" "$m/$name" || fail "good run: $name differs"
    [ "$(stat -c %Y "$m/$name")" = "$(stat -c %Y "$m/SETUP.EXE")" ] || fail "good run: $name lacks SETUP.EXE's time"
done
listing=$("$cxunzip" -t -c -v -P 'Vendor Secret 7' "$m/setup.cx" 2>&1) || fail "good run: setup.cx does not test good: $listing"
names=$(printf '%s\n' "$listing" | cut -f1 | sort | tr '\n' ' ')
[ "$names" = "CORVEX32.EX_ CXTIPS.TXT data/CXDATA.BIN " ] || fail "good run: setup.cx lists $names"
"$cxunzip" -t -c -P 'another password' "$m/setup.cx" >/dev/null 2>&1 &&
    fail "good run: setup.cx is not encrypted with the tree's password"

# A folder that holds something else is not overwritten.
fresh
mkdir -p "$scratch/medium"
printf 'keep' > "$scratch/medium/mine.txt"
status=0
"$root/scripts/make-medium" --build "$tree" "$scratch/product" "$scratch/docs" "$scratch/medium" \
    >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && [ -f "$scratch/medium/mine.txt" ] || fail "a foreign folder was taken as the medium"

# --help says how to sign, make an image and what the time stamps are; a wrong option is
# named.
help=$("$root/scripts/make-medium" --help 2>&1) || fail "--help: exit code $?"
for text in --build --cxzip --sign-cert --sign-key --sign-timestamp --iso CX_SIGN_PASSWORD \
            SOURCE_DATE_EPOCH "last commit" "encryption header" "Joliet"; do
    grep -qF -- "$text" <<<"$help" || fail "--help says nothing of $text"
done
status=0
"$root/scripts/make-medium" --sign "$scratch/product" "$scratch/docs" "$scratch/medium" 2>"$scratch/err" || status=$?
[ $status -eq 2 ] && grep -qF "unknown option --sign" "$scratch/err" || fail "--sign: exit code $status: $(cat "$scratch/err")"

# The medium's time: SOURCE_DATE_EPOCH, else the last commit's; the product's files keep
# their own times in setup.cx; the same inputs give the same bytes and stamps twice.
make_ok() {  # MEDIUM-FOLDER [OPTIONS...]: a run that is to succeed
    local m=$1
    shift
    "$root/scripts/make-medium" --build "$tree" "$@" "$scratch/product" "$scratch/docs" "$m" \
        >/dev/null 2>"$scratch/err" || fail "make-medium $*: exit code $?: $(cat "$scratch/err")"
}
stamps() { (cd "$1" && stat -c '%n %Y' * .); }
entry_times() {  # ARCHIVE: each entry's name and stored MS-DOS time
    python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time)' "$1"
}
fresh
cp "$scratch/product/data/CXDATA.BIN" "$scratch/product/data/CXCOPY.BIN"
TZ=UTC touch -d '2025-06-01 12:34:56' "$scratch/product/CXTIPS.TXT"
TZ=UTC touch -d '2024-02-29 23:59:58' "$scratch/product/CORVEX32.EXE"
SOURCE_DATE_EPOCH=1700000000 TZ=UTC make_ok "$scratch/one"
sleep 1
SOURCE_DATE_EPOCH=1700000000 TZ=UTC make_ok "$scratch/two" --cxzip "$native/tools/cxzip/cxzip"
diff -r "$scratch/one" "$scratch/two" >/dev/null || fail "the same inputs made different media"
[ "$(stamps "$scratch/one")" = "$(stamps "$scratch/two")" ] || fail "the same inputs gave other time stamps"
for name in SETUP.EXE README.TXT ORDER.TXT setup.cx .; do
    [ "$(stat -c %Y "$scratch/one/$name")" = 1700000000 ] || fail "$name does not carry SOURCE_DATE_EPOCH's time"
done
times=$(entry_times "$scratch/one/setup.cx")
grep -qx 'CXTIPS.TXT 2025-06-01 12:34:56' <<<"$times" || fail "CXTIPS.TXT lost its own time: $times"
grep -qx 'CORVEX32.EX_ 2024-02-29 23:59:58' <<<"$times" || fail "CORVEX32.EX_ lost CORVEX32.EXE's time: $times"
# Two entries of the same content are encrypted each in its own way.
python3 - "$scratch/one/setup.cx" <<'PY' || fail "two entries of the same content have the same encrypted bytes"
import struct, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
raw = open(sys.argv[1], "rb").read()
def stored(name):
    info = archive.getinfo(name)
    length, extra = struct.unpack("<HH", raw[info.header_offset + 26:info.header_offset + 30])
    start = info.header_offset + 30 + length + extra
    return raw[start:start + info.compress_size]
sys.exit(stored("data/CXDATA.BIN") == stored("data/CXCOPY.BIN"))
PY
if commit=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    SOURCE_DATE_EPOCH= make_ok "$scratch/three"  # empty: not set
    [ "$(stat -c %Y "$scratch/three/SETUP.EXE")" = "$commit" ] || fail "SETUP.EXE does not carry the last commit's time"
fi
SOURCE_DATE_EPOCH=yesterday refused "a SOURCE_DATE_EPOCH that is no number" "SOURCE_DATE_EPOCH=yesterday is no time"
rm -rf "$scratch/one" "$scratch/two" "$scratch/three"

# Signing: a certificate and key made here. Each pair that does not fit is named.
keys="$scratch/keys"
mkdir -p "$keys"
certificate() {  # NAME [openssl req options...]: NAME.pem and its key NAME.key
    local name=$1
    shift
    openssl req -x509 -newkey rsa:2048 -days 2 -subj "/CN=Corvex Test $name" \
        -keyout "$keys/$name.key" -out "$keys/$name.pem" "$@" 2>/dev/null || fail "openssl made no $name"
}
certificate vendor -nodes -addext "extendedKeyUsage=codeSigning"
certificate other -nodes
certificate server -nodes -addext "extendedKeyUsage=serverAuth"
CX_SIGN_PASSWORD='right one' certificate locked -passout env:CX_SIGN_PASSWORD
fresh
v="$keys/vendor"
for case in \
    "a key of another pair|--sign-cert $v.pem --sign-key $keys/other.key|--sign-key $keys/other.key does not belong to --sign-cert $v.pem" \
    "a key given as the certificate|--sign-cert $v.key --sign-key $v.key|--sign-cert $v.key: no certificate in PEM form" \
    "a certificate given as the key|--sign-cert $v.pem --sign-key $v.pem|--sign-key $v.pem: no private key in PEM form" \
    "no certificate file|--sign-cert $keys/none.pem --sign-key $v.key|--sign-cert $keys/none.pem: no such readable file" \
    "a certificate for servers|--sign-cert $keys/server.pem --sign-key $keys/server.key|is not for signing code" \
    "a locked key without its password|--sign-cert $keys/locked.pem --sign-key $keys/locked.key|the key has a password; give it in CX_SIGN_PASSWORD" \
    "a certificate without its key|--sign-cert $v.pem|--sign-cert $v.pem needs --sign-key" \
    "a key without its certificate|--sign-key $v.key|--sign-key $v.key needs --sign-cert" \
    "a time-stamp server without signing|--sign-timestamp http://127.0.0.1:9/|needs --sign-cert and --sign-key" \
    "an image in a folder that does not exist|--iso $scratch/none/corvex.iso|--iso $scratch/none/corvex.iso: the folder $scratch/none does not exist" \
    "an image in the medium folder|--iso $scratch/medium/corvex.iso|--iso $scratch/medium/corvex.iso lies in the medium folder"; do
    IFS='|' read -r what given expected <<<"$case"
    read -ra options <<<"$given"
    refused "$what" "$expected"
done
options=(--sign-cert "$keys/locked.pem" --sign-key "$keys/locked.key")
CX_SIGN_PASSWORD='wrong one' refused "a locked key with a wrong password" "CX_SIGN_PASSWORD does not hold the key's password"
# The password is right, but the stand-in SETUP.EXE is no program osslsigncode can sign.
CX_SIGN_PASSWORD='right one' refused "a SETUP.EXE that cannot be signed" "osslsigncode could not sign $tree/setup/SETUP.EXE" "no medium made"
options=()

# An image, twice the same bytes.
fresh
SOURCE_DATE_EPOCH=1700000000 make_ok "$scratch/one" --iso "$scratch/one.iso"
sleep 1
SOURCE_DATE_EPOCH=1700000000 make_ok "$scratch/two" --iso "$scratch/two.iso"
[ -s "$scratch/one.iso" ] && cmp -s "$scratch/one.iso" "$scratch/two.iso" || fail "the same medium gave two different images"
[ "$(stat -c %Y "$scratch/one.iso")" = 1700000000 ] || fail "the image does not carry the medium's time"

[ $failures -eq 0 ] && echo "make-medium: all cases passed"
exit $((failures > 0))
