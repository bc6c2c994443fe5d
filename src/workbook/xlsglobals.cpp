// An .xls's workbook stream, read record by record: the compound file is opened through libgsf, the records of
// the workbook globals walked (the sheet list, the window whose itabCur is the selected tab, password protection,
// the code page, the cell formats and the day count, the shared strings, and RECALCID, which LibreOffice and Excel
// write when they have worked the formulas out), then each sheet's cell records. Every cell is read here, as the
// sheet shows it: the reader library once used for them cannot open a workbook with a text longer than one
// record, reads an error as a number and the last days of 9999 as other dates. No count a record declares sets aside
// room: what is held grows with what the stream holds, and the texts are charged to the memory budget.

// glib first: Qt's keyword macros must not meet its headers.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "xlssink.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <cstring>
#include <memory>

namespace workbook {

namespace {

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
constexpr quint16 kContinue = 0x003c;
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

template<typename T> class Ref
{
public:
    explicit Ref(T *object = nullptr)
        : m_object(object)
    {
    }
    ~Ref()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    T *get() const { return m_object; }

private:
    T *m_object;
};

quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24);
}

double f64(const char *p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

// A number as an RK value holds it: 30 bits of an integer, or of the top of a double, maybe times 100.
double rkNumber(quint32 rk)
{
    double d;
    if (rk & 0x02) {
        d = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xfffffffcu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 0x01) ? d / 100 : d;
}

// The workbook stream read record by record.
class Records
{
public:
    explicit Records(GsfInput *stream)
        : m_stream(stream)
        , m_size(gsf_input_size(stream))
    {
    }
    bool seek(qint64 offset)
    {
        return offset >= 0 && offset < m_size && gsf_input_seek(m_stream, gsf_off_t(offset), G_SEEK_SET) == FALSE;
    }
    // The next record's type and body; false at the end of the stream or on a record cut short.
    bool next(quint16 &type, QByteArray &body)
    {
        const guint8 *header = gsf_input_read(m_stream, 4, nullptr);
        if (!header)
            return false;
        type = quint16(header[0] | (header[1] << 8));
        const quint16 length = quint16(header[2] | (header[3] << 8));
        body.resize(length);
        if (length == 0)
            return true;
        const guint8 *data = gsf_input_read(m_stream, length, nullptr);
        if (!data)
            return false;
        std::memcpy(body.data(), data, length);
        return true;
    }

private:
    GsfInput *m_stream;
    qint64 m_size;
};

// A record and the CONTINUE records after it, read as one run of bytes; except that where the characters of a
// BIFF8 string run on into the next record, they begin there with a flags byte of their own that says again
// whether they take one byte or two.
class Pieces
{
public:
    void start(QByteArray body)
    {
        m_parts.clear();
        m_parts.push_back(std::move(body));
        m_part = 0;
        m_at = 0;
    }
    void add(const QByteArray &body) { m_parts.push_back(body); }
    void clear() { m_parts.clear(); }
    bool empty() const { return m_parts.empty(); }
    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    bool u8(quint8 &v)
    {
        if (atEnd())
            return false;
        v = quint8(m_parts[m_part][m_at++]);
        return true;
    }
    bool u16(quint16 &v)
    {
        quint8 lo = 0, hi = 0;
        if (!u8(lo) || !u8(hi))
            return false;
        v = quint16(lo | (hi << 8));
        return true;
    }
    bool u32(quint32 &v)
    {
        quint16 lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi))
            return false;
        v = quint32(lo) | (quint32(hi) << 16);
        return true;
    }
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (atEnd())
                return false;
            const qint64 step = std::min<qint64>(n, m_parts[m_part].size() - m_at);
            m_at += step;
            n -= step;
        }
        return true;
    }
    // `count` characters of a string whose flags byte said `wide`, appended to `out`; false where the pieces end
    // first.
    bool characters(qint64 count, bool wide, QString &out)
    {
        while (count > 0) {
            if (m_part >= m_parts.size())
                return false;
            if (m_at >= m_parts[m_part].size()) {
                // On into the next record, which says again how wide the characters are.
                ++m_part;
                m_at = 0;
                quint8 flags = 0;
                if (m_part >= m_parts.size() || !u8(flags))
                    return false;
                wide = flags & 0x01;
            }
            const QByteArray &part = m_parts[m_part];
            const qint64 room = wide ? (part.size() - m_at) / 2 : part.size() - m_at;
            const qint64 take = std::min(count, room);
            const char *p = part.constData() + m_at;
            if (wide) {
                const qsizetype was = out.size();
                out.resize(was + qsizetype(take));
                for (qint64 i = 0; i < take; ++i)
                    out[was + qsizetype(i)] = QChar(char16_t(::workbook::u16(p + 2 * i)));
                m_at += 2 * qsizetype(take);
            } else {
                out += QLatin1StringView(p, qsizetype(take));
                m_at += qsizetype(take);
            }
            count -= take;
            if (take == 0)
                m_at = part.size(); // half a character at a record's end: damaged, passed over
        }
        return true;
    }

