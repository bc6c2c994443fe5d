#!/usr/bin/python3
# Writes the .xls workbooks of the workbook reading benchmark, one shape at a time: the hostile workbook
# (SHAPE.xls) beside a plain workbook of the same filled cells (SHAPE-plain.xls), or a plain workbook of about a
# given size. Records are written by hand and in bulk, the compound file by xlwt, or by compound() here where its
# layout is part of the shape.
#   make_xls_workbooks.py list                       the shapes, one a line, each with what the table asks of its
#                                                    cells where it asks (see EXPECT)
#   make_xls_workbooks.py FOLDER SHAPE BYTES         SHAPE.xls and SHAPE-plain.xls, the stream about BYTES long
#   make_xls_workbooks.py FOLDER size BYTES FILE     FILE, a plain workbook whose stream is about BYTES long: rows of
#                                                    five numbers and five shared strings
# The repeated shapes (b8-* in BIFF8, b5-* in BIFF5) repeat one record, or a few that go together, to BYTES of
# stream; their plain workbook holds it once. Cell records repeat at A1, the others beside A1's number; B1 shows 7
# in every workbook. Each shape whose record holds a text has a -continued twin: the record's fixed part in the
# record, the rest one byte a CONTINUE record. The named shapes keep their own sizes (BYTES scales them against
# 100 MiB):
#   sst-continues      360,000 empty shared strings whose records are split into one-byte CONTINUE records (5.4 MB);
#                      plain: the same strings in full records
#   sst-empty          10,000,000 empty shared strings (30 MB); plain: one
#   sst-budget         6,700,000 empty shared strings (20 MB), read under a memory budget of 64 MB; plain: one
#   string-continues   a formula's text of 65,535 characters in a STRING record and 1,000,000 CONTINUE records of
#                      one character each, most past the text's end (6 MB); plain: the same text in full records
#   xf-format          65,536 cell formats using one number format of 65,000 characters (1.7 MB), also read for the
#                      sheet names alone; plain: one cell format
#   sheets-shared      1,024 sheet entries at one sheet of 20,000 cells; plain: one entry
#   sheets-unterminated  1,024 sheet entries at one sheet of 8 MB of records with no end; plain: one entry, ended
#   last-row           400 sheets of one cell on the last row; plain: 400 sheets of one cell in row 1
#   same-cell          one cell written 1,000,000 times (18 MB); plain: written once
#   sst-cycled         an SST of 5,800,000 one-character strings and as many LABELSST records at A1, each showing
#                      the next (100 MB); plain: one string shown once
# The compound file shapes hold 301 cells (A1:A300 and B1), their plain workbook the same in an honest file:
#   difat-repeated     the allocation table's one sector listed once a sector of the file, which is padded to
#                      BYTES (at least 1 MiB)
#   directory-1025     1,025 directory entries
#   stated-2x, -3x, -40x  the workbook stream's directory entry states 2, 3 or 40 times its length
#   sheet-offset-0     a second sheet entry whose offset is 0, the globals' BOF
import os
import struct
import sys

FULL = 100 << 20


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def cell(row, column, rest, xf=0):
    return struct.pack("<HHH", row, column, xf) + rest


def bof(biff8, kind):
    if biff8:
        return record(0x0809, struct.pack("<HH", 0x0600, kind) + bytes(12))
    return record(0x0809, struct.pack("<HH", 0x0500, kind) + bytes(4))


EOF = record(0x000A, b"")
CONTINUE = 0x003C


def number(row, column, value, xf=0):
    return record(0x0203, cell(row, column, struct.pack("<d", value), xf))


SEVEN = number(0, 1, 7)


