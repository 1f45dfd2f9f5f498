#!/usr/bin/env bash
# The install scenarios' clean-up (a CTest fixture clean-up: it runs after the last of
# them, also when they failed or were killed): the small full drives that prepare.sh
# mounted are released and the prefix's drive letters R:, S:, T:, V:, W: removed, so that no
# mount outlives the run and the build folder can be deleted.
#   release.sh OUT
set -uo pipefail
out=$1
for mount in "$out/drives"/r "$out/drives"/s "$out/drives"/t; do
    # Lazily: the Wine server may still hold a handle in it; the mount is detached now
    # and ends with the last handle.
    if mountpoint -q "$mount" 2>/dev/null; then
        umount -l "$mount" || exit 1
    fi
done
if [ -n "${WINEPREFIX:-}" ]; then
    for letter in r s t v w; do
        rm -f "$WINEPREFIX/dosdevices/$letter:"
    done
fi
exit 0
