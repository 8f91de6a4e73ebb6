#!/usr/bin/env python3
"""Rebuilds fuzz/corpus/ from the project's test data: real DBF files of other tools and the
tables of the reference tree, cut to a few records so that the seeds stay small and fast.

  python3 fuzz/make_corpus.py        (from the project's root)
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
OUT = os.path.join(ROOT, "fuzz", "corpus")
SEPARATOR = b"\n#TABELA#\n"  # run_fuzzer.cpp's kSeparator
# run_fuzzer.cpp's kTree, from the reference tree.
TREE = ["EMPRESAS.DBF", "HISTOR.DBF", "PLCONTAS.DBF", "LANPAD.DBF", "DIARIO.DBF",
        "EMP00020/2009/DIARIO.DBF", "EMP00020/2000/DIARIO.DBF", "EMP00027/PLCONTAS.DBF",
        "EMP00027/LANPAD.DBF", "EMP00027/2007/DIARIO.DBF"]


def cut(table, records):
    """The table with at most `records` records, its header count set to match, and 0x1A."""
    if len(table) < 12:
        return table
    header_length, record_length = struct.unpack_from("<HH", table, 8)
    if record_length == 0 or header_length > len(table):
        return table
    count = min(records, struct.unpack_from("<I", table, 4)[0], (len(table) - header_length) // record_length)
    body = table[header_length:header_length + count * record_length]
    return table[:4] + struct.pack("<I", count) + table[8:header_length] + body + b"\x1a"


def write(target, name, data):
    os.makedirs(os.path.join(OUT, target), exist_ok=True)
    with open(os.path.join(OUT, target, name), "wb") as f:
        f.write(data)


def main():
    reference = os.path.join(DATA, "reference", "legacy")
    tables = []
    for name in sorted(os.listdir(os.path.join(DATA, "dbf"))):
        if name.lower().endswith(".dbf"):
            tables.append((name, open(os.path.join(DATA, "dbf", name), "rb").read()))
    for name in TREE:
        path = os.path.join(reference, name)
        if os.path.exists(path):
            tables.append(("reference-" + name.replace("/", "-"), open(path, "rb").read()))

    for name, data in tables:
        write("table_reader", name, cut(data, 6))

    # Rows for the builders: the record bytes of reference tables, behind a selector byte.
    for selector, name in [(1, "HISTOR.DBF"), (2, "PLCONTAS.DBF"), (3, "LANPAD.DBF"), (4, "EMPRESAS.DBF"),
                           (5, "EMPRESAS.DBF"), (6, "EMP00020/2009/DIARIO.DBF")]:
        data = open(os.path.join(reference, name), "rb").read()
        header_length, record_length = struct.unpack_from("<HH", data, 8)
        record = data[header_length + 1:header_length + record_length]
        write("lines", "row-%d-%s" % (selector, name.replace("/", "-")), record + bytes([selector]))
    write("lines", "formats", b"12345678901234567890" + b"20240229" + b"(41) 234-5678" + bytes([0]))
    # Lines for the line reader (lines_fuzzer.cpp's readAnyLine): the columns after the type code
    # of one reference line of each type; and a few whole lines as a file.
    types = ["070", "080", "090", "100", "500", "506", "520", "530", "540", "550"]
    expected = open(os.path.join(DATA, "reference", "expected", "CTB.TXT"), "rb").read().split(b"\r\n")
    seen = set()
    for line in expected:
        code = line[:3].decode("ascii", "replace")
        if code in types and code not in seen:
            seen.add(code)
            # From the end: the selector 7, the type, the length of the rest in two bytes (high byte
            # first), then the flag of a CR LF line end.
            rest = line[3:]
            write("lines", "read-line-" + code,
                  rest + bytes([1, len(rest) & 0xFF, len(rest) >> 8, types.index(code), 7]))
    write("lines", "read-file", b"\r\n".join(expected[:4]) + bytes([8]))

    # Files for --validar and --comparar: the general lines and two companies of the reference
    # file, a few lines of each type, so that the second half starts at the second company's 500.
    def excerpt():
        picked, per_type, companies = [], {}, 0
        for line in expected:
            code = line[:3]
            if code == b"500":
                companies += 1
                per_type = {k: v for k, v in per_type.items() if k in (b"070", b"080", b"090", b"100")}
                if companies > 2:
                    break
            if companies <= 2 and per_type.get(code, 0) < 3 and line:
                per_type[code] = per_type.get(code, 0) + 1
                picked.append(line + b"\r\n")
        return b"".join(picked)

    lines = excerpt()
    write("validar", "two-companies", lines)
    changed = bytearray(lines)
    changed[len(lines) - 600] = 0  # a NUL in the last line
    write("validar", "a-nul-at-the-end", bytes(changed))
    separator = b"\n#B#\n"  # comparar_fuzzer.cpp's kSeparator
    write("comparar", "the-same", lines + separator + lines)
    write("comparar", "a-byte-changed", lines + separator + bytes(changed))
    write("comparar", "the-last-line-in-lf", lines + separator + lines[:-2] + b"\n")
    write("comparar", "lf-against-cr", lines[:-2] + b"\n" + separator + lines[:-2] + b"\r")

    def tree(records, leave_out=()):
        parts = []
        for name in TREE:
            path = os.path.join(reference, name)
            parts.append(b"" if name in leave_out or not os.path.exists(path) else cut(open(path, "rb").read(), records))
        return SEPARATOR.join(parts)

    write("run", "reference-3-rows", tree(3))
    write("run", "reference-12-rows", tree(12))
    write("run", "register-only", tree(4, leave_out=TREE[1:]))

    # The code page detector (codepage_fuzzer.cpp), read from the end: a last byte with bit 0 set
    # asks for a tree, then its family (0-7) and page (0-3) bytes, the rest its seed; bit 0 clear
    # gives texts of the rest (each led by its length byte, as FuzzedDataProvider reads them).
    for family in range(8):
        for page in range(4):
            write("codepage", "tree-%d-%d" % (family, page), b"seed %d %d" % (family, page) + bytes([page, family, 1]))
    texts = ["PADARIA PÃO DE AÇÚCAR", "Devolução de mercadorias", "SÃO PAULO", "ESPAÑA", "═══════════", "Nº 12"]
    for codec in ["cp850", "cp860", "cp437", "cp1252"]:
        data = b"".join(t.encode(codec, "replace") + b"\\\n" for t in texts)
        write("codepage", "texts-" + codec, data + bytes([0]))


if __name__ == "__main__":
    main()
