#!/usr/bin/env bash
# Prepares the install scenarios: media with the real SETUP.EXE (see make-media.sh of the
# work phase), and drives of the Wine prefix that the scenarios use:
#   W:  corvex.exe in its root, in sub\ and in folders of 243 and 244 characters (with
#       "W:\" before them 246 and 247: the longest folder text accepted, and one more)
#   R:  a file system of 64 KiB that fills up during extraction (only as root: a tmpfs)
#   S:  one of 4 KiB, which no stub library fits (only as root)
#   T:  one that takes the product of the medium "bigdocs" but not its 2 MiB README.TXT
#       (only as root)
#   V:  an empty drive, whose root a scenario installs into
#   prepare.sh SETUP STANDIN CXZIP PASSWORD SOURCE-ROOT OUT
set -euo pipefail
setup=$1 standin=$2 cxzip=$3 password=$4 root=$5 out=$6
bash "$root/tests/workphase/make-media.sh" "$setup" "$standin" "$cxzip" "$password" "$root" "$out/media"

# The medium "bigdocs": the main program alone in setup.cx, and a README.TXT of 2 MiB.
big="$out/media/bigdocs"
mkdir -p "$big" "$out/bigdocs-product"
cp "$standin" "$out/bigdocs-product/CORVEX32.EX_"
cp "$setup" "$big/SETUP.EXE"
for f in "$root"/sample/docs/*; do cp "$f" "$big/"; done
head -c $((2 << 20)) /dev/zero | tr '\0' 'x' > "$big/README.TXT"
for f in "$big"/*; do touch -r "$big/SETUP.EXE" "$f"; done
args=()
[ -n "$password" ] && args+=(-P "$password")
"$cxzip" "${args[@]}" "$big/setup.cx" "$out/bigdocs-product" >/dev/null

drives="$out/drives"
for mount in "$drives"/r "$drives"/s "$drives"/t; do
    mountpoint -q "$mount" 2>/dev/null && umount -l "$mount" || true
done
rm -rf "$drives"
long243=$(printf 'b%.0s' $(seq 243))
mkdir -p "$drives/w/sub" "$drives/w/$long243" "$drives/w/${long243}b" "$drives/r" "$drives/s" \
         "$drives/t" "$drives/v"
for dir in "$drives/w" "$drives/w/sub" "$drives/w/$long243" "$drives/w/${long243}b"; do
    cp "$standin" "$dir/corvex.exe"
done
# Full drives need a mount: as root a tmpfs, elsewhere the scenarios skip with this reason.
rm -f "$out/small-drives.txt"
room=$(( ($(stat -c %s "$standin") / 4096 + 1) * 4 + 64 ))k  # the program, the stub, slack
if mount -t tmpfs -o size=64k tmpfs "$drives/r" 2>/dev/null &&
   mount -t tmpfs -o size=4k tmpfs "$drives/s" 2>/dev/null &&
   mount -t tmpfs -o "size=$room" tmpfs "$drives/t" 2>/dev/null; then
    echo "mounted" > "$out/small-drives.txt"
else
    echo "no tmpfs could be mounted here (needs root)" > "$out/small-drives.txt"
fi
devices="${WINEPREFIX:?}/dosdevices"
for letter in r s t v w; do
    rm -f "$devices/$letter:"
    ln -s "$drives/$letter" "$devices/$letter:"
done
