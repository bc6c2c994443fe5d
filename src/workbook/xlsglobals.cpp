// What an .xls records beside its cells, read from its workbook stream. The .xls reader library reports neither
// the tab selected when the file was saved nor the room it will take for a sheet, so the compound file is opened
// through libgsf and the records of the workbook globals walked: the sheet list (BOUNDSHEET), the window
// (WINDOW1, whose itabCur is the selected tab), password protection (FILEPASS), and each sheet's declared
// dimensions (DIMENSIONS), from which the reader library sets aside one cell for every row and column of the
// range. Only record headers and those few records are read; the cells are left to the reader library.

// glib first: Qt's keyword macros must not meet its headers.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "workbook.h"

#include <QFile>
#include <QHash>

#include <cstring>
#include <memory>

namespace workbook {

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000a;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kWindow1 = 0x003d;
constexpr quint16 kFilePass = 0x002f;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207; // the text a formula before it gives
constexpr quint16 kContinue = 0x003c;
constexpr quint16 kFormat = 0x041e;
constexpr quint16 kXf = 0x00e0;
constexpr quint16 kDateMode = 0x0022;
// A sheet's dimensions come before its first rows; a sheet without them within this many records has none.
constexpr int kRecordsBeforeDimensions = 4096;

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

quint16 u16(const guint8 *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const guint8 *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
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
        type = u16(header);
        const quint16 length = u16(header + 2);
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

const guint8 *bytes(const QByteArray &body)
{
    return reinterpret_cast<const guint8 *>(body.constData());
}

// A BOUNDSHEET record's sheet name: BIFF8 a short Unicode string, 8-bit or UTF-16; BIFF5 8-bit text.
QString sheetName(const QByteArray &body, bool biff8)
{
    if (body.size() < 7)
        return QString();
    const int count = quint8(body[6]);
    if (!biff8)
        return QString::fromLatin1(body.mid(7, count));
    if (body.size() < 8)
        return QString();
    if (quint8(body[7]) & 0x01) {
        const QByteArray utf16 = body.mid(8, 2 * count);
        QString out;
        for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
            out += QChar(char16_t(quint8(utf16[i]) | (quint8(utf16[i + 1]) << 8)));
        return out;
    }
    return QString::fromLatin1(body.mid(8, count));
}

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

// The characters of a BIFF8 string whose flags byte is at `at` (1 on: two bytes a character, else one); false
// when the record ends first.
bool appendCharacters(const QByteArray &body, qsizetype at, int &left, QString &out)
{
    if (at >= body.size())
        return false;
    const bool wide = quint8(body[at]) & 0x01;
    for (qsizetype i = at + 1; left > 0 && i + (wide ? 1 : 0) < body.size(); i += wide ? 2 : 1, --left)
        out += wide ? QChar(char16_t(quint8(body[i]) | (quint8(body[i + 1]) << 8))) : QChar(quint8(body[i]));
    return true;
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
    default:
        return QStringLiteral("#N/A");
    }
}

// Which cell formats (XF records, by index) of the workbook globals show a date, and whether its days count from
// 1904.
struct DateFormats
{
    std::vector<bool> date;
    bool system1904 = false;

    bool of(int xf) const { return xf >= 0 && size_t(xf) < date.size() && date[size_t(xf)]; }
};

DateFormats readDateFormats(Records &records, bool biff8)
{
    DateFormats out;
    QHash<int, QString> codes;
    quint16 type = 0;
    QByteArray body;
    if (!records.seek(0) || !records.next(type, body) || type != kBof)
        return out;
    while (records.next(type, body) && type != kEof) {
        if (type == kDateMode && body.size() >= 2) {
            out.system1904 = u16(bytes(body)) != 0;
        } else if (type == kFormat && body.size() >= 3) {
            QString code;
            if (biff8) {
                int left = u16(bytes(body) + 2);
                appendCharacters(body, 4, left, code);
            } else {
                code = QString::fromLatin1(body.mid(3, quint8(body[2])));
            }
            codes.insert(u16(bytes(body)), code);
        } else if (type == kXf && body.size() >= 4 && out.date.size() < 65536) {
            const int format = u16(bytes(body) + 2);
            out.date.push_back(isDateFormat(format, codes.value(format)));
        }
    }
    return out;
}

} // namespace

