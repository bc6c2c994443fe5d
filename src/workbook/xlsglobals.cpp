// An .xls's workbook stream, read record by record: the compound file is opened through libgsf, the records of
// the workbook globals walked (the sheet list, the window whose itabCur is the selected tab, password protection,
// the code page, the cell formats and the day count, the shared strings, and RECALCID, which LibreOffice and Excel
// write when they have worked the formulas out), then each sheet's cell records. Every cell is read here, as the
// sheet shows it: the reader library once used for them cannot open a workbook with a text longer than one
// record, reads an error as a number and the last days of 9999 as other dates. No count a record declares sets aside
// room: what is held grows with what the stream holds, and the texts are charged to the memory budget. Every record
// is read through one stream that joins it to its CONTINUE records, holding one record at a time, and every text
// through one decoder; each byte of the stream is read once for the globals and at most once more for the sheets.

// glib first: Qt's keyword macros must not meet its headers.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "xlssink.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cstring>
#include <map>
#include <memory>
#include <optional>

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

// The workbook stream read record by record, each record joined to the CONTINUE records after it: a read that runs
// past a record's end goes on in the next CONTINUE record, so that every record is read the same way however its
// writer split it. Only the record being read is held (one record's bytes, whatever follows it), so a record
// continued a million times takes no more memory than one.
class Records
{
public:
    explicit Records(GsfInput *stream)
        : m_stream(stream)
        , m_size(gsf_input_size(stream))
    {
    }
    void setBiff8(bool biff8) { m_biff8 = biff8; }
    void setDecoder(QStringDecoder *decoder) { m_decoder = decoder; }
    bool seek(qint64 offset)
    {
        m_pending = false;
        m_broken = false;
        m_piece.clear();
        m_at = 0;
        return offset >= 0 && offset < m_size && gsf_input_seek(m_stream, gsf_off_t(offset), G_SEEK_SET) == FALSE;
    }
    // Where the next record begins (after the one being read and the CONTINUE records read with it).
    qint64 position() const { return qint64(gsf_input_tell(m_stream)) - (m_pending ? 4 : 0); }
    // Where the record being read begins.
    qint64 recordStart() const { return m_recordStart; }
    // On to the next record, past what is left of the one before and its CONTINUE records; false at the end of
    // the stream or on a record cut short. The read position is the record's first byte.
    bool next()
    {
        if (m_broken)
            return false;
        quint16 length = 0;
        for (;;) {
            if (!header(m_type, length))
                return false;
            if (m_type != kContinue)
                break;
            if (gsf_input_tell(m_stream) + length > m_size
                || gsf_input_seek(m_stream, gsf_off_t(length), G_SEEK_CUR) != FALSE)
                return false;
        }
        m_recordStart = m_headerAt;
        return load(length);
    }
    quint16 type() const { return m_type; }
    // The record's own bytes, without its CONTINUE records: for the records of a fixed layout, read before any
    // read moves on.
    const QByteArray &body() const { return m_piece; }

    // Whether the record and its CONTINUE records are read to their end.
    bool atEnd() { return !more(); }
    bool u8(quint8 &v)
    {
        if (!more())
            return false;
        v = quint8(m_piece[m_at++]);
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
            if (!more())
                return false;
            const qint64 step = std::min<qint64>(n, m_piece.size() - m_at);
            m_at += qsizetype(step);
            n -= step;
        }
        return true;
    }
    // `n` bytes, appended to `out`.
    bool bytes(qint64 n, QByteArray &out)
    {
        while (n > 0) {
            if (!more())
                return false;
            const qsizetype step = qsizetype(std::min<qint64>(n, m_piece.size() - m_at));
            out.append(m_piece.constData() + m_at, step);
            m_at += step;
            n -= step;
        }
        return true;
    }
    // A string as BIFF writes it: its character count in `countBytes` bytes, then in BIFF8 a flags byte (the
    // characters one byte or two, formatting runs, a far-east phonetic part), the counts of those runs and of that
    // part where the flags say so, the characters, then the runs and the part, passed over. A BIFF5 string is
    // bytes in the workbook's code page (`raw8` takes them undecoded, for a text read before the code page is
    // known). An empty string may lack its flags byte. False where the records end first.
    bool string(int countBytes, QString &out, QByteArray *raw8 = nullptr)
    {
        quint16 count = 0;
        quint8 small = 0;
        if (!(countBytes == 1 ? u8(small) : u16(count)))
            return false;
        if (countBytes == 1)
            count = small;
        out.clear();
        if (!m_biff8) {
            QByteArray bytes8;
            if (!bytes(count, raw8 ? *raw8 : bytes8))
                return false;
            if (!raw8)
                out = m_decoder ? m_decoder->decode(bytes8) : QString::fromLatin1(bytes8);
            return true;
        }
        if (count == 0 && !more())
            return true;
        quint8 flags = 0;
        quint16 runs = 0;
        quint32 phonetic = 0;
        if (!u8(flags) || ((flags & 0x08) && !u16(runs)) || ((flags & 0x04) && !u32(phonetic)))
            return false;
        return characters(count, flags & 0x01, out) && skip(4 * qint64(runs)) && skip(phonetic);
    }

