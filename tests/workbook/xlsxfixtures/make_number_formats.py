#!/usr/bin/python3
# Makes number-formats-libreoffice.xlsx, a workbook as LibreOffice Calc saves it under an Indian English locale,
# and number-formats-libreoffice.csv, what Calc shows of it; run it here with LibreOffice installed (the standard
# library otherwise). The files it writes are committed, so that the tests need neither.
#
# Sheet "Formats": column A names the case, column B holds the value under the number format of the case.
import os
import shutil
import subprocess
import tempfile

# Number styles of the flat OpenDocument that Calc saves as .xlsx: name, element, its content and attributes.
NUMBER = '<number:number number:decimal-places="0" number:min-decimal-places="0" number:min-integer-digits="%d"/>'
INDIA = ' number:language="en" number:country="IN"'
STYLES = [
    ("certificate", "number-style", INDIA, NUMBER % 10),  # [$-4009]0000000000
    ("serial", "number-style", INDIA, NUMBER % 2),  # [$-4009]00
    ("bare", "number-style", "", NUMBER % 10),  # 0000000000
    ("percent", "percentage-style", "", NUMBER % 1 + "<number:text>%</number:text>"),  # 0%
    (
        "percent2",
        "percentage-style",
        "",
        '<number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>'
        "<number:text>%</number:text>",
    ),  # 0.00%
    (
        "elapsed",
        "time-style",
        ' number:truncate-on-overflow="false"',
        '<number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>',
    ),  # [hh]:mm
    (
        "date",
        "date-style",
        "",
        '<number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/>'
        '<number:text>/</number:text><number:year number:style="long"/>',
    ),  # dd/mm/yyyy
    ("labelled", "number-style", "", "<number:text>No. </number:text>" + NUMBER % 5),  # "No. "00000
    ("positive", "number-style", "", NUMBER % 5),
    (
        "signed",
        "number-style",
        "",
        '<style:text-properties fo:color="#ff0000"/><number:text>-</number:text>'
        + NUMBER % 5
        + '<style:map style:condition="value()&gt;=0" style:apply-style-name="positive"/>',
    ),  # 00000;[RED]\-00000
]
# Rows: the case, its style (None: the general format) and the value.
ROWS = [
    ("certificate 1234 under [$-4009]0000000000", "certificate", 1234),
    ("PAN reference under [$-4009]0000000000", "certificate", 123456789),
    ("serial 1 under [$-4009]00", "serial", 1),
    ("serial 12 under [$-4009]00", "serial", 12),
    ("certificate 1234 under 0000000000", "bare", 1234),
    ("negative -5 under [$-4009]00", "serial", -5),
    ("rate 0.1 under 0%", "percent", 0.1),
    ("rate 0.015 under 0.00%", "percent2", 0.015),
    ("1.5 under [hh]:mm", "elapsed", 1.5),
    ("45092.25 under [hh]:mm", "elapsed", 45092.25),
    ("45123 under the general format", None, 45123),
    ("45123 under dd/mm/yyyy", "date", 45123),
    ('12 under "No. "00000', "labelled", 12),
    ("-12 under 00000;[RED]-00000", "signed", -12),
    ("12 under 00000;[RED]-00000", "signed", 12),
]


def fods():
    styles = "".join(
        '<number:%s style:name="%s"%s>%s</number:%s>' % (element, name, attributes, content, element)
        for name, element, attributes, content in STYLES
    )
    styles += "".join(
        '<style:style style:name="ce-%s" style:family="table-cell" style:data-style-name="%s"/>' % (name, name)
        for name, _, _, _ in STYLES
    )
    rows = "".join(
        '<table:table-row><table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
        '<table:table-cell%s office:value-type="float" office:value="%r"/></table:table-row>'
        % (case, ' table:style-name="ce-%s"' % style if style else "", value)
        for case, style, value in ROWS
    )
    return (
        '<?xml version="1.0" encoding="UTF-8"?><office:document'
        ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
        ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
        ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
        ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
        ' xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"'
        ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2"'
        ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        "<office:automatic-styles>%s</office:automatic-styles><office:body><office:spreadsheet>"
        '<table:table table:name="Formats">%s</table:table></office:spreadsheet></office:body></office:document>'
        % (styles, rows)
    )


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
    source = os.path.join(work, "number-formats-libreoffice.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(fods())
    libreoffice(source, "number-formats-libreoffice.xlsx", "xlsx")
# What Calc shows of the .xlsx it saved: comma separated, quoted by '"', UTF-8 (76), from line 1, as shown.
libreoffice(
    "number-formats-libreoffice.xlsx", "number-formats-libreoffice.csv", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true"
)
