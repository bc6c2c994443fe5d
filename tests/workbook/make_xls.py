#!/usr/bin/python3
# Writes the .xls fixture of the workbook reader tests (BIFF8, through Debian's python3-xlwt) to the path given.
# Sheets "Welcome", "Data" (saved as the active one) and "Empty"; the cells are those the tests read back.
import datetime
import sys

import xlwt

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
