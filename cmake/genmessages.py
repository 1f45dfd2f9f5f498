#!/usr/bin/env python3
"""Turns the message catalogue (UTF-8, one "id[ NAME]<TAB>text" a line) into the forms the
builds use: a windres string table, a C++ table of code page 1252 bytes and the header of
the text ids the code names (base/textids.h). All come from the same parse, so the
Windows and the native texts and their ids cannot differ."""
import re
import sys

def parse(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            head, sep, raw = line.partition("\t")
            ident, _, name = head.partition(" ")
            if not sep or not ident.isdigit() or (name and not re.fullmatch(r"TEXT_[A-Z0-9_]+", name)):
                sys.exit(f"{path}:{number}: expected id, an optional TEXT_ name, tab, text")
            text, i = [], 0
            while i < len(raw):
                c = raw[i]
                if c == "\\":
                    nxt = raw[i + 1:i + 2]
                    mapped = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(nxt)
                    if mapped is None:
                        sys.exit(f"{path}:{number}: unknown escape \\{nxt}")
                    text.append(mapped)
                    i += 2
                else:
                    text.append(c)
                    i += 1
            text = "".join(text)
            text.encode("cp1252")  # every text must exist in the ANSI code page
            entries.append((int(ident), name, text))
    return entries

def rc_literal(text):
    out = []
    for c in text:
        out.append({"\n": "\\n", "\t": "\\t", '"': '""', "\\": "\\\\"}.get(c, c))
    return '"' + "".join(out) + '"'

def cpp_literal(text):
    out = []
    for b in text.encode("cp1252"):
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            out.append(chr(b))
        else:
            out.append(f'\\{b:03o}')
    return '"' + "".join(out) + '"'

def main():
    source, rc_out, cpp_out, ids_out = sys.argv[1:5]
    entries = parse(source)
    names = [name for _, name, _ in entries if name]
    if len(set(names)) != len(names):
        sys.exit(f"{source}: a name is given twice")
    with open(rc_out, "w", encoding="utf-8", newline="\n") as f:
        f.write("// Generated from the message catalogue; do not edit.\n#pragma code_page(65001)\n")
        f.write("STRINGTABLE\nBEGIN\n")
        for ident, _, text in entries:
            f.write(f"  {ident}, {rc_literal(text)}\n")
        f.write("END\n")
    with open(cpp_out, "w", encoding="ascii", newline="\n") as f:
        f.write("// Generated from the message catalogue; do not edit.\n")
        f.write('#include "base/catalogue.h"\n\n')
        f.write("static const CatalogueEntry kEntries[] = {\n")
        for ident, _, text in entries:
            f.write(f"    {{{ident}, {cpp_literal(text)}}},\n")
        f.write("};\n\n")
        f.write("const CatalogueEntry *CatalogueEntries(unsigned *count)\n{\n")
        f.write("    *count = sizeof kEntries / sizeof kEntries[0];\n    return kEntries;\n}\n")
    with open(ids_out, "w", encoding="ascii", newline="\n") as f:
        f.write("// Generated from the message catalogue (setup/messages.txt); do not edit.\n")
        f.write("// Ids of the string table's entries that the code names. An entry whose text starts\n")
        f.write("// with \"!\" is continued by the next id; LoadMessage assembles such chains.\n")
        f.write("#pragma once\n\nenum TextId : unsigned {\n")
        for ident, name, text in entries:
            if name:
                f.write(f"    {name} = {ident},\n")
        f.write("};\n")

if __name__ == "__main__":
    main()