private:
    // Past the records whose bytes are all read, so that a read goes on in the next (no flags byte between).
    void settle()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }

    std::vector<QByteArray> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// The compound file of an .xls and its workbook stream.
struct WorkbookStream
{
    explicit WorkbookStream(const QString &path)
    {
        // A damaged file makes libgsf log its checks that failed; the file is refused on its own terms instead.
        static const bool quiet = [] {
            g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
            return true;
        }();
        (void)quiet;
        GError *error = nullptr;
        Ref<GsfInput> in(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
        if (error)
            g_error_free(error);
        error = nullptr;
        if (!in.get())
            refuse(QStringLiteral("it cannot be opened."));
        file = std::make_unique<Ref<GsfInfile>>(gsf_infile_msole_new(in.get(), &error));
        if (error)
            g_error_free(error);
        if (!file->get())
            refuse(QStringLiteral("it is not a complete .xls file."));
        // An .xlsx saved with a password is a compound file holding the encrypted package.
        if (Ref<GsfInput> encrypted(gsf_infile_child_by_name(file->get(), "EncryptedPackage")); encrypted.get()) {
            encryptedPackage = true;
            return;
        }
        GsfInput *workbook = gsf_infile_child_by_name(file->get(), "Workbook");
        if (!workbook) {
            biff8 = false; // an older workbook's stream
            workbook = gsf_infile_child_by_name(file->get(), "Book");
        }
        stream = std::make_unique<Ref<GsfInput>>(workbook);
        if (!stream->get())
            refuse(QStringLiteral("it holds no workbook."));
    }

    std::unique_ptr<Ref<GsfInfile>> file;
    std::unique_ptr<Ref<GsfInput>> stream;
    bool encryptedPackage = false;
    bool biff8 = true;
};

// A column's letters as a spreadsheet shows them: 1 is A, 27 AA.
QString columnName(int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters;
}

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

// The decoder of a code page's 8-bit text (a BIFF5 workbook's): Windows' names for its own code pages, IBM's for
// DOS ones; the Windows Western one where the workbook names none, or one unknown.
QStringDecoder decoderFor(int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 367:
        name = "US-ASCII";
        break;
    case 10000:
    case 32768:
        name = "macintosh";
        break;
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        name = "windows-" + QByteArray::number(codePage);
        break;
    default:
        if (codePage >= 1250 && codePage <= 1258)
            name = "windows-" + QByteArray::number(codePage);
        else if (codePage > 0 && codePage < 1000)
            name = "cp" + QByteArray::number(codePage);
    }
    QStringDecoder decoder(name.isEmpty() ? "windows-1252" : name.constData(), QStringDecoder::Flag::Stateless);
    return decoder.isValid() ? std::move(decoder) : QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
}

} // namespace

struct XlsStream::Data
{
    std::unique_ptr<WorkbookStream> book;
    std::unique_ptr<Records> records;
    Limits limits;
    MemoryBudget *budget = nullptr;
    XlsGlobals globals;
    std::vector<QString> shared;
    std::vector<bool> dateXf; // by cell format: whether it shows a date
    bool system1904 = false;
    bool recalculated = false; // RECALCID: formulas worked out by a spreadsheet program
    QStringDecoder decoder { "windows-1252", QStringDecoder::Flag::Stateless };

