#!/bin/sh
# The Windows tree's test emulator: Wine in the prefix the scripts set up, never in
# another. Without WINEPREFIX, Wine would use, or make, the user's own prefix (~/.wine).
#   under_wine.sh WINE PROGRAM [ARGUMENTS...]
if [ -z "${WINEPREFIX:-}" ]; then
    echo "under_wine.sh: WINEPREFIX is not set: set up the project's Wine first (see the README)" >&2
    exit 1
fi
exec "$@"