private:
    // `count` characters of a BIFF8 string whose flags byte said `wide`, appended to `out`. Where they run on into
    // a CONTINUE record, that record begins with a flags byte of its own that says again how wide they are, as
    // Excel and LibreOffice write them; Gnumeric instead splits the string's bytes where the record is full, even
    // inside a character, and goes on with no flags byte. A character split across records, or a first byte that
    // is no flags byte (past 1), tells the second way, and the rest of the string is read so.
    bool characters(qint64 count, bool wide, QString &out)
    {
        bool plain = false; // going on with no flags byte
        while (count > 0) {
            if (m_at >= m_piece.size()) {
                if (!enterContinue())
                    return false;
                if (!plain && !m_piece.isEmpty()) {
                    const quint8 flags = quint8(m_piece[0]);
                    if (flags <= 1) {
                        wide = flags;
                        ++m_at;
                    } else {
                        plain = true;
                    }
                }
                continue;
            }
            const qsizetype left = m_piece.size() - m_at;
            if (wide && left == 1) {
                const quint8 low = quint8(m_piece[m_at++]);
                quint8 high = 0;
                do {
                    if (!enterContinue())
                        return false;
                } while (m_piece.isEmpty());
                high = quint8(m_piece[m_at++]);
                plain = true;
                out += QChar(char16_t(low | (high << 8)));
                --count;
                continue;
            }
            const qsizetype take = qsizetype(std::min<qint64>(count, wide ? left / 2 : left));
            const char *p = m_piece.constData() + m_at;
            if (wide) {
                const qsizetype was = out.size();
                out.resize(was + take);
                char16_t *to = reinterpret_cast<char16_t *>(out.data()) + was;
                for (qsizetype i = 0; i < take; ++i)
                    to[i] = char16_t(::workbook::u16(p + 2 * i));
                m_at += 2 * take;
            } else {
                out += QLatin1StringView(p, take);
                m_at += take;
            }
            count -= take;
        }
        return true;
    }
    // Whether a byte is left to read, going on into the next CONTINUE record where this one is read to its end.
    bool more()
    {
        while (m_at >= m_piece.size())
            if (!enterContinue())
                return false;
        return true;
    }
    // Into the next record when it is a CONTINUE record; else that record is left for next().
    bool enterContinue()
    {
        if (m_pending || m_broken)
            return false;
        quint16 type = 0, length = 0;
        if (!header(type, length))
            return false;
        if (type != kContinue) {
            m_pending = true;
            m_pendingType = type;
            m_pendingLength = length;
            return false;
        }
        return load(length);
    }
    bool header(quint16 &type, quint16 &length)
    {
        if (m_pending) {
            m_pending = false;
            type = m_pendingType;
            length = m_pendingLength;
            return true;
        }
        m_headerAt = gsf_input_tell(m_stream);
        const guint8 *h = gsf_input_read(m_stream, 4, nullptr);
        if (!h)
            return false;
        type = quint16(h[0] | (h[1] << 8));
        length = quint16(h[2] | (h[3] << 8));
        return true;
    }
    bool load(quint16 length)
    {
        m_at = 0;
        m_piece.resize(length);
        const guint8 *data = length ? gsf_input_read(m_stream, length, nullptr) : nullptr;
        if (length && !data) {
            m_piece.clear();
            m_broken = true;
            return false;
        }
        if (length)
            std::memcpy(m_piece.data(), data, length);
        return true;
    }

    GsfInput *m_stream;
    qint64 m_size;
    bool m_biff8 = true;
    QStringDecoder *m_decoder = nullptr;
    quint16 m_type = 0;
    qint64 m_headerAt = 0;
    qint64 m_recordStart = 0;
    QByteArray m_piece; // the record, or the CONTINUE record being read
    qsizetype m_at = 0;
    // A record's header read past the end of the one before, for next().
    bool m_pending = false;
    quint16 m_pendingType = 0;
    quint16 m_pendingLength = 0;
    bool m_broken = false; // a record cut short: nothing more is read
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
        // The workbook stream: "Workbook", an older workbook's "Book", in whatever letter case its writer gave.
        // Which BIFF it holds its first record says.
        GsfInput *workbook = nullptr;
        for (const char *wanted : { "Workbook", "Book" }) {
            for (int i = 0; !workbook && i < gsf_infile_num_children(file->get()); ++i) {
                const char *name = gsf_infile_name_by_index(file->get(), i);
                if (name && g_ascii_strcasecmp(name, wanted) == 0)
                    workbook = gsf_infile_child_by_index(file->get(), i);
            }
        }
        stream = std::make_unique<Ref<GsfInput>>(workbook);
        if (!stream->get())
            refuse(QStringLiteral("it holds no workbook."));
    }

    std::unique_ptr<Ref<GsfInfile>> file;
    std::unique_ptr<Ref<GsfInput>> stream;
    bool encryptedPackage = false;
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
                length += 2 * (qsizetype(u16(tokens + at + 2)) + 1);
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
                function = u16(tokens + at + 1);
            else if ((token & 0x1f) == 0x02 && token >= 0x20)
                function = u16(tokens + at + 2) & 0x7fff;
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

