#!/usr/bin/python3
# Writes the .xlsx workbooks of the workbook reading benchmark, one shape at a time: the hostile workbook
# (SHAPE.xlsx) beside a plain workbook of the same filled cells (SHAPE-plain.xlsx), or a plain workbook of about a
# given size. Parts are streamed into the zip, so no part is held whole here.
#   make_workbooks.py list                       the shapes, one a line, each with what the table asks of its
#                                                cells where it asks (see EXPECT)
#   make_workbooks.py FOLDER SHAPE BYTES         SHAPE.xlsx and SHAPE-plain.xlsx, the hostile part about BYTES long
#   make_workbooks.py FOLDER size BYTES FILE     FILE, a plain workbook whose parts unpack to about BYTES: rows of
#                                                five numbers and five shared strings
# The repeated shapes (x-PART-WHAT) repeat one element, or a comment, a processing instruction, a reference, an
# attribute, to BYTES of the part; their plain workbook holds it once. Every workbook shows ten numbers in A1:E2.
# The named shapes keep their own layouts; BYTES scales them against 100 MiB (ROWS = 200,000 and MIB = 100 there):
#   xfd-rows             a number in column A and a text in column XFD on each of ROWS rows; plain: columns A, B
#   xfd1-then-a          XFD1 first, then column A on every row;                          plain: B1, then A
#   whitespace           the ten cells with MIB MiB of blanks between two rows;           plain: the ten cells
#   token-*              the ten cells and one token of MIB MiB of "<" (of "&lt;" where "<" cannot stand) in one
#                        part: a CDATA section in a sheet declared ISO-8859-1, a comment in the workbook's
#                        relationships, one in the styles, a processing instruction in the shared strings, an
#                        attribute value in workbook.xml, a text in a sheet that the lean scanner leaves to
#                        QXmlStreamReader (a name outside ASCII comes first); plain: the same part without it
#   encoding-*           ten cells in a sheet written in UTF-16 whose converted text would keep its declared
#                        encoding (a second byte order mark; a declaration that ends past the first 8,192
#                        characters), and a cell of 4,000,000 characters written so that the UTF-8 of the part,
#                        read as UTF-16, is that cell in tokens of two bytes; plain: the ten cells, the sheet in
#                        UTF-16 declared as such
#   nested-namespaces    ten cells after MIB nested elements each declaring a namespace of 1 MB; plain: the ten cells
#   strings-cycled       2,300,000 shared strings of one character and as many cells at A1, each showing the next,
#                        beside the other nine cells (100 MiB of parts); plain: one string shown once
#   zip-entries          ROWS * 5 empty zip entries beside the ten cells (100 MB of file); plain: the ten cells
#   namespaces-45000     45,000 namespaces declared on the sheet's root, then rows of five numbers named through a
#                        prefix declared before them, to MIB MiB; plain: the same rows in the default namespace
#   element-outside-ascii-after-rows  rows of five numbers to MIB MiB, then one element named outside ASCII after
#                        them; plain: the rows alone
import os
import sys
import zipfile

FULL = 100 << 20
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
# Each part with its places ({name}) where a hostile piece may stand.
PARTS = {
    "xl/workbook.xml": '<workbook %s xmlns:r="%s">{top}<sheets>{sheets}<sheet name="Data" sheetId="1" r:id="rId1"/>'
                       '</sheets></workbook>' % (NS, REL),
    "xl/_rels/workbook.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                  'relationships">{top}<Relationship Id="rId1" Type="%s/worksheet" '
                                  'Target="worksheets/sheet1.xml"/></Relationships>' % REL,
    "xl/styles.xml": '<styleSheet %s>{top}<numFmts>{numFmts}<numFmt numFmtId="164" formatCode="0.00"/></numFmts>'
                     '<fonts>{fonts}<font/></fonts><fills>{fills}<fill/></fills><cellStyleXfs>{cellStyleXfs}<xf/>'
                     '</cellStyleXfs><cellXfs><xf numFmtId="0"/>{cellXfs}</cellXfs><dxfs>{dxfs}</dxfs></styleSheet>'
                     % NS,
    "xl/sharedStrings.xml": '<sst %s>{top}<si><t>shared</t>{si}</si></sst>' % NS,
}
SHEET = "xl/worksheets/sheet1.xml"
PLACES = ("top", "sheets", "numFmts", "fonts", "fills", "cellStyleXfs", "cellXfs", "dxfs", "si")


