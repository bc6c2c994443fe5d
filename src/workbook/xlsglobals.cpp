// An .xls's workbook globals and sheets, read record by record from the workbook stream (xlsrecords.h): the
// records of the globals walked (the sheet list, the window whose itabCur is the selected tab, password protection,
// the code page, the cell formats and the day count, the shared strings, and RECALCID, which LibreOffice and Excel
// write when they have worked the formulas out), then each sheet's cell records. Every cell is read here, as the
// sheet shows it: the reader library once used for them cannot open a workbook with a text longer than one
// record, reads an error as a number and the last days of 9999 as other dates. No count a record declares sets aside
// room: what is held grows with what the stream holds, and the texts are charged to the memory budget. Each byte of
// the stream is read once for the globals and at most once more for the sheets.

#include "packedentries.h"
#include "xlsrecords.h"
#include "xlssink.h"

#include "columnletters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace workbook {

namespace {

using xls::f64;
using xls::le16;
using xls::le32;

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000a;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kWindow1 = 0x003d;
constexpr quint16 kFilePass = 0x002f;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kFormat = 0x041e;
constexpr quint16 kXf = 0x00e0;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kRecalcId = 0x01c1;
constexpr quint16 kSst = 0x00fc;
// Cells.
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027e;
constexpr quint16 kMulRk = 0x00bd;
constexpr quint16 kLabelSst = 0x00fd;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00d6;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207; // the text a formula before it gives
// What may stand between a formula and the STRING record of its text: the formula of a block filled down or
// across, of an array formula, of a data table.
constexpr quint16 kShrFmla = 0x04bc;
constexpr quint16 kArray = 0x0221;
constexpr quint16 kTable = 0x0236;
constexpr quint16 kCalcOnLoad = 0x0002; // of a formula's flags

// An error's text as a spreadsheet shows it, by its BIFF code.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0f:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1d:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2a:
        return QStringLiteral("#N/A");
    case 0x2b:
        return QStringLiteral("#GETTING_DATA");
    default:
        // No error a spreadsheet program names: still an error, never a value.
        return QStringLiteral("#ERROR(%1)").arg(code);
    }
}

