#!/usr/bin/env bash
# Unmounts the image that prepare.sh mounted on the CD-ROM drive's folder. Runs after the
# shipped-media scenarios, whether they passed or not.
#   release.sh OUT
set -uo pipefail
out=$1
if mountpoint -q "$out/cdrom" 2>/dev/null; then
    # fuse's fusermount, or fuse3's. A file still open there (a Wine process about to end)
    # keeps the mount busy: it then goes as soon as that is closed.
    unmount=$(command -v fusermount || command -v fusermount3)
    "$unmount" -u "$out/cdrom" 2>/dev/null || "$unmount" -u -z "$out/cdrom"
fi
exit 0