    // A BIFF5 workbook's 8-bit text, by its code page; a BIFF8 workbook's 8-bit characters are the low bytes of
    // UTF-16.
    QString text8(QByteArrayView bytes)
    {
        if (book->biff8)
            return QString::fromLatin1(bytes);
        return decoder.decode(bytes);
    }
    // A string whose character count (16 bits in BIFF8 and for a BIFF5 cell, else `countBytes`) is at `at`; false
    // where the record ends first.
    bool string(const QByteArray &body, qsizetype at, int countBytes, QString &out)
    {
        if (body.size() < at + countBytes)
            return false;
        const qint64 count = countBytes == 1 ? quint8(body[at]) : u16(body.constData() + at);
        at += countBytes;
        if (!book->biff8) {
            if (body.size() - at < count)
                return false;
            out = text8(QByteArrayView(body.constData() + at, qsizetype(count)));
            return true;
        }
        if (at >= body.size())
            return count == 0;
        Pieces p;
        p.start(body.mid(at + 1));
        out.clear();
        return p.characters(count, quint8(body[at]) & 0x01, out);
    }
    bool dateFormat(int xf) const { return xf >= 0 && size_t(xf) < dateXf.size() && dateXf[size_t(xf)]; }
    void readGlobals();
    void readSharedStrings(Pieces &sst);
};

XlsStream::XlsStream(const QString &path, const Limits &limits, MemoryBudget &budget)
    : d(std::make_unique<Data>())
{
    d->book = std::make_unique<WorkbookStream>(path);
    d->limits = limits;
    d->budget = &budget;
    if (d->book->encryptedPackage) {
        d->globals.encryptedPackage = true;
        return;
    }
    d->records = std::make_unique<Records>(d->book->stream->get());
    d->readGlobals();
}

XlsStream::~XlsStream() = default;

const XlsGlobals &XlsStream::globals() const
{
    return d->globals;
}

qint32 XlsStream::sharedStringCount() const
{
    return qint32(d->shared.size());
}

const QString &XlsStream::sharedString(qint32 index) const
{
    return d->shared.at(size_t(index));
}

void XlsStream::Data::readGlobals()
{
    quint16 type = 0;
    QByteArray body;
    if (!records->next(type, body) || type != kBof)
        refuse(QStringLiteral("its workbook part is damaged."));
    const bool biff8 = book->biff8;
    std::vector<QByteArray> names; // read once the code page is known
    QHash<int, QByteArray> formats;
    std::vector<int> xfFormats;
    int codePage = 0;
    Pieces sst;
    bool inSst = false;
    while (records->next(type, body) && type != kEof) {
        if (inSst && type == kContinue) {
            sst.add(body);
            continue;
        }
        if (inSst) {
            readSharedStrings(sst);
            inSst = false;
        }
        switch (type) {
        case kFilePass:
            globals.password = true;
            return;
        case kWindow1:
            if (body.size() >= 12)
                globals.selectedTab = u16(body.constData() + 10);
            break;
        case kBoundSheet:
            if (body.size() < 7)
                break;
            if (int(globals.sheets.size()) >= limits.maxSheets)
                refuse(QStringLiteral("it holds more sheets than can be read."));
            budget->charge(128 + body.size());
            globals.sheets.push_back(XlsGlobals::SheetEntry { QString(), quint8(body[5]), u32(body.constData()) });
            names.push_back(body.mid(6));
            break;
        case kCodePage:
            if (body.size() >= 2)
                codePage = u16(body.constData());
            break;
        case kDateMode:
            if (body.size() >= 2)
                system1904 = u16(body.constData()) != 0;
            break;
        case kRecalcId:
            recalculated = true;
            break;
        case kFormat:
            if (body.size() >= 3 && formats.size() < 65536) {
                budget->charge(64 + body.size());
                formats.insert(u16(body.constData()), body.mid(2));
            }
            break;
        case kXf:
            if (body.size() >= 4 && xfFormats.size() < 65536)
                xfFormats.push_back(u16(body.constData() + 2));
            break;
        case kSst:
            budget->charge(body.size());
            sst.start(body);
            inSst = true;
            break;
        default:
            break;
        }
    }
    if (inSst)
        readSharedStrings(sst);

    if (!biff8)
        decoder = decoderFor(codePage);
    for (size_t s = 0; s < names.size(); ++s) {
        // A short string: BIFF8 8-bit or UTF-16, BIFF5 8-bit in the code page.
        if (!string(names[s], 0, 1, globals.sheets[s].name))
            globals.sheets[s].name.clear();
    }
    QHash<int, QString> codes;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        QString code;
        if (string(it.value(), 0, biff8 ? 2 : 1, code))
            codes.insert(it.key(), code);
    }
    dateXf.reserve(xfFormats.size());
    for (const int format : xfFormats)
        dateXf.push_back(isDateFormat(format, codes.value(format)));
}

