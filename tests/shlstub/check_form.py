#!/usr/bin/env python3
"""Reads a built CXSHLSTB.DLL back from its bytes and checks its form: a 32-bit (or, in
the x86_64 twin, 64-bit) Windows library loading at 0x16200000 with relocations, the two
COM exports by ordinal under the module name CXSTUBSE.dll, exactly the imported system
functions, DllMain as entry point, no TLS, no time stamp, the version resource, at most
5,120 bytes (32-bit); and that SETUP.EXE carries exactly these bytes as CX_SHL/CXSHLEXT.

    check_form.py CXSHLSTB.DLL SETUP.EXE CXSHLSTB.map
"""
import re
import struct
import sys

EXPECTED_IMPORTS = {
    "KERNEL32.DLL": {"InitializeCriticalSection", "EnterCriticalSection", "LeaveCriticalSection",
                     "DeleteCriticalSection", "DisableThreadLibraryCalls", "LoadLibraryA",
                     "GetProcAddress", "FreeLibrary", "CreateThread", "GetExitCodeThread",
                     "TerminateThread", "CloseHandle", "Sleep", "lstrlenA", "lstrcpyA"},
    "USER32.DLL": {"wsprintfA"},
    "ADVAPI32.DLL": {"RegQueryValueA"},
}
EXPECTED_STRINGS = {
    "Comments": "StringFileInfo: German",
    "CompanyName": "Orlend Works",
    "FileDescription": "Corvex Shell Extension DLL",
    "FileVersion": "4.1 (32-bit)",
    "InternalName": "CXSTUBSE.DLL",
    "OriginalFilename": "CXSTUBSE.DLL",
    "ProductName": "Corvex",
}
RT_VERSION = 16

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


class Image:
    def __init__(self, data):
        self.data = data
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[:2] != b"MZ" or data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        (self.machine, self.nsections, self.timestamp, _, _, self.optsize,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, self.pe + 4)
        self.opt = self.pe + 24
        self.magic = struct.unpack_from("<H", data, self.opt)[0]
        self.pe32 = self.magic == 0x10B
        self.entry = struct.unpack_from("<I", data, self.opt + 16)[0]
        if self.pe32:
            self.base = struct.unpack_from("<I", data, self.opt + 28)[0]
            dirs = self.opt + 96
        else:
            self.base = struct.unpack_from("<Q", data, self.opt + 24)[0]
            dirs = self.opt + 112
        self.dll_characteristics = struct.unpack_from("<H", data, self.opt + 70)[0]
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        table = self.opt + self.optsize
        for i in range(self.nsections):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
            self.sections.append((name.rstrip(b"\0").decode(), va, max(vsize, rawsize), rawptr, flags))

    def offset(self, rva):
        for _, va, size, rawptr, _ in self.sections:
            if va <= rva < va + size:
                return rawptr + rva - va
        raise ValueError("RVA %#x outside every section" % rva)

    def u16(self, rva):
        return struct.unpack_from("<H", self.data, self.offset(rva))[0]

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def exports(self):
        rva, _ = self.directories[0]
        (_, stamp, _, _, name, base, nfunctions, nnames, functions, names,
         ordinals) = struct.unpack_from("<IIHHIIIIIII", self.data, self.offset(rva))
        result = {}
        for i in range(nnames):
            ordinal_index = self.u16(ordinals + 2 * i)
            result[self.cstring(self.u32(names + 4 * i))] = (
                base + ordinal_index, self.u32(functions + 4 * ordinal_index))
        return self.cstring(name), stamp, nfunctions, result

    def imports(self):
        rva, _ = self.directories[1]
        result = {}
        while True:
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                return result
            functions = result.setdefault(self.cstring(name).upper(), set())
            thunk = lookup or first
            width = 4 if self.pe32 else 8
            while True:
                entry = struct.unpack_from("<I" if self.pe32 else "<Q", self.data, self.offset(thunk))[0]
                if entry == 0:
                    break
                if entry >> (31 if self.pe32 else 63):
                    functions.add("#%d" % (entry & 0xFFFF))
                else:
                    functions.add(self.cstring(entry + 2))
                thunk += width
            rva += 20

    def resource(self, type_key, name_key):
        """Bytes of the first language of resource type/name (ints or strings)."""
        root, _ = self.directories[2]

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, self.offset(root + directory + 12))
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, self.offset(root + directory + 16 + 8 * i))
                if key & 0x80000000:
                    at = self.offset(root + (key & 0x7FFFFFFF))
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        def find(directory, wanted):
            for key, target in entries(directory):
                if key == wanted:
                    return target
            return None

        level = find(0, type_key)
        if level is None or not level & 0x80000000:
            return None
        level = find(level & 0x7FFFFFFF, name_key)
        if level is None or not level & 0x80000000:
            return None
        languages = list(entries(level & 0x7FFFFFFF))
        if not languages or languages[0][1] & 0x80000000:
            return None
        data_rva, size = struct.unpack_from("<II", self.data, self.offset(root + languages[0][1]))
        start = self.offset(data_rva)
        return self.data[start:start + size]


