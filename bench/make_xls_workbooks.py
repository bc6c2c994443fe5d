#!/usr/bin/python3
# Writes the hostile .xls workbooks of the workbook reading benchmark into the folder given, each beside a plain
# workbook of the same cells (NAME.xls and NAME-plain.xls), at the sizes the issue measured them (SCALE 1) or a
# fraction of them (BENCH_SMALL's 0.01). Records are written by hand, the compound file by xlwt.
#   make_xls_workbooks.py FOLDER [SCALE=1]
#   sst-continues      360,000 empty shared strings whose records are split into one-byte CONTINUE records (5.4 MB);
#                      plain: the same strings in full records
#   sst-empty          10,000,000 empty shared strings (30 MB); plain: one
#   sst-budget         6,700,000 empty shared strings (20 MB), read under a memory budget of 64 MB; plain: one
#   string-continues   a formula's text of 65,535 characters in a STRING record and 1,000,000 CONTINUE records of
#                      one character each, most past the text's end (6 MB); plain: the same text in full records
#   xf-format          65,536 cell formats using one number format of 65,000 characters (1.7 MB), also read for the
#                      sheet names alone; plain: one cell format
#   sheets-shared      1,024 sheet entries at one sheet of 20,000 cells; plain: one entry
#   sheets-unterminated  1,024 sheet entries at one sheet of 8 MB of records with no end; plain: one entry, ended
#   last-row           400 sheets of one cell on the last row; plain: 400 sheets of one cell in row 1
#   same-cell          one cell written 1,000,000 times (18 MB); plain: written once
# Every workbook's first sheet shows A1 and B1 (7) unless said otherwise.
import os
import struct
import sys

from xlwt import CompoundDoc

out = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0


def n(count):
    return max(2, int(count * scale))


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def cell(row, column, rest, xf=0):
    return struct.pack("<HHH", row, column, xf) + rest


BOF_GLOBALS = record(0x0809, struct.pack("<HH", 0x0600, 5) + bytes(12))
BOF_SHEET = record(0x0809, struct.pack("<HH", 0x0600, 0x10) + bytes(12))
EOF = record(0x000A, b"")
SEVEN = record(0x0203, cell(0, 1, struct.pack("<d", 7)))


def number(row, column, value, xf=0):
    return record(0x0203, cell(row, column, struct.pack("<d", value), xf))


def book(name, globals_, sheets, entries=None, end_sheets=True):
    """sheets: the cell records of each sheet; entries: how many sheet entries point at each (default 1)."""
    entries = entries or [1] * len(sheets)
    names = [("Sheet%d" % (i + 1)).encode() for i in range(sum(entries))]
    bound = sum(4 + 8 + len(nm) for nm in names)
    start = len(BOF_GLOBALS) + len(globals_) + bound + len(EOF)
    offsets, at = [], start
    for cells in sheets:
        offsets.append(at)
        at += len(BOF_SHEET) + len(cells) + (len(EOF) if end_sheets else 0)
    data = bytearray(BOF_GLOBALS + globals_)
    k = 0
    for s, count in enumerate(entries):
        for _ in range(count):
            data += record(0x0085, struct.pack("<IBB", offsets[s], 0, 0) + struct.pack("<BB", len(names[k]), 0)
                           + names[k])
            k += 1
    data += EOF
    for cells in sheets:
        data += BOF_SHEET + cells + (EOF if end_sheets else b"")
    CompoundDoc.XlsDoc().save(os.path.join(out, name + ".xls"), bytes(data))


def sst(strings, split_into=8224):
    """An SST of `strings` empty strings, its bytes split into records of at most `split_into` bytes (a string's
    bytes may fall across two, as they may for an empty string's count)."""
    body = struct.pack("<II", strings, strings) + b"\x00\x00\x00" * strings
    first = min(len(body), 8224)
    parts = [record(0x00FC, body[:first])]
    step = split_into
    parts += [record(0x003C, body[i:i + step]) for i in range(first, len(body), step)]
    return b"".join(parts)


A1_SHARED = record(0x00FD, cell(0, 0, struct.pack("<I", 0))) + SEVEN

# Empty shared strings, split into one-byte records or whole.
strings = n(360000)
book("sst-continues", sst(strings, 1), [A1_SHARED])
book("sst-continues-plain", sst(strings), [A1_SHARED])
book("sst-empty", sst(n(10000000)), [A1_SHARED])
book("sst-empty-plain", sst(1), [A1_SHARED])
book("sst-budget", sst(n(6700000)), [A1_SHARED])
book("sst-budget-plain", sst(1), [A1_SHARED])

# A formula's text going on in a million CONTINUE records of one character each.
formula = record(0x0006, cell(0, 0, bytes([0, 0, 0, 0, 0, 0, 255, 255]) + bytes(8)))
continues = n(1000000)
chars = min(65535, 1 + continues)  # the continues past the text's end are passed over
text = record(0x0207, struct.pack("<HB", chars, 0) + b"x")
text += b"".join([record(0x003C, b"\x00x")] * continues)
book("string-continues", b"", [formula + text + SEVEN])
whole = struct.pack("<HB", chars, 0) + b"x" * chars
plain_text = record(0x0207, whole[:8224]) + b"".join(
    record(0x003C, b"\x00" + whole[i:i + 8223]) for i in range(8224, len(whole), 8223))
book("string-continues-plain", b"", [formula + plain_text + SEVEN])

# 65,536 cell formats using one long number format.
code = b"0" * 65000
fmt = record(0x041E, struct.pack("<HHB", 164, len(code), 0) + code)
xf = record(0x00E0, struct.pack("<HH", 0, 164) + bytes(16))
cells = number(0, 0, 1234, 1) + SEVEN
book("xf-format", fmt + xf * 65536, [cells])
book("xf-format-plain", fmt + xf * 2, [cells])

# Sheet entries at one sheet's records.
many = b"".join(number(r, 0, r) for r in range(n(20000)))
book("sheets-shared", b"", [many + SEVEN], [1024])
book("sheets-shared-plain", b"", [many + SEVEN])
filler = record(0x0225, bytes(8000)) * n(1000)
book("sheets-unterminated", b"", [SEVEN + filler], [1024], end_sheets=False)
book("sheets-unterminated-plain", b"", [SEVEN + filler])

# One cell on the last row of each of 400 sheets.
sheets = n(400)
book("last-row", b"", [number(65535, 0, 1) for _ in range(sheets)])
book("last-row-plain", b"", [number(0, 0, 1) for _ in range(sheets)])

# One cell written a million times.
book("same-cell", b"", [number(0, 0, 1) * n(1000000) + SEVEN])
book("same-cell-plain", b"", [number(0, 0, 1) + SEVEN])
