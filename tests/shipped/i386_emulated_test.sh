#!/usr/bin/env bash
# The machine-wide way of scripts/i386-emulated, tried inside a user namespace with a
# binfmt_misc instance of its own, so that no rule ever reaches the machine: each run's rule
# under its own name and removed at its end, stale rules of killed runs removed, the rule
# of a run still going left alone, TERM passed on to the command, and the kernel's own
# answer to "does it run 32-bit code" whatever rule is registered.
#   i386_emulated_test.sh SOURCE-FOLDER SCRATCH-FOLDER
# Exit 77 (skipped) where no private binfmt_misc instance can be mounted.
set -euo pipefail
source=$1
scratch=$2
binfmt=/proc/sys/fs/binfmt_misc

if [ "${1:-}" != --inside ]; then
    if ! unshare --user --map-root-user --mount sh -c "mount -t binfmt_misc binfmt_misc $binfmt" \
            >/dev/null 2>&1; then
        echo "no binfmt_misc instance of a user namespace here: skipped"
        exit 77
    fi
    rm -rf "$scratch"
    mkdir -p "$scratch"
    exec unshare --user --map-root-user --mount "$0" --inside "$@"
fi
shift
source=$1
scratch=$2
mount -t binfmt_misc binfmt_misc "$binfmt"
emulated="$source/scripts/i386-emulated"
export CX_BUILD_DIR="$scratch/build" CX_I386_MACHINE_WIDE=1 CX_I386_QEMU=/bin/true
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
rules() {
    ls "$binfmt" | grep '^cx-i386' | sort | tr '\n' ' ' || true
}
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
register() {  # NAME
    printf '%s' ":$1:M::$magic:$mask:/bin/true:F" >"$binfmt/register"
}

# A run's rule is its own, seen by the command, and gone afterwards.
seen=$("$emulated" sh -c 'ls /proc/sys/fs/binfmt_misc | grep "^cx-i386"; echo "$CX_I386_EMULATION"')
case $seen in cx-i386-[0-9]*machine) ;; *) fail "the command saw \"$seen\"" ;; esac
[ -z "$(rules)" ] || fail "a rule is left: $(rules)"

# A rule of a killed run (no such process) goes; a running run's stays.
register cx-i386-4194999
sleep 30 &
other=$!
bash -c "exec -a i386-emulated sleep 30" &
running=$!
register "cx-i386-$other"
register "cx-i386-$running"
"$emulated" true
[ -e "$binfmt/cx-i386-$other" ] && fail "the rule of a process that is no run was kept"
[ -e "$binfmt/cx-i386-4194999" ] && fail "the stale rule of a dead process was kept"
[ -e "$binfmt/cx-i386-$running" ] || fail "the rule of a run still going was removed"
kill "$other" "$running"
wait "$other" "$running" 2>/dev/null || true
echo -1 >"$binfmt/cx-i386-$running"

# Killed with SIGKILL, a run leaves its rule; the next run removes it.
"$emulated" sh -c 'echo $$ >"$0"; exec sleep 30' "$scratch/orphan.pid" &
victim=$!
for _ in $(seq 100); do [ -e "$binfmt/cx-i386-$victim" ] && break; sleep 0.05; done
[ -e "$binfmt/cx-i386-$victim" ] || fail "the run's rule did not appear"
kill -KILL "$victim"
wait "$victim" 2>/dev/null || true
kill "$(cat "$scratch/orphan.pid")"  # the command a SIGKILL leaves behind
"$emulated" true
[ -e "$binfmt/cx-i386-$victim" ] && fail "the killed run's rule was not removed by the next run"

# TERM reaches the command: it ends at once, and so does the run, rule removed.
"$emulated" sh -c 'echo $$ >"$0"; exec sleep 30' "$scratch/command.pid" &
run=$!
for _ in $(seq 100); do [ -s "$scratch/command.pid" ] && break; sleep 0.05; done
command=$(cat "$scratch/command.pid")
start=$(date +%s)
kill -TERM "$run"
status=0
wait "$run" || status=$?
[ $(($(date +%s) - start)) -le 5 ] || fail "the run did not end soon after TERM"
kill -0 "$command" 2>/dev/null && fail "the command did not get TERM"
[ "$status" -eq 143 ] || fail "the run ended with $status after TERM, not 143"
[ -z "$(rules)" ] || fail "a rule is left after TERM: $(rules)"

# Two runs at once: the one that ends first leaves the other's rule.
"$emulated" sleep 3 &
long=$!
for _ in $(seq 100); do [ -e "$binfmt/cx-i386-$long" ] && break; sleep 0.05; done
"$emulated" true
[ -e "$binfmt/cx-i386-$long" ] || fail "a run removed the rule of another run"
wait "$long"
[ -z "$(rules)" ] || fail "a rule is left after both runs: $(rules)"

# The probe asks the kernel: the same answer with an i386 rule registered that would make
# every matching program fail.
unset CX_I386_MACHINE_WIDE
printf '.globl _start\n_start: movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' |
    gcc -m32 -nostdlib -static -x assembler -o "$scratch/t32" -
native=0
"$scratch/t32" 2>/dev/null || native=$?
printf '%s' ":cx-i386-fails:M::$magic:$mask:/bin/false:F" >"$binfmt/register"
emulated_answer=0
"$scratch/t32" 2>/dev/null || emulated_answer=$?
[ "$emulated_answer" -ne 42 ] || fail "the rule that fails did not apply to an i386 program"
probe_answer=0
"$emulated" --kernel-runs-i386 || probe_answer=$?
if [ "$native" -eq 42 ]; then expected=0; else expected=1; fi
[ "$probe_answer" -eq "$expected" ] || fail "the probe answered $probe_answer, the kernel $native"
echo -1 >"$binfmt/cx-i386-fails"

[ -z "$(rules)" ] || fail "rules left: $(rules)"
rm -rf "$scratch"
if [ $failures -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "every case passed"