def version_blocks(data, at, end):
    """(key, value bytes, children) of each version block between at and end."""
    blocks = []
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * (2 if kind == 1 else 1)
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        blocks.append((key, value, version_blocks(data, children_at, at + length)))
        at = (at + length + 3) & ~3
    return blocks


def find_fixed_file_info(data, bound):
    """The setup's raw scan: first signature whose eight version parts are <= bound."""
    for at in range(0, len(data) - 52 + 1):
        if data[at] != 0xBD or struct.unpack_from("<I", data, at)[0] != 0xFEEF04BD:
            continue
        parts = struct.unpack_from("<8H", data, at + 8)
        if all(part <= bound for part in parts):
            return data[at:at + 52]
    return None


def main(stub_path, setup_path, map_path):
    stub = open(stub_path, "rb").read()
    image = Image(stub)
    shipped = image.pe32
    if shipped:
        check(image.machine == 0x14C, "machine %#x is not i386" % image.machine)
        check(len(stub) <= 5120, "%d bytes, more than 5,120" % len(stub))
    else:
        check(image.machine == 0x8664, "machine %#x is not x86_64" % image.machine)
    check(image.characteristics & 0x2000, "not a DLL")
    check(image.base == 0x16200000, "image base %#x" % image.base)
    check(image.timestamp == 0, "time stamp %#x in the file header" % image.timestamp)
    reloc_rva, reloc_size = image.directories[5]
    check(reloc_rva and reloc_size, "no relocation directory")
    check(any(name == ".reloc" for name, *_ in image.sections), "no .reloc section")
    check(image.directories[9] == (0, 0), "a TLS directory")

    name, stamp, nfunctions, exports = image.exports()
    check(name == "CXSTUBSE.dll", "export module name %r" % name)
    check(stamp == 0, "time stamp in the export directory")
    check(nfunctions == 2, "%d exported functions" % nfunctions)
    check(sorted(exports) == ["DllCanUnloadNow", "DllGetClassObject"], "exports %s" % sorted(exports))
    check(exports.get("DllCanUnloadNow", (0,))[0] == 1, "DllCanUnloadNow is not ordinal 1")
    check(exports.get("DllGetClassObject", (0,))[0] == 2, "DllGetClassObject is not ordinal 2")

    imports = image.imports()
    check(imports == EXPECTED_IMPORTS, "imports %s" % imports)

    text = [s for s in image.sections if s[4] & 0x20000000]  # executable
    check(any(va <= image.entry < va + size for _, va, size, _, _ in text), "entry point outside the code")
    main_symbol = "_DllMain@12" if shipped else "DllMain"
    found = re.search(r"0x([0-9a-f]+)\s+" + re.escape(main_symbol.lstrip("_")) + r"\b",
                      open(map_path).read())
    if check(found, "DllMain not in the link map"):
        check(int(found.group(1), 16) == image.base + image.entry,
              "entry point %#x is not DllMain (%s)" % (image.base + image.entry, found.group(1)))

    version = image.resource(RT_VERSION, 1)
    if check(version is not None, "no version resource"):
        (key, fixed, children), = version_blocks(version, 0, len(version))
        check(key == "VS_VERSION_INFO", "version key %r" % key)
        fields = struct.unpack_from("<13I", fixed)
        check(fields == (0xFEEF04BD, 0x00010000, 0x00040001, 0, 0x00090000, 0, 0x3F, 0, 4, 2, 0, 0, 0),
              "fixed version fields %s" % [hex(f) for f in fields])
        check(find_fixed_file_info(stub, 20) == fixed, "the raw scan with bound 20 finds another record")
        tables = {table_key: {k: v.decode("utf-16-le").rstrip("\0") for k, v, _ in strings}
                  for block_key, _, block in children if block_key == "StringFileInfo"
                  for table_key, _, strings in block}
        strings = tables.get("040904E4", {})
        check(list(tables) == ["040904E4"], "string tables %s" % list(tables))
        for k, v in EXPECTED_STRINGS.items():
            check(strings.get(k) == v, "%s is %r" % (k, strings.get(k)))
        for k in ("LegalCopyright", "ProductVersion"):
            check(strings.get(k), "no %s" % k)

    setup = Image(open(setup_path, "rb").read())
    carried = setup.resource("CXSHLEXT", "CX_SHL")
    check(carried == stub, "SETUP.EXE's CX_SHL/CXSHLEXT is not this file")
    check(stub_path.encode() not in setup.data, "SETUP.EXE holds the stub's build path")

    for failure in failures:
        print("FAIL:", failure)
    print("%s: %d bytes, %s" % (stub_path, len(stub), "ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