// Whether a formula's tokens (in reverse Polish order) end in one whose result is a text: a string, the "&" of
// two texts, a function that gives a text (REPT, TEXT, UPPER, ...), or the only constant array, whose values
// (in `extra`, after the tokens) begin with a text. False where a token is not known, since then the last cannot
// be found.
bool givesText(const char *tokens, qsizetype size, QByteArrayView extra = {})
{
    qsizetype at = 0;
    quint8 last = 0;
    int arrays = 0;
    quint16 function = 0;
    while (at < size) {
        const quint8 token = quint8(tokens[at]);
        qsizetype length = 0;
        if (token >= 0x20 && token < 0x80) {
            switch (token & 0x1f) {
            case 0x00: // a constant array, its values after the tokens
                length = 8;
                break;
            case 0x01: // a function of fixed arguments
                length = 3;
                break;
            case 0x02: // a function of a variable number of arguments
                length = 4;
                break;
            case 0x03:
            case 0x04:
            case 0x0a:
            case 0x0c:
                length = 5;
                break;
            case 0x05:
            case 0x0b:
            case 0x0d:
                length = 9;
                break;
            case 0x06:
            case 0x07:
            case 0x08:
            case 0x19:
            case 0x1a:
            case 0x1c:
                length = 7;
                break;
            case 0x09:
                length = 3;
                break;
            case 0x1b:
            case 0x1d:
                length = 11;
                break;
            default:
                return false;
            }
        } else if (token == 0x01 || token == 0x02) {
            length = 5;
        } else if (token >= 0x03 && token <= 0x16) {
            length = 1;
        } else if (token == 0x17) {
            if (at + 3 > size)
                return false;
            length = 3 + qsizetype(quint8(tokens[at + 1])) * ((tokens[at + 2] & 0x01) ? 2 : 1);
        } else if (token == 0x19) {
            if (at + 4 > size)
                return false;
            length = 4;
            if (tokens[at + 1] & 0x04) // the jump table of CHOOSE
                length += 2 * (qsizetype(le16(tokens + at + 2)) + 1);
        } else if (token == 0x1c || token == 0x1d) {
            length = 2;
        } else if (token == 0x1e) {
            length = 3;
        } else if (token == 0x1f) {
            length = 9;
        } else {
            return false;
        }
        if (at + length > size)
            return false;
        arrays += (token >= 0x20 && (token & 0x1f) == 0x00) ? 1 : 0;
        // Parentheses change no result, nor the jumps and blanks of an attribute token (its SUM gives a number).
        if (token != 0x15 && (token != 0x19 || (tokens[at + 1] & 0x10))) {
            last = token;
            if ((token & 0x1f) == 0x01 && token >= 0x20)
                function = le16(tokens + at + 1);
            else if ((token & 0x1f) == 0x02 && token >= 0x20)
                function = le16(tokens + at + 2) & 0x7fff;
        }
        at += length;
    }
    if (last == 0x17 || last == 0x08)
        return true;
    // The values of a constant array: its columns less one, its rows less one, then each value's kind (2 a text).
    if (last >= 0x20 && (last & 0x1f) == 0x00)
        return arrays == 1 && extra.size() > 3 && extra[3] == 0x02;
    if (last < 0x20 || ((last & 0x1f) != 0x01 && (last & 0x1f) != 0x02))
        return false;
    switch (function) {
    case 13: // DOLLAR
    case 14: // FIXED
    case 30: // REPT
    case 31: // MID
    case 48: // TEXT
    case 111: // CHAR
    case 112: // LOWER
    case 113: // UPPER
    case 114: // PROPER
    case 115: // LEFT
    case 116: // RIGHT
    case 118: // TRIM
    case 119: // REPLACE
    case 120: // SUBSTITUTE
    case 130: // T
    case 162: // CLEAN
    case 207: // REPLACEB
    case 208: // LEFTB
    case 209: // RIGHTB
    case 210: // MIDB
    case 214: // ASC
    case 215: // DBCS
    case 336: // CONCATENATE
        return true;
    default:
        return false;
    }
}

// The shared strings, held together in buffers of a fixed size that are never moved (a string that does not fit
// where one ends begins the next), and where every 64th string begins. A string of one ASCII character is that
// byte alone; any other begins with a byte of the high bit set, the next bit set where more bytes of its length
// follow (seven bits to a byte, the high bit set on all but the last), and the low six bits; its length is in
// characters, times two and plus one where a character lies past Latin-1, and its characters follow, a byte each or
// else two. A string becomes a QString only when a cell shows it. An empty string or one of an ASCII character takes
// one byte, whatever number of them a workbook holds, and the buffers take no more than they hold but for the end
// of each.
class SharedStrings
{
public:
    explicit SharedStrings(MemoryBudget &budget)
        : m_entries(budget)
    {
    }
    void add(const QString &text)
    {
        const size_t size = size_t(text.size());
        const bool wide = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xff; });
        const bool ascii = size == 1 && text[0].unicode() < 0x80;
        char code[4];
        size_t codeBytes = 0;
        if (ascii) {
            code[codeBytes++] = char(text[0].unicode());
        } else {
            size_t n = 2 * size + (wide ? 1 : 0);
            code[codeBytes++] = char(0x80 | (n > 0x3f ? 0x40 : 0) | (n & 0x3f));
            for (n >>= 6; n > 0; n >>= 7)
                code[codeBytes++] = char((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
        }
        std::string &chunk = m_entries.next(codeBytes + (ascii ? 0 : wide ? 2 * size : size));
        chunk.append(code, codeBytes);
        if (wide)
            chunk.append(reinterpret_cast<const char *>(text.utf16()), 2 * size);
        else if (!ascii)
            for (const QChar c : text)
                chunk.push_back(char(c.unicode()));
    }
    qint32 count() const { return m_entries.count(); }
    QString at(qint32 index) const
    {
        PackedEntries::Place place = m_entries.blockOf(index);
        for (qint32 i = PackedEntries::blockFirst(index);; ++i) {
            const std::string &chunk = m_entries.chunkAt(place);
            const auto first = quint8(chunk[place.at++]);
            if (!(first & 0x80)) {
                if (i == index)
                    return QString(QChar(first));
                continue;
            }
            size_t code = first & 0x3f;
            for (int shift = 6, more = first & 0x40; more; shift += 7) {
                const auto byte = quint8(chunk[place.at++]);
                code |= size_t(byte & 0x7f) << shift;
                more = byte & 0x80;
            }
            const size_t length = code / 2, bytes = code % 2 ? 2 * length : length;
            if (i == index) {
                const char *text = chunk.data() + place.at;
                if (!(code % 2))
                    return QString::fromLatin1(text, qsizetype(length));
                QString wide(qsizetype(length), Qt::Uninitialized);
                std::memcpy(wide.data(), text, bytes);
                return wide;
            }
            place.at += quint32(bytes);
        }
    }

private:
    PackedEntries m_entries;
};

} // namespace

