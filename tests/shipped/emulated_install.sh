#!/usr/bin/env bash
# The shipped i686 SETUP.EXE started where the kernel runs no 32-bit code: one whole install
# with the defaults from the sample medium, under 32-bit Wine in a prefix made for it, every
# 32-bit program executed by qemu-i386 (scripts/i386-emulated). The run driver walks it;
# then the install folder, the started main program's record and the evidence that every
# Wine process of the prefix ran under qemu are checked, and the times are printed.
#   emulated_install.sh SOURCE-ROOT SETUP-EXE RUNDRIVER-EXE CXUNZIP PASSWORD WORK-FOLDER
set -euo pipefail
root=$1 setup=$2 rundriver=$3 cxunzip=$4 password=$5 work=$6
fail() { echo "FAILED: $*"; exit 1; }

if [ -z "${CX_I386_EMULATION:-}" ]; then
    exec "$root/scripts/i386-emulated" bash "$0" "$@"
fi

# Prefix and install together; a hang ends here, and the clean-up below still runs.
limit_seconds=1380
medium=${CX_DIST_DIR:-$root/dist}/medium
tree=$(cd "$(dirname "$setup")/.." && pwd)
build=$(dirname "$tree")
export CX_WINE_TREE=$(basename "$tree")
. "$root/scripts/wine-env.sh"
cx_wine_env
export WINEPREFIX="$work/prefix"
times="$work/times.txt"

# The walk itself, run under the time limit by the checking part below.
if [ "${7:-}" = --walk ]; then
    started=$(date +%s)
    cx_wine_start
    prefix_ready=$(date +%s)
    echo "prefix $((prefix_ready - started))" >"$times"
    winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
    status=0
    "$cx_wine" "$rundriver" "$(winpath "$medium/SETUP.EXE")" "$(winpath "$work/screenshots")" \
        "$(winpath "$work/mainprogram.record")" -argv0 'C:\Downloads\corvex.zip' |
        tr -d '\r' | iconv -f CP1252 -t UTF-8 || status=$?
    echo "install $(($(date +%s) - prefix_ready))" >>"$times"
    exit $status
fi

[ "$WINEARCH" = win32 ] || fail "$setup is no 32-bit build"
[ -f "$medium/SETUP.EXE" ] || fail "no sample medium in $medium (scripts/build makes it)"
cmp -s "$setup" "$medium/SETUP.EXE" || fail "$medium/SETUP.EXE is not the SETUP.EXE built in $tree"
rm -rf "$work"
mkdir -p "$work/screenshots"

# Every process of this prefix, once for each program the kernel runs for it (an exec
# gives a new line): its pid, that program and its command line.
processes="$work/processes.txt"
touch "$processes"
watch_processes() {
    declare -A seen
    local folder exe
    while :; do
        while read -r folder exe; do
            [ -z "${seen[$folder $exe]:-}" ] || continue
            seen[$folder $exe]=1
            grep -qzxF "WINEPREFIX=$WINEPREFIX" "$folder/environ" 2>/dev/null || continue
            printf '%s %s %s\n' "${folder#/proc/}" "$exe" \
                "$(tr '\0' ' ' 2>/dev/null <"$folder/cmdline")" >>"$processes"
        done < <(find /proc -mindepth 2 -maxdepth 2 -path '/proc/[0-9]*/exe' -printf '%h %l\n' 2>/dev/null)
        sleep 0.2
    done
}

cx_display
watch_processes &
watcher=$!
finish() {
    kill "$watcher" 2>/dev/null || true
    cx_wine_stop
}
trap finish EXIT

echo "== qemu-i386 runs every 32-bit program (binfmt_misc rule: $CX_I386_EMULATION)"
status=0
timeout -k 10 "$limit_seconds" bash "$0" "$@" --walk || status=$?
prefix_seconds=$(sed -n 's/^prefix //p' "$times" 2>/dev/null)
install_seconds=$(sed -n 's/^install //p' "$times" 2>/dev/null)
echo "== Emulated whole install: prefix made and Wine started in ${prefix_seconds:-?} s," \
     "install ${install_seconds:-?} s"
