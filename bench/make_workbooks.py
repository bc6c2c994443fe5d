#!/usr/bin/python3
# Writes the workbooks of the workbook reading benchmark into the folder given: each hostile layout beside a
# plain workbook of the same filled cells. Parts are streamed into the zip, so no part is held whole here.
#   make_workbooks.py FOLDER [ROWS=200000] [MIB=500]
# MIB (a multiple of 4) sizes the blanks and each hostile token below, given here at the default of 500.
#   xfd-rows.xlsx        a number in column A and a text in column XFD on each of ROWS rows; plain: columns A, B
#   xfd1-then-a.xlsx     XFD1 first, then column A on every row;                          plain: B1, then A
#   whitespace.xlsx      ten cells with 500 MB of blanks between two rows;                plain: the ten cells
#   shared.xls           one shared string of 16,000 characters in column A of 60,000 rows, the row in B;
#                        plain: a shared string of ten characters
#   token-*.xlsx         ten cells and one token of 500 MiB of "<" (of "&lt;" where "<" cannot stand) in one
#                        part: a CDATA section in a sheet declared ISO-8859-1, a comment in the workbook's
#                        relationships, one in the styles, a processing instruction in the shared strings, an
#                        attribute value in workbook.xml, a text in a sheet that the lean scanner leaves to
#                        QXmlStreamReader (a name outside ASCII comes first); plain: the same part without it
import os
import sys
import zipfile

out = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
mib = int(sys.argv[3]) if len(sys.argv) > 3 else 500
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
# Each part with a place ({}) where a hostile token may stand.
PARTS = {
    "xl/workbook.xml": '<workbook %s xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                       '<sheets>{}<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS,
    "xl/_rels/workbook.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                  'relationships">{}<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                                  'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                                  '</Relationships>',
    "xl/styles.xml": '<styleSheet %s>{}<cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>' % NS,
    "xl/sharedStrings.xml": '<sst %s>{}<si><t>shared</t></si></sst>' % NS,
}


def xlsx(name, write_rows, token_part=None, token=None, sheet_head=b""):
    """token: (head, piece, repeats, tail), written where token_part has its place."""
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        for part, template in PARTS.items():
            before, after = template.split("{}")
            with z.open(part, "w", force_zip64=True) as f:
                f.write(before.encode())
                if part == token_part:
                    write_token(f, token)
                f.write(after.encode())
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write(sheet_head + ('<worksheet %s><sheetData>' % NS).encode())
            write_rows(f)
            f.write(b"</sheetData></worksheet>")


def write_token(f, token):
    head, piece, repeats, tail = token
    f.write(head)
    chunk = piece * (1 << 20)
    for _ in range(repeats >> 20):
        f.write(chunk)
    f.write(tail)


def num(col, r):
    return b'<c r="%s%d"><v>%d</v></c>' % (col, r, r)


def text(col, r):
    return b'<c r="%s%d" t="inlineStr"><is><t>x</t></is></c>' % (col, r)


def wide_rows(far):
    def write(f):
        for start in range(1, rows + 1, 10000):
            f.write(b"".join(b'<row r="%d">%s%s</row>' % (r, num(b"A", r), text(far, r))
                             for r in range(start, min(start + 10000, rows + 1))))
    return write


def first_row_then_a(far):
    def write(f):
        f.write(b'<row r="1">%s%s</row>' % (text(far, 1), num(b"A", 1)))
        for start in range(2, rows + 1, 10000):
            f.write(b"".join(b'<row r="%d">%s</row>' % (r, num(b"A", r))
                             for r in range(start, min(start + 10000, rows + 1))))
    return write


def ten_cells(between=b"", token=None):
    """Ten number cells in rows 1 and 2; `between` and a token between the rows."""
    def write(f):
        f.write(b'<row r="1">' + b"".join(num(c, 1) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
        f.write(between)
        if token:
            write_token(f, token)
        f.write(b'<row r="2">' + b"".join(num(c, 2) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
    return write


def blank_rows(blanks):
    return ten_cells(token=(b"", b" ", blanks << 20, b""))


xlsx("xfd-rows.xlsx", wide_rows(b"XFD"))
xlsx("xfd-rows-plain.xlsx", wide_rows(b"B"))
xlsx("xfd1-then-a.xlsx", first_row_then_a(b"XFD"))
xlsx("xfd1-then-a-plain.xlsx", first_row_then_a(b"B"))
xlsx("whitespace.xlsx", blank_rows(mib))
xlsx("whitespace-plain.xlsx", blank_rows(0))

LT = (b"<", mib << 20)
ESCAPED = (b"&lt;", mib << 18)  # MIB MiB
for name, part, head, piece, tail in (
        ("token-comment-rels", "xl/_rels/workbook.xml.rels", b"<!--", LT, b"-->"),
        ("token-comment-styles", "xl/styles.xml", b"<!--", LT, b"-->"),
        ("token-instruction-strings", "xl/sharedStrings.xml", b"<?pi ", LT, b"?>"),
        ("token-attribute-workbook", "xl/workbook.xml", b'<x a="', ESCAPED, b'"/>')):
    xlsx(name + ".xlsx", ten_cells(), part, (head, *piece, tail))
    xlsx(name + "-plain.xlsx", ten_cells())
latin1 = b'<?xml version="1.0" encoding="ISO-8859-1"?>'
cell = b'<row r="3"><c r="A3" t="str"><v>caf\xe9'
xlsx("token-cdata-latin1.xlsx", ten_cells(token=(cell + b"<![CDATA[", *LT, b"]]></v></c></row>")),
     sheet_head=latin1)
xlsx("token-cdata-latin1-plain.xlsx", ten_cells(token=(cell, b"", 0, b"</v></c></row>")), sheet_head=latin1)
outside_ascii = b"<ext\xc3\xa9/>"
xlsx("token-text-handed-back.xlsx",
     ten_cells(outside_ascii, (b'<row r="3"><c r="A3" t="inlineStr"><is><t>', *ESCAPED, b"</t></is></c></row>")))
xlsx("token-text-handed-back-plain.xlsx",
     ten_cells(outside_ascii, (b'<row r="3"><c r="A3" t="inlineStr"><is><t>', b"", 0, b"</t></is></c></row>")))