struct XlsStream::Data
{
    class SheetWalk;

    std::unique_ptr<xls::WorkbookFile> book;
    std::unique_ptr<xls::Records> records;
    Limits limits;
    MemoryBudget *budget = nullptr;
    XlsGlobals globals;
    std::unique_ptr<SharedStrings> shared;
    // What each cell format shows: each format once, and by cell format its index there.
    std::vector<NumberFormat> formats;
    std::vector<qint32> xfFormats;
    bool biff8 = true;
    bool system1904 = false;
    bool recalculated = false; // RECALCID: formulas worked out by a spreadsheet program
    QStringDecoder decoder { "windows-1252", QStringDecoder::Flag::Stateless };
    // The stretches of the stream whose records a sheet read walked: another sheet's records never lie in one.
    std::map<qint64, qint64> walked;
    // Where the globals' records end, after their EOF: a sheet's records begin past it.
    qint64 globalsEnd = 0;

    const NumberFormat *format(int xf) const
    {
        return xf >= 0 && size_t(xf) < xfFormats.size() ? &formats[size_t(xfFormats[size_t(xf)])] : nullptr;
    }
    void readGlobals(bool cells);
    void readSharedStrings();
};

XlsStream::XlsStream(const QString &path, const Limits &limits, MemoryBudget &budget, bool cells)
    : d(std::make_unique<Data>())
{
    d->book = std::make_unique<xls::WorkbookFile>(path);
    d->limits = limits;
    d->budget = &budget;
    d->shared = std::make_unique<SharedStrings>(budget);
    if (d->book->encryptedPackage()) {
        d->globals.encryptedPackage = true;
        return;
    }
    d->records = std::make_unique<xls::Records>(*d->book);
    d->records->setDecoder(&d->decoder, true);
    d->readGlobals(cells);
}

XlsStream::~XlsStream() = default;

const XlsGlobals &XlsStream::globals() const
{
    return d->globals;
}

qint32 XlsStream::sharedStringCount() const
{
    return d->shared->count();
}

QString XlsStream::sharedString(qint32 index) const
{
    return d->shared->at(index);
}

