#!/usr/bin/python3
# Writes formulas-libreoffice.xls and formulas-gnumeric.xls beside this script: the same formulas (row 1: =1+1,
# ="a"&"b", ="", =1/0, =1=1) saved as .xls by LibreOffice Calc and by Gnumeric, which work them out and save their
# results. Run once where both are installed (soffice and ssconvert on PATH); the .xls files are kept in the
# repository.
import os
import subprocess
import tempfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as tmp:
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Formulas"
    for column, formula in enumerate(['=1+1', '="a"&"b"', '=""', '=1/0', '=1=1'], start=1):
        sheet.cell(row=1, column=column, value=formula)
    source = os.path.join(tmp, "formulas-libreoffice.xlsx")
    book.save(source)
    subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", here, source], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["ssconvert", source, os.path.join(here, "formulas-gnumeric.xls")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
