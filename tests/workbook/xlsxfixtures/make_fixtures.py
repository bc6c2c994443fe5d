#!/usr/bin/python3
# Makes the .xlsx fixtures of the workbook reader tests, once: run it here with Debian's python3 (openpyxl,
# XlsxWriter) and LibreOffice Calc installed; the files it writes are committed, so that the tests need neither.
#
#   formulas-openpyxl.xlsx           openpyxl: formulas saved without results; error values as constants (B)
#   formulas-xlsxwriter.xlsx         XlsxWriter: the same formulas with its stand-in result 0, and an array
#                                    formula over C1:C3, whose cells C2 and C3 hold a stand-in and no formula
#   formulas-xlsxwriter-results.xlsx XlsxWriter: the same formulas with the results the script gave
#   formulas-libreoffice.xlsx        formulas-openpyxl.xlsx opened and saved by LibreOffice Calc, which works the
#                                    formulas out (its error constants become formulas of one error each)
#   texts.xlsx                       texts with _xHHHH_ escapes and rich-text runs, as shared and inline strings
#   texts-libreoffice.csv            what LibreOffice Calc shows of texts.xlsx (UTF-8, comma separated)
import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
import xlsxwriter

# Column A of sheet "Formulas": a formula and the result a spreadsheet works out for it.
FORMULAS = [
    ("=100+23.45", 123.45),
    ('="new "&"name"', "new name"),
    ('=""', ""),
    ("=1=1", True),
    ("=DATE(2023,6,15)", datetime.date(2023, 6, 15)),
    ("=NA()", "#N/A"),
    ("=1/0", "#DIV/0!"),
]
ERRORS = ["#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"]


def openpyxl_book(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Formulas"
    for row, (formula, _) in enumerate(FORMULAS, start=1):
        sheet.cell(row=row, column=1, value=formula)
    sheet.cell(row=5, column=1).number_format = "dd/mm/yyyy"
    for row, code in enumerate(ERRORS, start=1):
        sheet.cell(row=row, column=2, value=code)  # openpyxl writes an error code as an error value
    book.save(path)


def xlsxwriter_book(path, results):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Formulas")
    dates = book.add_format({"num_format": "dd/mm/yyyy"})
    for row, (formula, result) in enumerate(FORMULAS):
        if isinstance(result, datetime.date):
            result = (result - datetime.date(1899, 12, 30)).days
        if results:
            sheet.write_formula(row, 0, formula, dates if row == 4 else None, result)
        else:
            sheet.write_formula(row, 0, formula, dates if row == 4 else None)
    sheet.write_array_formula("C1:C3", "{=ROW(A1:A3)*100}", None, 100 if results else 0)
    book.close()


# Texts of sheet "Texts", each in column A as a shared string and in column B as an inline string: the content
# of an <si> / <is>.
TEXTS = [
    "<t>x_x000D_y</t>",
    "<t>lo_x000d_wer</t>",
    "<t>A_x000A_B_x0009_C</t>",
    "<t>a_x005F_x000D_b</t>",
    "<t>under_x005F_score</t>",
    "<t>_x005F_x005F_</t>",
    "<t>__x000D_</t>",
    "<t>_xD83D__xDE00_</t>",
    "<t>bad_x00G1_end:_X000D_:_x000D:short_x41_</t>",
    "<r><t>Rich </t></r><r><rPr><b/></rPr><t>bold</t></r><r><t> tail</t></r>",
    "<r><t>a</t></r><r><t> </t></r><r><t>b</t></r>",
    '<r><t xml:space="preserve">keep </t></r><r><t> both</t></r>',
    "<t>A_x0041_</t>",
]
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def texts_book(path):
    rows = "".join(
        '<row r="%d"><c r="A%d" t="s"><v>%d</v></c><c r="B%d" t="inlineStr"><is>%s</is></c></row>'
        % (i, i, i - 1, i, text)
        for i, text in enumerate(TEXTS, start=1)
    )
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships'
        '+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override '
        'PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
        'relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>'
        % RELS,
        "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Texts" '
        'sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, RELS),
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/'
        'package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (RELS, RELS),
        "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet xmlns="%s"><sheetData>%s</sheetData>'
        "</worksheet>" % (MAIN, rows),
        "xl/sharedStrings.xml": '<?xml version="1.0"?><sst xmlns="%s">%s</sst>'
        % (MAIN, "".join("<si>%s</si>" % text for text in TEXTS)),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in parts.items():
            z.writestr(name, content)


def libreoffice(source, target, convert_to):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(
            ["soffice", "--headless", "--convert-to", convert_to, "--outdir", out, source],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        made = [name for name in os.listdir(out)]
        shutil.move(os.path.join(out, made[0]), target)


here = os.path.dirname(os.path.abspath(__file__))
os.chdir(here)
openpyxl_book("formulas-openpyxl.xlsx")
xlsxwriter_book("formulas-xlsxwriter.xlsx", False)
xlsxwriter_book("formulas-xlsxwriter-results.xlsx", True)
libreoffice("formulas-openpyxl.xlsx", "formulas-libreoffice.xlsx", "xlsx")
texts_book("texts.xlsx")
# Comma separated, quoted by '"', UTF-8 (76), from line 1; every text cell quoted.
libreoffice("texts.xlsx", "texts-libreoffice.csv", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true")
