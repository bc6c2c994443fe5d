#!/usr/bin/python3
# Writes beside this script the .xls fixtures of texts that run on into CONTINUE records, of formats, and of
# formulas LibreOffice saves without working them out, as Gnumeric and LibreOffice Calc save them. Run once where
# both are installed (ssconvert and soffice on PATH, with python3-openpyxl); the .xls files are kept in the
# repository.
#   texts-gnumeric.xls, texts-gnumeric-biff7.xls (Gnumeric's Excel 5/95 export), texts-libreoffice.xls: column A
#     holds =REPT("€",4200), =REPT("中",9000), =REPT("é",4200), =REPT("प",4200), =REPT("ab",4111), ="a"&"b";
#     column B a text of 3,000 "x" and one of 3,000 "€".
#   formats-gnumeric.xls, formats-libreoffice.xls: row 1 holds 1234 under 0000000000, 1 under 00, 0.1 under 0%,
#     0.125 under 0.00%, 7 under 0, 45123 under dd/mm/yyyy, 45123 under General.
#   number-formats-libreoffice.xls, number-formats-gnumeric.xls: xlsxfixtures/number-formats-libreoffice.xlsx (number
#     formats as Calc saves them under an Indian English locale) saved as .xls by each; "make_continued_texts.py
#     number-formats" writes these two alone.
#   unsaved-libreoffice.xls: what LibreOffice saves of formulas it never worked out (converted with no display):
#     row 1 =REPT("ab";3) and =1+1; in A2:A3 the array formula ={"p";"q"}, in B2:B3 =UPPER(A2:A3) over them.
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
TEXT_FORMULAS = ['=REPT("€",4200)', '=REPT("中",9000)', '=REPT("é",4200)', '=REPT("प",4200)', '=REPT("ab",4111)',
                 '="a"&"b"']
FORMATS = [(1234, "0000000000"), (1, "00"), (0.1, "0%"), (0.125, "0.00%"), (7, "0"), (45123, "dd/mm/yyyy"),
           (45123, "General")]
# Written as OpenDocument, so that LibreOffice loads the formulas without their results and saves them unworked.
UNSAVED = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Data">
<table:table-row>
<table:table-cell table:formula="of:=REPT(&quot;ab&quot;;3)"/><table:table-cell table:formula="of:=1+1"/>
</table:table-row>
<table:table-row>
<table:table-cell table:formula="of:={&quot;p&quot;;&quot;q&quot;}" table:number-matrix-columns-spanned="1"
 table:number-matrix-rows-spanned="2"/>
<table:table-cell table:formula="of:=UPPER([.A2:.A3])" table:number-matrix-columns-spanned="1"
 table:number-matrix-rows-spanned="2"/>
</table:table-row>
<table:table-row><table:table-cell/><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
""" % ("z" * 5000)  # a long text, so that the workbook stream is not kept in the compound file's small blocks


def both(source, name):
    subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", tmp, source], check=True,
                   stdout=subprocess.DEVNULL)
    os.replace(os.path.splitext(source)[0] + ".xls", os.path.join(here, name + "-libreoffice.xls"))
    subprocess.run(["ssconvert", source, os.path.join(here, name + "-gnumeric.xls")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def number_formats():
    source = os.path.join(tmp, "number-formats.xlsx")
    shutil.copy(os.path.join(here, "xlsxfixtures", "number-formats-libreoffice.xlsx"), source)
    both(source, "number-formats")


with tempfile.TemporaryDirectory() as tmp:
    if sys.argv[1:] == ["number-formats"]:
        number_formats()
        sys.exit()
    import openpyxl

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Texts"
    for row, formula in enumerate(TEXT_FORMULAS, start=1):
        sheet.cell(row=row, column=1, value=formula)
    sheet.cell(row=1, column=2, value="x" * 3000)
    sheet.cell(row=2, column=2, value="€" * 3000)
    source = os.path.join(tmp, "texts.xlsx")
    book.save(source)
    both(source, "texts")
    subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff7", source,
                    os.path.join(here, "texts-gnumeric-biff7.xls")], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Formats"
    for column, (value, code) in enumerate(FORMATS, start=1):
        sheet.cell(row=1, column=column, value=value).number_format = code
    source = os.path.join(tmp, "formats.xlsx")
    book.save(source)
    both(source, "formats")

    number_formats()

    source = os.path.join(tmp, "unsaved.fods")
    with open(source, "w") as f:
        f.write(UNSAVED)
    subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", tmp, source], check=True,
                   stdout=subprocess.DEVNULL)
    os.replace(os.path.join(tmp, "unsaved.xls"), os.path.join(here, "unsaved-libreoffice.xls"))
