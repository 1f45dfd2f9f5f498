#!/usr/bin/env python3
"""Fails when the built 32-bit SETUP.EXE holds an instruction a 486 does not have.

    check_instructions.py OBJDUMP PROGRAM MAP [--vector-routine NAME]...

Every instruction of the program's code, as the linker map places the functions, must be
one of the 486's: its integer instructions (cmpxchg, xadd, bswap, invd, wbinvd and invlpg
came with the 486) and those of its floating-point unit. Nothing of the Pentium or later
(cmov, fcmov, fcomi, rdtsc, cmpxchg8b, MMX, SSE, ...) and no vector register, except in
the routines named by --vector-routine, which run only behind their processor and system
check. cpuid, which the later 486 models have, may stand only in a function that first
tests for it by flipping the ID flag (pushf and popf before it). Bytes outside the
functions (the linker's constructor lists) are not code and are not read.

It also fails when the map places a static constructor or destructor: the program has no
run-time start-up code, so nothing would run it.
"""
import re
import subprocess
import sys

# The 486's instructions by their AT&T mnemonics, without operand-size suffixes.
INTEGER = set("""
aaa aad aam aas adc add and arpl bound bsf bsr bswap bt btc btr bts call cbw cwde cwd cdq
cbtw cwtl cltd cwtd clc cld cli clts cmc cmp cmps cmpsb cmpsw cmpsd cmpxchg daa das dec div
enter hlt idiv imul in inc ins insb insw insd int int3 into invd invlpg iret iretd lahf lar
lds lea leave les lfs lgdt lgs lidt lldt lmsw lock lods lodsb lodsw lodsd loop loope loopne
loopz loopnz lsl lss ltr mov movs movsb movsw movsd movsx movzx mul neg nop not or out outs
outsb outsw outsd pop popa popad popf popfd push pusha pushad pushf pushfd rcl rcr rol ror
rep repe repz repne repnz ret lret sahf sal sar sbb scas scasb scasw scasd sgdt shl shld shr
shrd sidt sldt smsw stc std sti stos stosb stosw stosd str sub test verr verw wait fwait
wbinvd xadd xchg xlat xlatb xor
ja jae jb jbe jc je jg jge jl jle jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns
jnz jo jp jpe jpo js jz jcxz jecxz jmp ljmp lcall
seta setae setb setbe setc sete setg setge setl setle setna setnae setnb setnbe setnc setne
setng setnge setnl setnle setno setnp setns setnz seto setp setpe setpo sets setz
cs ds es fs gs ss data16 addr16
""".split())
FLOATING = set("""
f2xm1 fabs fadd faddp fbld fbstp fchs fclex fnclex fcom fcomp fcompp fcos fdecstp fdiv
fdivp fdivr fdivrp ffree fiadd ficom ficomp fidiv fidivr fild fimul fincstp finit fninit
fist fistp fisub fisubr fld fld1 fldcw fldenv fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul
fmulp fnop fpatan fprem fprem1 fptan frndint frstor fsave fnsave fscale fsin fsincos fsqrt
fst fstcw fnstcw fstenv fnstenv fstp fstsw fnstsw fsub fsubp fsubr fsubrp ftst fucom fucomp
fucompp fxam fxch fxtract fyl2x fyl2xp1
""".split())
VECTOR_REGISTER = re.compile(r"%(x|y|z)?mm[0-9]")


def known(mnemonic):
    """True for a 486 instruction, also with AT&T's size suffixes (movl, movzbl, fildll)."""
    if mnemonic in ("nopw", "nopl"):
        return False  # the long no-operation (0F 1F) came with the Pentium Pro
    if mnemonic in INTEGER or mnemonic in FLOATING:
        return True
    for base, suffixes in (("movz", ("bw", "bl", "wl")), ("movs", ("bw", "bl", "wl"))):
        if mnemonic.startswith(base) and mnemonic[len(base):] in suffixes:
            return True
    if mnemonic[:-1] in INTEGER and mnemonic[-1] in "bwl":
        return True
    if mnemonic.startswith("f"):
        for suffix in ("ll", "s", "l", "t"):
            if mnemonic.endswith(suffix) and mnemonic[: -len(suffix)] in FLOATING:
                return True
    return False