# The driver waits 3 s for the main program's record; an emulated start of the main
# program may take longer on a busy machine, so its record gets a minute more here.
record="$work/mainprogram.record"
if [ "$status" -eq 2 ]; then
    for waited in $(seq 1 60); do
        [ -s "$record" ] && break
        sleep 1
    done
    [ -s "$record" ] && { echo "== The main program's record came after the driver's wait"; status=0; }
fi
case $status in
0) ;;
124) fail "prefix and install took longer than $limit_seconds s" ;;
2) fail "SETUP.EXE ended without starting the main program" ;;
*) fail "the run driver ended with $status" ;;
esac

# The evidence: SETUP.EXE, the driver and the main program each ran under qemu, and no
# Wine loader of the prefix ran on the kernel itself.
qemu=$(command -v qemu-i386)
loaders=$(awk -v qemu="$qemu" '$2 == qemu || $2 ~ /^\/usr\/lib\/wine\/wine(64)?$/' "$processes")
native=$(printf '%s\n' "$loaders" | awk -v qemu="$qemu" '$2 != qemu')
[ -z "$native" ] || fail "Wine ran natively, not under qemu-i386: $native"
echo "== All $(printf '%s\n' "$loaders" | grep -c .) Windows processes of the prefix ran under $qemu; among them:"
# A line reads: pid, qemu, qemu's own name, Wine's loader, then the Windows program (whose
# path may hold blanks) and its arguments: the program is the first .exe named there.
for program in /rundriver.exe '\medium\SETUP.EXE' '\Corvex\CORVEX32.EXE'; do
    printf '%s\n' "$loaders" | awk -v program="$program" '
        { command = tolower($0); sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", command)
          at = index(command, tolower(program) " ") }
        at > 0 && index(substr(command, 1, at), ".exe") == 0 && !seen[$1]++ { print; found = 1 }
        END { exit !found }' | cut -c1-150 || fail "no process of $program was seen under qemu-i386"
done

# The record of the started main program: its command line and its current folder.
folder='C:\Program Files\Corvex'
expected=$(printf 'commandline="%s\\CORVEX32.EXE" /installS /f:"C:\\Downloads\\corvex.zip"\r\nfolder=%s\r' \
           "$folder" "$folder")
[ "$(cat "$record")" = "$expected" ] || fail "the main program's record: $(cat -A "$record")"

# The install folder holds the archive's files (the main program renamed), byte for byte,
# the documentation files with the main program's stamp, the stub library, nothing else.
installed="$WINEPREFIX/drive_c/Program Files/Corvex"
archive="$work/archive"
mkdir -p "$archive"
"$cxunzip" -c -P "$password" -d "$archive" "$medium/setup.cx" >/dev/null || fail "cxunzip on setup.cx"
mv "$archive/CORVEX32.EX_" "$archive/CORVEX32.EXE"
# The documentation files: the medium's files beside SETUP.EXE and the archive.
docs=($(ls "$medium" | grep -vx -e SETUP.EXE -e setup.cx))
for name in $(ls "$archive"); do
    cmp -s "$archive/$name" "$installed/$name" || fail "$name is not installed whole"
done
program_stamp=$(stat -c %y "$installed/CORVEX32.EXE")
for name in "${docs[@]}"; do
    cmp -s "$medium/$name" "$installed/$name" || fail "$name is not copied whole"
    [ "$(stat -c %y "$installed/$name")" = "$program_stamp" ] || fail "$name does not carry the main program's stamp"
done
[ "$(stat -c %Y "$installed/CXSHLSTB.DLL")" = "$(stat -c %Y "$medium/SETUP.EXE")" ] ||
    fail "the stub library CXSHLSTB.DLL is missing or does not carry SETUP.EXE's stamp"
want=$( (ls "$archive"; printf '%s\n' "${docs[@]}" CXSHLSTB.DLL) | sort)
[ "$(ls "$installed" | sort)" = "$want" ] || fail "the install folder holds: $(ls "$installed" | tr '\n' ' ')"
echo "== Installed whole into $folder: $(printf '%s\n' "$want" | wc -l) files"
