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
# dated NAME START END: a code-signing certificate valid from START to END only (openssl
# ca, the one way openssl 3.0 sets both dates).
dated() {
    local name=$1 ca="$keys/ca-$1"
    mkdir -p "$ca"
    : > "$ca/index.txt"
    echo 01 > "$ca/serial"
    printf '%s\n' '[ca]' 'default_ca = c' '[c]' "database = $ca/index.txt" "new_certs_dir = $ca" \
        'default_md = sha256' 'policy = p' "serial = $ca/serial" 'x509_extensions = x' \
        '[p]' 'commonName = supplied' '[x]' 'extendedKeyUsage = codeSigning' > "$ca/ca.cnf"
    openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Corvex Test $name" \
        -keyout "$keys/$name.key" -out "$ca/request.csr" 2>/dev/null &&
    openssl ca -batch -notext -config "$ca/ca.cnf" -selfsign -keyfile "$keys/$name.key" \
        -in "$ca/request.csr" -startdate "$2" -enddate "$3" -out "$keys/$name.pem" 2>/dev/null ||
        fail "openssl made no $name"
}
dated expired 20200101000000Z 20200201000000Z
dated future 20990101000000Z 20990201000000Z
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
    "an expired certificate|--sign-cert $keys/expired.pem --sign-key $keys/expired.key|--sign-cert $keys/expired.pem: the certificate has expired" \
    "a certificate not yet valid|--sign-cert $keys/future.pem --sign-key $keys/future.key|--sign-cert $keys/future.pem: the certificate is not valid before 2099-01-01 00:00:00 UTC" \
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

# --- Nothing of a vendor's is harmed ---------------------------------------------------
# snapshot FOLDER: every entry below it with its kind, size, mode, time and content.
snapshot() {
    (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort &&
     find . -type f -exec sha256sum {} + | sort -k 2)
}
# unharmed WHAT FOLDER [OPTIONS...] -- PRODUCT DOCS MEDIUM EXPECTED: refused with EXPECTED
# named, FOLDER as it was byte for byte, no work folder left anywhere.
unharmed() {
    local what=$1 folder=$2
    shift 2
    local args=()
    while [ "$1" != -- ]; do args+=("$1"); shift; done
    shift
    local before status=0
    before=$(snapshot "$folder")
    CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" "${args[@]}" "$1" "$2" "$3" \
        >/dev/null 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit code $status, not 1"
    grep -qF -- "$4" "$scratch/err" || fail "$what: no \"$4\" in: $(cat "$scratch/err")"
    [ "$(snapshot "$folder")" = "$before" ] || fail "$what: $folder changed"
    [ -z "$(find "$scratch" -name '.make-medium.*' -print -quit)" ] || fail "$what: a work folder was left"
}
earlier() {  # FOLDER: an earlier medium there
    rm -rf "$1"
    SOURCE_DATE_EPOCH=1600000000 make_ok "$1"
}
fresh
v="$scratch/vendor"
rm -rf "$v"
mkdir -p "$v/stray/src"
printf 'my thesis' > "$v/stray/thesis.doc"
printf 'int main;' > "$v/stray/src/main.c"
printf 'not a medium' > "$v/stray/setup.cx"
unharmed "a folder with a stray setup.cx" "$v/stray" -- "$scratch/product" "$scratch/docs" "$v/stray" \
    "holds src/ thesis.doc, which no medium holds: it is left as it is"
earlier "$v/kept"
printf 'intern' > "$v/kept/NOTES-intern.txt"
mkdir "$v/kept/signing-logs" && printf 'log' > "$v/kept/signing-logs/1.log"
unharmed "an earlier medium with the vendor's files" "$v/kept" -- "$scratch/product" "$scratch/docs" "$v/kept" \
    "holds NOTES-intern.txt signing-logs/, which no medium holds"
earlier "$v/inner"
cp -r "$scratch/product" "$v/inner/product"
unharmed "the product folder inside the earlier medium" "$v/inner" -- "$v/inner/product" "$scratch/docs" "$v/inner" \
    "the product folder $v/inner/product lies in the medium folder $v/inner"