// The workbook globals. Where no cells are to be read, only what names the sheets: the formats and the shared
// strings are passed over unread.
void XlsStream::Data::readGlobals(bool cells)
{
    xls::Records &r = *records;
    if (!r.next() || r.type() != kBof || r.body().size() < 4)
        refuse(QStringLiteral("its workbook part is damaged."));
    // BIFF8 says 0x0600; BIFF5 and BIFF7 0x0500.
    biff8 = le16(r.body().constData()) >= 0x0600;
    r.setBiff8(biff8);
    // The texts of a BIFF5 workbook are decoded once its code page is known.
    std::vector<QByteArray> names;
    // The number formats by index, the last FORMAT record of an index in force: one held (and charged) for each.
    struct FormatCode
    {
        QString code; // BIFF8's
        QByteArray raw; // BIFF5's, in its code page
        qint64 cost() const { return 64 + textBytes(code) + raw.size(); }
    };
    QHash<int, FormatCode> formatCodes;
    std::vector<quint16> xfFormatIds;
    int codePage = 0;
    while (r.next() && r.type() != kEof) {
        const QByteArray &body = r.body();
        switch (r.type()) {
        case kFilePass:
            globals.password = true;
            return;
        case kWindow1:
            if (body.size() >= 12)
                globals.selectedTab = le16(body.constData() + 10);
            break;
        case kBoundSheet: {
            if (body.size() < 7)
                break;
            if (int(globals.sheets.size()) >= limits.maxSheets)
                refuse(QStringLiteral("it holds more sheets than can be read."));
            budget->charge(128 + body.size());
            XlsGlobals::SheetEntry sheet { QString(), quint8(body[5]), le32(body.constData()) };
            QByteArray raw;
            r.skip(6);
            if (!r.string(1, sheet.name, biff8 ? nullptr : &raw))
                sheet.name.clear();
            globals.sheets.push_back(std::move(sheet));
            names.push_back(raw);
            break;
        }
        case kCodePage:
            if (body.size() >= 2)
                codePage = le16(body.constData());
            break;
        case kDateMode:
            if (body.size() >= 2)
                system1904 = le16(body.constData()) != 0;
            break;
        case kRecalcId:
            recalculated = true;
            break;
        case kFormat: {
            if (!cells || body.size() < 3)
                break;
            const int id = le16(body.constData());
            FormatCode format;
            r.skip(2);
            if (!r.string(biff8 ? 2 : 1, format.code, biff8 ? nullptr : &format.raw))
                break;
            budget->charge(format.cost());
            if (const auto was = formatCodes.constFind(id); was != formatCodes.cend())
                budget->release(was->cost());
            formatCodes.insert(id, std::move(format));
            break;
        }
        case kXf:
            if (cells && body.size() >= 4 && xfFormatIds.size() < 65536)
                xfFormatIds.push_back(le16(body.constData() + 2));
            break;
        case kSst:
            if (cells && biff8)
                readSharedStrings();
            break;
        default:
            break;
        }
    }
    globalsEnd = r.position();

    if (!biff8) {
        decoder = xls::decoderFor(codePage);
        records->setDecoder(&decoder, xls::readsAsciiAsIs(codePage));
        for (size_t s = 0; s < names.size(); ++s)
            globals.sheets[s].name = decoder.decode(names[s]);
        for (FormatCode &format : formatCodes)
            format.code = decoder.decode(format.raw);
    }
    // Each format is read once, however many cell formats use it; a built-in one (no FORMAT record) by its id.
    QHash<int, qint32> byId;
    budget->charge(qint64(xfFormatIds.size()) * qint64(sizeof(qint32)));
    xfFormats.reserve(xfFormatIds.size());
    for (const quint16 id : xfFormatIds) {
        auto it = byId.constFind(id);
        if (it == byId.cend()) {
            budget->charge(qint64(sizeof(NumberFormat)) + 32);
            formats.push_back(numberFormat(id, formatCodes.value(id).code));
            it = byId.insert(id, qint32(formats.size() - 1));
        }
        xfFormats.push_back(*it);
    }
}

// The shared strings, each a rich extended string (see Records::string), charged as each is read; a string cut
// short refuses the workbook.
void XlsStream::Data::readSharedStrings()
{
    xls::Records &r = *records;
    quint32 total = 0, unique = 0;
    if (!r.read32(total) || !r.read32(unique))
        return;
    QString text;
    for (quint32 i = 0; i < unique; ++i) {
        if (r.atEnd())
            break; // fewer strings than said: those there are
        if (!r.string(2, text))
            refuse(QStringLiteral("its shared strings are damaged."));
        shared->add(text);
    }
}