def workbook_stream(globals_, sheets, entries=None, end_sheets=True, biff8=True, names=None, offsets=None):
    """The workbook stream: sheets are the cell records of each sheet; entries says how many sheet entries point
    at each (default 1); names are the entries' names (Sheet1, Sheet2, ...) and offsets, entry index -> offset, the
    offsets some entries state instead of their sheet's."""
    entries = entries or [1] * len(sheets)
    names = names or [("Sheet%d" % (i + 1)).encode() for i in range(sum(entries))]
    offsets = offsets or {}
    flags = b"\x00" if biff8 else b""
    bound = sum(4 + 7 + len(flags) + len(nm) for nm in names)
    bof_globals, bof_sheet = bof(biff8, 5), bof(biff8, 0x10)
    start = len(bof_globals) + len(globals_) + bound + len(EOF)
    at_sheet, at = [], start
    for cells in sheets:
        at_sheet.append(at)
        at += len(bof_sheet) + len(cells) + (len(EOF) if end_sheets else 0)
    data = bytearray(bof_globals + globals_)
    k = 0
    for s, count in enumerate(entries):
        for _ in range(count):
            data += record(0x0085, struct.pack("<IBBB", offsets.get(k, at_sheet[s]), 0, 0, len(names[k])) + flags
                           + names[k])
            k += 1
    data += EOF
    for cells in sheets:
        data += bof_sheet + cells + (EOF if end_sheets else b"")
    return bytes(data)


def book(path, globals_, sheets, entries=None, end_sheets=True, biff8=True):
    """A workbook of workbook_stream's records in a compound file written by xlwt."""
    from xlwt import CompoundDoc

    CompoundDoc.XlsDoc().save(path, workbook_stream(globals_, sheets, entries, end_sheets, biff8))


FREE, END, FATSECT, DIFSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFF


