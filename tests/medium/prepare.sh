#!/usr/bin/env bash
# Prepares the shipped-media scenarios: a test certificate and its password-protected key
# (made here, never kept in the sources), the sample product signed into the medium
# media/signed by make-medium with its ISO image media/corvex.iso, and the image mounted
# read-only with fuseiso on OUT/cdrom, the folder of the Wine prefix's CD-ROM drive D:
# (which scripts/wine-env.sh sets up before Wine's services start).
#   prepare.sh SOURCE-ROOT WINDOWS-TREE OUT
# release.sh undoes the mount; it also runs here first, after an earlier run that ended
# without it, and when this script fails half-way.
set -euo pipefail
root=$1 tree=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)

drive="${WINEPREFIX:?}/dosdevices/d:"
if [ "$(readlink "$drive" 2>/dev/null)" != "$out/cdrom" ]; then
    echo "prepare: the Wine prefix has no drive D: on $out/cdrom (cx_wine_start of scripts/wine-env.sh makes it)" >&2
    exit 1
fi
bash "$here/release.sh" "$out"
trap 'bash "$here/release.sh" "$out"' ERR

rm -rf "$out/media" "$out/keys" "$out/product" "$out/cdrom-state.txt"
mkdir -p "$out/media" "$out/keys" "$out/product" "$out/cdrom"
export CX_SIGN_PASSWORD="medium test $$"
printf '%s' "$CX_SIGN_PASSWORD" > "$out/keys/password"  # for signature_test.sh's second signing
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Corvex Test Vendor" \
    -addext "extendedKeyUsage=codeSigning" -passout env:CX_SIGN_PASSWORD \
    -keyout "$out/keys/vendor.key" -out "$out/keys/vendor.pem" 2>/dev/null

cp -r "$root/sample/product/." "$out/product/"
cp "$tree/tests/standins/corvex32.exe" "$out/product/CORVEX32.EXE"
"$root/scripts/make-medium" --build "$tree" --sign-cert "$out/keys/vendor.pem" \
    --sign-key "$out/keys/vendor.key" --iso "$out/media/corvex.iso" \
    "$out/product" "$root/sample/docs" "$out/media/signed"

# Without FUSE (no /dev/fuse, or not allowed) the image is checked as a file only and the
# CD-ROM scenario skips with this reason. No list of fuseiso's mounts in the user's home
# (-n: no ~/.mtab.fuseiso); release.sh unmounts by the folder.
if fuseiso -n "$out/media/corvex.iso" "$out/cdrom" 2>"$out/cdrom-state.txt"; then
    echo "mounted" > "$out/cdrom-state.txt"
else
    echo "fuseiso could not mount the image: $(tr '\n' ' ' < "$out/cdrom-state.txt")" > "$out/cdrom-state.txt"
fi
