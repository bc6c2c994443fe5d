#!/usr/bin/python3
# Makes number-formats-libreoffice.xlsx, a workbook as LibreOffice Calc saves it under an Indian English locale,
# and number-formats-libreoffice.csv, what Calc shows of it; run it here with LibreOffice installed (the standard
# library otherwise). The files it writes are committed, so that the tests need neither. Then run
# ../make_continued_texts.py number-formats for the same workbook saved as .xls by LibreOffice and by Gnumeric.
#
# Sheet "Formats": column A names the case, column B holds the value under the number format of the case. The
# workbook Calc opens is a plain .xlsx written here with each format's code as it stands (a code such as "#0000"
# has no OpenDocument form that Calc keeps); Calc saves it anew.
import os
import shutil
import subprocess
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

# Rows: the case, its format code (None: the general format) and the value.
ROWS = [
    ("certificate 1234 under [$-4009]0000000000", "[$-4009]0000000000", 1234),
    ("PAN reference under [$-4009]0000000000", "[$-4009]0000000000", 123456789),
    ("serial 1 under [$-4009]00", "[$-4009]00", 1),
    ("serial 12 under [$-4009]00", "[$-4009]00", 12),
    ("certificate 1234 under 0000000000", "0000000000", 1234),
    ("negative -5 under [$-4009]00", "[$-4009]00", -5),
    ("rate 0.1 under 0%", "0%", 0.1),
    ("rate 0.015 under 0.00%", "0.00%", 0.015),
    ("1.5 under [hh]:mm", "[hh]:mm", 1.5),
    ("45092.25 under [hh]:mm", "[hh]:mm", 45092.25),
    ("45123 under the general format", None, 45123),
    ("45123 under dd/mm/yyyy", "dd/mm/yyyy", 45123),
    ('12 under "No. "00000', '"No. "00000', 12),
    ("-12 under 00000;[RED]-00000", "00000;[RED]\\-00000", -12),
    ("12 under 00000;[RED]-00000", "00000;[RED]\\-00000", 12),
    ("12 under #0000", "#0000", 12),
    ("12 under 00,000", "00,000", 12),
    ('certificate 1234 under "MUM"0000000', '"MUM"0000000', 1234),
    ("1000.5 under #,##0", "#,##0", 1000.5),
    ("rate 0.075 under 0%", "0%", 0.075),
]

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/package/2006/relationships"
OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
CONTENT = "application/vnd.openxmlformats-officedocument.spreadsheetml"


def xlsx(path):
    codes = sorted({code for _, code, _ in ROWS if code})
    style = {code: index + 1 for index, code in enumerate(codes)}
    formats = "".join('<numFmt numFmtId="%d" formatCode=%s/>' % (164 + i, quoteattr(c)) for i, c in enumerate(codes))
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>' + "".join(
        '<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>' % (164 + i)
        for i in range(len(codes))
    )
    rows = "".join(
        '<row r="%d"><c r="A%d" t="inlineStr"><is><t>%s</t></is></c><c r="B%d" s="%d"><v>%r</v></c></row>'
        % (r, r, escape(case), r, style.get(code, 0), value)
        for r, (case, code, value) in enumerate(ROWS, start=1)
    )
    parts = {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="%s.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%s.worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="%s.styles+xml"/></Types>' % (CONTENT, CONTENT, CONTENT),
        "_rels/.rels": '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument"'
        ' Target="xl/workbook.xml"/></Relationships>' % (RELATIONSHIPS, OFFICE),
        "xl/workbook.xml": '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Formats" sheetId="1" r:id="rId1"/>'
        "</sheets></workbook>" % (MAIN, OFFICE),
        "xl/_rels/workbook.xml.rels": '<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/styles" Target="styles.xml"/></Relationships>'
        % (RELATIONSHIPS, OFFICE, OFFICE),
        "xl/styles.xml": '<styleSheet xmlns="%s"><numFmts count="%d">%s</numFmts><fonts count="1"><font/></fonts>'
        '<fills count="1"><fill/></fills><borders count="1"><border/></borders><cellXfs count="%d">%s</cellXfs>'
        "</styleSheet>" % (MAIN, len(codes), formats, len(codes) + 1, xfs),
        "xl/worksheets/sheet1.xml": '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, rows),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        for name, text in parts.items():
            book.writestr(name, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + text)


def libreoffice(source, target, convert_to):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(
            ["soffice", "--headless", "--convert-to", convert_to, "--outdir", out, source],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        shutil.move(os.path.join(out, os.listdir(out)[0]), target)


here = os.path.dirname(os.path.abspath(__file__))
os.chdir(here)
with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "number-formats-libreoffice.xlsx")
    xlsx(source)
    libreoffice(source, "number-formats-libreoffice.xlsx", "xlsx")
# What Calc shows of the .xlsx it saved: comma separated, quoted by '"', UTF-8 (76), from line 1, as shown.
libreoffice(
    "number-formats-libreoffice.xlsx", "number-formats-libreoffice.csv", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true"
)