def compound(path, streams, stated=None, extra_entries=0, fat_repeats=0, fat_claim=0, minifat_claim=0, pad_to=0):
    """A compound file of 512-byte sectors written by hand, for the container shapes xlwt cannot make: `streams`
    are (name, bytes), those under 4,096 bytes in the mini stream. stated: name -> the size its directory entry
    states; extra_entries: as many empty streams beside; fat_repeats: the allocation table's first sector listed
    that many times in the header and its chain of DIFAT sectors (at the file's end; -1: as many times as the
    padded file has sectors); fat_claim, minifat_claim:
    sector counts the header states instead of the real ones; pad_to: the file padded with empty sectors to that
    size (before the DIFAT sectors fat_repeats adds)."""
    stated = stated or {}
    streams = list(streams) + [("Extra%d" % i, b"") for i in range(extra_entries)]
    small = [(n, d) for n, d in streams if 0 < len(d) < 4096]
    mini, mini_start, mini_fat = bytearray(), {}, []
    for name, data in small:
        mini_start[name] = len(mini) // 64
        count = -(-len(data) // 64)
        mini_fat += [len(mini_fat) + i + 1 for i in range(count - 1)] + [END]
        mini += data + bytes(count * 64 - len(data))
    entries = 1 + len(streams)
    dir_sectors = -(-entries // 4)
    minifat_sectors = -(-len(mini_fat) // 128)
    big = [(n, d) for n, d in streams if len(d) >= 4096]
    content = [("dir", dir_sectors), ("minifat", minifat_sectors), ("mini", -(-len(mini) // 512))]
    content += [(n, -(-len(d) // 512)) for n, d in big]
    used = sum(c for _, c in content)
    fat = 1
    while True:
        difat = 0 if fat <= 109 else -(-(fat - 109) // 127)
        # Padding (not with fat_repeats, whose one table sector cannot cover it) is counted in the table.
        pad = max(0, pad_to // 512 - 1 - used - fat - difat) if pad_to and not fat_repeats else 0
        if used + pad + fat + difat <= 128 * fat:
            break
        fat += 1
    assert not fat_repeats or fat == 1, "a table listed again must be one sector"
    table = [FATSECT] * fat + [DIFSECT] * difat
    starts = {}
    for name, count in content:
        starts[name] = len(table) if count else END
        table += [len(table) + i + 1 for i in range(count - 1)] + ([END] if count else [])
    table += [FREE] * pad
    sectors = len(table)
    fat_list = list(range(fat))
    difat_start = fat
    if fat_repeats:
        # One real table sector listed again and again (-1: once a sector of the padded file); the DIFAT's own
        # sectors follow the padding, the file ending with them.
        fat_repeats = pad_to // 512 - 2 if fat_repeats < 0 else fat_repeats
        fat_list = [0] * fat_repeats
        difat = 0 if fat_repeats <= 109 else -(-(fat_repeats - 109) // 127)
        sectors = max(sectors, pad_to // 512 - 1 - difat)
        difat_start = sectors
        sectors += difat
        table = [FATSECT] + table[fat:]  # the one table sector, the rest of the room given back
        table = table[:128]
    table += [FREE] * (-len(table) % 128)
    out = bytearray(512 * (1 + sectors))

    def put(sector, data):
        out[512 * (sector + 1):512 * (sector + 1) + len(data)] = data

    # The directory: the root, then the streams as a balanced tree by length of name and name.
    order = sorted(range(len(streams)), key=lambda i: (len(streams[i][0]), streams[i][0].upper()))

    def tree(lo, hi):
        if lo >= hi:
            return NOSTREAM, {}
        mid = (lo + hi) // 2
        left, links_l = tree(lo, mid)
        right, links_r = tree(mid + 1, hi)
        links = {**links_l, **links_r, order[mid] + 1: (left, right)}
        return order[mid] + 1, links

    top, links = tree(0, len(order))

    def entry(name, kind, start, size, left=NOSTREAM, right=NOSTREAM, child=NOSTREAM):
        encoded = name.encode("utf-16-le")[:62] + b"\0\0"
        return (encoded.ljust(64, b"\0") + struct.pack("<HBBIII", len(encoded), kind, 1, left, right, child)
                + bytes(36) + struct.pack("<IQ", start, size))

    directory = entry("Root Entry", 5, starts["mini"] if mini else END, len(mini), child=top)
    for i, (name, data) in enumerate(streams):
        left, right = links[i + 1]
        start = mini_start[name] if name in mini_start else starts.get(name, END) if data else END
        directory += entry(name, 2, start, stated.get(name, len(data)), left, right)
    directory += bytes(-len(directory) % 512)
    put(starts["dir"], directory)
    if mini_fat:
        put(starts["minifat"], struct.pack("<%dI" % len(mini_fat), *mini_fat) + b"\xff" * (-4 * len(mini_fat) % 512))
        put(starts["mini"], mini)
    for name, data in big:
        put(starts[name], data)
    for i in range(1 if fat_repeats else fat):
        put(i, struct.pack("<128I", *table[128 * i:128 * i + 128]))
    rest = fat_list[109:]
    for k in range(-(-len(rest) // 127)):
        chunk = rest[127 * k:127 * k + 127]
        following = difat_start + k + 1 if 127 * (k + 1) < len(rest) else END
        put(difat_start + k, struct.pack("<%dI" % len(chunk), *chunk) + b"\xff" * (4 * (127 - len(chunk)))
            + struct.pack("<I", following))
    head = fat_list[:109] + [FREE] * (109 - min(109, len(fat_list)))
    out[:512] = (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16)
                 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(10)
                 + struct.pack("<IIIIIIII", fat_claim or len(fat_list), starts["dir"], 0, 4096,
                               starts["minifat"] if mini_fat else END, minifat_claim or minifat_sectors,
                               difat_start if len(fat_list) > 109 else END, -(-len(rest) // 127))
                 + struct.pack("<109I", *head))
    with open(path, "wb") as f:
        f.write(out)


def text8(chars, count_bytes=2):
    """A BIFF8 string of one-byte characters: its count, a flags byte, the characters."""
    return struct.pack("<H" if count_bytes == 2 else "<B", len(chars)) + b"\x00" + chars


def text5(chars, count_bytes=2):
    return struct.pack("<H" if count_bytes == 2 else "<B", len(chars)) + chars


def continued(unit, head):
    """The last record of `unit` keeps its first `head` bytes, the rest going on one byte a CONTINUE record."""
    if not unit:
        return unit
    at = last = 0
    while at < len(unit):
        last = at
        at += 4 + struct.unpack_from("<H", unit, at + 2)[0]
    kind, length = struct.unpack_from("<HH", unit, last)
    body = unit[last + 4:last + 4 + length]
    return unit[:last] + record(kind, body[:head]) + b"".join(
        record(CONTINUE, body[i:i + 1]) for i in range(head, len(body)))


def repeated(unit, size):
    return unit * max(1, size // len(unit))


def shapes(biff8):
    """name -> (globals, globals unit, sheet head, sheet unit, head kept when continued or None[, sheet tail]): the
    hostile workbook repeats the unit, the plain one holds it once."""
    text = text8 if biff8 else text5
    x = b"x"
    long_text = b"x" * 255
    a1 = number(0, 0, 1)
    formula_text = record(0x0006, cell(0, 0, bytes([0, 0, 0, 0, 0, 0, 255, 255]) + bytes(8)))
    # A formula saved as 0 that belongs to the array formula or block starting at its cell, whose tokens (one
    # string constant) give a text.
    t_exp = record(0x0006, cell(0, 0, struct.pack("<dHIH", 0, 0, 0, 5) + struct.pack("<BHH", 1, 0, 0)))
    t_str = bytes([0x17, 1]) + (b"\x00" if biff8 else b"") + b"x"
    xf_body = struct.pack("<HH", 0, 0) + bytes(16 if biff8 else 12)
    font_name = b"Arial"
    font = record(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0)
                  + struct.pack("<B", len(font_name)) + (b"\x00" if biff8 else b"") + font_name)
    flags = b"\x00" if biff8 else b""
    s = {
        # Sheet entries of charts, each named by 255 characters, at the workbook's first record.
        "boundsheet": (b"", record(0x0085, struct.pack("<IBBB", 0, 0, 2, 255) + flags + long_text), a1, b"", 7),
        "bof-eof": (b"", b"", a1, bof(biff8, 0x20) + EOF, None),
        # Charts begun inside charts, never ended (nor is the sheet): the sheet reads to the stream's end.
        "bof-nested": (b"", b"", a1, bof(biff8, 0x20), None),
        "codepage": (b"", record(0x0042, struct.pack("<H", 1200 if biff8 else 1252)), a1, b"", None),
        "datemode": (b"", record(0x0022, struct.pack("<H", 1)), a1, b"", None),
        "window1": (b"", record(0x003D, bytes(18)), a1, b"", None),
        "recalcid": (b"", record(0x01C1, bytes(8)), a1, b"", None),
        "font": (b"", font, a1, b"", None),
        "format": (b"", record(0x041E, struct.pack("<H", 164) + text(long_text, 2 if biff8 else 1)), a1, b"",
                   4 if biff8 else 3),
        "xf": (b"", record(0x00E0, xf_body), a1, b"", None),
        "unknown-globals": (b"", record(0x1234, bytes(100)), a1, b"", None),
        "label": (b"", b"", b"", record(0x0204, cell(0, 0, text(x))), None),
        "label-long": (b"", b"", b"", record(0x0204, cell(0, 0, text(long_text))), 8),
        "rstring": (b"", b"", b"", record(0x00D6, cell(0, 0, text(long_text) + (struct.pack("<HHH", 1, 0, 0) if biff8
                                                                                   else struct.pack("<BBB", 1, 0, 0)))),
                    8),
        "number": (b"", b"", b"", number(0, 0, 1), None),
        "rk": (b"", b"", b"", record(0x027E, cell(0, 0, struct.pack("<I", (1 << 2) | 2))), None),
        "mulrk": (b"", b"", b"", record(0x00BD, struct.pack("<HH", 0, 0) + struct.pack("<HI", 0, 6) * 250
                                        + struct.pack("<H", 249)), None),
        "blank": (b"", b"", a1, record(0x0201, cell(0, 2, b"")), None),
        "mulblank": (b"", b"", a1, record(0x00BE, struct.pack("<HH", 0, 2) + struct.pack("<H", 0) * 250
                                          + struct.pack("<H", 251)), None),
        "boolerr": (b"", b"", b"", record(0x0205, cell(0, 0, b"\x01\x00")), None),
        "formula": (b"", b"", b"", record(0x0006, cell(0, 0, struct.pack("<dHIH", 1, 0, 0, 3) + b"\x1e\x01\x00")),
                    None),
        "formula-string": (b"", b"", b"", formula_text + record(0x0207, text(long_text)), 2),
        # The records of a data table between a formula and its text.
        "formula-table-string": (b"", b"", formula_text, record(0x0236, bytes(16)), None,
                                 record(0x0207, text(long_text))),
        "array": (b"", b"", b"", t_exp + record(0x0221, struct.pack("<HHBBHIH", 0, 0, 0, 0, 0, 0, len(t_str)) + t_str),
                  None),
        "shrfmla": (b"", b"", b"", t_exp + record(0x04BC, struct.pack("<HHBBHH", 0, 0, 0, 0, 0, len(t_str)) + t_str),
                    None),
        "dimensions": (b"", b"", a1, record(0x0200, struct.pack("<IIHHH", 0, 1, 0, 2, 0) if biff8
                                            else struct.pack("<HHHHH", 0, 1, 0, 2, 0)), None),
        "row": (b"", b"", a1, record(0x0208, struct.pack("<HHHHHHHH", 0, 0, 2, 255, 0, 0, 0x100, 15)), None),
        "index": (b"", b"", a1, record(0x020B, struct.pack("<IIII", 0, 0, 1, 0) + bytes(4 * 16)), None),
        "unknown-sheet": (b"", b"", a1, record(0x1234, bytes(100)), None),
        # A one-character text followed by CONTINUE records of one byte each.
        "continue": (b"", b"", record(0x0204, cell(0, 0, text(x))), record(CONTINUE, b"x"), None),
    }
    if biff8:
        sst_unit = record(0x00FC, struct.pack("<II", 2048, 2048) + text(x) * 2048)
        labelsst = record(0x00FD, cell(0, 0, struct.pack("<I", 0)))
        s.update({
            "sst": (b"", sst_unit, labelsst, b"", 8),
            "extsst": (record(0x00FC, struct.pack("<II", 1, 1) + text(x)), record(0x00FF, struct.pack("<H", 8)
                                                                               + bytes(8 * 100)), labelsst, b"", None),
            "labelsst": (record(0x00FC, struct.pack("<II", 1, 1) + text(x)), b"", b"", labelsst, None),
        })
    return s


def split_shape(name):
    """(biff8, base name, continued) of a repeated shape, or None."""
    for prefix, biff8 in (("b8-", True), ("b5-", False)):
        if name.startswith(prefix):
            base = name[len(prefix):]
            more = base.endswith("-continued")
            return biff8, base[:-len("-continued")] if more else base, more
    return None


def shape_names():
    names = []
    for prefix, biff8 in (("b8-", True), ("b5-", False)):
        for base, (_, _, _, _, head, *_) in shapes(biff8).items():
            names.append(prefix + base)
            if head is not None:
                names.append(prefix + base + "-continued")
    return names + ["sst-continues", "sst-empty", "sst-budget", "string-continues", "xf-format", "sheets-shared",
                    "sheets-unterminated", "last-row", "same-cell", "sst-cycled"] + list(CONTAINER)


def write_repeated(folder, name, size):
    biff8, base, more = split_shape(name)
    globals_, g_unit, head, s_unit, keep, *tail = shapes(biff8)[base]
    tail = tail[0] if tail else b""
    g_plain, s_plain = g_unit, s_unit
    if more:
        g_unit = continued(g_unit, keep)
        s_unit = continued(s_unit, keep)
    # Every workbook of BIFF5 says its code page; the hostile one repeats the unit to `size` bytes of stream.
    codepage = b"" if biff8 else record(0x0042, struct.pack("<H", 1252))
    g_many = repeated(g_unit, size) if g_unit else b""
    s_many = repeated(s_unit, size) if s_unit else b""
    book(os.path.join(folder, name + ".xls"), codepage + globals_ + g_many, [head + s_many + tail + SEVEN],
         biff8=biff8)
    book(os.path.join(folder, name + "-plain.xls"), codepage + globals_ + g_plain, [head + s_plain + tail + SEVEN],
         biff8=biff8)


def sst(strings, split_into=8224):
    """An SST of `strings` empty strings, its bytes split into records of at most `split_into` bytes (a string's
    bytes may fall across two, as they may for an empty string's count)."""
    body = struct.pack("<II", strings, strings) + b"\x00\x00\x00" * strings
    first = min(len(body), 8224)
    parts = [record(0x00FC, body[:first])]
    parts += [record(CONTINUE, body[i:i + split_into]) for i in range(first, len(body), split_into)]
    return b"".join(parts)


def write_named(folder, name, scale):
    def n(count):
        return max(2, int(count * scale))

    def both(globals_, sheets, plain_globals, plain_sheets, **kw):
        plain_kw = {k: v for k, v in kw.items() if k == "biff8"}
        book(os.path.join(folder, name + ".xls"), globals_, sheets, **kw)
        book(os.path.join(folder, name + "-plain.xls"), plain_globals, plain_sheets, **plain_kw)

    a1_shared = [record(0x00FD, cell(0, 0, struct.pack("<I", 0))) + SEVEN]
    if name == "sst-continues":
        # Empty shared strings, split into one-byte records or whole.
        both(sst(n(360000), 1), a1_shared, sst(n(360000)), a1_shared)
    elif name == "sst-empty":
        both(sst(n(10000000)), a1_shared, sst(1), a1_shared)
    elif name == "sst-budget":
        both(sst(n(6700000)), a1_shared, sst(1), a1_shared)
    elif name == "string-continues":
        # A formula's text going on in a million CONTINUE records of one character each.
        formula = record(0x0006, cell(0, 0, bytes([0, 0, 0, 0, 0, 0, 255, 255]) + bytes(8)))
        continues = n(1000000)
        chars = min(65535, 1 + continues)  # the continues past the text's end are passed over
        text = record(0x0207, struct.pack("<HB", chars, 0) + b"x") + record(CONTINUE, b"\x00x") * continues
        whole = struct.pack("<HB", chars, 0) + b"x" * chars
        plain_text = record(0x0207, whole[:8224]) + b"".join(
            record(CONTINUE, b"\x00" + whole[i:i + 8223]) for i in range(8224, len(whole), 8223))
        both(b"", [formula + text + SEVEN], b"", [formula + plain_text + SEVEN])
    elif name == "xf-format":
        # 65,536 cell formats using one long number format.
        code = b"0" * 65000
        fmt = record(0x041E, struct.pack("<HHB", 164, len(code), 0) + code)
        xf = record(0x00E0, struct.pack("<HH", 0, 164) + bytes(16))
        cells = [number(0, 0, 1234, 1) + SEVEN]
        both(fmt + xf * 65536, cells, fmt + xf * 2, cells)
    elif name == "sheets-shared":
        # Sheet entries at one sheet's records.
        many = [b"".join(number(r, 0, r) for r in range(n(20000))) + SEVEN]
        both(b"", many, b"", many, entries=[1024])
    elif name == "sheets-unterminated":
        filler = [SEVEN + record(0x0225, bytes(8000)) * n(1000)]
        book(os.path.join(folder, name + ".xls"), b"", filler, [1024], end_sheets=False)
        book(os.path.join(folder, name + "-plain.xls"), b"", filler)
    elif name == "last-row":
        # One cell on the last row of each of 400 sheets.
        sheets = n(400)
        both(b"", [number(65535, 0, 1) for _ in range(sheets)], b"", [number(0, 0, 1) for _ in range(sheets)])
    elif name == "same-cell":
        both(b"", [number(0, 0, 1) * n(1000000) + SEVEN], b"", [number(0, 0, 1) + SEVEN])
    elif name == "sst-cycled":
        # One cell shown with every shared string in turn.
        count = max(2, int(scale * FULL) // 18)
        chars = [bytes([0x21 + i % 94]) for i in range(count)]
        shown = [record(0x00FD, cell(0, 0, struct.pack("<I", i))) for i in range(count)]
        both(shared_strings(chars), [b"".join(shown) + SEVEN], shared_strings(chars[-1:]),
             [record(0x00FD, cell(0, 0, struct.pack("<I", 0))) + SEVEN])
    elif name in CONTAINER:
        w = workbook_stream(b"", [CELLS_301])
        plain = w
        if name == "sheet-offset-0":
            w = workbook_stream(b"", [CELLS_301], [2], offsets={1: 0})
        compound(os.path.join(folder, name + ".xls"), [("Workbook", w)], **CONTAINER[name](w, int(scale * FULL)))
        compound(os.path.join(folder, name + "-plain.xls"), [("Workbook", plain)])
    else:
        sys.exit("no shape " + name)


def shared_strings(strings):
    """An SST of one-byte-character strings, split between whole strings into records of at most 8,224 bytes."""
    parts, body = [], struct.pack("<II", len(strings), len(strings))
    for text in strings:
        piece = text8(text)
        if len(body) + len(piece) > 8224:
            parts.append(body)
            body = b""
        body += piece
    parts.append(body)
    return record(0x00FC, parts[0]) + b"".join(record(CONTINUE, p) for p in parts[1:])


# 301 cells: numbers in A1:A300 and B1.
CELLS_301 = b"".join(number(r, 0, r) for r in range(300)) + SEVEN
# The compound file shapes of a workbook of CELLS_301: name -> the compound() arguments, from its stream and BYTES.
CONTAINER = {
    "difat-repeated": lambda w, size: {"fat_repeats": -1, "pad_to": max(size, 1 << 20)},
    "directory-1025": lambda w, size: {"extra_entries": 1023},
    "stated-2x": lambda w, size: {"stated": {"Workbook": 2 * len(w)}},
    "stated-3x": lambda w, size: {"stated": {"Workbook": 3 * len(w)}},
    "stated-40x": lambda w, size: {"stated": {"Workbook": 40 * len(w)}},
    "sheet-offset-0": lambda w, size: {},
}
# What the table asks beside the bounds: "same", the cells of the plain workbook unless refused (every repeated
# shape too); "refused", the workbook refused (damage).
EXPECT = {"sst-continues": "same", "sst-empty": "same", "sst-budget": "same", "string-continues": "same",
          "xf-format": "same", "same-cell": "same", "sst-cycled": "same", "difat-repeated": "same",
          "directory-1025": "refused", "stated-2x": "refused", "stated-3x": "refused", "stated-40x": "refused",
          "sheet-offset-0": "refused"}


def write_size(path, size):
    """Rows of five numbers and five shared strings (of a thousand, "text 0" to "text 999"), to `size` bytes."""
    strings = [("text %d" % i).encode() for i in range(1000)]
    body = struct.pack("<II", 1000, 1000) + b"".join(text8(t) for t in strings)
    globals_ = record(0x00FC, body[:8224]) + b"".join(
        record(CONTINUE, body[i:i + 8224]) for i in range(8224, len(body), 8224))
    row_bytes = 5 * 18 + 5 * 14
    rows = max(1, (size - len(globals_)) // row_bytes)
    columns = 10 * max(1, -(-rows // 65536))  # wider once the rows are all taken
    per_row = columns // 10
    out = []
    for r in range(-(-rows // per_row)):
        for k in range(per_row):
            c = 10 * k
            out.append(b"".join(number(r, c + i, r + i) for i in range(5)))
            out.append(b"".join(record(0x00FD, cell(r, c + 5 + i, struct.pack("<I", (r + i) % 1000)))
                                for i in range(5)))
    book(path, globals_, [b"".join(out)])


def main():
    if sys.argv[1] == "list":
        print("\n".join((name + " " + EXPECT.get(name, "same" if split_shape(name) else "")).strip()
                        for name in shape_names()))
        return
    folder, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if name == "size":
        write_size(sys.argv[4], size)
    elif split_shape(name):
        write_repeated(folder, name, size)
    else:
        write_named(folder, name, size / FULL)


if __name__ == "__main__":
    main()