void readXlsFormulas(const QString &path, quint32 offset, const std::function<void(int, int, Cell)> &cell)
{
    const WorkbookStream book(path);
    if (book.encryptedPackage)
        return;
    Records records(book.stream->get());
    const DateFormats dates = readDateFormats(records, book.biff8);
    quint16 type = 0;
    QByteArray body;
    if (!records.seek(offset) || !records.next(type, body) || type != kBof)
        return;
    // A sheet may hold the substream of a chart (its own BOF to EOF); the sheet's records end at its own EOF.
    int depth = 1;
    int row = 0, column = 0;
    bool textFollows = false; // the formula before gives a text, which a STRING record holds
    QString text;
    int textLeft = 0;
    const auto giveText = [&] {
        Cell c;
        c.kind = CellKind::Text;
        c.text = text;
        cell(row, column, std::move(c));
        textFollows = false;
        textLeft = 0;
    };
    while (depth > 0 && records.next(type, body)) {
        if (type == kBof) {
            ++depth;
        } else if (type == kEof) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (textFollows && type == kString && body.size() >= 2) {
            text.clear();
            textLeft = u16(bytes(body));
            if (book.biff8) {
                appendCharacters(body, 2, textLeft, text);
            } else {
                text = QString::fromLatin1(body.mid(2, textLeft));
                textLeft = 0;
            }
            if (textLeft == 0)
                giveText();
            continue;
        } else if (textFollows && textLeft > 0 && type == kContinue) {
            appendCharacters(body, 0, textLeft, text);
            if (textLeft == 0)
                giveText();
            continue;
        }
        if (textFollows) {
            if (textLeft > 0)
                giveText(); // a text cut short: what came of it
            textFollows = false;
        }
        if (type != kFormula || body.size() < 14)
            continue;
        const guint8 *b = bytes(body);
        row = u16(b) + 1;
        column = u16(b + 2) + 1;
        Cell c;
        if (u16(b + 12) != 0xffff) {
            c.kind = CellKind::Number;
            std::memcpy(&c.number, b + 6, sizeof(double));
            if (dates.of(u16(b + 4))) {
                c.date = serialToDate(c.number, dates.system1904);
                if (c.date.isValid())
                    c.kind = CellKind::Date;
            }
        } else if (b[6] == 0) {
            textFollows = true; // its text comes next
            continue;
        } else if (b[6] == 1) {
            c.kind = CellKind::Boolean;
            c.number = b[8] != 0 ? 1 : 0;
        } else if (b[6] == 2) {
            c.kind = CellKind::Text;
            c.text = errorText(b[8]);
        } else {
            // The empty text: a formula so saved (or written by a program that works out no result) shows none.
            c.kind = CellKind::Text;
        }
        cell(row, column, std::move(c));
    }
}

XlsGlobals readXlsGlobals(const QString &path, const Limits &limits)
{
    XlsGlobals out;
    const WorkbookStream book(path);
    if (book.encryptedPackage) {
        out.encryptedPackage = true;
        return out;
    }
    const bool biff8 = book.biff8;
    Records records(book.stream->get());
    quint16 type = 0;
    QByteArray body;
    if (!records.next(type, body) || type != kBof)
        refuse(QStringLiteral("its workbook part is damaged."));
    std::vector<quint32> offsets;
    while (records.next(type, body) && type != kEof) {
        if (type == kFilePass) {
            out.password = true;
        } else if (type == kWindow1 && body.size() >= 12) {
            out.selectedTab = u16(bytes(body) + 10);
        } else if (type == kBoundSheet && body.size() >= 6) {
            if (int(out.sheets.size()) >= limits.maxSheets)
                refuse(QStringLiteral("it holds more sheets than can be read."));
            offsets.push_back(u32(bytes(body)));
            out.sheets.push_back(XlsGlobals::SheetEntry { sheetName(body, biff8), quint8(body[5]), offsets.back() });
        }
    }
    if (out.password)
        return out;

    // The room the reader library sets aside: every cell of each worksheet's declared range.
    for (size_t s = 0; s < out.sheets.size(); ++s) {
        if (out.sheets[s].type != 0 || !records.seek(offsets[s]) || !records.next(type, body) || type != kBof)
            continue;
        for (int n = 0; n < kRecordsBeforeDimensions && records.next(type, body) && type != kEof; ++n) {
            if (type != kDimensions)
                continue;
            qint64 rows = 0, columns = 0;
            if (biff8 && body.size() >= 12) {
                rows = u32(bytes(body) + 4);
                columns = u16(bytes(body) + 10);
            } else if (!biff8 && body.size() >= 8) {
                rows = u16(bytes(body) + 2);
                columns = u16(bytes(body) + 6);
            }
            out.declaredCells += rows * columns;
            break;
        }
    }
    return out;
}

} // namespace workbook