earlier "$v/half"
rm "$v/half/ORDER.TXT" "$v/half/SETUP.EXE"
unharmed "half an earlier medium" "$v/half" -- "$scratch/product" "$scratch/docs" "$v/half" \
    "is no earlier medium, it lacks SETUP.EXE ORDER.TXT"
unharmed "the docs inside the medium folder" "$scratch/docs" -- "$scratch/product" "$scratch/docs" "$scratch/docs/medium" \
    "the medium folder $scratch/docs/medium lies in the documentation folder $scratch/docs"
unharmed "the medium inside the product" "$scratch/product" -- "$scratch/product" "$scratch/docs" "$scratch/product/medium" \
    "the medium folder $scratch/product/medium lies in the product folder $scratch/product"
unharmed "an image inside the product" "$scratch/product" --iso "$scratch/product/corvex.iso" -- \
    "$scratch/product" "$scratch/docs" "$scratch/medium" "lies in the product folder $scratch/product"
printf 'precious' > "$v/notes.txt"
unharmed "an image file that is no image" "$v" --iso "$v/notes.txt" -- \
    "$scratch/product" "$scratch/docs" "$scratch/medium" "--iso $v/notes.txt exists and is no ISO 9660 image"
unharmed "a manifest file that is none" "$v" --list "$v/notes.txt" -- \
    "$scratch/product" "$scratch/docs" "$scratch/medium" "--list $v/notes.txt exists and is no manifest"
# An earlier medium that is its nine files alone is replaced whole, its folder kept.
earlier "$v/again"
SOURCE_DATE_EPOCH=1700000000 make_ok "$v/again"
[ "$(stat -c %Y "$v/again/SETUP.EXE")" = 1700000000 ] || fail "an earlier medium was not replaced"
[ "$(ls "$v" | grep -c '^\.make-medium')" = 0 ] || fail "the replacement left its work folder"

# A mount point as the medium folder keeps its folder and gets the nine new files; too
# little space on it, on a new medium's file system or on the image's is refused before
# anything is made; cxzip names the system's reason when a write fails after all.
mounts=()
release_mounts() {
    local m
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; done
    mounts=()
}
trap release_mounts EXIT
mounted() {  # FOLDER SIZE: a tmpfs of SIZE there, or false
    mkdir -p "$1"
    mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null || return 1
    mounts+=("$1")
}
if [ "$(id -u)" != 0 ] || ! mounted "$v/mount" 8m; then
    echo "skipped: the mount-point and full-disk cases need root and tmpfs (mount -t tmpfs)"
else
    SOURCE_DATE_EPOCH=1600000000 make_ok "$v/mount"
    SOURCE_DATE_EPOCH=1700000000 make_ok "$v/mount"
    mountpoint -q "$v/mount" || fail "the mount point is gone"
    [ "$(stat -c %Y "$v/mount/setup.cx")" = 1700000000 ] && [ "$(ls -A "$v/mount" | wc -l)" = 9 ] ||
        fail "the medium on the mount point was not replaced whole: $(ls -A "$v/mount")"
    mounted "$v/small" 64k || fail "no second tmpfs"
    head -c 200000 /dev/urandom > "$scratch/product/data/NOISE.BIN"
    unharmed "a new medium on a full file system" "$v/small" -- "$scratch/product" "$scratch/docs" "$v/small/medium" \
        "$v/small has"
    unharmed "an image on a full file system" "$v/mount" --iso "$v/small/corvex.iso" -- \
        "$scratch/product" "$scratch/docs" "$v/mount" "the image needs up to"
    rm -rf "$scratch/cxzip-out"
    mkdir "$scratch/cxzip-out"
    status=0
    "$native/tools/cxzip/cxzip" "$v/small/setup.cx" "$scratch/product" 2>"$scratch/err" || status=$?
    [ $status -eq 1 ] && grep -qF "cxzip: cannot write $v/small/setup.cx: No space left on device" "$scratch/err" ||
        fail "cxzip on a full file system: exit code $status: $(cat "$scratch/err")"
    [ ! -e "$v/small/setup.cx" ] || fail "cxzip left a part of its archive on the full file system"
    rm -f "$scratch/product/data/NOISE.BIN"
    release_mounts
