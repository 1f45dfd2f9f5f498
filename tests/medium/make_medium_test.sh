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

# refused WHAT EXPECTED-TEXT...: make-medium ends with 1, names each fault, makes nothing.
refused() {
    local what=$1
    shift
    local status=0
    CX_MEDIUM_BUILD="$tree" "$root/scripts/make-medium" "$scratch/product" "$scratch/docs" \
        "$scratch/medium" 2>"$scratch/err" >/dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit code $status, not 1"
    for text in "$@"; do
        grep -qF -- "$text" "$scratch/err" || fail "$what: no \"$text\" in: $(cat "$scratch/err")"
    done
    [ ! -e "$scratch/medium" ] || fail "$what: a medium was made"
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

[ $failures -eq 0 ] && echo "make-medium: all cases passed"
exit $((failures > 0))
