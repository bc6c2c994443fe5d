#!/usr/bin/python3
# Composes one workbook of the workbook benchmark's random mode from a seed: an .xls (BIFF8 or BIFF5) or an .xlsx,
# chosen by the seed, made of random runs of the records and elements the table repeats, cells written again and
# again at random cells, and a random container (the compound file's stated stream size, its allocation table,
# DIFAT and mini-FAT counts, directory entries and padding; the zip's entries; the sheet's namespace declarations;
# the sheet entries' offsets). Beside it a plain workbook of the same filled cells, and the cells a reader must
# show, in the lines `workbookbench cells` prints. The same seed and size make the same files.
#   compose_workbook.py SEED BYTES FOLDER   writes FOLDER/SEED.EXT, FOLDER/SEED-plain.EXT and FOLDER/SEED.cells
#                                           and prints "EXT EXPECT DIGEST SHAPE": EXPECT is "cells" (the cells must
#                                           be read), "refused" (damage: the workbook must be refused) or "either"
#                                           (damage a reader may read past: the cells, or refused); DIGEST the SHA-1
#                                           of the cells' lines; SHAPE what was composed, in words without blanks
import hashlib
import os
import random
import struct
import sys
import zipfile

sys.dont_write_bytecode = True  # no cache of the generators left beside them
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workbooks as xl  # noqa: E402
from make_xls_workbooks import CONTINUE, EOF, bof, compound, record, workbook_stream  # noqa: E402

ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?", 0x24: "#NUM!",
          0x2A: "#N/A"}


