#!/usr/bin/python3
# Writes formula-block.xls beside this script: a 26Q deductee workbook saved as .xls by LibreOffice Calc, whose
# action (column A) and corrected names (column H) are formulas filled down rows 2 to 4, so that the .xls holds
# each block's shared formula record between the first formula and the record of its text. Run once where
# LibreOffice is installed (soffice on PATH); the .xls is kept in the repository.
import datetime
import os
import subprocess
import sys
import tempfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as tmp:
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Deductees"
    book.create_sheet("Welcome")["G3"] = "26Q"
    data["A1"] = "Action"
    for row in range(2, 5):
        data[f"A{row}"] = f'=IF(B{row}<>"","Modify","")'
        data[f"B{row}"] = row - 1
        data[f"C{row}"] = "1"
        data[f"G{row}"] = "ABCPE1234F"
        data[f"H{row}"] = f'=UPPER("new name "&B{row})'
        data[f"J{row}"] = "15/07/2023"
        for column, value in zip("KLMNPR", (10000, 1000, 0, 0, 1000, 10)):
            data[f"{column}{row}"] = value
        data[f"Q{row}"] = datetime.date(2023, 7, 15)
        data[f"Q{row}"].number_format = "DD/MM/YYYY"
    source = os.path.join(tmp, "formula-block.xlsx")
    book.save(source)
    subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", here, source], check=True,
                   stdout=subprocess.DEVNULL)
sys.exit(0)