// One sheet's records walked in order, each cell handed on as the sheet shows it (a formula as the result it was
// saved with). A record too short for its kind is passed over; one that cannot be what it says refuses the
// workbook, naming the sheet and the cell.
class XlsStream::Data::SheetWalk
{
public:
    using CellFunction = std::function<void(int row, int column, Cell cell, qint32 shared)>;

    SheetWalk(const Data &d, const QString &name, xls::Records &records, const CellFunction &cell)
        : d(d)
        , m_name(name)
        , m_records(records)
        , m_cell(cell)
    {
    }
    // Whether the sheet goes on: its own EOF is not yet read.
    bool going() const { return m_depth > 0; }
    // The record just read.
    void record()
    {
        const quint16 type = m_records.type();
        if (m_waiting)
            settle(type);
        if (type == kBof) {
            ++m_depth; // the substream of a chart the sheet holds, to its own EOF
            return;
        }
        if (type == kEof) {
            --m_depth;
            return;
        }
        if (m_depth > 1)
            return;
        if (m_textFollows) {
            formulaText(type);
            return;
        }
        cellRecord(type);
    }
    // After the sheet's last record: its EOF, else the records ended before it.
    void finish()
    {
        if (m_records.overran())
            damaged(QString());
        if (going())
            refuse(QStringLiteral("sheet %1 is cut short: its records end before its end.").arg(m_name));
        if (m_waiting)
            settleAs(false);
        if (m_textFollows)
            damaged(QStringLiteral("the text of the formula in %1 is missing").arg(cellName()));
    }
    // Refuses the workbook: the sheet is damaged, for `why` or since its records ran into another sheet's.
    [[noreturn]] void damaged(const QString &why) const
    {
        refuse(QStringLiteral("sheet %1 is damaged: %2.")
                   .arg(m_name,
                        m_records.overran() || why.isEmpty() ? QStringLiteral("its records run into another sheet's")
                                                             : why));
    }

private:
    // A cell of a formula that starts there whose record (ARRAY or SHRFMLA) comes next, with its value.
    struct Waiting
    {
        int row = 0, column = 0;
        double value = 0;
        int xf = 0;
    };
    static quint32 anchor(int row, int column) { return (quint32(row) << 16) | quint32(column); }

