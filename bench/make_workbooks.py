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
#   encoding-*.xlsx      ten cells in a sheet written in UTF-16 whose converted text would keep its declared
#                        encoding (a second byte order mark; a declaration that ends past the first 8,192
#                        characters), and a cell of 4,000,000 characters written so that the UTF-8 of the part,
#                        read as UTF-16, is that cell in tokens of two bytes; plain: the ten cells, the sheet in
#                        UTF-16 declared as such
#   nested-namespaces.xlsx  ten cells after 250 nested elements each declaring a namespace of 1 MB;
#                        plain: the ten cells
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


def xlsx(name, write_rows, token_part=None, token=None, sheet_head=b"", sheet_writer=None):
    """token: (head, piece, repeats, tail), written where token_part has its place; sheet_writer wraps the sheet's
    stream (to write it in another encoding)."""
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        for part, template in PARTS.items():
            before, after = template.split("{}")
            with z.open(part, "w", force_zip64=True) as f:
                f.write(before.encode())
                if part == token_part:
                    write_token(f, token)
                f.write(after.encode())
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as raw:
            f = sheet_writer(raw) if sheet_writer else raw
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


class Utf16Writer:
    """A sheet in UTF-16 (little-endian): `head` (a byte order mark and the declaration, in UTF-16) first, then
    each byte written as a character; `twice`, each written as two characters, the bytes of its UTF-16. (A reader
    that takes the UTF-8 of the part for UTF-16 once it has read the declaration reads it again from its first byte
    and goes on from the character it had reached: `head` ends with as many blanks again.)"""

    def __init__(self, raw, head, twice):
        self.raw, self.twice = raw, twice
        raw.write(head)

    def write(self, data):
        data = bytes(data)
        if self.twice:
            data = b"".join(bytes([c, 0]) for c in data)
        self.raw.write(b"".join(bytes([c, 0]) for c in data))


def utf16(text):
    return text.encode("utf-16-le")


def encoding_rows(hostile):
    def write(f):
        ten_cells()(f)
        if hostile:
            f.write(b'<row r="3"><c r="A3" t="inlineStr"><is><t>')
            # U+3E3C, whose UTF-16 bytes are "<" and ">": written as the two characters straight to the part.
            chunk = utf16("<>") * (1 << 20)
            for _ in range(4):
                f.raw.write(chunk)
            f.write(b"</t></is></c></row>")
    return write


DECLARED = '<?xml version="1.0" encoding="UTF-16"?>'
LATE = '<?xml version="1.0"' + " " * 9000 + ' encoding="UTF-16"?>'
# The UTF-8 of a second byte order mark is three bytes.
for name, head in (("encoding-second-bom", b"\xff\xfe\xff\xfe" + utf16(DECLARED + " " * (len(DECLARED) - 3))),
                   ("encoding-late-declaration", b"\xff\xfe" + utf16(LATE + " " * len(LATE)))):
    xlsx(name + ".xlsx", encoding_rows(True), sheet_writer=lambda raw, head=head: Utf16Writer(raw, head, True))
    xlsx(name + "-plain.xlsx", encoding_rows(False),
         sheet_writer=lambda raw: Utf16Writer(raw, b"\xff\xfe" + utf16(DECLARED), False))


def nested_rows(depth):
    def write(f):
        uri = b"u" * 1000000
        for _ in range(depth):
            f.write(b'<a xmlns:p="' + uri + b'">')
        f.write(b"</a>" * depth)
        ten_cells()(f)
    return write


xlsx("nested-namespaces.xlsx", nested_rows(250))
xlsx("nested-namespaces-plain.xlsx", nested_rows(0))