class Composer:
    def __init__(self, seed, size):
        self.rng = random.Random(seed)
        self.size = size
        self.shape = []  # what was composed, for the table
        self.expect = "cells"
        self.cells = []  # per sheet: {(row, column): (kind, text)}, 1-based

    def note(self, what):
        self.shape.append(what)

    def damage(self, what, expect="refused"):
        self.note(what)
        if expect == "refused" or self.expect == "cells":
            self.expect = expect

    # Values: whole numbers and halves (shown exactly by 15 digits), short texts, booleans, errors.
    def value(self, allow=("N", "T", "B", "E")):
        kind = self.rng.choice(allow)
        if kind == "N":
            n = self.rng.choice([self.rng.randint(-1000, 1000), self.rng.randint(-10 ** 9, 10 ** 9)])
            return ("N", n + (0.5 if self.rng.random() < 0.3 else 0))
        if kind == "T":
            return ("T", self.text())
        if kind == "B":
            return ("B", self.rng.random() < 0.5)
        return ("E", self.rng.choice(sorted(ERRORS)))

    def text(self):
        length = self.rng.choice([1, 1, 2, 5, 12, 40, 255])
        alphabet = self.rng.choice(["ascii", "ascii", "latin", "wide"])
        if alphabet == "ascii":
            chars = [chr(self.rng.randint(0x21, 0x7E)) for _ in range(length)]
        elif alphabet == "latin":
            chars = [chr(self.rng.choice([self.rng.randint(0x41, 0x5A), self.rng.randint(0xC0, 0xFF)]))
                     for _ in range(length)]
        else:
            chars = [chr(self.rng.choice([self.rng.randint(0x41, 0x5A), self.rng.randint(0x900, 0x97F)]))
                     for _ in range(length)]
        return "".join(chars)

    def cell_spot(self, rows, columns):
        return self.rng.randint(1, rows), self.rng.randint(1, columns)

    def shown(self, kind, v):
        if kind == "N":
            return "N", ("%d" % v) if v == int(v) else repr(v)
        if kind == "T":
            return "T", v
        if kind == "B":
            return "B", "TRUE" if v else "FALSE"
        return "E", ERRORS[v]

    def lines(self, names):
        out = []
        for i, (name, cells) in enumerate(zip(names, self.cells)):
            out.append("S\t%d\t%s\n" % (i, name))
            for (r, c) in sorted(cells):
                kind, v = cells[(r, c)]
                if kind == "T" and v == "":
                    continue
                k, text = self.shown(kind, v)
                out.append("%d\t%d\t%d\t%s\t%s\n" % (i, r, c, k, text))
        return "".join(out).encode("utf-8")

    def runs(self, budget, pieces):
        """Random runs of the pieces (functions of a size in bytes giving about that many bytes, or saying how many
        they wrote elsewhere) to about `budget` bytes: a few long runs and many short ones."""
        out, used, budget = [], 0, int(budget)
        while used < budget:
            left = budget - used
            size = min(left, self.rng.choice([1, 1, 50, 1000, 30000, left // 8, left // 2, left]))
            piece = self.rng.choice(pieces)(max(1, size))
            out.append(piece)
            used += max(1, piece if isinstance(piece, int) else len(piece))
        return out


def rep(unit, size):
    """`unit` repeated to about `size` bytes, at least once."""
    return unit * max(1, size // len(unit))


# ---------------------------------------------------------------------------------------------------------------
# .xls


class XlsComposer(Composer):
    def compose(self, folder, seed):
        rng = self.rng
        self.biff8 = rng.random() < 0.75
        self.note("biff8" if self.biff8 else "biff5")
        sheets = rng.choice([1, 1, 2, 3, 20, 200])
        names = ["Data"] + ["Sheet%d" % (i + 2) for i in range(sheets - 1)]
        self.cells = [{} for _ in range(sheets)]
        self.sst, self.sst_index = [], {}
        body = self.size * rng.choice([0.3, 0.6, 0.9])
        globals_share = rng.choice([0, 0.05, 0.3, 0.7])
        sheet_records = []
        for s in range(sheets):
            sheet_records.append(self.sheet(s, body * (1 - globals_share) / sheets))
        # The globals come after the sheets are composed: the shared strings the sheets show are known then.
        globals_ = self.globals(body * globals_share)
        end_sheets = True
        if rng.random() < 0.04:
            end_sheets = False
            self.damage("sheets-without-end")
        offsets = {}
        if sheets > 1 and rng.random() < 0.06:
            where = rng.choice(["0", "mid-record", "past-end"])
            offsets[rng.randint(1, sheets - 1)] = {"0": 0, "mid-record": 7, "past-end": 1 << 30}[where]
            self.damage("sheet-offset-" + where)
        ascii_names = [n.encode() for n in names]
        stream = workbook_stream(globals_, sheet_records, end_sheets=end_sheets, biff8=self.biff8,
                                 names=ascii_names, offsets=offsets)
        plain = workbook_stream(self.plain_globals(), [self.plain_sheet(s) for s in range(sheets)],
                                biff8=self.biff8, names=ascii_names)
        compound(os.path.join(folder, "%s-plain.xls" % seed), [("Workbook", plain)])
        self.extra = self.extra_streams()
        compound(os.path.join(folder, "%s.xls" % seed), [("Workbook", stream)] + self.extra,
                 **self.container(stream, len(self.extra)))
        return names

    def extra_streams(self):
        out = []
        for i in range(self.rng.choice([0, 0, 1, 3])):
            out.append(("Extra stream %d" % i, bytes(self.rng.randrange(256) for _ in range(self.rng.choice(
                [1, 63, 64, 700, 4095, 4096, 9000])))))
        if out:
            self.note("streams-%d" % len(out))
        return out

    def container(self, stream, streams):
        rng = self.rng
        kw = {}
        roll = rng.random()
        if roll < 0.1:
            k = rng.choice([2, 3, 40])
            kw["stated"] = {"Workbook": k * len(stream)}
            self.damage("stated-%dx" % k)
        elif roll < 0.15:
            kw["stated"] = {"Workbook": rng.randint(len(stream) // 2, len(stream) - 1)}
            self.damage("stated-short")
        if rng.random() < 0.15:
            kw["extra_entries"] = rng.choice([10, 500, 1021, 1022, 1023, 1200])
            entries = 2 + streams + kw["extra_entries"]  # the root, the workbook, the other streams
            self.note("entries-%d" % entries)
            if entries > 1024:
                self.damage("entries-past-bound", "either")
        # The table listed again is one sector, which must cover the file's content.
        if len(stream) + 4096 * streams < 40000 and "extra_entries" not in kw and rng.random() < 0.15:
            kw["fat_repeats"] = -1
            kw["pad_to"] = self.size
            self.damage("fat-listed-again-padded-%dMiB" % (self.size >> 20), "either")
        elif rng.random() < 0.15:
            kw["pad_to"] = len(stream) + rng.randint(0, self.size // 2)
            self.note("padded")
        if rng.random() < 0.08:
            kw["fat_claim"] = rng.choice([2, 109, 110, 5000, 1 << 20])
            self.damage("fat-count-%d" % kw["fat_claim"], "either")
        if rng.random() < 0.08:
            kw["minifat_claim"] = rng.choice([2, 100, 1 << 20])
            self.damage("minifat-count-%d" % kw["minifat_claim"], "either")
        return kw

    # Texts as records hold them: BIFF8 one byte a character where all are under 256, else UTF-16; BIFF5 in
    # code page 1252 (the texts of a BIFF5 workbook are Latin-1 alone).
    def chars(self, text):
        if not self.biff8:
            return 0, text.encode("latin-1")
        if all(ord(c) < 256 for c in text):
            return 0, text.encode("latin-1")
        return 1, text.encode("utf-16-le")

    def text_body(self, text, count_bytes=2):
        wide, raw = self.chars(text)
        count = struct.pack("<H" if count_bytes == 2 else "<B", len(text))
        return count + (bytes([wide]) if self.biff8 else b"") + raw

    def continued_text(self, kind, fixed, text):
        """A record of `fixed` bytes and `text`, the characters going on in CONTINUE records at random places,
        each beginning with the flags byte in BIFF8."""
        wide, raw = self.chars(text)
        head = fixed + struct.pack("<H", len(text)) + (bytes([wide]) if self.biff8 else b"")
        step = 2 if wide else 1
        cuts = sorted(set(self.rng.randrange(0, len(raw) + 1, step) for _ in range(self.rng.randint(1, 4))))
        out, at = record(kind, head + raw[:cuts[0]]), cuts[0]
        for cut in cuts[1:] + [len(raw)]:
            if cut > at or at == cuts[0]:
                out += record(CONTINUE, (bytes([wide]) if self.biff8 else b"") + raw[at:cut])
                at = cut
        return out

    def write_cell(self, s, r, c, kind, v, xf=0):
        """One cell's records, by a way chosen at random; records the value as the cell's last."""
        rng = self.rng
        if kind == "T" and not self.biff8:
            v = v.encode("latin-1", "replace").decode("latin-1")
        self.cells[s][(r, c)] = (kind, v)
        at = struct.pack("<HHH", r - 1, c - 1, xf)
        if kind == "N":
            ways = ["number", "formula"]
            if v == int(v) and -(1 << 29) <= v < (1 << 29):
                ways += ["rk-int", "mulrk"]
            if v == int(v) and abs(v) < 5e6:
                ways.append("rk-int100")
            if v != int(v) and abs(v) < 60000:
                ways.append("rk-float")
            way = rng.choice(ways)
            if way == "number":
                return record(0x0203, at + struct.pack("<d", v))
            if way == "formula":
                return record(0x0006, at + struct.pack("<dHIH", v, 0, 0, 3) + b"\x1e\x01\x00")
            if way == "rk-int":
                return record(0x027E, at + struct.pack("<i", (int(v) << 2) | 2))
            if way == "rk-int100":
                return record(0x027E, at + struct.pack("<i", (int(v * 100) << 2) | 3))
            if way == "rk-float":
                bits = struct.unpack("<Q", struct.pack("<d", v))[0] >> 32
                return record(0x027E, at + struct.pack("<I", bits & ~3))
            return record(0x00BD, struct.pack("<HH", r - 1, c - 1) + struct.pack("<Hi", xf, (int(v) << 2) | 2)
                          + struct.pack("<H", c - 1))
        if kind == "T":
            ways = ["label", "formula-string", "rstring"] + (["labelsst"] * 3 if self.biff8 else [])
            if len(v) > 0:
                ways.append("label-continued")
            way = rng.choice(ways)
            if way == "labelsst":
                if v not in self.sst_index:
                    self.sst_index[v] = len(self.sst)
                    self.sst.append(v)
                return record(0x00FD, at + struct.pack("<I", self.sst_index[v]))
            if way == "label":
                return record(0x0204, at + self.text_body(v))
            if way == "label-continued":
                return self.continued_text(0x0204, at, v)
            if way == "rstring":
                runs = struct.pack("<HHH", 1, 0, 0) if self.biff8 else struct.pack("<BBB", 1, 0, 0)
                return record(0x00D6, at + self.text_body(v) + runs)
            formula = record(0x0006, at + bytes([0, 0, 0, 0, 0, 0, 255, 255]) + bytes(8))
            if rng.random() < 0.3:
                return formula + self.continued_text(0x0207, b"", v)
            return formula + record(0x0207, self.text_body(v))
        if kind == "B":
            if rng.random() < 0.5:
                return record(0x0205, at + bytes([int(v), 0]))
            return record(0x0006, at + bytes([1, 0, int(v), 0, 0, 0, 255, 255]) + bytes(8))
        return record(0x0205, at + bytes([v, 1]))

    def sheet(self, s, budget):
        rng = self.rng
        rows = rng.choice([3, 20, 300, 5000, 65536])
        columns = rng.choice([3, 10, 100, 256])
        # Blanks stand in the last column alone, which no value takes.
        blank_column = columns + 1
        if s < 3:
            self.note("sheet%d-%dx%d" % (s + 1, rows, columns))

        def cells_to(size, next_cell):
            out, done = [], 0
            while done < size:
                piece = next_cell()
                if not piece:
                    break
                out.append(piece)
                done += len(piece)
            return b"".join(out)

        def at_one_cell(size):
            r, c = self.cell_spot(rows, columns)
            kind = self.value()[0]
            return cells_to(size, lambda: self.write_cell(s, r, c, *self.value((kind,))))

        def scattered(size):
            return cells_to(size, lambda: self.write_cell(s, *self.cell_spot(rows, columns), *self.value()))

        def in_order(size):
            at = [rng.randint(1, rows), 0]

            def next_cell():
                at[1] += 1
                if at[1] > columns:
                    at[0], at[1] = at[0] + 1, 1
                return self.write_cell(s, at[0], at[1], *self.value()) if at[0] <= rows else b""
            return cells_to(size, next_cell)

        def mulrk(size):
            # One record of several numbers in a row.
            r, c0 = self.cell_spot(rows, columns)
            n = min(columns - c0 + 1, rng.randint(1, 250))
            values = [rng.randint(-1000, 1000) for _ in range(n)]
            for i, v in enumerate(values):
                self.cells[s][(r, c0 + i)] = ("N", v)
            return rep(record(0x00BD, struct.pack("<HH", r - 1, c0 - 1)
                              + b"".join(struct.pack("<Hi", 0, (v << 2) | 2) for v in values)
                              + struct.pack("<H", c0 + n - 2)), size)

        def blanks(size):
            r = rng.randint(1, rows)
            return rep(record(0x0201, struct.pack("<HHH", r - 1, blank_column - 1, 0)) if rng.random() < 0.5 else
                       record(0x00BE, struct.pack("<HH", r - 1, blank_column - 1) + struct.pack("<H", 0) * 3
                              + struct.pack("<H", blank_column + 1)), size)

        def stray_continue(size):
            return rep(record(CONTINUE, b"x" * rng.choice([1, 8, 100])), size)

        def chart(size):
            return rep(bof(self.biff8, 0x20) + record(0x1234, bytes(20)) + EOF, size)

        def other(size):
            kind = rng.choice([0x0200, 0x0208, 0x020B, 0x1234, 0x023E, 0x0225])
            body = {0x0200: struct.pack("<IIHHH", 0, rows, 0, columns, 0) if self.biff8
                    else struct.pack("<HHHHH", 0, min(rows, 65535), 0, columns, 0),
                    0x0208: struct.pack("<HHHHHHHH", 0, 0, columns, 255, 0, 0, 0x100, 15),
                    0x020B: struct.pack("<IIII", 0, 0, rows, 0) + bytes(4 * rng.choice([0, 16])),
                    0x1234: bytes(rng.choice([0, 10, 100, 8000])),
                    0x023E: bytes(18 if self.biff8 else 10),
                    0x0225: bytes(4)}[kind]
            return rep(record(kind, body), size)

        def cycled(size):
            # One cell shown with a new shared string (a label in BIFF5) each time.
            r, c = self.cell_spot(rows, columns)
            at = struct.pack("<HHH", r - 1, c - 1, 0)

            def next_cell():
                text = chr(0x21 + rng.randrange(94))
                self.cells[s][(r, c)] = ("T", text)
                if not self.biff8:
                    return record(0x0204, at + self.text_body(text))
                self.sst.append(text)
                return record(0x00FD, at + struct.pack("<I", len(self.sst) - 1))
            self.note("cycled")
            return cells_to(size, next_cell)

        pieces = [at_one_cell, scattered, in_order, mulrk, blanks, stray_continue, chart, other, cycled]
        return b"".join(self.runs(budget, rng.sample(pieces, rng.randint(2, len(pieces)))))

    def sst_records(self, everything):
        """The SST of these strings, split at random into CONTINUE records, between strings or in a string's
        characters (a flags byte beginning the CONTINUE in BIFF8), records of at most 8,224 bytes."""
        rng = self.rng
        records, body = [], bytearray(struct.pack("<II", len(everything), len(everything)))
        limit = rng.choice([8224, 8224, 1000, 20])
        for text in everything:
            wide, raw = self.chars(text)
            head = struct.pack("<H", len(text)) + bytes([wide])
            if len(body) + len(head) > limit:
                records.append(bytes(body))
                body = bytearray()
            body += head
            step = 2 if wide else 1
            at = 0
            while at < len(raw):
                room = (limit - len(body)) // step * step
                if room <= 0:
                    records.append(bytes(body))
                    body = bytearray([wide])
                    continue
                body += raw[at:at + room]
                at += room
        records.append(bytes(body))
        return record(0x00FC, records[0]) + b"".join(record(CONTINUE, r) for r in records[1:])

    def globals(self, budget):
        rng = self.rng
        out = record(0x0042, struct.pack("<H", 1200 if self.biff8 else 1252))
        font_name = b"Arial"
        font = record(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0)
                      + struct.pack("<B", len(font_name)) + (b"\x00" if self.biff8 else b"") + font_name)
        xf = record(0x00E0, struct.pack("<HH", 0, 0) + bytes(16 if self.biff8 else 12))
        fmt = record(0x041E, struct.pack("<H", 164) + self.text_body("0.00", 2 if self.biff8 else 1))

        def one(rec):
            return lambda size: rep(rec, size)

        pieces = [one(font), one(xf), one(fmt), one(record(0x003D, bytes(18))), one(record(0x0022, bytes(2))),
                  one(record(0x1234, bytes(100))), one(record(0x01C1, bytes(8)))]
        # The cell formats begin with one of General, the one every cell written here uses.
        runs = self.runs(budget, rng.sample(pieces, rng.randint(1, len(pieces))))
        out += xf + b"".join(runs)
        if self.biff8:
            extra_budget = int(budget * rng.choice([0, 0, 0.5]))
            extra = [self.text() for _ in range(min(200000, extra_budget // 20))]
            if extra:
                self.note("unused-strings-%d" % len(extra))
            # The unused strings go after those the sheets show, whose indexes stand.
            out += self.sst_records(self.sst + extra)
            if rng.random() < 0.3:
                out += record(0x00FF, struct.pack("<H", 8) + bytes(8 * rng.choice([1, 100, 1000])))
        return out

    def plain_globals(self):
        if not self.biff8:
            return record(0x0042, struct.pack("<H", 1252))
        strings = sorted({v for cells in self.cells for kind, v in cells.values() if kind == "T"})
        self.plain_index = {t: i for i, t in enumerate(strings)}
        body = bytearray(struct.pack("<II", len(strings), len(strings)))
        parts = []
        for text in strings:
            wide, raw = self.chars(text)
            piece = struct.pack("<H", len(text)) + bytes([wide]) + raw
            if len(body) + len(piece) > 8224:
                parts.append(bytes(body))
                body = bytearray()
            body += piece
        parts.append(bytes(body))
        return record(0x00FC, parts[0]) + b"".join(record(CONTINUE, p) for p in parts[1:])

    def plain_sheet(self, s):
        out = []
        for (r, c), (kind, v) in sorted(self.cells[s].items()):
            at = struct.pack("<HHH", r - 1, c - 1, 0)
            if kind == "N":
                out.append(record(0x0203, at + struct.pack("<d", v)))
            elif kind == "T":
                out.append(record(0x00FD, at + struct.pack("<I", self.plain_index[v])) if self.biff8
                           else record(0x0204, at + self.text_body(v)))
            elif kind == "B":
                out.append(record(0x0205, at + bytes([int(v), 0])))
            else:
                out.append(record(0x0205, at + bytes([v, 1])))
        return b"".join(out)


# ---------------------------------------------------------------------------------------------------------------
# .xlsx


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").encode("utf-8")


def dated(name):
    """A zip entry of a fixed date, so that a seed makes the same bytes whenever it runs."""
    return zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))


def letters(column):
    out = ""
    while column:
        column, rest = divmod(column - 1, 26)
        out = chr(65 + rest) + out
    return out


class XlsxComposer(Composer):
    def compose(self, folder, seed):
        rng = self.rng
        sheets = rng.choice([1, 1, 2, 3, 20, 200])
        names = ["Data"] + ["Sheet%d" % (i + 2) for i in range(sheets - 1)]
        self.cells = [{} for _ in range(sheets)]
        self.strings, self.string_index = [], {}
        body = self.size * rng.choice([0.3, 0.6, 0.9])
        strings_share = rng.choice([0, 0.05, 0.3])
        styles_share = rng.choice([0, 0, 0.05, 0.2])
        parts = {}
        for s in range(sheets):
            parts["xl/worksheets/sheet%d.xml" % (s + 1)] = self.sheet(s, body * (1 - strings_share - styles_share)
                                                                      / sheets)
        parts["xl/sharedStrings.xml"] = self.shared_strings(body * strings_share)
        parts["xl/styles.xml"] = self.styles(body * styles_share)
        parts["xl/workbook.xml"] = self.workbook(names)
        parts["xl/_rels/workbook.xml.rels"] = self.rels(sheets)
        parts["[Content_Types].xml"] = (b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                                        b'content-types"/>')
        entries = 0
        if rng.random() < 0.12:
            entries = rng.choice([10, 1000, 9000, 100000, self.size // 100])
            self.note("zip-entries-%d" % entries)
            if entries > 10000:
                self.damage("zip-entries-many", "either")
        order = list(parts)
        if rng.random() < 0.3:
            rng.shuffle(order)
            self.note("parts-shuffled")
        stored = rng.random() < 0.2
        with zipfile.ZipFile(os.path.join(folder, "%s.xlsx" % seed), "w",
                             zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED) as z:
            for name in order:
                z.writestr(dated(name), parts[name], z.compression)
            for i in range(entries):
                z.writestr(zipfile.ZipInfo("e/%d" % i), b"")
        if rng.random() < 0.06:
            self.state_size(os.path.join(folder, "%s.xlsx" % seed), "xl/worksheets/sheet%d.xml"
                            % rng.randint(1, sheets), parts)
        self.plain(os.path.join(folder, "%s-plain.xlsx" % seed), names)
        return names

    def state_size(self, path, name, parts):
        """The zip's local and central headers of part `name` state another size than it unpacks to."""
        k = self.rng.choice([0.5, 2, 40])
        stated = max(0, min(0xFFFFFFFE, int(len(parts[name]) * k)))
        self.damage("zip-stated-size-%gx" % k, "either")
        with open(path, "r+b") as f:
            data = bytearray(f.read())
            for signature, size_at, name_at in ((b"PK\x01\x02", 24, 46), (b"PK\x03\x04", 22, 30)):
                at = 0
                while True:
                    at = data.find(signature, at)
                    if at < 0:
                        break
                    length = struct.unpack_from("<H", data, at + name_at - 18 if signature == b"PK\x01\x02"
                                                else at + 26)[0]
                    if data[at + name_at:at + name_at + length] == name.encode():
                        struct.pack_into("<I", data, at + size_at, stated)
                    at += 4
            f.seek(0)
            f.write(data)

    def string(self, text):
        if text not in self.string_index:
            self.string_index[text] = len(self.strings)
            self.strings.append(text)
        return self.string_index[text]

    def cell_xml(self, s, r, c, kind, v, p, with_ref=True):
        rng = self.rng
        self.cells[s][(r, c)] = (kind, v)
        ref = b' r="%s%d"' % (letters(c).encode(), r) if with_ref else b""
        extra = rng.choice([b"", b"", b' s="0"', b' xml:space="preserve"'])
        if kind == "N":
            f = b"<%sf>1+1</%sf>" % (p, p) if rng.random() < 0.2 else b""
            text = (b"%d" % v) if v == int(v) else repr(v).encode()
            return b"<%sc%s%s>%s<%sv>%s</%sv></%sc>" % (p, ref, extra, f, p, text, p, p)
        if kind == "T":
            way = rng.choice(["s", "s", "inline", "str", "rich"])
            if way == "s":
                return b'<%sc%s t="s"%s><%sv>%d</%sv></%sc>' % (p, ref, extra, p, self.string(v), p, p)
            if way == "str":
                return b'<%sc%s t="str"><%sf>"x"</%sf><%sv>%s</%sv></%sc>' % (p, ref, p, p, p, escape(v), p, p)
            if way == "rich":
                cut = rng.randint(0, len(v))
                return (b'<%sc%s t="inlineStr"><%sis><%sr><%srPr><%sb/></%srPr><%st>%s</%st></%sr><%sr><%st>%s'
                        b'</%st></%sr></%sis></%sc>' % (p, ref, p, p, p, p, p, p, escape(v[:cut]), p, p, p, p,
                                                        escape(v[cut:]), p, p, p, p))
            return b'<%sc%s t="inlineStr"><%sis><%st>%s</%st></%sis></%sc>' % (p, ref, p, p, escape(v), p, p, p)
        if kind == "B":
            return b'<%sc%s t="b"><%sv>%d</%sv></%sc>' % (p, ref, p, int(v), p, p)
        return b'<%sc%s t="e"><%sv>%s</%sv></%sc>' % (p, ref, p, ERRORS[v].encode(), p, p)

    def sheet(self, s, budget):
        rng = self.rng
        rows_max = rng.choice([3, 20, 300, 5000, 1048576])
        columns = rng.choice([3, 10, 100, 16384])
        if s < 3:
            self.note("sheet%d-%dx%d" % (s + 1, rows_max, columns))
        # The namespace the sheet's elements are named through: the default one, or a prefix declared on the
        # root before or after many others that no element uses.
        p = b""
        declarations = b""
        main = xl.NS.split("=")[1].encode()
        spare_count = 0
        if rng.random() < 0.25:
            p = rng.choice([b"x:", b"p:", b"ns0:"])
            spare_count = rng.choice([0, 10, 1000, 45000])
            spare = b"".join(b' xmlns:n%d="u%d"' % (i, i % 7) for i in range(spare_count))
            first = rng.random() < 0.5
            declarations = (b" xmlns:%s=%s" % (p[:-1], main) + spare) if first else (spare + b" xmlns:%s=%s"
                                                                                       % (p[:-1], main))
            self.note("prefix-%s-%s-%d-declarations" % (p[:-1].decode(), "then" if first else "after", spare_count))
        else:
            declarations = b" " + xl.NS.encode()
        rows = {}  # row -> list of cell xml, written in order of rows
        written = [0]

        def put(r, xml):
            rows.setdefault(r, []).append(xml)
            written[0] += len(xml)
            return True

        def cells_to(size, next_cell):
            before = written[0]
            while written[0] - before < size and next_cell():
                pass
            return written[0] - before

        def at_one_cell(size):
            r, c = self.cell_spot(rows_max, columns)
            kind = self.value()[0]
            return cells_to(size, lambda: put(r, self.cell_xml(s, r, c, *self.value((kind,)), p)))

        def scattered(size):
            def next_cell():
                r, c = self.cell_spot(rows_max, columns)
                return put(r, self.cell_xml(s, r, c, *self.value(), p))
            return cells_to(size, next_cell)

        def in_order(size):
            width = min(columns, rng.choice([1, 5, 10]))
            at = [rng.randint(1, rows_max), 0]

            def next_cell():
                at[1] += 1
                if at[1] > width:
                    at[0], at[1] = at[0] + 1, 1
                return at[0] <= rows_max and put(at[0], self.cell_xml(s, at[0], at[1], *self.value(), p))
            return cells_to(size, next_cell)

        def cycled(size):
            # One cell shown with a new shared string each time.
            r, c = self.cell_spot(rows_max, columns)
            ref = b"%s%d" % (letters(c).encode(), r)

            def next_cell():
                text = chr(0x21 + rng.randrange(94))
                self.cells[s][(r, c)] = ("T", text)
                self.strings.append(text)
                return put(r, b'<%sc r="%s" t="s"><%sv>%d</%sv></%sc>' % (p, ref, p, len(self.strings) - 1, p, p))
            self.note("cycled")
            return cells_to(size, next_cell)

        pieces = [at_one_cell, scattered, in_order, cycled]
        budget_cells = budget * rng.choice([0.2, 0.6, 0.95])
        self.runs(budget_cells, pieces)
        # Between rows and after them: elements no reader knows, comments, processing instructions, blanks,
        # texts, references, CDATA; the size left goes there.
        junk = {"unknown": b"<%sx/>" % p, "nested": b'<%sx><%sy a="1">z</%sy></%sx>' % (p, p, p, p),
                "comment": b"<!--x-->", "pi": b"<?x y?>", "blanks": b" \n", "entity": b"&lt;", "charref": b"&#60;",
                "cdata": b"<![CDATA[x]]>", "text": b"x"}

        def filler(n, what):
            # An element every 256 KiB, so that no text is one token past the token bound.
            unit = junk[what]
            chunk = unit * max(1, (256 << 10) // len(unit))
            whole, rest = divmod(max(len(unit), n), len(chunk))
            return (chunk + junk["unknown"]) * whole + unit * max(1, rest // len(unit))

        left = int(budget - written[0])
        out = bytearray()
        if rng.random() < 0.2:
            out += b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        out += b"<%sworksheet%s>" % (p, declarations)
        if rng.random() < 0.3:
            out += b"<%scols>" % p + b'<%scol min="1" max="1" width="9"/>' % p * rng.choice([1, 1000]) + b"</%scols>" % p
        out += b"<%ssheetData>" % p
        gaps = rng.random() < 0.3
        order = sorted(rows)
        if rng.random() < 0.1:
            rng.shuffle(order)
            self.note("rows-shuffled")
        for r in order:
            cells = rows[r]
            out += b'<%srow r="%d">' % (p, r) + b"".join(cells) + b"</%srow>" % p
            if gaps and left > 0 and rng.random() < 0.01:
                chunk = filler(rng.randint(1, max(1, left // 20)), rng.choice(sorted(junk)))
                out += chunk
                left -= len(chunk)
        if gaps:
            self.note("between-rows")
        if left > 0 and rng.random() < 0.7:
            what = rng.choice(sorted(junk))
            self.note("after-rows-" + what)
            out += filler(left, what)
        out += b"</%ssheetData>" % p
        if rng.random() < 0.1:
            out += b"<ext\xc3\xa9/>"
            self.note("element-outside-ascii-after-rows")
        out += b"</%sworksheet>" % p
        return bytes(out)

    def shared_strings(self, budget):
        rng = self.rng
        pieces = [b"<si><t>x</t></si>", b"<si/>", b"<si><r><rPr><b/></rPr><t>y</t></r></si>",
                  b'<si><t>z</t><rPh sb="0" eb="1"><t>y</t></rPh></si>']
        used = b"".join(b"<si><t>%s</t></si>" % escape(t) if rng.random() < 0.8 else
                        b'<si><t xml:space="preserve">%s</t><rPh sb="0" eb="1"><t>q</t></rPh></si>' % escape(t)
                        for t in self.strings)
        extra = rng.choice(pieces)
        extra_many = extra * int(budget // len(extra))
        if extra_many:
            self.note("unused-strings")
        return (b"<sst %s>" % xl.NS.encode()) + used + extra_many + b"</sst>"

    def styles(self, budget):
        rng = self.rng
        places = {"numFmts": b'<numFmt numFmtId="165" formatCode="0.00"/>', "fonts": b"<font><b/></font>",
                  "fills": b"<fill/>", "cellStyleXfs": b'<xf numFmtId="0"/>', "cellXfs": b'<xf numFmtId="0"/>',
                  "dxfs": b"<dxf><font><b/></font></dxf>"}
        place = rng.choice(sorted(places))
        unit = places[place]
        text = xl.PARTS["xl/styles.xml"]
        for other in xl.PLACES:
            text = text.replace("{%s}" % other, "" if other != place else "{here}")
        before, after = text.split("{here}") if "{here}" in text else (text, "")
        # Under the 65,536 cell styles a workbook holds.
        count = min(int(budget // len(unit)), 60000)
        if count:
            self.note("styles-%s-%d" % (place, count))
        return before.encode() + unit * count + after.encode()

    def workbook(self, names):
        sheets = b"".join(b'<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n.encode(), i + 1, i + 1)
                          for i, n in enumerate(names))
        return b'<workbook %s xmlns:r="%s"><sheets>%s</sheets></workbook>' % (xl.NS.encode(), xl.REL.encode(),
                                                                              sheets)

    def rels(self, sheets):
        return (b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                + b"".join(b'<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                           % (i + 1, xl.REL.encode(), i + 1) for i in range(sheets))
                + b"</Relationships>")

    def plain(self, path, names):
        strings = sorted({v for cells in self.cells for kind, v in cells.values() if kind == "T"})
        index = {t: i for i, t in enumerate(strings)}
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(dated("[Content_Types].xml"), b'<Types xmlns="http://schemas.openxmlformats.org/package/'
                       b'2006/content-types"/>', z.compression)
            z.writestr(dated("xl/workbook.xml"), self.workbook(names), z.compression)
            z.writestr(dated("xl/_rels/workbook.xml.rels"), self.rels(len(names)), z.compression)
            z.writestr(dated("xl/sharedStrings.xml"), b"<sst %s>" % xl.NS.encode()
                       + b"".join(b"<si><t>%s</t></si>" % escape(t) for t in strings) + b"</sst>", z.compression)
            for s, cells in enumerate(self.cells):
                out = bytearray(b"<worksheet %s><sheetData>" % xl.NS.encode())
                row = None
                for (r, c), (kind, v) in sorted(cells.items()):
                    if r != row:
                        out += (b"</row>" if row else b"") + b'<row r="%d">' % r
                        row = r
                    ref = b"%s%d" % (letters(c).encode(), r)
                    if kind == "N":
                        out += b'<c r="%s"><v>%s</v></c>' % (ref, (b"%d" % v) if v == int(v) else repr(v).encode())
                    elif kind == "T":
                        out += b'<c r="%s" t="s"><v>%d</v></c>' % (ref, index[v])
                    elif kind == "B":
                        out += b'<c r="%s" t="b"><v>%d</v></c>' % (ref, int(v))
                    else:
                        out += b'<c r="%s" t="e"><v>%s</v></c>' % (ref, ERRORS[v].encode())
                out += (b"</row>" if row else b"") + b"</sheetData></worksheet>"
                z.writestr(dated("xl/worksheets/sheet%d.xml" % (s + 1)), bytes(out), z.compression)


def main():
    seed, size, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    pick = random.Random(seed)
    composer = (XlsComposer if pick.random() < 0.5 else XlsxComposer)(seed * 7919 + 1, size)
    names = composer.compose(folder, seed)
    lines = composer.lines(names)
    with open(os.path.join(folder, "%s.cells" % seed), "wb") as f:
        f.write(lines)
    ext = "xls" if isinstance(composer, XlsComposer) else "xlsx"
    shape = list(dict.fromkeys(composer.shape))  # each said once
    if len(names) > 3:
        shape.append("%d-sheets" % len(names))
    print(ext, composer.expect, hashlib.sha1(lines).hexdigest(), ",".join(shape) or "plain")


if __name__ == "__main__":
    main()