    void place(const char *b)
    {
        m_row = le16(b) + 1;
        m_column = le16(b + 2) + 1;
        if (m_row > d.limits.maxRows || m_column > d.limits.maxColumns)
            tooManyColumns();
    }
    [[noreturn]] void tooManyColumns() const
    {
        refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(m_name));
    }
    QString cellName() const { return columnLetters(m_column) + QString::number(m_row); }
    void hand(Cell c, qint32 shared = -1) { m_cell(m_row, m_column, std::move(c), shared); }
    void number(double value, int xf)
    {
        Cell c;
        c.kind = CellKind::Number;
        c.number = value;
        if (const NumberFormat *format = d.format(xf)) {
            // By the format's section that shows this number (a negative one or 0 may have its own).
            format->describe(c);
            if (format->date) {
                // Shown as a date: one no date can be (day 0, the 29 February 1900 the 1900 count has but never
                // was, past 9999) is a date cell without a date, refused where a date is taken.
                c.kind = CellKind::Date;
                c.date = serialToDate(value, d.system1904);
            }
        }
        hand(std::move(c));
    }
    void text(QString value)
    {
        Cell c;
        c.kind = CellKind::Text;
        c.text = std::move(value);
        hand(std::move(c));
    }
    void unsaved()
    {
        Cell c;
        c.kind = CellKind::UnsavedFormula;
        hand(std::move(c));
    }

    // The cell of the formula before, waiting for the record of the array formula or the block filled down it
    // starts: one whose tokens give a text makes it a formula never worked out where it was saved as 0.
    void settle(quint16 type)
    {
        const QByteArray &body = m_records.body();
        const char *b = body.constData();
        const qsizetype size = body.size();
        const bool tokens = m_depth == 1 && (type == kArray || type == kShrFmla);
        const qsizetype at = type == kArray ? 14 : 10;
        bool text = false;
        if (tokens && size >= at && le16(b) + 1 == m_waiting->row && quint8(b[4]) + 1 == m_waiting->column) {
            const qsizetype length = std::min<qsizetype>(le16(b + at - 2), size - at);
            text = givesText(b + at, length, QByteArrayView(b + at + length, size - at - length));
            if (text) {
                d.budget->charge(32);
                m_textFormulas.insert(anchor(m_waiting->row, m_waiting->column));
            }
        }
        settleAs(text);
    }
    void settleAs(bool text)
    {
        const Waiting w = *m_waiting;
        m_waiting.reset();
        m_row = w.row;
        m_column = w.column;
        if (text)
            unsaved();
        else
            number(w.value, w.xf);
    }

    // The STRING record of the text of the formula before, maybe after a record of the formula's own.
    void formulaText(quint16 type)
    {
        if (type == kShrFmla || type == kArray || type == kTable)
            return;
        if (type != kString)
            damaged(QStringLiteral("the text of the formula in %1 is missing").arg(cellName()));
        m_textFollows = false;
        QString value;
        if (!m_records.string(2, value))
            damaged(QStringLiteral("the text of the formula in %1 is cut short").arg(cellName()));
        text(std::move(value));
    }

    void cellRecord(quint16 type)
    {
        const QByteArray &body = m_records.body();
        const char *b = body.constData();
        const qsizetype size = body.size();
        switch (type) {
        case kNumber:
            if (size < 14)
                break;
            place(b);
            number(f64(b + 6), le16(b + 4));
            break;
        case kRk:
            if (size < 10)
                break;
            place(b);
            number(xls::rkNumber(le32(b + 6)), le16(b + 4));
            break;
        case kMulRk:
            if (size < 6)
                break;
            place(b);
            for (qsizetype at = 4, first = m_column; at + 6 <= size - 2; at += 6) {
                m_column = int(first + (at - 4) / 6);
                if (m_column > d.limits.maxColumns)
                    tooManyColumns();
                number(xls::rkNumber(le32(b + at + 2)), le16(b + at));
            }
            break;
        case kLabelSst: {
            if (size < 10)
                break;
            place(b);
            const quint32 index = le32(b + 6);
            if (index >= quint32(d.shared->count()))
                damaged(QStringLiteral("%1 shows a text the workbook lacks").arg(cellName()));
            Cell c;
            c.kind = CellKind::Text;
            hand(std::move(c), qint32(index));
            break;
        }
        case kLabel:
        case kRString: {
            if (size < 8)
                break;
            place(b);
            QString value;
            if (!m_records.skip(6) || !m_records.string(2, value))
                damaged(QStringLiteral("the text in %1 is cut short").arg(cellName()));
            text(std::move(value));
            break;
        }
        case kBoolErr: {
            if (size < 8)
                break;
            place(b);
            Cell c;
            if (b[7]) {
                c.kind = CellKind::Error;
                c.text = errorText(quint8(b[6]));
            } else {
                c.kind = CellKind::Boolean;
                c.number = b[6] ? 1 : 0;
            }
            hand(std::move(c));
            break;
        }
        case kFormula:
            if (size < 16)
                break;
            place(b);
            formula(b, size);
            break;
        default:
            break;
        }
    }

    // A FORMULA record: the result it was saved with.
    void formula(const char *b, qsizetype size)
    {
        if (!d.recalculated && (le16(b + 14) & kCalcOnLoad)) {
            // Its writer asks for it to be worked out on opening (Spreadsheet::WriteExcel, saving 0 for each), and
            // no spreadsheet program did: what it holds stands in for a result.
            unsaved();
            return;
        }
        if (le16(b + 12) != 0xffff) {
            const double value = f64(b + 6);
            // Saved as the number 0: a formula whose tokens give a text (of its own, or of the array formula or
            // block filled down it belongs to) was never worked out.
            const qsizetype tokens = size >= 22 ? std::min<qsizetype>(le16(b + 20), size - 22) : 0;
            if (value != 0 || std::signbit(value) || tokens == 0) {
                number(value, le16(b + 4));
            } else if (tokens == 5 && b[22] == 0x01) {
                const int r = le16(b + 23) + 1, col = le16(b + 25) + 1;
                if (m_textFormulas.contains(anchor(r, col)))
                    unsaved();
                else if (r == m_row && col == m_column)
                    m_waiting = Waiting { m_row, m_column, value, le16(b + 4) };
                else
                    number(value, le16(b + 4));
            } else if (givesText(b + 22, tokens, QByteArrayView(b + 22 + tokens, size - 22 - tokens))) {
                unsaved();
            } else {
                number(value, le16(b + 4));
            }
            return;
        }
        Cell c;
        switch (quint8(b[6])) {
        case 0:
            m_textFollows = true; // its text comes next
            return;
        case 1:
            c.kind = CellKind::Boolean;
            c.number = b[8] ? 1 : 0;
            break;
        case 2:
            c.kind = CellKind::Error;
            c.text = errorText(quint8(b[8]));
            break;
        case 3:
            // The empty text. A script that writes workbooks without working formulas out (xlwt) saves every
            // formula so, without the RECALCID record of LibreOffice and Excel; Gnumeric, which writes none either,
            // saves an empty text in a STRING record.
            if (!d.recalculated)
                c.kind = CellKind::UnsavedFormula;
            break;
        default:
            damaged(QStringLiteral("the result of the formula in %1 is of no kind there is").arg(cellName()));
        }
        if (c.kind != CellKind::Empty)
            hand(std::move(c));
    }

    const Data &d;
    const QString &m_name;
    xls::Records &m_records;
    const CellFunction &m_cell;
    int m_row = 0, m_column = 0;
    int m_depth = 1;
    // The formula before gives a text, which a STRING record holds, maybe after a record of the formula's own.
    bool m_textFollows = false;
    // The array formulas and formulas filled down (by the cell they start at) whose tokens give a text. A cell of
    // one saved with the number 0 holds a text result its writer never worked out (LibreOffice's .xls export of an
    // array formula it did not work out): no value.
    QSet<quint32> m_textFormulas;
    std::optional<Waiting> m_waiting;
};

void XlsStream::readSheet(const QString &name, quint32 offset, const std::function<void(int, int, Cell, qint32)> &cell)
{
    xls::Records &records = *d->records;
    // A sheet's records begin outside the stretches other sheets' records were read from, and end before the next
    // such stretch: no record, nor a CONTINUE record of one, is entered past it.
    auto after = d->walked.upper_bound(qint64(offset));
    const bool among = after != d->walked.begin() && std::prev(after)->second > qint64(offset);
    const qint64 end = after == d->walked.end() ? std::numeric_limits<qint64>::max() : after->first;
    Data::SheetWalk walk(*d, name, records, cell);
    if (among)
        walk.damaged(QStringLiteral("its records are another sheet's"));
    if (qint64(offset) < d->globalsEnd || !records.seek(offset, end) || !records.next() || records.type() != kBof)
        walk.damaged(QStringLiteral("its records cannot be found"));
    while (walk.going() && records.next())
        walk.record();
    walk.finish();
    d->budget->charge(64);
    d->walked.emplace(qint64(offset), std::max(records.position(), qint64(offset) + 1));
}

} // namespace workbook