def functions(map_path):
    """(name, start, end) of every code section the map places, from its .text lines."""
    found = []
    pending = None
    for line in open(map_path, encoding="latin-1"):
        line = line.rstrip("\n")
        whole = re.match(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+\S", line)
        if whole:
            name, start, size = whole.group(1), int(whole.group(2), 16), int(whole.group(3), 16)
        else:
            alone = re.match(r"^ (\.text\S*)\s*$", line)
            if alone:
                pending = alone.group(1)
                continue
            rest = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+\S", line)
            if not (rest and pending):
                pending = None
                continue
            name, start, size = pending, int(rest.group(1), 16), int(rest.group(2), 16)
        pending = None
        if size and start:
            found.append((name.split("$", 1)[-1], start, start + size))
    return sorted(found, key=lambda f: f[1])


def constructors(map_path):
    """The input sections the map places in the constructor and destructor lists."""
    found, inside = [], False
    for line in open(map_path, encoding="latin-1"):
        if re.match(r"^ \*\(.*\.(c|d)tors?\b", line):
            inside = True
            continue
        if inside and re.match(r"^ \.(c|d)tors?\S*\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", line):
            size = int(re.match(r"^ \S+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", line).group(1), 16)
            if size:
                found.append(line.strip())
        elif not line.startswith(" *("):
            inside = False
    return found


def main(argv):
    args, vector_routines = [], []
    i = 0
    while i < len(argv):
        if argv[i] == "--vector-routine":
            vector_routines.append(argv[i + 1])
            i += 2
        else:
            args.append(argv[i])
            i += 1
    objdump, program, map_path = args
    code = functions(map_path)
    if not code:
        sys.exit(f"{map_path}: no code sections found")
    vector_found = {name: False for name in vector_routines}
    dump = subprocess.run([objdump, "-d", "--no-show-raw-insn", program], check=True,
                          capture_output=True, text=True).stdout
    faults, read = [], 0
    index = 0
    flag_test = set()  # functions in which pushf and popf came before
    for line in dump.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        address = int(m.group(1), 16)
        while index < len(code) and code[index][2] <= address:
            index += 1
        if index == len(code) or address < code[index][1]:
            continue  # between the functions: padding or the linker's data
        name = code[index][0]
        mnemonic, operands = m.group(2), m.group(3)
        if mnemonic in ("rep", "repz", "repnz", "repe", "repne", "lock") and operands:
            mnemonic, _, operands = operands.partition(" ")
        read += 1
        routine = next((r for r in vector_routines if r in name), None)
        if routine:
            vector_found[routine] = True
            continue
        if mnemonic in ("pushf", "pushfl", "popf", "popfl"):
            flag_test.add((name, "pushf" if mnemonic.startswith("push") else "popf"))
        if mnemonic == "cpuid":
            if (name, "pushf") in flag_test and (name, "popf") in flag_test:
                continue
            faults.append(f"{address:#x} in {name}: cpuid without the ID flag test before it")
        elif not known(mnemonic):
            faults.append(f"{address:#x} in {name}: {mnemonic} {operands} is newer than the 486")
        elif VECTOR_REGISTER.search(operands):
            faults.append(f"{address:#x} in {name}: {mnemonic} {operands} uses a vector register")
    for section in constructors(map_path):
        faults.append(f"a static constructor or destructor, which nothing runs: {section}")
    for routine, seen in vector_found.items():
        if not seen:
            faults.append(f"the vector routine {routine} is not in the program's map")
    for fault in faults[:40]:
        print(fault)
    if faults:
        sys.exit(f"{program}: {len(faults)} instructions a 486 does not run")
    print(f"{program}: {read} instructions in {len(code)} functions, all of the 486 "
          f"(vector code only in {', '.join(vector_routines) or 'none'})")


if __name__ == "__main__":
    main(sys.argv[1:])