def fill(template, place, piece_writer, f):
    """Writes `template` to `f`, `piece_writer` at `place` and every other place empty."""
    text = template
    for other in PLACES:
        if other != place:
            text = text.replace("{%s}" % other, "")
    if place and "{%s}" % place in text:
        before, after = text.split("{%s}" % place)
        f.write(before.encode())
        piece_writer(f)
        f.write(after.encode())
    else:
        f.write(text.replace("{%s}" % place, "").encode())


def xlsx(path, write_rows, part=None, place=None, piece_writer=None, sheet_head=b"", sheet_writer=None,
         tags=(('<worksheet %s>' % NS).encode(), b"<sheetData>", b"</sheetData></worksheet>"), entries=0):
    """piece_writer writes at `place` of `part`; write_rows the sheet's rows; sheet_writer wraps the sheet's stream
    (to write it in another encoding); tags open the sheet, open its data and close both; entries: as many empty
    zip entries beside the parts."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for i in range(entries):
            z.writestr(zipfile.ZipInfo("e/%d" % i), b"")
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        for name, template in PARTS.items():
            with z.open(name, "w", force_zip64=True) as f:
                fill(template, place if name == part else None, piece_writer, f)
        with z.open(SHEET, "w", force_zip64=True) as raw:
            f = sheet_writer(raw) if sheet_writer else raw
            f.write(sheet_head + tags[0])
            if part == SHEET and place == "top":
                piece_writer(f)
            f.write(tags[1])
            write_rows(f)
            f.write(tags[2])


def repeat_writer(head, unit, size, tail):
    """head, `unit` to about `size` bytes (a function of its count, each unit written differs), tail."""
    def write(f):
        f.write(head)
        if callable(unit):
            done, i = 0, 0
            while done < size:
                block = b"".join(unit(k) for k in range(i, i + 10000))
                f.write(block)
                done += len(block)
                i += 10000
            return f.write(tail)
        count = max(1, size // len(unit))
        chunk = unit * max(1, (1 << 20) // len(unit))
        per = (1 << 20) // len(unit) or 1
        for _ in range(count // per):
            f.write(chunk)
        f.write(unit * (count % per))
        f.write(tail)
    return write


def num(col, r):
    return b'<c r="%s%d"><v>%d</v></c>' % (col, r, r)


def text(col, r):
    return b'<c r="%s%d" t="inlineStr"><is><t>x</t></is></c>' % (col, r)


def ten_cells(between=b"", token=None, in_row=None, in_cell=None, after=None):
    """Ten number cells in rows 1 and 2; `between` and a token between the rows; in_row, in_cell (E2) and after
    (row 2) write there."""
    def write(f):
        f.write(b'<row r="1">' + b"".join(num(c, 1) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
        f.write(between)
        if token:
            write_token(f, token)
        f.write(b'<row r="2">' + b"".join(num(c, 2) for c in [b"A", b"B", b"C", b"D"]) + b'<c r="E2">')
        if in_cell:
            in_cell(f)
        f.write(b"<v>2</v></c>")
        if in_row:
            in_row(f)
        f.write(b"</row>")
        if after:
            after(f)
    return write


def write_token(f, token):
    head, piece, repeats, tail = token
    f.write(head)
    chunk = piece * (1 << 20)
    for _ in range(repeats >> 20):
        f.write(chunk)
    f.write(tail)


# The repeated shapes: name -> (part, place, head, unit, tail); in the sheet, place is "top" (before the sheet's
# data), "after" (after its last row), "row" (in row 2, after E2) or "cell" (in E2, before its value).
WB, RELS, STYLES, STRINGS = "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml"
REPEATED = {
    "x-workbook-sheet": (WB, "sheets", b"", b'<sheet name="S" sheetId="2" r:id="rId1"/>', b""),
    "x-workbook-view": (WB, "top", b"<bookViews>", b'<workbookView activeTab="0"/>', b"</bookViews>"),
    "x-workbook-pr": (WB, "top", b"", b'<workbookPr date1904="0"/>', b""),
    "x-workbook-calcpr": (WB, "top", b"", b'<calcPr calcId="1"/>', b""),
    "x-rels-relationship": (RELS, "top", b"", lambda i: b'<Relationship Id="r%d" Type="%s/worksheet" '
                            b'Target="worksheets/sheet1.xml"/>' % (i, REL.encode()), b""),
    "x-strings-si": (STRINGS, "top", b"", b"<si><t>x</t></si>", b""),
    "x-strings-si-empty": (STRINGS, "top", b"", b"<si/>", b""),
    "x-strings-t": (STRINGS, "si", b"", b"<t>x</t>", b""),
    "x-strings-r": (STRINGS, "si", b"", b"<r><rPr><b/></rPr><t>x</t></r>", b""),
    "x-strings-rph": (STRINGS, "si", b"", b'<rPh sb="0" eb="1"><t>y</t></rPh>', b""),
    "x-styles-numfmt": (STYLES, "numFmts", b"", lambda i: b'<numFmt numFmtId="%d" formatCode="0.00"/>' % (i + 200),
                        b""),
    "x-styles-numfmt-same": (STYLES, "numFmts", b"", b'<numFmt numFmtId="164" formatCode="0.00"/>', b""),
    "x-styles-xf": (STYLES, "cellXfs", b"", b'<xf numFmtId="0"/>', b""),
    "x-styles-cellxfs": (STYLES, "top", b"", b'<cellXfs><xf numFmtId="164"/></cellXfs>', b""),
    "x-styles-cellstylexf": (STYLES, "cellStyleXfs", b"", b'<xf numFmtId="0"/>', b""),
    "x-styles-font": (STYLES, "fonts", b"", b'<font><b/><sz val="11"/><name val="Arial"/></font>', b""),
    "x-styles-fill": (STYLES, "fills", b"", b'<fill><patternFill patternType="none"/></fill>', b""),
    "x-styles-dxf": (STYLES, "dxfs", b"", b"<dxf><font><b/></font></dxf>", b""),
    "x-sheet-row": (SHEET, "after", b"", b'<row r="3"/>', b""),
    "x-sheet-c": (SHEET, "row", b"", b'<c r="E2"><v>2</v></c>', b""),
    "x-sheet-c-shared": (SHEET, "row", b"", b'<c r="E2" t="s"><v>0</v></c>', b""),
    "x-sheet-c-inline": (SHEET, "row", b"", b'<c r="E2" t="inlineStr"><is><t>x</t></is></c>', b""),
    "x-sheet-c-formula": (SHEET, "row", b"", b'<c r="E2"><f>1+1</f><v>2</v></c>', b""),
    "x-sheet-c-str": (SHEET, "row", b"", b'<c r="E2" t="str"><f>"x"</f><v>x</v></c>', b""),
    "x-sheet-v": (SHEET, "cell", b"", b"<v>2</v>", b""),
    "x-sheet-is": (SHEET, "cell", b"", b"<is><t>x</t></is>", b""),
    "x-sheet-f": (SHEET, "cell", b"", b"<f>1+1</f>", b""),
    "x-sheet-cols": (SHEET, "top", b"<cols>", b'<col min="1" max="1" width="9"/>', b"</cols>"),
    "x-sheet-cdata": (SHEET, "after", b"", b"<![CDATA[x]]>", b""),
    "x-sheet-entity": (SHEET, "after", b"", b"&lt;", b""),
    "x-sheet-charref": (SHEET, "after", b"", b"&#60;", b""),
    "x-sheet-text": (SHEET, "after", b"", b"x", b""),
}
# In every part: elements no reader knows, comments, processing instructions, blanks, and one element of ever
# more attributes.
for short, part, place in (("workbook", WB, "top"), ("rels", RELS, "top"), ("styles", STYLES, "top"),
                           ("strings", STRINGS, "top"), ("sheet", SHEET, "after")):
    REPEATED["x-%s-unknown" % short] = (part, place, b"", b"<x/>", b"")
    REPEATED["x-%s-nested" % short] = (part, place, b"", b'<x><y a="1">z</y></x>', b"")
    REPEATED["x-%s-comment" % short] = (part, place, b"", b"<!--x-->", b"")
    REPEATED["x-%s-pi" % short] = (part, place, b"", b"<?x y?>", b"")
    REPEATED["x-%s-blanks" % short] = (part, place, b"", b" \n", b"")
    REPEATED["x-%s-attributes" % short] = (part, place, b"<x", lambda i: b' a%d="1"' % i, b"/>")

NAMED = ["xfd-rows", "xfd1-then-a", "whitespace", "token-cdata-latin1", "token-comment-rels", "token-comment-styles",
         "token-instruction-strings", "token-attribute-workbook", "token-text-handed-back", "encoding-second-bom",
         "encoding-late-declaration", "nested-namespaces", "strings-cycled", "zip-entries", "namespaces-45000",
         "element-outside-ascii-after-rows"]
# What the table asks beside the bounds: "same", the cells of the plain workbook unless refused (every repeated
# shape too).
EXPECT = {"whitespace": "same", "nested-namespaces": "same", "strings-cycled": "same", "zip-entries": "same",
          "namespaces-45000": "same", "element-outside-ascii-after-rows": "same"}


def write_repeated(folder, name, size):
    part, place, head, unit, tail = REPEATED[name]
    one = unit(0) if callable(unit) else unit
    for path, writer in ((os.path.join(folder, name + ".xlsx"), repeat_writer(head, unit, size, tail)),
                         (os.path.join(folder, name + "-plain.xlsx"), repeat_writer(head, one, len(one), tail))):
        if part != SHEET:
            xlsx(path, ten_cells(), part, place, writer)
        elif place == "top":
            xlsx(path, ten_cells(), SHEET, "top", writer)
        else:
            xlsx(path, ten_cells(**{{"after": "after", "row": "in_row", "cell": "in_cell"}[place]: writer}))


def wide_rows(far, rows):
    def write(f):
        for start in range(1, rows + 1, 10000):
            f.write(b"".join(b'<row r="%d">%s%s</row>' % (r, num(b"A", r), text(far, r))
                             for r in range(start, min(start + 10000, rows + 1))))
    return write


def first_row_then_a(far, rows):
    def write(f):
        f.write(b'<row r="1">%s%s</row>' % (text(far, 1), num(b"A", 1)))
        for start in range(2, rows + 1, 10000):
            f.write(b"".join(b'<row r="%d">%s</row>' % (r, num(b"A", r))
                             for r in range(start, min(start + 10000, rows + 1))))
    return write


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


def utf16(s):
    return s.encode("utf-16-le")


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


def nested_rows(depth):
    def write(f):
        uri = b"u" * 1000000
        for _ in range(depth):
            f.write(b'<a xmlns:p="' + uri + b'">')
        f.write(b"</a>" * depth)
        ten_cells()(f)
    return write


COLUMNS = (b"A", b"B", b"C", b"D", b"E")


def numbered_rows(rows, prefix):
    """Rows of five numbers (A to E, each the row's number), elements named with `prefix`."""
    cell = b'<%sc r="%%s%%d"><%sv>%%d</%sv></%sc>' % (prefix, prefix, prefix, prefix)

    def write(f):
        for start in range(1, rows + 1, 10000):
            f.write(b"".join(b'<%srow r="%d">%s</%srow>' % (prefix, r, b"".join(cell % (c, r, r) for c in COLUMNS),
                                                             prefix) for r in range(start, min(start + 10000,
                                                                                                 rows + 1))))
    return write


def write_named(folder, name, scale):
    rows = max(2000, int(200000 * scale))
    mib = max(4, int(100 * scale) // 4 * 4)
    hostile, plain = os.path.join(folder, name + ".xlsx"), os.path.join(folder, name + "-plain.xlsx")
    lt = (b"<", mib << 20)
    escaped = (b"&lt;", mib << 18)  # MIB MiB
    tokens = {"token-comment-rels": (RELS, b"<!--", lt, b"-->"),
              "token-comment-styles": (STYLES, b"<!--", lt, b"-->"),
              "token-instruction-strings": (STRINGS, b"<?pi ", lt, b"?>"),
              "token-attribute-workbook": (WB, b'<x a="', escaped, b'"/>')}
    if name in ("xfd-rows", "xfd1-then-a"):
        rows_of = wide_rows if name == "xfd-rows" else first_row_then_a
        xlsx(hostile, rows_of(b"XFD", rows))
        xlsx(plain, rows_of(b"B", rows))
    elif name == "whitespace":
        xlsx(hostile, ten_cells(token=(b"", b" ", mib << 20, b"")))
        xlsx(plain, ten_cells())
    elif name in tokens:
        part, head, piece, tail = tokens[name]
        xlsx(hostile, ten_cells(), part, "top", lambda f: write_token(f, (head, *piece, tail)))
        xlsx(plain, ten_cells())
    elif name == "token-cdata-latin1":
        latin1 = b'<?xml version="1.0" encoding="ISO-8859-1"?>'
        cell = b'<row r="3"><c r="A3" t="str"><v>caf\xe9'
        xlsx(hostile, ten_cells(token=(cell + b"<![CDATA[", *lt, b"]]></v></c></row>")), sheet_head=latin1)
        xlsx(plain, ten_cells(token=(cell, b"", 0, b"</v></c></row>")), sheet_head=latin1)
    elif name == "token-text-handed-back":
        outside_ascii = b"<ext\xc3\xa9/>"
        cell = b'<row r="3"><c r="A3" t="inlineStr"><is><t>'
        xlsx(hostile, ten_cells(outside_ascii, (cell, *escaped, b"</t></is></c></row>")))
        xlsx(plain, ten_cells(outside_ascii, (cell, b"", 0, b"</t></is></c></row>")))
    elif name.startswith("encoding-"):
        declared = '<?xml version="1.0" encoding="UTF-16"?>'
        late = '<?xml version="1.0"' + " " * 9000 + ' encoding="UTF-16"?>'
        # The UTF-8 of a second byte order mark is three bytes.
        head = (b"\xff\xfe\xff\xfe" + utf16(declared + " " * (len(declared) - 3)) if name == "encoding-second-bom"
                else b"\xff\xfe" + utf16(late + " " * len(late)))
        xlsx(hostile, encoding_rows(True), sheet_writer=lambda raw: Utf16Writer(raw, head, True))
        xlsx(plain, encoding_rows(False), sheet_writer=lambda raw: Utf16Writer(raw, b"\xff\xfe" + utf16(declared),
                                                                               False))
    elif name == "nested-namespaces":
        xlsx(hostile, nested_rows(max(4, int(100 * scale))))
        xlsx(plain, nested_rows(0))
    elif name == "strings-cycled":
        # One cell shown with every shared string in turn (each of one character), beside the ten cells.
        count = max(2, int(scale * FULL) // 45)
        chars = [b"%c" % (0x21 + i % 94) for i in range(count)]
        chars = [b"&lt;" if c == b"<" else b"&amp;" if c == b"&" else c for c in chars]

        def shown(first, last):
            return lambda f: f.write(b"".join(b'<c r="A1" t="s"><v>%d</v></c>' % i for i in range(first, last)))

        def rows(write_a1):
            def write(f):
                f.write(b'<row r="1">')
                write_a1(f)
                f.write(b"".join(num(c, 1) for c in [b"B", b"C", b"D", b"E"]) + b"</row>")
                f.write(b'<row r="2">' + b"".join(num(c, 2) for c in [b"A", b"B", b"C", b"D", b"E"]) + b"</row>")
            return write

        def strings(items):
            return lambda f: [f.write(b"".join(b"<si><t>%s</t></si>" % c for c in items[i:i + 10000]))
                              for i in range(0, len(items), 10000)]

        def all_shown(f):
            for i in range(0, count, 10000):
                shown(i, min(count, i + 10000))(f)

        xlsx(hostile, rows(all_shown), STRINGS, "top", strings(chars))
        xlsx(plain, rows(shown(0, 1)), STRINGS, "top", strings(chars[-1:]))
    elif name == "zip-entries":
        # Empty zip entries beside the ten cells, about a hundred bytes of the file each.
        xlsx(hostile, ten_cells(), entries=max(2, int(scale * FULL) // 100))
        xlsx(plain, ten_cells())
    elif name == "namespaces-45000":
        # 45,000 namespaces declared on the sheet's root (under the token bound), then rows of five numbers whose
        # elements are all named through a prefix declared before them.
        spare = b"".join(b' xmlns:n%d="u"' % i for i in range(45000))
        main = NS.split("=")[1].encode()
        numbered = numbered_rows(max(10, (int(scale * FULL) - len(spare)) // 220), b"p:")
        xlsx(hostile, numbered, tags=(b"<p:worksheet xmlns:p=%s%s>" % (main, spare), b"<p:sheetData>",
                                      b"</p:sheetData></p:worksheet>"))
        xlsx(plain, numbered_rows(max(10, (int(scale * FULL) - len(spare)) // 220), b""))
    elif name == "element-outside-ascii-after-rows":
        # One element named outside ASCII after the sheet's data, which ends the rows of five numbers.
        rows = numbered_rows(max(10, int(scale * FULL) // 175), b"")
        xlsx(hostile, rows, tags=(('<worksheet %s>' % NS).encode(), b"<sheetData>",
                                  b"</sheetData><ext\xc3\xa9/></worksheet>"))
        xlsx(plain, rows)
    else:
        sys.exit("no shape " + name)


def write_size(path, size):
    """Rows of five numbers and five shared strings (of a thousand, "text 0" to "text 999"), to `size` bytes."""
    strings = b"".join(b"<si><t>text %d</t></si>" % i for i in range(1000))
    row = (b'<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><v>%d.5</v></c><c r="C%d"><v>%d</v></c>'
           b'<c r="D%d"><v>%d</v></c><c r="E%d"><v>%d</v></c><c r="F%d" t="s"><v>%d</v></c>'
           b'<c r="G%d" t="s"><v>%d</v></c><c r="H%d" t="s"><v>%d</v></c><c r="I%d" t="s"><v>%d</v></c>'
           b'<c r="J%d" t="s"><v>%d</v></c></row>')
    rows = max(1, size // len(row % ((1,) * 21)))

    def write(f):
        for start in range(1, rows + 1, 10000):
            f.write(b"".join(row % (r, r, r, r, r, r, r, r, r, r, r, r, r % 1000, r, (r + 1) % 1000, r,
                                    (r + 2) % 1000, r, (r + 3) % 1000, r, (r + 4) % 1000)
                             for r in range(start, min(start + 10000, rows + 1))))

    xlsx(path, write, STRINGS, "top", lambda f: f.write(strings))


def main():
    if sys.argv[1] == "list":
        print("\n".join((name + " " + EXPECT.get(name, "same" if name in REPEATED else "")).strip()
                        for name in list(REPEATED) + NAMED))
        return
    folder, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if name == "size":
        write_size(sys.argv[4], size)
    elif name in REPEATED:
        write_repeated(folder, name, size)
    else:
        write_named(folder, name, size / FULL)


if __name__ == "__main__":
    main()