fi

# TERM ends make-medium and its cxzip (a stand-in that records how it was called and
# waits): nothing runs, nothing is left. The archive password reaches cxzip through a
# pipe, never as an argument.
standin="$scratch/cxzip-standin"
cat > "$standin" <<STANDIN
#!/usr/bin/env bash
case " \$* " in *" --check "*) exec "$native/tools/cxzip/cxzip" "\$@" ;; esac
printf '%s\n' "\$@" > "$scratch/standin.args"
while [ \$# -gt 0 ]; do [ "\$1" = -p ] && cat "\$2" > "$scratch/standin.password"; shift; done
echo \$\$ > "$scratch/standin.pid"
exec sleep 60
STANDIN
chmod +x "$standin"
fresh
rm -f "$scratch/standin."*
CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" --cxzip "$standin" "$scratch/product" "$scratch/docs" \
    "$scratch/medium" >/dev/null 2>"$scratch/err" &
maker=$!
for _ in $(seq 100); do [ -s "$scratch/standin.pid" ] && break; sleep 0.1; done
kill -TERM $maker
status=0
wait $maker || status=$?
[ $status -eq 143 ] && grep -qF "stopped by SIGTERM: no medium made" "$scratch/err" ||
    fail "TERM: exit code $status: $(cat "$scratch/err")"
if [ -s "$scratch/standin.pid" ]; then
    ! kill -0 "$(cat "$scratch/standin.pid")" 2>/dev/null || { fail "TERM left cxzip running"; kill "$(cat "$scratch/standin.pid")"; }
else
    fail "TERM: the stand-in cxzip never ran"
fi
[ ! -e "$scratch/medium" ] && [ -z "$(ls -A "$scratch" | grep '^\.make-medium')" ] || fail "TERM left a medium or its work folder"
[ "$(cat "$scratch/standin.password" 2>/dev/null)" = 'Vendor Secret 7' ] || fail "cxzip did not get the password through its pipe"
! grep -qF 'Vendor Secret 7' "$scratch/standin.args" 2>/dev/null || fail "the password stood on cxzip's command line"

# --- Every medium installs whole --------------------------------------------------------
# One product with every kind of name the setup cannot install: each file is named with
# its rule, one line each, all in one run, and nothing is made. Hidden files are left out.
fresh
p="$scratch/product"
mkdir -p "$p/a" "$p/b" "$p/.git/objects"
bad=(
    'a:b.txt => its name holds ":", which Windows does not allow'
    'what?.txt => its name holds "?", which Windows does not allow'
    'pipe|.txt => its name holds "|", which Windows does not allow'
    'nul.txt => its name is that of a Windows device (nul)'
    'CON => its name is that of a Windows device (CON)'
    'LPT1.DOC => its name is that of a Windows device (LPT1)'
    'dot. => its name ends with a dot, which Windows drops'
    'blank  => its name ends with a blank, which Windows drops'
    'back\slash => its name holds a backslash, which Windows takes for a folder separator'
    'Readme.txt => Windows takes its name Readme.txt for that of README.TXT'
    'README.TXT => is named like the documentation file README.TXT'
    'order.txt => is named like the documentation file ORDER.TXT'
    'cxshlstb.dll => is named like CXSHLSTB.DLL, which the setup writes itself'
    'a/SAME.TXT => installs as SAME.TXT, as b/SAME.TXT does: the setup puts every file into one folder'
    'b/SAME.TXT => installs as SAME.TXT, as a/SAME.TXT does'
    'a/CORVEX32.EX_ => installs as CORVEX32.EX_, as CORVEX32.EXE does'
    'THIRTEEN.CHAR => its name has 13 characters, more than the 12 a product file'"'"'s name may have'
    'Größe│.txt => its name holds "│", which code page 1252, in which the setup creates the file, lacks'
    'link.txt => is a symbolic link (to CXTIPS.TXT): put the file itself there'
    'dangling => is a symbolic link (to nowhere, which does not exist)'
    'huge.bin => has 4294967296 bytes, more than the 4294967295 an entry of setup.cx can hold'
)
for row in "${bad[@]}"; do
    name=${row%% => *}
    case $name in
    link.txt) ln -s CXTIPS.TXT "$p/$name" ;;
    dangling) ln -s nowhere "$p/$name" ;;
    huge.bin) truncate -s 4294967296 "$p/$name" ;;
    *) printf 'x' > "$p/$name" ;;
    esac