// The shared strings, each a rich extended string: its count, flags, the counts of its formatting runs and of
// its phonetic part where the flags say so, the characters, then those runs and that part, passed over. The room
// each takes is charged as it is read; a string cut short refuses the workbook.
void XlsStream::Data::readSharedStrings(Pieces &sst)
{
    quint32 total = 0, unique = 0;
    if (!sst.u32(total) || !sst.u32(unique)) {
        sst.clear();
        return;
    }
    for (quint32 i = 0; i < unique && !sst.atEnd(); ++i) {
        quint16 count = 0;
        quint8 flags = 0;
        quint16 runs = 0;
        quint32 phonetic = 0;
        QString text;
        if (!sst.u16(count) || !sst.u8(flags) || ((flags & 0x08) && !sst.u16(runs))
            || ((flags & 0x04) && !sst.u32(phonetic)))
            refuse(QStringLiteral("its shared strings are damaged."));
        budget->charge(qint64(sizeof(QString)) + 32 + 2 * qint64(count));
        if (!sst.characters(count, flags & 0x01, text) || !sst.skip(4 * qint64(runs)) || !sst.skip(phonetic))
            refuse(QStringLiteral("its shared strings are damaged."));
        shared.push_back(std::move(text));
    }
    sst.clear();
}

void XlsStream::readSheet(const QString &name, quint32 offset, const std::function<void(int, int, Cell, qint32)> &cell)
{
    Records &records = *d->records;
    const bool biff8 = d->book->biff8;
    const auto damaged = [&](const QString &why) { refuse(QStringLiteral("sheet %1 is damaged: %2.").arg(name, why)); };
    quint16 type = 0;
    QByteArray body;
    if (!records.seek(offset) || !records.next(type, body) || type != kBof)
        damaged(QStringLiteral("its records cannot be found"));
    int row = 0, column = 0;
    const auto place = [&](const char *b) {
        row = u16(b) + 1;
        column = u16(b + 2) + 1;
        if (row > d->limits.maxRows || column > d->limits.maxColumns)
            refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(name));
    };
    const auto cellName = [&] { return columnName(column) + QString::number(row); };
    const auto number = [&](double value, int xf) {
        Cell c;
        c.kind = CellKind::Number;
        c.number = value;
        if (d->dateFormat(xf)) {
            // Shown as a date: one no date can be (day 0, the 29 February 1900 the 1900 count has but never was,
            // past 9999) is a date cell without a date, refused where a date is taken.
            c.kind = CellKind::Date;
            c.date = serialToDate(value, d->system1904);
        }
        cell(row, column, std::move(c), -1);
    };
    const auto text = [&](QString value) {
        Cell c;
        c.kind = CellKind::Text;
        c.text = std::move(value);
        cell(row, column, std::move(c), -1);
    };

    // A sheet may hold the substream of a chart (its own BOF to EOF); the sheet's records end at its own EOF.
    int depth = 1;
    // The formula before gives a text, which a STRING record holds, maybe after a record of the formula's own.
    bool textFollows = false;
    Pieces string; // the STRING record and its CONTINUE records, read once they are all in
    const auto giveString = [&] {
        quint16 count = 0;
        QString value;
        bool whole = string.u16(count);
        if (whole && biff8) {
            quint8 flags = 0;
            whole = count == 0 || (string.u8(flags) && string.characters(count, flags & 0x01, value));
        } else if (whole) {
            QByteArray bytes;
            quint8 c = 0;
            while (bytes.size() < count && string.u8(c))
                bytes += char(c);
            whole = bytes.size() == count;
            value = d->text8(bytes);
        }
        string.clear();
        if (!whole)
            damaged(QStringLiteral("the text of the formula in %1 is cut short").arg(cellName()));
        text(std::move(value));
    };
    while (depth > 0 && records.next(type, body)) {
        if (!string.empty()) {
            if (type == kContinue && depth == 1) {
                string.add(body);
                continue;
            }
            giveString();
        }
        if (type == kBof) {
            ++depth;
            continue;
        }
        if (type == kEof) {
            --depth;
            continue;
        }
        if (depth > 1)
            continue;
        if (textFollows) {
            if (type == kShrFmla || type == kArray || type == kTable)
                continue;
            if (type != kString)
                damaged(QStringLiteral("the text of the formula in %1 is missing").arg(cellName()));
            textFollows = false;
            string.start(body);
            continue;
        }
        const char *b = body.constData();
        const qsizetype size = body.size();
        switch (type) {
        case kNumber:
            if (size < 14)
                break;
            place(b);
            number(f64(b + 6), u16(b + 4));
            break;
        case kRk:
            if (size < 10)
                break;
            place(b);
            number(rkNumber(u32(b + 6)), u16(b + 4));
            break;
        case kMulRk:
            if (size < 6)
                break;
            place(b);
            for (qsizetype at = 4, first = column; at + 6 <= size - 2; at += 6) {
                column = int(first + (at - 4) / 6);
                if (column > d->limits.maxColumns)
                    refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(name));
                number(rkNumber(u32(b + at + 2)), u16(b + at));
            }
            break;
        case kLabelSst: {
            if (size < 10)
                break;
            place(b);
            const quint32 index = u32(b + 6);
            if (index >= d->shared.size())
                damaged(QStringLiteral("%1 shows a text the workbook lacks").arg(cellName()));
            Cell c;
            c.kind = CellKind::Text;
            cell(row, column, std::move(c), qint32(index));
            break;
        }
        case kLabel:
        case kRString: {
            if (size < 8)
                break;
            place(b);
            QString value;
            if (!d->string(body, 6, 2, value))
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
            cell(row, column, std::move(c), -1);
            break;
        }
        case kFormula: {
            if (size < 16)
                break;
            place(b);
            Cell c;
            if (!d->recalculated && (u16(b + 14) & kCalcOnLoad)) {
                // Its writer asks for it to be worked out on opening (Spreadsheet::WriteExcel, saving 0 for each),
                // and no spreadsheet program did: what it holds stands in for a result.
                c.kind = CellKind::UnsavedFormula;
                cell(row, column, std::move(c), -1);
                break;
            }
            if (u16(b + 12) != 0xffff) {
                number(f64(b + 6), u16(b + 4));
                break;
            }
            switch (quint8(b[6])) {
            case 0:
                textFollows = true; // its text comes next
                continue;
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
                // formula so, without the RECALCID record of LibreOffice and Excel; Gnumeric, which writes none
                // either, saves an empty text in a STRING record.
                if (!d->recalculated)
                    c.kind = CellKind::UnsavedFormula;
                break;
            default:
                damaged(QStringLiteral("the result of the formula in %1 is of no kind there is").arg(cellName()));
            }
            if (c.kind != CellKind::Empty)
                cell(row, column, std::move(c), -1);
            break;
        }
        default:
            break;
        }
    }
    if (!string.empty())
        giveString();
    if (textFollows)
        damaged(QStringLiteral("the text of the formula in %1 is missing").arg(cellName()));
}

} // namespace workbook
