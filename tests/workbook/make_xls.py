#!/usr/bin/python3
# Writes the .xls fixtures of the workbook reader tests (BIFF8, through Debian's python3-xlwt) to the path given.
# By default sheets "Welcome", "Data" (saved as the active one) and "Empty"; the cells are those the tests read
# back. "make_xls.py PATH long" writes instead one sheet of texts longer than one record. "make_xls.py PATH shared
# ROWS LENGTH" writes instead one sheet whose column A shows one shared string of LENGTH characters on ROWS rows,
# with the row number in column B.
import datetime
import sys

import xlwt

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