done
printf 'x' > "$p/.git/objects/1" && printf 'x' > "$p/.DS_Store"
refused "a product of names the setup cannot install" "no medium made"
for row in "${bad[@]}"; do
    grep -qF -- "the product file $p/${row%% => *}: ${row#* => }" "$scratch/err" ||
        grep -F -- "the product file $p/${row%% => *}: " "$scratch/err" | grep -qF -- "${row#* => }" ||
        fail "bad names: ${row%% => *} not refused with \"${row#* => }\""
done
lines=$(grep -c "^make-medium: the product file" "$scratch/err")
[ "$lines" = "$(( ${#bad[@]} + 1 ))" ] || fail "bad names: $lines lines, not one for each of the $(( ${#bad[@]} + 1 )) files (CORVEX32.EXE's among them)"
! grep -q '\.git\|\.DS_Store' "$scratch/err" || fail "bad names: a hidden file was judged"

# Hidden files are left out and named in the summary; the summary tells the rest.
fresh
mkdir -p "$scratch/product/.git/objects"
printf 'x' > "$scratch/product/.git/objects/1" && printf 'x' > "$scratch/product/.git/HEAD"
printf 'x' > "$scratch/product/.DS_Store"
SOURCE_DATE_EPOCH=1700000000 CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" --iso "$scratch/one.iso" \
    --list "$scratch/manifest.txt" "$scratch/product" "$scratch/docs" "$scratch/medium" >"$scratch/out" 2>"$scratch/err" ||
    fail "hidden files: exit code $?: $(cat "$scratch/err")"
summary=$(cat "$scratch/out")
for text in "3 files, 24 product bytes; setup.cx $(stat -c %s "$scratch/medium/setup.cx") bytes" \
            "image $scratch/one.iso: $(stat -c %s "$scratch/one.iso") bytes" "medium time 2023-11-14 22:13:20 UTC" \
            "SETUP.EXE unsigned" "left out, hidden: .DS_Store (1 file(s)) .git/ (2 file(s))"; do
    grep -qF -- "$text" <<<"$summary" || fail "the summary says nothing of \"$text\": $summary"
done
[ "$(stat -c %a "$scratch/one.iso")" = "$(printf '%o' $((0666 & ~0$(umask))))" ] ||
    fail "the image has the mode $(stat -c %a "$scratch/one.iso"), not a new file's"
listing=$("$cxunzip" -t -c -v -P 'Vendor Secret 7' "$scratch/medium/setup.cx" 2>&1)
! grep -q 'DS_Store\|\.git' <<<"$listing" || fail "hidden files went into setup.cx: $listing"
# The manifest: each entry as installed, with its size and the CRC-32 the engine finds.
crc_of() { printf '%s\n' "$listing" | awk -F'\t' -v n="$1" '$1 == n { print $3 }'; }
expected=$(printf '# name\tbytes\tCRC-32\tproduct file\nCORVEX32.EXE\t16\t%s\tCORVEX32.EXE\nCXTIPS.TXT\t4\t%s\tCXTIPS.TXT\nCXDATA.BIN\t4\t%s\tdata/CXDATA.BIN' \
           "$(crc_of CORVEX32.EX_)" "$(crc_of CXTIPS.TXT)" "$(crc_of data/CXDATA.BIN)")
