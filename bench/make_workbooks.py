#!/usr/bin/python3
# Writes the workbooks of the workbook reading benchmark into the folder given: each hostile layout beside a
# plain workbook of the same filled cells. Parts are streamed into the zip, so no part is held whole here.
#   xfd-rows.xlsx        a number in column A and a text in column XFD on each of ROWS rows; plain: columns A, B
#   xfd1-then-a.xlsx     XFD1 first, then column A on every row;                          plain: B1, then A
#   whitespace.xlsx      ten cells with 500 MB of blanks between two rows;                plain: the ten cells
#   shared.xls           one shared string of 16,000 characters in column A of 60,000 rows, the row in B;
#                        plain: a shared string of ten characters
import os
import sys
import zipfile

out = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def xlsx(name, write_rows):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", '<workbook %s xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS)
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/'
                   '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write(('<worksheet %s><sheetData>' % NS).encode())
            write_rows(f)
            f.write(b"</sheetData></worksheet>")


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


def blank_rows(blanks):
    def write(f):
        f.write(b'<row r="1">' + b"".join(num(c, 1) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
        chunk = b" " * (1 << 20)
        for _ in range(blanks):
            f.write(chunk)
        f.write(b'<row r="2">' + b"".join(num(c, 2) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
    return write


xlsx("xfd-rows.xlsx", wide_rows(b"XFD"))
xlsx("xfd-rows-plain.xlsx", wide_rows(b"B"))
xlsx("xfd1-then-a.xlsx", first_row_then_a(b"XFD"))
xlsx("xfd1-then-a-plain.xlsx", first_row_then_a(b"B"))
xlsx("whitespace.xlsx", blank_rows(500))
xlsx("whitespace-plain.xlsx", blank_rows(0))
