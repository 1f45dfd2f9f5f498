#!/usr/bin/env bash
# The ISO image of prepare.sh: its Joliet tree names the medium's nine files as the medium
# does, and the mounted image holds them byte for byte with their time stamps (ISO 9660
# keeps whole seconds, as the medium's stamps are).
#   image_test.sh OUT
set -uo pipefail
export LC_ALL=C
out=$1
medium="$out/media/signed"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

expected=$(ls "$medium" | sort | tr '\n' ' ')
[ "$expected" = "CORVEX.TXT FILE_ID.DIZ LICENSE.TXT ORDER.TXT README.TXT SETUP.EXE VENDOR.TXT WHATSNEW.TXT setup.cx " ] ||
    fail "the medium holds $expected"
joliet=$(xorriso -rockridge off -joliet on -indev "$out/media/corvex.iso" -find / -type f 2>/dev/null |
         sed "s|^'/||; s|'\$||" | sort | tr '\n' ' ')
[ "$joliet" = "$expected" ] || fail "the image's Joliet tree holds $joliet"
label=$(xorriso -indev "$out/media/corvex.iso" -pvd_info 2>/dev/null | sed -n "s/^Volume Id *: *//p")
[ "$label" = "CORVEX" ] || fail "the image's volume label is \"$label\""

state=$(cat "$out/cdrom-state.txt" 2>/dev/null)
if [ "$state" != mounted ]; then
    echo "the mounted image is not checked: $state"
else
    mountpoint -q "$out/cdrom" || fail "the image is not mounted at $out/cdrom"
    mounted=$(ls "$out/cdrom" | sort | tr '\n' ' ')
    [ "$mounted" = "$expected" ] || fail "the mounted image holds $mounted"
    for path in "$medium"/*; do
        name=$(basename "$path")
        cmp -s "$path" "$out/cdrom/$name" || fail "$name differs on the image"
        [ "$(stat -c %Y "$path")" = "$(stat -c %Y "$out/cdrom/$name")" ] || fail "$name has another time on the image"
    done
fi

[ $failures -eq 0 ] && echo "image: all checks passed"
exit $((failures > 0))
