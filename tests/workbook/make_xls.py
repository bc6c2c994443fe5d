#!/usr/bin/python3
# Writes the .xls fixtures of the workbook reader tests (BIFF8, through Debian's python3-xlwt) to the path given.
# By default sheets "Welcome", "Data" (saved as the active one) and "Empty"; the cells are those the tests read
# back. "make_xls.py PATH records" (or records5, BIFF5) writes instead a workbook of cell records made by hand, as
# a seed of the fuzz target. "make_xls.py PATH long" writes instead one sheet of texts longer than one record. "make_xls.py PATH shared
# ROWS LENGTH" writes instead one sheet whose column A shows one shared string of LENGTH characters on ROWS rows,
# with the row number in column B.
import datetime
import struct
import sys

import xlwt

def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def cell(row, column, rest, xf=0):
    return struct.pack("<HHH", row, column, xf) + rest


def records_workbook(biff5):
    # The cell records the reader takes, written by hand: a formula's text after the formula's own record of a
    # block, an array or a table and going on in CONTINUE records, error cells and results, booleans, numbers as RK
    # and MULRK values and dates, shared strings split across CONTINUE records, and in BIFF5 texts in a code page.
    text_result = bytes([0, 0, 0, 0, 0, 0, 255, 255]) + bytes(8)
    globals_ = record(0x0042, struct.pack("<H", 1251 if biff5 else 1200))
    for number_format in (0, 14, 20):
        globals_ += record(0x00E0, struct.pack("<HH", 0, number_format) + bytes(16 if not biff5 else 12))
    if biff5:
        globals_ += record(0x041E, struct.pack("<HB", 164, 10) + b"dd/mm/yyyy")
        name = bytes([6]) + b"Sheet1"
    else:
        globals_ += record(0x041E, struct.pack("<HHB", 164, 10, 0) + b"dd/mm/yyyy")
        sst = struct.pack("<II", 3, 3) + struct.pack("<HB", 3, 0) + b"Add" + struct.pack("<HB", 6, 0) + b"abc"
        globals_ += record(0x00FC, sst) + record(0x003C, b"\x01" + "деф".encode("utf-16-le"))
        globals_ += record(0x003C, struct.pack("<HBH", 2, 0x08, 1) + b"xy" + bytes(4))
        name = bytes([6, 0]) + b"Sheet1"
    cells = b""
    if not biff5:
        cells += record(0x00FD, cell(0, 0, struct.pack("<I", 0))) + record(0x00FD, cell(0, 1, struct.pack("<I", 1)))
        cells += record(0x00FD, cell(0, 2, struct.pack("<I", 2)))
    else:
        cells += record(0x0204, cell(0, 0, struct.pack("<H", 3) + "Доб".encode("cp1251")))
    formula = lambda row, column: record(0x0006, cell(row, column, text_result))
    string = (lambda count, data: record(0x0207, struct.pack("<H", count) + data)) if biff5 else (
        lambda count, data: record(0x0207, struct.pack("<HB", count, 0) + data))
    block = struct.pack("<HHBB", 1, 3, 0, 0) + bytes(6)
    cells += formula(1, 0) + record(0x04BC, block) + string(2, b"ab")
    cells += formula(1, 1) + record(0x0221, block) + string(6, b"abc") + record(0x003C, (b"" if biff5 else b"\x00") + b"def")
    cells += formula(1, 2) + record(0x0236, block) + string(0, b"")
    for column, code in enumerate((0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B)):
        cells += record(0x0205, cell(2, column, bytes([code, 1])))
        cells += record(0x0006, cell(3, column, bytes([2, 0, code, 0, 0, 0, 255, 255]) + bytes(8)))
    cells += record(0x0205, cell(4, 0, bytes([1, 0]))) + record(0x0006, cell(4, 1, bytes([1, 0, 1, 0, 0, 0, 255, 255]) + bytes(8)))
    cells += record(0x027E, cell(5, 0, struct.pack("<I", (1250 << 2) | 2)))
    cells += record(0x00BD, struct.pack("<HH", 5, 1) + struct.pack("<HI", 1, (45092 << 2) | 2)
                    + struct.pack("<HI", 2, (12345 << 2) | 3) + struct.pack("<H", 2))
    cells += record(0x0203, cell(5, 3, struct.pack("<d", 2958465.0), 1))
    cells += record(0x0006, cell(5, 4, struct.pack("<d", 0.5) + bytes(8), 2))
    bof = struct.pack("<HH", 0x0500 if biff5 else 0x0600, 5) + bytes(4 if biff5 else 12)
    book = record(0x0809, bof) + globals_
    sheet_start = len(book) + 4 + 6 + len(name) + 4
    book += record(0x0085, struct.pack("<IBB", sheet_start, 0, 0) + name) + record(0x000A, b"")
    book += record(0x0809, bof[:2] + struct.pack("<H", 0x10) + bof[4:]) + cells + record(0x000A, b"")
    return book


if len(sys.argv) == 3 and sys.argv[2] in ("records", "records5"):
    from xlwt import CompoundDoc

    data = records_workbook(sys.argv[2] == "records5")
    if sys.argv[2] == "records5":
        # xlwt names the stream as BIFF8 has it; BIFF5's is "Book", of the same length.
        import io
        out = io.BytesIO()
        CompoundDoc.XlsDoc().save(out, data)
        raw = out.getvalue().replace("Workbook".encode("utf-16-le") + b"\0\0", "Book".encode("utf-16-le") + bytes(10))
        raw = raw.replace(struct.pack("<H", 18) + bytes([2, 1]), struct.pack("<H", 10) + bytes([2, 1]), 1)
        open(sys.argv[1], "wb").write(raw)
    else:
        CompoundDoc.XlsDoc().save(sys.argv[1], data)
    sys.exit(0)

if len(sys.argv) == 3 and sys.argv[2] == "long":
    # Texts longer than one record, as long as a cell holds, between short ones.
    book = xlwt.Workbook()
    sheet = book.add_sheet("Long")
    for row, text in enumerate(["x" * 20000, "after", "y" * 32767, "end"]):
        sheet.write(row, 0, text)
    book.save(sys.argv[1])
    sys.exit(0)

if len(sys.argv) == 5 and sys.argv[2] == "shared":
    book = xlwt.Workbook()
    sheet = book.add_sheet("Shared")
    text = ("Shared text " * (int(sys.argv[4]) // 12 + 1))[: int(sys.argv[4])]
    for row in range(int(sys.argv[3])):
        sheet.write(row, 0, text)
        sheet.write(row, 1, row + 1)
    book.save(sys.argv[1])
    sys.exit(0)

book = xlwt.Workbook()
welcome = book.add_sheet("Welcome")
welcome.write(2, 6, "26Q")  # G3
data = book.add_sheet("Data")
book.add_sheet("Empty")
dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
for column, heading in enumerate(["Action", "PAN", "BSR", "Amount", "Date", "Flag"]):
    data.write(0, column, heading)
data.write(1, 0, "Add")
data.write(1, 1, "ABCPE1234F")
data.write(1, 2, "0510308")
data.write(1, 3, 1250.5)
data.write(1, 4, datetime.date(2023, 6, 15), dates)
data.write(1, 5, True)
data.write(2, 0, "Modify")
data.write(2, 2, 510308)
data.write(2, 3, -3)
data.write(2, 4, "not a date")
data.write(3, 3, "12 text")
data.write(4, 0, "Delete")
book.set_active_sheet(1)
book.save(sys.argv[1])