// The shared strings, held together: each string's length (one character, as BIFF counts at most 65,535) then its
// characters, in buffers of a fixed size that are never moved (a string that does not fit where one ends begins the
// next), and where every 32nd string begins. An empty string takes two bytes, whatever number of them a workbook
// holds, and the buffers take no more than they hold but for the end of each.
class SharedStrings
{
public:
    explicit SharedStrings(MemoryBudget &budget)
        : m_budget(budget)
    {
    }
    void add(const QString &text)
    {
        const qsizetype length = 1 + text.size();
        if (m_chunks.empty() || m_chunks.back().size() + length > kChunk) {
            const size_t chunks = m_chunks.capacity();
            m_budget.charge(2 * qint64(kChunk));
            m_chunks.emplace_back();
            m_chunks.back().reserve(kChunk);
            m_budget.charge(qint64(m_chunks.capacity() - chunks) * qint64(sizeof(QString)));
        }
        QString &chunk = m_chunks.back();
        if (m_count % kBlock == 0) {
            const size_t blocks = m_blocks.capacity();
            m_blocks.push_back(Place { qint32(m_chunks.size() - 1), qint32(chunk.size()) });
            m_budget.charge(qint64(m_blocks.capacity() - blocks) * qint64(sizeof(Place)));
        }
        chunk += QChar(char16_t(text.size()));
        chunk += text;
        ++m_count;
    }
    qint32 count() const { return m_count; }
    QString at(qint32 index) const
    {
        Place place = m_blocks.at(size_t(index / kBlock));
        for (qint32 i = index - index % kBlock;; ++i) {
            if (place.at >= m_chunks[size_t(place.chunk)].size())
                place = Place { place.chunk + 1, 0 }; // the next string begins the next buffer
            const QString &chunk = m_chunks[size_t(place.chunk)];
            const qint32 length = chunk[place.at].unicode();
            if (i == index)
                return chunk.mid(place.at + 1, length);
            place.at += 1 + length;
        }
    }

private:
    static constexpr qint32 kBlock = 32;
    static constexpr qsizetype kChunk = 1 << 20; // characters; past the longest string and its length
    struct Place
    {
        qint32 chunk = 0;
        qint32 at = 0;
    };
    MemoryBudget &m_budget;
    std::vector<QString> m_chunks;
    std::vector<Place> m_blocks;
    qint32 m_count = 0;
};

} // namespace