[ "$(cat "$scratch/manifest.txt")" = "$expected" ] || fail "--list: $(cat "$scratch/manifest.txt") is not $expected"
# --check: the same checks and manifest, nothing made.
rm -rf "$scratch/medium"
status=0
CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" --check "$scratch/product" "$scratch/docs" "$scratch/medium" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
[ $status -eq 0 ] && [ "$(cat "$scratch/out")" = "$expected" ] && grep -qF "nothing made" "$scratch/err" ||
    fail "--check: exit code $status: $(cat "$scratch/out" "$scratch/err")"
[ ! -e "$scratch/medium" ] && [ -z "$(ls -A "$scratch" | grep '^\.make-medium')" ] || fail "--check made something"
rm -f "$scratch/one.iso" "$scratch/manifest.txt"

# --verify: a whole medium passes; a damaged entry, a stamp and a stray file are named.
fresh
make_ok "$scratch/medium"
CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" --verify "$scratch/medium" >"$scratch/out" 2>&1 &&
    grep -qF "3 entries of setup.cx against their CRC-32" "$scratch/out" ||
    fail "--verify of a whole medium: $(cat "$scratch/out")"
python3 - "$scratch/medium/setup.cx" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[60] ^= 0xff  # inside the first entry's data
open(sys.argv[1], "wb").write(data)
PY
touch -d '2001-01-01' "$scratch/medium/ORDER.TXT"
printf 'x' > "$scratch/medium/extra.txt"
status=0
CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" --verify "$scratch/medium" >/dev/null 2>"$scratch/err" || status=$?
for text in "setup.cx does not test whole" "ORDER.TXT does not carry SETUP.EXE's time stamp" "holds extra.txt" "is no whole medium (3 fault(s))"; do
    [ $status -eq 1 ] && grep -qF -- "$text" "$scratch/err" || fail "--verify of a damaged medium: exit $status, no \"$text\" in $(cat "$scratch/err")"
done

# --medium-time: every entry carries the medium's time as a UTC clock time, whatever the
# files' own times and the time zone: a fresh checkout elsewhere makes the same setup.cx.
fresh
touch -d '2020-05-05 05:05:05' "$scratch/product/CXTIPS.TXT"
SOURCE_DATE_EPOCH=1700000000 TZ=UTC make_ok "$scratch/one" --medium-time
touch -d '2024-01-01 01:01:01' "$scratch/product/CXTIPS.TXT"
SOURCE_DATE_EPOCH=1700000000 TZ=America/New_York make_ok "$scratch/two" --medium-time
cmp -s "$scratch/one/setup.cx" "$scratch/two/setup.cx" || fail "--medium-time: two time zones made two setup.cx"
times=$(entry_times "$scratch/one/setup.cx" | cut -d' ' -f2- | sort -u)
[ "$times" = "2023-11-14 22:13:20" ] || fail "--medium-time: the entries carry $times"
grep -qF -- "--medium-time" <<<"$help" && grep -- "--medium-time" <<<"$help" | grep -qF SOURCE_DATE_EPOCH ||
    fail "--help names no SOURCE_DATE_EPOCH on the --medium-time line"
rm -rf "$scratch/one" "$scratch/two"

# Progress: plain lines where the output is no terminal, one updating line on a terminal.
fresh
CXZIP_PROGRESS_SECONDS=0 make_ok "$scratch/medium"
grep -q '^cxzip: [0-9]* of 3 files, 0 of 0 MB' "$scratch/err" && ! grep -q $'\r' "$scratch/err" ||
    fail "progress without a terminal: $(cat -A "$scratch/err")"
if command -v script >/dev/null 2>&1; then
    rm -rf "$scratch/medium"
    CX_MEDIUM_BUILD="$tree" script -qec "'$root/scripts/make-medium' '$scratch/product' '$scratch/docs' '$scratch/medium'" /dev/null \
        >"$scratch/tty" 2>&1 </dev/null
    grep -q $'\rcxzip: 3 files' "$scratch/tty" || fail "progress on a terminal: $(cat -A "$scratch/tty")"
fi

[ $failures -eq 0 ] && echo "make-medium: all cases passed"
exit $((failures > 0))
