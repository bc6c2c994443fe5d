#!/usr/bin/python3
# Writes shown-numbers.xlsx and shown-numbers.xls beside this script: a 26Q deductee workbook saved by LibreOffice
# Calc whose Modify row holds a PAN reference 123456789 formatted [$-4009]0000000000 (shown "0123456789") and a rate
# 0.1 formatted [$-4009]0% (shown "10%"), the formats carrying the locale tag Calc writes under an Indian English
# locale. Run once where LibreOffice is installed (soffice on PATH); both files are kept in the repository.
import os
import subprocess
import sys
import tempfile

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N1" number:language="en" number:country="IN">
   <number:number number:decimal-places="0" number:min-integer-digits="10"/>
  </number:number-style>
  <number:percentage-style style:name="N2" number:language="en" number:country="IN">
   <number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text>
  </number:percentage-style>
  <number:date-style style:name="N3">
   <number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/>
   <number:text>/</number:text><number:year number:style="long"/>
  </number:date-style>
  <style:style style:name="padded" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="percent" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="N3"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Deductees">
"""


def text(value):
    return f'<table:table-cell office:value-type="string"><text:p>{value}</text:p></table:table-cell>'


def number(value, style=None, kind="float"):
    styled = f' table:style-name="{style}"' if style else ""
    return f'<table:table-cell{styled} office:value-type="{kind}" office:value="{value}"/>'


empty = "<table:table-cell/>"
cells = [
    text("Modify"),  # A
    number(1),  # B
    text("1"),  # C
    number(123456789, "padded"),  # D: the PAN reference
    empty,
    empty,
    text("ABCPE1234F"),  # G
    text("ANIL"),  # H
    empty,
    text("15/07/2023"),  # J
    number(10000),  # K
    number(1000),  # L
    number(0),  # M
    number(0),  # N
    empty,
    number(1000),  # P
    '<table:table-cell table:style-name="date" office:value-type="date" office:date-value="2023-07-15"/>',  # Q
    number(0.1, "percent", "percentage"),  # R: the rate
]
body = (f"<table:table-row>{text('Action')}</table:table-row>\n<table:table-row>{''.join(cells)}</table:table-row>\n"
        "</table:table></office:spreadsheet></office:body></office:document>\n")

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, "shown-numbers.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(HEAD + body)
    for kind in ("xlsx", "xls"):
        subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/profile", "--headless", "--convert-to", kind,
                        "--outdir", here, source], check=True, stdout=subprocess.DEVNULL)
sys.exit(0)