struct XlsStream::Data
{
    std::unique_ptr<WorkbookStream> book;
    std::unique_ptr<Records> records;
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
    d->book = std::make_unique<WorkbookStream>(path);
    d->limits = limits;
    d->budget = &budget;
    d->shared = std::make_unique<SharedStrings>(budget);
    if (d->book->encryptedPackage) {
        d->globals.encryptedPackage = true;
        return;
    }
    d->records = std::make_unique<Records>(d->book->stream->get());
    d->records->setDecoder(&d->decoder);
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
    Records &r = *records;
    if (!r.next() || r.type() != kBof || r.body().size() < 4)
        refuse(QStringLiteral("its workbook part is damaged."));
    // BIFF8 says 0x0600; BIFF5 and BIFF7 0x0500.
    biff8 = u16(r.body().constData()) >= 0x0600;
    r.setBiff8(biff8);
    // The texts of a BIFF5 workbook are decoded once its code page is known.
    std::vector<QByteArray> names;
    std::vector<std::pair<int, QByteArray>> formatBytes;
    QHash<int, QString> codes;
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
                globals.selectedTab = u16(body.constData() + 10);
            break;
        case kBoundSheet: {
            if (body.size() < 7)
                break;
            if (int(globals.sheets.size()) >= limits.maxSheets)
                refuse(QStringLiteral("it holds more sheets than can be read."));
            budget->charge(128 + body.size());
            XlsGlobals::SheetEntry sheet { QString(), quint8(body[5]), u32(body.constData()) };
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
                codePage = u16(body.constData());
            break;
        case kDateMode:
            if (body.size() >= 2)
                system1904 = u16(body.constData()) != 0;
            break;
        case kRecalcId:
            recalculated = true;
            break;
        case kFormat: {
            if (!cells || body.size() < 3)
                break;
            const int id = u16(body.constData());
            QString code;
            QByteArray raw;
            r.skip(2);
            if (!r.string(biff8 ? 2 : 1, code, biff8 ? nullptr : &raw))
                break;
            budget->charge(64 + textBytes(code) + raw.size());
            if (biff8)
                codes.insert(id, code);
            else
                formatBytes.emplace_back(id, raw);
            break;
        }
        case kXf:
            if (cells && body.size() >= 4 && xfFormatIds.size() < 65536)
                xfFormatIds.push_back(u16(body.constData() + 2));
            break;
        case kSst:
            if (cells && biff8)
                readSharedStrings();
            break;
        default:
            break;
        }
    }

    if (!biff8) {
        decoder = decoderFor(codePage);
        for (size_t s = 0; s < names.size(); ++s)
            globals.sheets[s].name = decoder.decode(names[s]);
        for (const auto &[id, raw] : formatBytes)
            codes.insert(id, decoder.decode(raw));
    }
    // Each format is read once, however many cell formats use it; a built-in one (no FORMAT record) by its id.
    QHash<int, qint32> byId;
    budget->charge(qint64(xfFormatIds.size()) * qint64(sizeof(qint32)));
    xfFormats.reserve(xfFormatIds.size());
    for (const quint16 id : xfFormatIds) {
        auto it = byId.constFind(id);
        if (it == byId.cend()) {
            budget->charge(qint64(sizeof(NumberFormat)) + 32);
            formats.push_back(numberFormat(id, codes.value(id)));
            it = byId.insert(id, qint32(formats.size() - 1));
        }
        xfFormats.push_back(*it);
    }
}

// The shared strings, each a rich extended string (see Records::string), charged as each is read; a string cut
// short refuses the workbook.
void XlsStream::Data::readSharedStrings()
{
    Records &r = *records;
    quint32 total = 0, unique = 0;
    if (!r.u32(total) || !r.u32(unique))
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

void XlsStream::readSheet(const QString &name, quint32 offset, const std::function<void(int, int, Cell, qint32)> &cell)
{
    Records &records = *d->records;
    const auto damaged = [&](const QString &why) { refuse(QStringLiteral("sheet %1 is damaged: %2.").arg(name, why)); };
    // A sheet's records begin outside what other sheets' records were, and end before the next such stretch.
    auto after = d->walked.upper_bound(qint64(offset));
    if (after != d->walked.begin() && std::prev(after)->second > qint64(offset))
        damaged(QStringLiteral("its records are another sheet's"));
    const qint64 bound = after == d->walked.end() ? std::numeric_limits<qint64>::max() : after->first;
    if (!records.seek(offset) || !records.next() || records.type() != kBof)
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
        if (const NumberFormat *format = d->format(xf)) {
            // By the format's section that shows this number (a negative one or 0 may have its own).
            format->describe(c);
            if (format->date) {
                // Shown as a date: one no date can be (day 0, the 29 February 1900 the 1900 count has but never
                // was, past 9999) is a date cell without a date, refused where a date is taken.
                c.kind = CellKind::Date;
                c.date = serialToDate(value, d->system1904);
            }
        }
        cell(row, column, std::move(c), -1);
    };
    const auto text = [&](QString value) {
        Cell c;
        c.kind = CellKind::Text;
        c.text = std::move(value);
        cell(row, column, std::move(c), -1);
    };
    const auto unsaved = [&] {
        Cell c;
        c.kind = CellKind::UnsavedFormula;
        cell(row, column, std::move(c), -1);
    };

    // A sheet may hold the substream of a chart (its own BOF to EOF); the sheet's records end at its own EOF.
    int depth = 1;
    // The formula before gives a text, which a STRING record holds, maybe after a record of the formula's own.
    bool textFollows = false;
    // The array formulas and formulas filled down (by the cell they start at) whose tokens give a text. A cell of
    // one saved with the number 0 holds a text result its writer never worked out (LibreOffice's .xls export of an
    // array formula it did not work out): no value.
    QSet<quint32> textFormulas;
    const auto anchor = [](int r, int c) { return (quint32(r) << 16) | quint32(c); };
    // A cell of a formula that starts there whose record (ARRAY or SHRFMLA) comes next, with its value.
    struct Waiting
    {
        int row = 0, column = 0;
        double value = 0;
        int xf = 0;
    };
    std::optional<Waiting> waiting;
    const auto settle = [&](bool text) {
        const Waiting w = *waiting;
        waiting.reset();
        row = w.row;
        column = w.column;
        if (text)
            unsaved();
        else
            number(w.value, w.xf);
    };
    while (depth > 0 && records.next()) {
        if (records.recordStart() >= bound)
            damaged(QStringLiteral("its records run into another sheet's"));
        const quint16 type = records.type();
        const QByteArray &body = records.body();
        const char *b = body.constData();
        const qsizetype size = body.size();
        if (waiting) {
            const bool tokens = depth == 1 && (type == kArray || type == kShrFmla);
            const qsizetype at = type == kArray ? 14 : 10;
            bool text = false;
            if (tokens && size >= at && u16(b) + 1 == waiting->row && quint8(b[4]) + 1 == waiting->column) {
                const qsizetype length = std::min<qsizetype>(u16(b + at - 2), size - at);
                text = givesText(b + at, length, QByteArrayView(b + at + length, size - at - length));
                if (text) {
                    d->budget->charge(32);
                    textFormulas.insert(anchor(waiting->row, waiting->column));
                }
            }
            settle(text);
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
            QString value;
            if (!records.string(2, value))
                damaged(QStringLiteral("the text of the formula in %1 is cut short").arg(cellName()));
            text(std::move(value));
            continue;
        }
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
            if (index >= quint32(d->shared->count()))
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
            if (!records.skip(6) || !records.string(2, value))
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
                unsaved();
                break;
            }
            if (u16(b + 12) != 0xffff) {
                const double value = f64(b + 6);
                // Saved as the number 0: a formula whose tokens give a text (of its own, or of the array formula
                // or block filled down it belongs to) was never worked out.
                const qsizetype tokens = size >= 22 ? std::min<qsizetype>(u16(b + 20), size - 22) : 0;
                if (value != 0 || std::signbit(value) || tokens == 0) {
                    number(value, u16(b + 4));
                } else if (tokens == 5 && b[22] == 0x01) {
                    const int r = u16(b + 23) + 1, col = u16(b + 25) + 1;
                    if (textFormulas.contains(anchor(r, col)))
                        unsaved();
                    else if (r == row && col == column)
                        waiting = Waiting { row, column, value, u16(b + 4) };
                    else
                        number(value, u16(b + 4));
                } else if (givesText(b + 22, tokens, QByteArrayView(b + 22 + tokens, size - 22 - tokens))) {
                    unsaved();
                } else {
                    number(value, u16(b + 4));
                }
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
    if (waiting)
        settle(false);
    if (textFollows)
        damaged(QStringLiteral("the text of the formula in %1 is missing").arg(cellName()));
    d->budget->charge(64);
    d->walked.emplace(qint64(offset), std::max(records.position(), qint64(offset) + 1));
}

} // namespace workbook
