// .xlsx: a zip of XML parts. Only the parts that hold sheet names, strings, number formats and cells are read;
// every part is unpacked with a running count against the workbook's limit (the sizes a zip declares can lie),
// and XML with a document type declaration is refused, so no entity is ever expanded.
//
// Every part's bytes pass one device on their way to a parser, and the bounds live there: it hands the part on
// as UTF-8 (a part in another encoding is converted, its declaration then naming no encoding), squeezes long runs
// of blanks and follows the XML token by token, so that no token of any kind (character data, a tag with its
// attribute values, a comment, a CDATA section, a processing instruction) grows past the bound on a token, and
// the start tags of the open elements not past a few tokens together, whichever parser holds them.
//
// Every part is read by a lean scanner of UTF-8 XML of our own, in one pass whose work follows its bytes (a prefix
// is looked up in one step, however many namespaces are declared). A part it finds not well-formed is refused;
// QXmlStreamReader reads it again only to word the message. Before libzip reads the package's directory, the
// entries that the end of the file gives it are counted and bounded.

#include "packedentries.h"
#include "senttexts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <zip.h>

namespace workbook {

namespace {

// A run of blanks longer than any cell can hold is markup's padding: it is kept this long and the rest dropped,
// so a part made of whitespace costs only the time to unpack it.
constexpr qint64 kBlankRun = 65536;
// Elements nest a few levels deep in a workbook part.
constexpr int kMaxDepth = 256;
// A part the lean scanner finds not well-formed is read again by QXmlStreamReader to word the message only while
// no more namespace declarations than this were in scope at once (a workbook declares a few dozen).
constexpr size_t kWordedDeclarations = 256;
// No cell's text comes near this many characters (a cell holds 32767): a text gathered past it from the pieces
// of its element is refused rather than held.
constexpr qint64 kTextUnits = 4 * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A workbook's package holds a few dozen parts, a few thousand at the most; libzip reads the list of them all (its
// central directory) before any part, holding an entry for each, and with ZIP_CHECKCONS visits each entry's header.
constexpr qint64 kMaxEntries = 10000;
// That list takes about a hundred bytes an entry.
constexpr qint64 kMaxDirectoryBytes = 10LL * 1024 * 1024;

quint64 little(const char *p, int bytes)
{
    quint64 n = 0;
    for (int i = bytes - 1; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(p[i]);
    return n;
}

// Refuses a package whose central directory holds more entries, or more bytes, than a workbook's, as its end says
// before libzip reads it. libzip takes as the end of central directory record each signature of one among the
// file's last bytes (a comment may hold more), and that record's zip64 record where a locator stands before it;
// every count that such a record may give it is added up, so that no record, however it lies, makes it read more.
void boundEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // left to libzip to refuse
    // The record (22 bytes) after a comment of at most 65,535 bytes, and the zip64 locator (20 bytes) before it.
    constexpr qint64 kTail = 65535 + 22 + 20 + 1024;
    const qint64 size = file.size();
    const qint64 tailAt = std::max<qint64>(0, size - kTail);
    if (!file.seek(tailAt))
        return;
    const QByteArray tail = file.read(kTail);
    qint64 entries = 0, directoryBytes = 0;
    for (qsizetype at = tail.indexOf("PK\x05\x06"); at >= 0 && at + 22 <= tail.size();
         at = tail.indexOf("PK\x05\x06", at + 1)) {
        const char *record = tail.constData() + at;
        qint64 count = qint64(std::max(little(record + 8, 2), little(record + 10, 2)));
        const quint64 before = quint64(tailAt + at);
        // A directory that does not end before its record is one libzip passes over unread.
        const auto fits
            = [before](quint64 offset, quint64 bytes) { return offset <= before && bytes <= before - offset; };
        const quint64 bytes32 = little(record + 12, 4);
        bool fit = fits(little(record + 16, 4), bytes32);
        quint64 bytes = fit ? bytes32 : 0;
        if (at >= 20 && tail.mid(at - 20, 4) == "PK\x06\x07") {
            const quint64 zip64At = little(record - 20 + 8, 8);
            QByteArray zip64;
            if (zip64At < quint64(size) && file.seek(qint64(zip64At)))
                zip64 = file.read(56);
            if (zip64.size() == 56 && zip64.startsWith("PK\x06\x06")) {
                const quint64 count64 = std::max(little(zip64.constData() + 24, 8), little(zip64.constData() + 32, 8));
                count = qint64(std::min(std::max(quint64(count), count64), quint64(kMaxEntries) + 1));
                const quint64 bytes64 = little(zip64.constData() + 40, 8);
                if (fits(little(zip64.constData() + 48, 8), bytes64)) {
                    fit = true;
                    bytes = std::max(bytes, bytes64);
                }
            }
        }
        if (!fit)
            continue;
        entries += count;
        directoryBytes += qint64(std::min(bytes, quint64(size)));
    }
    static_assert(kMaxEntries == 10000, "the message names the bound");
    if (entries > kMaxEntries)
        refuse(QStringLiteral("it holds more parts than Amendara reads (at most 10,000): save it again in the "
                              "spreadsheet program, or save it as .xls."));
    if (directoryBytes > kMaxDirectoryBytes)
        refuse(QStringLiteral("its list of parts is longer than Amendara reads (at most %1 MB): save it again in the "
                              "spreadsheet program, or save it as .xls.")
                   .arg(kMaxDirectoryBytes >> 20));
}

class Archive
{
public:
    Archive(const QString &path, const Limits &limits)
        : m_unpacked(limits.maxUnpackedBytes)
        , m_tokenBytes(limits.maxTokenBytes)
    {
        boundEntries(path);
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_zip)
            refuse(QStringLiteral("it is not a complete .xlsx file."));
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    zip_t *zip() const { return m_zip; }
    // What may still be unpacked, over all the parts read.
    qint64 &unpackedLeft() { return m_unpacked; }
    qint64 tokenBytes() const { return m_tokenBytes; }

private:
    zip_t *m_zip = nullptr;
    qint64 m_unpacked;
    qint64 m_tokenBytes;
};

// Follows a part's UTF-8 XML as any parser divides it (character data, tags with their quoted attribute values,
// comments, CDATA sections, processing instructions) and counts the bytes of the token at hand, which a parser
// holds whole. It ends a token only where every parser ends it, so that malformed XML can make it count more,
// never less. A document type is refused as soon as it starts: its declarations are one token to a parser.
//
// A parser also holds the name and the namespace declarations of every open element until it closes. They are
// bounded together by the start tags of the open elements, which hold them: no more than a few tokens' worth.
class TokenBound
{
public:
    enum class Verdict { Fine, TooLarge, DocumentType };

    explicit TokenBound(qint64 bound)
        : m_bound(bound)
        , m_openBound(kOpenTokens * bound)
    {
    }

    Verdict feed(const char *p, const char *const e)
    {
        while (p < e) {
            const char *const from = p;
            bool ends = false; // the token at hand ends where p stops
            int element = 0; // it opens an element (1) or closes one (-1)
            switch (m_state) {
            case State::Text: {
                const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
                p = lt ? lt : e;
                if (lt) {
                    ends = true;
                    m_state = State::Open;
                }
                break;
            }
            case State::Open: // at the '<' of markup
                ++p;
                m_state = State::Opened;
                break;
            case State::Opened:
                m_last[0] = m_last[1] = 0;
                m_bang = 0;
                m_tagLast = 0;
                if (*p == '?' || *p == '!') {
                    m_state = *p == '?' ? State::Instruction : State::Bang;
                    m_tag = Tag::Other;
                    ++p;
                } else {
                    m_state = State::Tag;
                    m_tag = *p == '/' ? Tag::End : Tag::Start;
                }
                break;
            case State::Bang: {
                // "<!--" opens a comment, "<![CDATA[" a CDATA section, "<!DOCTYPE" a document type; anything else
                // is no XML, read on as a tag for the parser to refuse.
                static constexpr std::string_view kComment = "--", kCdata = "[CDATA[", kDoctype = "DOCTYPE";
                const std::string_view opened(m_opened, size_t(m_bang));
                const auto continues = [&](std::string_view opener) {
                    return opener.size() > opened.size() && opener.starts_with(opened) && opener[opened.size()] == *p;
                };
                if (!continues(kComment) && !continues(kCdata) && !continues(kDoctype)) {
                    m_state = State::Tag;
                    break;
                }
                m_opened[m_bang++] = *p++;
                const std::string_view now(m_opened, size_t(m_bang));
                if (now == kComment)
                    m_state = State::Comment;
                else if (now == kCdata)
                    m_state = State::Cdata;
                else if (now == kDoctype)
                    return Verdict::DocumentType;
                break;
            }
            case State::Tag:
                while (p < e && *p != '>' && *p != '"' && *p != '\'') {
                    if (!isBlank(*p))
                        m_tagLast = *p;
                    ++p;
                }
                if (p < e) {
                    if (*p == '>') {
                        ends = true;
                        m_state = State::Text;
                        // "<a ...>" opens an element, "</a>" closes one; "<a/>" does neither.
                        element = m_tag == Tag::Start && m_tagLast != '/' ? +1 : m_tag == Tag::End ? -1 : 0;
                    } else {
                        m_state = State::Quoted;
                        m_quote = *p;
                    }
                    ++p;
                }
                break;
            case State::Quoted: {
                const char *q = static_cast<const char *>(std::memchr(p, m_quote, size_t(e - p)));
                p = q ? q + 1 : e;
                if (q) {
                    m_state = State::Tag;
                    m_tagLast = m_quote;
                }
                break;
            }
            case State::Comment:
            case State::Cdata:
            case State::Instruction: {
                // Ends at the first "-->", "]]>" or "?>" after its opening.
                const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(e - p)));
                p = gt ? gt + 1 : e;
                if (gt) {
                    const char before1 = gt - from >= 1 ? gt[-1] : m_last[1];
                    const char before2 = gt - from >= 2 ? gt[-2] : gt - from == 1 ? m_last[1] : m_last[0];
                    ends = m_state == State::Comment ? before2 == '-' && before1 == '-'
                        : m_state == State::Cdata    ? before2 == ']' && before1 == ']'
                                                     : before1 == '?';
                }
                // The last two bytes read, for an end that the next piece completes.
                m_last[0] = p - from >= 2 ? p[-2] : m_last[1];
                m_last[1] = p[-1];
                if (ends)
                    m_state = State::Text;
                break;
            }
            }
            m_size += p - from;
            if (m_size > m_bound)
                return Verdict::TooLarge;
            if (element > 0) {
                m_open.push_back(m_size);
                m_openBytes += m_size;
                if (m_openBytes > m_openBound)
                    return Verdict::TooLarge;
            } else if (element < 0 && !m_open.empty()) {
                m_openBytes -= m_open.back();
                m_open.pop_back();
            }
            if (ends)
                m_size = 0;
        }
        return Verdict::Fine;
    }

private:
    enum class State { Text, Open, Opened, Bang, Tag, Quoted, Comment, Cdata, Instruction };
    enum class Tag { Start, End, Other };
    // The start tags of the open elements together hold at most this many tokens' worth: far past the few short
    // tags a workbook nests, and far below what the elements a parser allows (kMaxDepth) could hold at a token each.
    static constexpr qint64 kOpenTokens = 4;
    qint64 m_bound;
    qint64 m_openBound;
    Tag m_tag = Tag::Other;
    char m_tagLast = 0; // the last byte of the tag at hand, blanks aside
    std::vector<qint64> m_open; // the size of each open element's start tag
    qint64 m_openBytes = 0;
    State m_state = State::Text;
    qint64 m_size = 0; // bytes of the token at hand
    char m_quote = 0;
    char m_last[2] = {}; // in a comment, CDATA section or instruction: its last two bytes read
    char m_opened[8] = {}; // after "<!": the bytes read of what it opens
    int m_bang = 0;
};

// One part of the archive as a device that unpacks it as it is read: the part is never held whole. It counts
// what it unpacks against the archive's bound, hands the part on as UTF-8, squeezes long runs of blanks and stops
// at a token past the bound; a refusal is kept and raised by the reader of the XML, since it cannot pass through
// QXmlStreamReader.
class PartDevice : public QIODevice
{
public:
    // `limit`: the bytes it hands on at most, when positive.
    PartDevice(Archive &zip, const QString &name, qint64 limit = 0)
        : m_zip(zip)
        , m_name(name)
        , m_tokens(zip.tokenBytes())
        , m_limit(limit)
    {
        const QByteArray utf8 = name.toUtf8();
        m_file = zip_fopen(zip.zip(), utf8.constData(), 0);
        if (!m_file) {
            if (zip_name_locate(zip.zip(), utf8.constData(), 0) < 0)
                refuse(QStringLiteral("its part %1 is missing.").arg(name));
            refuse(QStringLiteral("its part %1 cannot be unpacked.").arg(name));
        }
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    // The refusal met while unpacking, raised here.
    void raise() const
    {
        if (m_tooLarge)
            refuseTooLarge();
        if (!m_refusal.isEmpty())
            refuse(m_refusal);
    }
    bool failed() const { return m_tooLarge || !m_refusal.isEmpty(); }
    // The next bytes for a reader of its own: -1 at the part's end or on a refusal (see raise()).
    qint64 pull(char *data, qint64 maxSize) { return readData(data, maxSize); }
    // The bytes handed on so far.
    qint64 handedOn() const { return m_handedOn; }
    // Whether it stopped at its limit.
    bool cut() const { return m_cut; }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (failed() || !m_file)
            return -1;
        if (m_limit > 0) {
            if (m_handedOn >= m_limit) {
                m_cut = true;
                return -1;
            }
            maxSize = std::min(maxSize, m_limit - m_handedOn);
        }
        if (maxSize <= 0)
            return 0;
        qint64 out = 0;
        while (out == 0) {
            if (m_at == m_end && !refill())
                return -1;
            while (m_at < m_end && out < maxSize) {
                const char *const from = m_buffer + m_at;
                const qint64 n = std::min(m_end - m_at, maxSize - out);
                qint64 lead = 0;
                while (lead < n && isBlank(from[lead]))
                    ++lead;
                if (lead > 0 && m_blanks + lead > kBlankRun) {
                    // A run of blanks past the bound: what it still keeps is copied, the rest dropped uncounted.
                    const qint64 keep = std::max<qint64>(0, kBlankRun - m_blanks);
                    if (!pass(from, keep))
                        return -1;
                    std::memcpy(data + out, from, size_t(keep));
                    out += keep;
                    m_blanks += lead;
                    m_at += lead;
                    continue;
                }
                // Nothing of this piece is dropped: a run of blanks that starts inside it is shorter than the
                // piece, which is no longer than the bound.
                if (!pass(from, n))
                    return -1;
                if (lead == n) {
                    m_blanks += n;
                } else {
                    qint64 trailing = 0;
                    while (isBlank(from[n - 1 - trailing]))
                        ++trailing;
                    m_blanks = trailing;
                }
                std::memcpy(data + out, from, size_t(n));
                out += n;
                m_at += n;
            }
        }
        m_handedOn += out;
        return out;
    }

private:
    // The bytes handed on, followed token by token; false on a refusal.
    bool pass(const char *from, qint64 n)
    {
        switch (m_tokens.feed(from, from + n)) {
        case TokenBound::Verdict::Fine:
            return true;
        case TokenBound::Verdict::TooLarge:
            m_tooLarge = true;
            return false;
        case TokenBound::Verdict::DocumentType:
            m_refusal
                = QStringLiteral("its part %1 declares a document type, which a workbook never does.").arg(m_name);
            return false;
        }
        return false;
    }

    // Up to `size` bytes of the part unpacked into `into`: 0 at its end, -1 on a refusal.
    qint64 unpack(char *into, qint64 size)
    {
        const zip_int64_t n = zip_fread(m_file, into, zip_uint64_t(size));
        if (n < 0) {
            m_refusal = QStringLiteral("its part %1 is damaged.").arg(m_name);
            return -1;
        }
        m_zip.unpackedLeft() -= n;
        if (m_zip.unpackedLeft() < 0) {
            m_refusal = QStringLiteral("it unpacks to more than can be read.");
            return -1;
        }
        return qint64(n);
    }

    // The XML declaration at the start of a part's text: its pseudo-attributes in order, and its length.
    struct XmlDeclaration
    {
        qsizetype length = 0; // 0: the text begins with none
        QList<std::pair<QString, QString>> attributes;
        QString encoding() const
        {
            for (const auto &[name, value] : attributes)
                if (name == QLatin1String("encoding"))
                    return value;
            return QString();
        }
    };
    enum class Declared { Fine, Unended, Malformed };
    // Reads the declaration at the start of `text`, if it has one. Unended when it does not end within `text`;
    // malformed when it is not written as XML writes one (each pseudo-attribute after a blank, a name, "=" and a
    // quoted value; version, encoding and standalone only, none twice), which a parser may read otherwise than
    // this does.
    static Declared readDeclaration(const QString &text, XmlDeclaration &out)
    {
        out = XmlDeclaration();
        if (!text.startsWith(u"<?xml") || text.size() < 6 || !isBlank(char(text[5].unicode())))
            return Declared::Fine;
        const qsizetype end = text.indexOf(u"?>");
        if (end < 0)
            return Declared::Unended;
        const auto blank
            = [&](qsizetype i) { return i < end && text[i].unicode() < 0x80 && isBlank(char(text[i].unicode())); };
        qsizetype i = 5;
        for (;;) {
            const qsizetype before = i;
            while (blank(i))
                ++i;
            if (i == end)
                break;
            const qsizetype name = i;
            if (name == before) // no blank before the name
                return Declared::Malformed;
            while (i < end && text[i] != u'=' && !blank(i))
                ++i;
            const QString key = text.mid(name, i - name);
            while (blank(i))
                ++i;
            if (i == end || text[i] != u'=')
                return Declared::Malformed;
            ++i;
            while (blank(i))
                ++i;
            if (i == end || (text[i] != u'"' && text[i] != u'\''))
                return Declared::Malformed;
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0 || close > end)
                return Declared::Malformed;
            const bool known = key == QLatin1String("version") || key == QLatin1String("encoding")
                || key == QLatin1String("standalone");
            for (const auto &attribute : std::as_const(out.attributes))
                if (attribute.first == key)
                    return Declared::Malformed;
            if (!known)
                return Declared::Malformed;
            out.attributes.append({ key, text.mid(i + 1, close - i - 1) });
            i = close + 1;
        }
        out.length = end + 2;
        return Declared::Fine;
    }
    // The declaration written again without its encoding, for a part converted to UTF-8: no parser is left an
    // encoding to switch to.
    static QString withoutEncoding(const XmlDeclaration &declaration)
    {
        QString out = QStringLiteral("<?xml");
        for (const auto &[name, value] : declaration.attributes)
            if (name != QLatin1String("encoding"))
                out += QStringLiteral(" %1=\"%2\"").arg(name, value);
        return out + QStringLiteral("?>");
    }

    // False, with the refusal, for a declaration that does not end within the first piece or is malformed.
    bool declarationFine(Declared declared)
    {
        if (declared == Declared::Unended)
            m_refusal
                = QStringLiteral("its part %1 is not well-formed XML (its XML declaration does not end).").arg(m_name);
        else if (declared == Declared::Malformed)
            m_refusal
                = QStringLiteral("its part %1 is not well-formed XML (its XML declaration is malformed).").arg(m_name);
        return declared == Declared::Fine;
    }

    // The first bytes of the part decide its encoding as an XML parser decides it (a byte order mark, the way
    // "<" is written, else the XML declaration's encoding, else UTF-8). UTF-8 is handed on as it stands; another
    // encoding is converted, its declaration then naming UTF-8. False on a refusal.
    bool start()
    {
        m_raw.resize(kRawPiece);
        const qint64 n = unpack(m_raw.data(), kRawPiece);
        if (n < 0)
            return false;
        m_raw.resize(n);
        const QStringConverter::Encoding found
            = QStringConverter::encodingForData(m_raw, u'<').value_or(QStringConverter::Utf8);
        QString name;
        if (found == QStringConverter::Utf8) {
            const QString head = QStringDecoder(found).decode(m_raw);
            XmlDeclaration declaration;
            if (!declarationFine(readDeclaration(head, declaration)))
                return false;
            name = declaration.encoding();
            if (name.isEmpty() || QStringConverter::encodingForName(name.toLatin1()) == QStringConverter::Utf8)
                return true;
        }
        m_decoder = name.isEmpty() ? QStringDecoder(found) : QStringDecoder(name.toLatin1().constData());
        if (!m_decoder.isValid()) {
            m_refusal
                = QStringLiteral("its part %1 is not well-formed XML (Encoding %2 is unsupported).").arg(m_name, name);
            return false;
        }
        m_convert = true;
        m_rewrite = true;
        return true;
    }

    // The next piece of the part, as UTF-8, into the buffer; false at its end or on a refusal.
    bool refill()
    {
        if (!m_started) {
            m_started = true;
            if (!start())
                return false;
        }
        m_at = m_end = 0;
        while (m_end == 0) {
            if (m_rawAt == qsizetype(m_raw.size())) {
                // What the first bytes did not hold: unpacked into the buffer, or to be converted.
                const qint64 n = m_convert ? unpack(m_raw.data(), kRawPiece) : unpack(m_buffer, kBufferBytes);
                if (n <= 0)
                    return false;
                if (!m_convert) {
                    m_end = n;
                    return true;
                }
                m_raw.resize(n);
                m_rawAt = 0;
            }
            const QByteArrayView raw
                = QByteArrayView(m_raw).sliced(m_rawAt, std::min<qsizetype>(m_raw.size() - m_rawAt, kRawPiece));
            m_rawAt += raw.size();
            if (!m_convert) {
                std::memcpy(m_buffer, raw.data(), size_t(raw.size()));
                m_end = raw.size();
                break;
            }
            QString text = m_decoder.decode(raw);
            if (m_decoder.hasError()) {
                m_refusal
                    = QStringLiteral("its part %1 is not well-formed XML (Encountered incorrectly encoded content.).")
                          .arg(m_name);
                return false;
            }
            if (std::exchange(m_rewrite, false)) {
                // The text begins with its declaration, if it has one, and names no encoding after it: a second
                // byte order mark, read as UTF-8's, would put the declaration first again; a declaration not
                // within the first piece would keep its encoding.
                if (text.startsWith(QChar(0xFEFF))) {
                    m_refusal
                        = QStringLiteral("its part %1 is not well-formed XML (a second byte order mark).").arg(m_name);
                    return false;
                }
                XmlDeclaration declaration;
                if (!declarationFine(readDeclaration(text, declaration)))
                    return false;
                if (declaration.length > 0)
                    text.replace(0, declaration.length, withoutEncoding(declaration));
            }
            const QByteArray utf8 = text.toUtf8();
            // At most three bytes of UTF-8 for each byte converted.
            Q_ASSERT(utf8.size() <= kBufferBytes);
            std::memcpy(m_buffer, utf8.constData(), size_t(utf8.size()));
            m_end = utf8.size();
        }
        return true;
    }

    Archive &m_zip;
    QString m_name;
    zip_file_t *m_file = nullptr;
    // No longer than a kept run of blanks, so that a run begun inside one piece read is never squeezed.
    static constexpr qint64 kBufferBytes = 65536;
    static_assert(kBufferBytes <= kBlankRun);
    // Bytes of another encoding converted at once: their UTF-8 fits the buffer.
    static constexpr qint64 kRawPiece = kBufferBytes / 4;
    char m_buffer[kBufferBytes];
    qint64 m_at = 0, m_end = 0;
    qint64 m_blanks = 0;
    TokenBound m_tokens;
    bool m_started = false;
    bool m_convert = false, m_rewrite = false;
    QStringDecoder m_decoder;
    QByteArray m_raw; // bytes unpacked but not yet handed on
    qsizetype m_rawAt = 0;
    QString m_refusal;
    bool m_tooLarge = false;
    qint64 m_limit = 0, m_handedOn = 0;
    bool m_cut = false;
};

// Refuses a part the lean scanner found not well-formed, in QXmlStreamReader's words where it finds the fault in
// the part's first `limit` bytes (as far as the scanner had read), else in plain ones.
[[noreturn]] void refuseMalformed(Archive &zip, const QString &name, qint64 limit)
{
    if (limit > 0) {
        PartDevice device(zip, name, limit);
        QXmlStreamReader xml(&device);
        int depth = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                refuse(QStringLiteral("its part %1 declares a document type, which a workbook never does.").arg(name));
            case QXmlStreamReader::StartElement:
                if (++depth > kMaxDepth)
                    refuse(QStringLiteral("its part %1 nests elements deeper than a workbook does.").arg(name));
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
        device.raise();
        // The end of the bytes given is no fault of the part's.
        if (xml.hasError() && !(device.cut() && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError))
            refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(name, xml.errorString()));
    }
    refuse(QStringLiteral("its part %1 is not well-formed XML.").arg(name));
}

// What is not well-formed XML, as the lean scanner finds it.
struct NotLean
{
};

enum class Token { Start, End, Text, EndOfDocument };

// Byte classes of the lean scanner.
struct ByteClasses
{
    bool plain[256] = {}; // stands for itself in text and attribute values
    bool nameStart[256] = {};
    bool name[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = c != '&' && c != '<' && c != ']';
        for (int c = 'A'; c <= 'Z'; ++c)
            nameStart[c] = nameStart[c + 'a' - 'A'] = true;
        nameStart['_'] = true;
        for (int c = 0; c < 256; ++c)
            name[c] = nameStart[c] || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }
};
constexpr ByteClasses kBytes;

bool allBlank(std::string_view s)
{
    for (char c : s)
        if (!isBlank(c))
            return false;
    return true;
}

// Whether text stands for itself: no reference, line end, blank other than a space, or byte outside ASCII.
bool plain(std::string_view s)
{
    for (char c : s)
        if (!kBytes.plain[static_cast<unsigned char>(c)])
            return false;
    return true;
}

// The length of the UTF-8 sequence at `p` of a character XML allows; throws on a malformed sequence, a
// surrogate, a code point past U+10FFFF and U+FFFE/U+FFFF.
size_t utf8Length(const char *p, const char *e)
{
    const auto b = [&](size_t i) { return i < size_t(e - p) ? static_cast<unsigned char>(p[i]) : 0u; };
    const unsigned c = b(0);
    const auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return b(i) >= lo && b(i) <= hi; };
    if (c >= 0xC2 && c <= 0xDF && cont(1))
        return 2;
    if (c >= 0xE0 && c <= 0xEF) {
        const bool ok = c == 0xE0 ? cont(1, 0xA0) : c == 0xED ? cont(1, 0x80, 0x9F) : cont(1);
        if (!ok || !cont(2) || (c == 0xEF && b(1) == 0xBF && b(2) >= 0xBE))
            throw NotLean();
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const bool ok = c == 0xF0 ? cont(1, 0x90) : c == 0xF4 ? cont(1, 0x80, 0x8F) : cont(1);
        if (!ok || !cont(2) || !cont(3))
            throw NotLean();
        return 4;
    }
    throw NotLean();
}

void appendUtf8(std::string &out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The reference at `p` (on its '&') appended to `out`: the five predefined entities and character references,
// decimal or hexadecimal. Returns the position past its ';'.
const char *reference(const char *p, const char *e, std::string &out)
{
    const char *semi = static_cast<const char *>(std::memchr(p, ';', size_t(e - p)));
    if (!semi)
        throw NotLean();
    const std::string_view name(p + 1, size_t(semi - p - 1));
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            throw NotLean();
        char32_t u = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                throw NotLean();
            u = u * (hex ? 16 : 10) + char32_t(d);
            if (u > 0x10FFFF)
                throw NotLean();
        }
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
            || (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
        if (!allowed)
            throw NotLean();
        appendUtf8(out, u);
    } else if (name == "lt") {
        out += '<';
    } else if (name == "gt") {
        out += '>';
    } else if (name == "amp") {
        out += '&';
    } else if (name == "quot") {
        out += '"';
    } else if (name == "apos") {
        out += '\'';
    } else {
        throw NotLean(); // an entity no document type declared
    }
    return semi + 1;
}

enum class TextKind {
    Content, // character data: references, no "]]>"
    Attribute, // an attribute value: references, blanks made spaces
    Raw, // CDATA, a comment, a processing instruction: no references
};

// Checks `raw` as text of its kind and appends to `out` what it stands for (references replaced, line ends
// made '\n', and blanks in an attribute value spaces), but only when that differs from `raw`: false when
// `raw` stands as it is and nothing was appended.
bool decode(std::string_view raw, TextKind kind, std::string &out)
{
    const char *p = raw.data(), *const e = p + raw.size();
    const char *copied = p; // where `out` stops, once it is written to
    bool changed = false;
    const auto flush = [&](const char *upto) {
        changed = true;
        out.append(copied, size_t(upto - copied));
    };
    while (p < e) {
        const auto c = static_cast<unsigned char>(*p);
        if (kBytes.plain[c]) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            p += utf8Length(p, e);
            continue;
        }
        switch (c) {
        case '\t':
        case '\n':
            if (kind == TextKind::Attribute) {
                flush(p);
                out += ' ';
                copied = ++p;
            } else {
                ++p;
            }
            break;
        case '\r':
            flush(p);
            out += kind == TextKind::Attribute ? ' ' : '\n';
            ++p;
            if (p < e && *p == '\n')
                ++p;
            copied = p;
            break;
        case '&':
            if (kind == TextKind::Raw) {
                ++p;
                break;
            }
            flush(p);
            copied = p = reference(p, e, out);
            break;
        case '<':
            if (kind != TextKind::Raw)
                throw NotLean();
            ++p;
            break;
        case ']':
            if (kind == TextKind::Content && e - p >= 3 && p[1] == ']' && p[2] == '>')
                throw NotLean();
            ++p;
            break;
        default:
            throw NotLean(); // a control character
        }
    }
    if (changed)
        out.append(copied, size_t(e - copied));
    return changed;
}

// The character of the UTF-8 sequence at `p` (a byte past ASCII), its length in `length`: 0 when the sequence runs
// past `e`. Throws on a sequence utf8Length() refuses.
char32_t utf8Character(const char *p, const char *e, size_t &length)
{
    const auto lead = static_cast<unsigned char>(*p);
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (size_t(e - p) < n && lead >= 0xC2 && lead <= 0xF4) {
        length = 0;
        return 0;
    }
    length = utf8Length(p, e);
    char32_t u = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        u = (u << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    return u;
}

// Whether a character past ASCII may stand in a name: first (`start`) or after its first character, as XML 1.0
// allows.
bool nameCharacter(char32_t u, bool start)
{
    const bool startChar = (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF)
        || (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D)
        || (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF)
        || (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
    return startChar || (!start && (u == 0xB7 || (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040)));
}

// A name at `p`, of the characters XML allows in names, with one ':' between a prefix and the local name
// (`prefixed` is then set). Returns where it ends; when the bytes may go on past `e` (`open`), null for a name
// that reaches `e`.
const char *scanName(const char *p, const char *e, bool &prefixed, bool open = false)
{
    bool colon = false;
    for (bool start = true;;) {
        if (p == e) {
            if (open)
                return nullptr;
            if (start)
                throw NotLean(); // no name, or none after its prefix
            return p;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (start ? kBytes.nameStart[c] : kBytes.name[c]) {
                ++p;
                start = false;
                continue;
            }
            if (c == ':' && !colon && !start) {
                colon = prefixed = true;
                ++p;
                start = true;
                continue;
            }
        } else {
            size_t length = 0;
            const char32_t u = utf8Character(p, e, length);
            if (length == 0) {
                if (open)
                    return nullptr;
                throw NotLean();
            }
            if (nameCharacter(u, start)) {
                p += length;
                start = false;
                continue;
            }
        }
        if (start)
            throw NotLean();
        return p;
    }
}

// Equal but for the case of ASCII letters.
bool sameLetters(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 'a' - 'A') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view localName(std::string_view qname)
{
    const size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// A part read as UTF-8 XML by a scanner of our own, streamed through the part's device, so that every limit of
// the device holds; each token is held whole while it is read, and none longer than a workbook's longest. It
// gives start and end elements by their local names, attributes by the names they are written with, and
// character data decoded; comments and processing instructions are passed over. What it does not read itself
// it throws NotLean for.
class LeanPart
{
public:
    LeanPart(Archive &zip, const QString &name)
        : m_device(zip, name)
        , m_name(name)
    {
        m_buf.resize(kChunk * 2);
    }
    const QString &partName() const { return m_name; }

    Token next()
    {
        if (m_popPending) {
            m_popPending = false;
            pop();
        }
        if (m_closeEmpty) {
            m_closeEmpty = false;
            return close();
        }
        if (m_atStart && need(3) && std::memcmp(m_buf.data() + m_pos, "\xEF\xBB\xBF", 3) == 0)
            m_pos += 3;
        for (;;) {
            if (m_pos == m_end && !more()) {
                if (m_depth > 0 || !m_rootSeen)
                    throw NotLean(); // ends early
                return Token::EndOfDocument;
            }
            const bool atStart = std::exchange(m_atStart, false);
            if (m_buf[m_pos] != '<') {
                const std::string_view raw = textToMarkup();
                if (m_depth == 0) {
                    if (!allBlank(raw))
                        throw NotLean(); // text outside the root
                    continue;
                }
                m_textStore.clear();
                m_text = decode(raw, TextKind::Content, m_textStore) ? std::string_view(m_textStore) : raw;
                return Token::Text;
            }
            if (!need(2))
                throw NotLean();
            switch (m_buf[m_pos + 1]) {
            case '/':
                return endTag();
            case '?':
                instruction(atStart);
                continue;
            case '!':
                if (commentOrCdata())
                    return Token::Text;
                continue;
            default:
                return startTag();
            }
        }
    }

    // The local name of the current start or end element.
    std::string_view element() const { return m_local; }
    // The namespace of the current start element.
    std::string_view namespaceUri() const
    {
        const std::string_view qname = std::string_view(m_names).substr(m_nameStarts.back());
        const size_t colon = qname.find(':');
        return uriOf(colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon));
    }
    // The value of the current start element's attribute written with that name; empty when it has none.
    std::string_view attribute(std::string_view qname) const
    {
        for (const Attribute &a : m_attributes)
            if (a.name == qname)
                return value(a);
        return {};
    }
    // The value of the current start element's attribute of that namespace and local name; empty when it has none.
    std::string_view attribute(std::string_view uri, std::string_view local) const
    {
        for (const Attribute &a : m_attributes) {
            const size_t colon = a.name.find(':');
            if (colon != std::string_view::npos && a.name.substr(colon + 1) == local
                && uriOf(a.name.substr(0, colon)) == uri)
                return value(a);
        }
        return {};
    }
    // The current character data.
    std::string_view text() const { return m_text; }
    // The bytes of the part read so far.
    qint64 bytesRead() const { return m_device.handedOn(); }
    // The most namespace declarations in scope at once.
    size_t mostDeclared() const { return m_mostDeclared; }

private:
    static constexpr size_t kChunk = 65536;

    struct Attribute
    {
        std::string_view name;
        size_t at = 0, size = 0;
        bool decoded = false; // in m_attributeStore, else in m_buf
    };
    // The namespaces a prefix stands for in the open elements that declare it, innermost last, each with the
    // depth of its element: a prefix is looked up in one step, however many are declared.
    struct Binding
    {
        std::string uri;
        int depth = 0;
    };
    struct PrefixHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Bindings = std::unordered_map<std::string, std::vector<Binding>, PrefixHash, std::equal_to<>>;

    std::string_view value(const Attribute &a) const
    {
        return { (a.decoded ? m_attributeStore.data() : m_buf.data()) + a.at, a.size };
    }
    const char *at(size_t offset) const { return m_buf.data() + m_pos + offset; }
    size_t buffered() const { return m_end - m_pos; }

    // Reads more of the part behind what is buffered, the current token moved to the front; false at the
    // part's end.
    bool more()
    {
        if (m_ended)
            return false;
        if (m_pos > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
        }
        if (m_buf.size() - m_end < kChunk)
            m_buf.resize(std::max(m_buf.size() * 2, m_end + kChunk));
        const qint64 n = m_device.pull(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
        if (n <= 0) {
            m_device.raise();
            m_ended = true;
            return false;
        }
        m_end += size_t(n);
        return true;
    }
    bool need(size_t n)
    {
        while (buffered() < n)
            if (!more())
                return false;
        return true;
    }
    // The offset of `what` from the current token's start, searched from `from`; npos at the part's end.
    size_t find(size_t from, std::string_view what)
    {
        for (;;) {
            const std::string_view have(at(0), buffered());
            const size_t found = have.find(what, from);
            if (found != std::string_view::npos)
                return found;
            if (have.size() >= what.size())
                from = std::max(from, have.size() - what.size() + 1);
            if (!more())
                return std::string_view::npos;
        }
    }
    // Character data up to the next markup (or the part's end), consumed.
    std::string_view textToMarkup()
    {
        size_t scanned = 0;
        for (;;) {
            const void *lt = std::memchr(at(scanned), '<', buffered() - scanned);
            if (lt) {
                const size_t size = size_t(static_cast<const char *>(lt) - at(0));
                const std::string_view raw(at(0), size);
                m_pos += size;
                return raw;
            }
            scanned = buffered();
            if (!more()) {
                const std::string_view raw(at(0), buffered());
                m_pos = m_end;
                return raw;
            }
        }
    }
    // The offset of the '>' that ends the tag at the current token, outside quoted values.
    size_t tagEnd()
    {
        size_t k = 1;
        char quote = 0;
        for (;;) {
            const char *p = at(0);
            for (const size_t n = buffered(); k < n; ++k) {
                const char c = p[k];
                if (c == '<')
                    throw NotLean();
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '>') {
                    return k;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                }
            }
            if (!more())
                throw NotLean();
        }
    }

    Token startTag()
    {
        if (m_rootDone)
            throw NotLean(); // a second root
        const size_t declared = m_declared.size();
        size_t length;
        bool prefixed = false;
        std::string_view qname;
        // Read from what is buffered; a tag that runs past it is read again once the whole of it is, so that a long
        // tag is read twice at most.
        if ((length = scanStartTag(qname, prefixed)) == 0) {
            while (m_declared.size() > declared)
                undeclare();
            tagEnd();
            if ((length = scanStartTag(qname, prefixed)) == 0)
                throw NotLean();
        }
        if (prefixed || m_attributes.size() > 1)
            checkNames(qname, prefixed);
        if (++m_depth > kMaxDepth)
            refuse(QStringLiteral("its part %1 nests elements deeper than a workbook does.").arg(m_name));
        m_rootSeen = true;
        m_nameStarts.push_back(m_names.size());
        m_names.append(qname);
        m_local = localName(qname);
        m_pos += length;
        return Token::Start;
    }

    // The start tag at the current token, its name and attributes taken; its length, or 0 when it runs past
    // what is buffered.
    size_t scanStartTag(std::string_view &qname, bool &prefixed)
    {
        const char *const begin = at(0), *const e = m_buf.data() + m_end;
        m_attributes.clear();
        m_attributeStore.clear();
        const auto skipBlanks = [e](const char *q) {
            while (q < e && isBlank(*q))
                ++q;
            return q;
        };
        const char *q = scanName(begin + 1, e, prefixed, true);
        if (!q)
            return 0;
        qname = std::string_view(begin + 1, size_t(q - begin - 1));
        for (;;) {
            const char *blank = q;
            q = skipBlanks(q);
            if (q == e)
                return 0;
            if (*q == '>') {
                return size_t(q + 1 - begin);
            }
            if (*q == '/') {
                if (q + 1 == e)
                    return 0;
                if (q[1] != '>')
                    throw NotLean();
                m_closeEmpty = true;
                return size_t(q + 2 - begin);
            }
            if (q == blank)
                throw NotLean(); // no blank before an attribute
            const char *n = q;
            bool attributePrefixed = false;
            if (!(q = scanName(q, e, attributePrefixed, true)))
                return 0;
            const std::string_view name(n, size_t(q - n));
            q = skipBlanks(q);
            if (q == e)
                return 0;
            if (*q != '=')
                throw NotLean();
            q = skipBlanks(q + 1);
            if (q == e)
                return 0;
            if (*q != '"' && *q != '\'')
                throw NotLean();
            const char *close = static_cast<const char *>(std::memchr(q + 1, *q, size_t(e - q - 1)));
            if (!close)
                return 0;
            const std::string_view raw(q + 1, size_t(close - q - 1));
            q = close + 1;
            Attribute a { name, size_t(raw.data() - m_buf.data()), raw.size() };
            if (!plain(raw)) {
                const size_t before = m_attributeStore.size();
                if (decode(raw, TextKind::Attribute, m_attributeStore))
                    a = Attribute { name, before, m_attributeStore.size() - before, true };
            }
            if (attributePrefixed && name.starts_with("xmlns:")) {
                declare(name.substr(6), value(a));
                continue;
            }
            if (name == "xmlns") {
                declare({}, value(a)); // the default namespace
                continue;
            }
            prefixed = prefixed || attributePrefixed;
            m_attributes.push_back(a);
        }
    }

    // A prefix declared, or the default namespace (an empty prefix; an empty namespace then undeclares it).
    void declare(std::string_view prefix, std::string_view uri)
    {
        if ((uri.empty() && !prefix.empty()) || prefix == "xmlns" || (prefix == "xml") != (uri == kXmlNamespace)
            || uri == "http://www.w3.org/2000/xmlns/")
            throw NotLean();
        auto found = m_bindings.find(prefix);
        if (found == m_bindings.end())
            found = m_bindings.emplace(std::string(prefix), std::vector<Binding>()).first;
        std::vector<Binding> &stack = found->second;
        // The depth the element takes once its tag is read: a prefix declared twice on it is an attribute twice.
        if (!stack.empty() && stack.back().depth == m_depth + 1)
            throw NotLean();
        stack.push_back(Binding { std::string(uri), m_depth + 1 });
        m_declared.push_back(&*found);
        m_mostDeclared = std::max(m_mostDeclared, m_declared.size());
    }
    // The last declaration made, dropped.
    void undeclare()
    {
        Bindings::value_type *const binding = m_declared.back();
        m_declared.pop_back();
        binding->second.pop_back();
        if (binding->second.empty())
            m_bindings.erase(m_bindings.find(binding->first)); // prefixes declared and dropped take no room
    }
    // The namespace a prefix stands for; throws when none is declared. The empty prefix gives the default
    // namespace, empty when there is none.
    std::string_view uriOf(std::string_view prefix) const
    {
        if (prefix == "xml")
            return kXmlNamespace;
        if (const auto found = m_bindings.find(prefix); found != m_bindings.end())
            return found->second.back().uri;
        if (prefix.empty())
            return {};
        throw NotLean();
    }
    // Every prefix declared, no attribute written twice (by its name, or by its namespace and local name).
    void checkNames(std::string_view qname, bool prefixed) const
    {
        const auto prefixOf = [](std::string_view n) {
            const size_t colon = n.find(':');
            return colon == std::string_view::npos ? std::string_view() : n.substr(0, colon);
        };
        if (prefixed) {
            if (const std::string_view prefix = prefixOf(qname); !prefix.empty())
                uriOf(prefix);
            for (const Attribute &a : m_attributes)
                if (const std::string_view prefix = prefixOf(a.name); !prefix.empty())
                    uriOf(prefix);
        }
        if (m_attributes.size() <= 16) {
            for (size_t i = 0; i < m_attributes.size(); ++i)
                for (size_t j = 0; j < i; ++j) {
                    const std::string_view a = m_attributes[i].name, b = m_attributes[j].name;
                    if (a == b)
                        throw NotLean();
                    if (prefixed && !prefixOf(a).empty() && !prefixOf(b).empty() && localName(a) == localName(b)
                        && uriOf(prefixOf(a)) == uriOf(prefixOf(b)))
                        throw NotLean();
                }
            return;
        }
        std::unordered_set<std::string_view> names;
        std::unordered_set<std::string> expanded;
        for (const Attribute &a : m_attributes) {
            if (!names.insert(a.name).second)
                throw NotLean();
            if (const std::string_view prefix = prefixOf(a.name); !prefix.empty()) {
                std::string key(uriOf(prefix));
                key += '\0';
                key += localName(a.name);
                if (!expanded.insert(std::move(key)).second)
                    throw NotLean();
            }
        }
    }

    Token endTag()
    {
        const size_t gt = tagEnd();
        const char *p = at(2), *e = at(gt);
        bool prefixed = false;
        const char *q = scanName(p, e, prefixed);
        const std::string_view qname(p, size_t(q - p));
        while (q < e && isBlank(*q))
            ++q;
        if (q != e || m_depth == 0 || std::string_view(m_names).substr(m_nameStarts.back()) != qname)
            throw NotLean();
        m_pos += gt + 1;
        return close();
    }
    // The end of the innermost element; its name is dropped at the next token.
    Token close()
    {
        m_local = localName(std::string_view(m_names).substr(m_nameStarts.back()));
        m_popPending = true;
        return Token::End;
    }
    void pop()
    {
        while (!m_declared.empty() && m_declared.back()->second.back().depth == m_depth)
            undeclare();
        m_names.resize(m_nameStarts.back());
        m_nameStarts.pop_back();
        if (--m_depth == 0)
            m_rootDone = true;
    }

    // A processing instruction, passed over; the XML declaration only at the very start, and only in the
    // form a workbook is written with.
    void instruction(bool atStart)
    {
        const size_t end = find(2, "?>");
        if (end == std::string_view::npos)
            throw NotLean();
        const char *p = at(2), *e = at(end);
        bool prefixed = false;
        const char *q = scanName(p, e, prefixed);
        const std::string_view target(p, size_t(q - p));
        if (prefixed || (q < e && !isBlank(*q)))
            throw NotLean();
        if (target.size() == 3 && sameLetters(target, "xml")) {
            if (!atStart || target != "xml")
                throw NotLean();
            declaration(std::string_view(q, size_t(e - q)));
        } else {
            std::string unused;
            decode(std::string_view(q, size_t(e - q)), TextKind::Raw, unused);
        }
        m_pos += end + 2;
    }
    // version="1.0", then encoding UTF-8 and standalone yes or no, each optional, in that order.
    static void declaration(std::string_view s)
    {
        size_t i = 0;
        const auto pseudo = [&](std::string_view name) -> std::string_view {
            size_t j = i;
            if (j == s.size() || !isBlank(s[j]))
                return {};
            while (j < s.size() && isBlank(s[j]))
                ++j;
            if (s.substr(j, name.size()) != name)
                return {};
            j += name.size();
            while (j < s.size() && isBlank(s[j]))
                ++j;
            if (j == s.size() || s[j] != '=')
                return {};
            ++j;
            while (j < s.size() && isBlank(s[j]))
                ++j;
            if (j == s.size() || (s[j] != '"' && s[j] != '\''))
                return {};
            const size_t close = s.find(s[j], j + 1);
            if (close == std::string_view::npos)
                return {};
            const std::string_view value = s.substr(j + 1, close - j - 1);
            i = close + 1;
            return value.empty() ? std::string_view("?") : value;
        };
        if (pseudo("version") != "1.0")
            throw NotLean();
        if (const std::string_view encoding = pseudo("encoding"); !encoding.empty() && !sameLetters(encoding, "utf-8"))
            throw NotLean();
        if (const std::string_view standalone = pseudo("standalone");
            !standalone.empty() && standalone != "yes" && standalone != "no")
            throw NotLean();
        if (!allBlank(s.substr(i)))
            throw NotLean();
    }

    // A comment, passed over (false), or a CDATA section, its text the current character data (true).
    bool commentOrCdata()
    {
        if (need(4) && std::memcmp(at(0), "<!--", 4) == 0) {
            const size_t end = find(4, "--");
            if (end == std::string_view::npos || !need(end + 3) || *at(end + 2) != '>')
                throw NotLean();
            std::string unused;
            decode(std::string_view(at(4), end - 4), TextKind::Raw, unused);
            m_pos += end + 3;
            return false;
        }
        if (need(9) && std::memcmp(at(0), "<![CDATA[", 9) == 0 && m_depth > 0) {
            const size_t end = find(9, "]]>");
            if (end == std::string_view::npos)
                throw NotLean();
            const std::string_view raw(at(9), end - 9);
            m_pos += end + 3;
            m_textStore.clear();
            m_text = decode(raw, TextKind::Raw, m_textStore) ? std::string_view(m_textStore) : raw;
            return true;
        }
        throw NotLean(); // a document type, or no markup XML knows
    }

    PartDevice m_device;
    QString m_name;
    std::vector<char> m_buf;
    size_t m_pos = 0, m_end = 0; // the current token starts at m_pos
    bool m_ended = false;
    bool m_atStart = true;
    bool m_rootSeen = false, m_rootDone = false;
    bool m_closeEmpty = false, m_popPending = false;
    int m_depth = 0;
    std::string m_names; // the qualified names of the open elements, one after another
    std::vector<size_t> m_nameStarts;
    Bindings m_bindings;
    std::vector<Bindings::value_type *> m_declared; // the bindings of the open elements' declarations, in order
    size_t m_mostDeclared = 0;
    std::vector<Attribute> m_attributes;
    std::string m_attributeStore;
    std::string_view m_local;
    std::string_view m_text;
    std::string m_textStore;
};

// Reads on to the next element start; false at the end of the document.
bool nextStart(LeanPart &part)
{
    for (;;) {
        switch (part.next()) {
        case Token::Start:
            return true;
        case Token::EndOfDocument:
            return false;
        default:
            break;
        }
    }
}

[[noreturn]] void endsEarly(const LeanPart &part)
{
    refuse(QStringLiteral("its part %1 ends too early.").arg(part.partName()));
}

// Reads on past the end of the current element.
void skipElement(LeanPart &part)
{
    for (int depth = 1; depth > 0;) {
        switch (part.next()) {
        case Token::Start:
            ++depth;
            break;
        case Token::End:
            --depth;
            break;
        case Token::EndOfDocument:
            endsEarly(part);
        default:
            break;
        }
    }
}

// The characters of UTF-8 text as UTF-16 counts them.
qint64 utf16Length(std::string_view s)
{
    qint64 n = 0;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80 ? 1 : 0;
        n += b >= 0xF0 ? 1 : 0;
    }
    return n;
}

// A cell's text gathered piece by piece (UTF-8), refused as too large once it passes kTextUnits, counted in
// UTF-16 as the cell will hold it.
class GatheredText
{
public:
    explicit GatheredText(std::string &out)
        : m_out(out)
    {
    }
    size_t size() const { return m_out.size(); }
    void append(std::string_view piece)
    {
        m_out += piece;
        if (qint64(m_out.size()) > kTextUnits) {
            m_units = m_units < 0 ? utf16Length(m_out) : m_units + utf16Length(piece);
            if (m_units > kTextUnits)
                refuseTooLarge();
        }
    }
    // What was appended from `from` on is the text of one <t> of a string: blanks at the ends of the whole string
    // are dropped where the <t> that holds them does not keep them (`keep`: xml:space="preserve"), and its escapes
    // decoded.
    void endPiece(size_t from, bool keep)
    {
        if (!keep && !m_begun) {
            size_t begin = from;
            while (begin < m_out.size() && isBlank(m_out[begin]))
                ++begin;
            erase(from, begin - from);
        }
        if (m_out.size() == from)
            return;
        m_begun = true;
        size_t trailing = 0;
        while (trailing < m_out.size() - from && isBlank(m_out[m_out.size() - 1 - trailing]))
            ++trailing;
        if (keep)
            m_trailing = 0;
        else
            m_trailing = trailing == m_out.size() - from ? m_trailing + trailing : trailing;
        decodeEscapes(from);
    }
    // The string ends: the blanks at its end that no <t> keeps are dropped.
    void endString() { erase(m_out.size() - m_trailing, m_trailing); }

private:
    void erase(size_t at, size_t count)
    {
        if (m_units >= 0)
            m_units -= qint64(count); // blanks: one unit each
        m_out.erase(at, count);
    }
    // A character a string's text cannot hold as it stands is written _xHHHH_ (UTF-16, hexadecimal digits of
    // either case), and an underscore that would begin such an escape _x005F_: each stands for its character,
    // as a spreadsheet program reads it, a pair of surrogates for the one character they form. An escape of a
    // lone surrogate stays as written.
    void decodeEscapes(size_t from)
    {
        static constexpr size_t kEscape = 7; // _xHHHH_
        size_t at = m_out.find("_x", from);
        if (at == std::string::npos)
            return;
        const auto unit = [this](size_t i) -> int {
            if (i + kEscape > m_out.size() || m_out[i] != '_' || m_out[i + 1] != 'x' || m_out[i + 6] != '_')
                return -1;
            int u = 0;
            for (size_t k = i + 2; k < i + 6; ++k) {
                const char c = m_out[k];
                const int d = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f'         ? c - 'a' + 10
                    : c >= 'A' && c <= 'F'         ? c - 'A' + 10
                                                   : -1;
                if (d < 0)
                    return -1;
                u = u * 16 + d;
            }
            return u;
        };
        // In place: a character's UTF-8 is shorter than its escape.
        size_t to = at;
        while (at < m_out.size()) {
            const int u = m_out[at] == '_' ? unit(at) : -1;
            const bool high = u >= 0xD800 && u <= 0xDBFF;
            const int low = high ? unit(at + kEscape) : -1;
            if (u < 0 || (u >= 0xD800 && u <= 0xDFFF && !(high && low >= 0xDC00 && low <= 0xDFFF))) {
                m_out[to++] = m_out[at++];
                continue;
            }
            const char32_t character
                = high ? 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00) : char32_t(u);
            const size_t used = high ? 2 * kEscape : kEscape;
            std::string utf8; // short: held in place
            appendUtf8(utf8, character);
            m_out.replace(to, utf8.size(), utf8);
            to += utf8.size();
            at += used;
            if (m_units >= 0)
                m_units -= qint64(used) - (high ? 2 : 1);
        }
        m_out.resize(to);
    }

    std::string &m_out;
    qint64 m_units = -1; // the length in UTF-16, counted once the bytes pass the bound
    bool m_begun = false; // a piece of the string kept something
    size_t m_trailing = 0; // blanks at the end that no <t> keeps
};

// Appends the character data of the current element, and of the elements inside it when `nested`, to `text`;
// ends on the element's end.
void gatherText(LeanPart &part, GatheredText &text, bool nested)
{
    for (int depth = 1; depth > 0;) {
        switch (part.next()) {
        case Token::Start:
            if (nested)
                ++depth;
            else
                skipElement(part);
            break;
        case Token::End:
            --depth;
            break;
        case Token::Text:
            text.append(part.text());
            break;
        case Token::EndOfDocument:
            endsEarly(part);
        }
    }
}

// Appends the text of the current element and of the elements inside it to `out` (UTF-8); ends on the
// element's end.
void collectText(LeanPart &part, std::string &out)
{
    GatheredText text(out);
    gatherText(part, text, true);
}

// Whether an element is one of a spreadsheet's: in its namespace (transitional or strict), or in none, as a
// part written by hand may be.
bool spreadsheetNamespace(std::string_view uri)
{
    return uri.empty() || uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
        || uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

// Whether the current start element preserves the blanks at the ends of its text: by its xml:space, else as the
// element around it does.
bool preservesBlanks(LeanPart &part, bool inherited)
{
    const auto space = part.attribute("xml:space");
    return space.empty() ? inherited : space == "preserve";
}

// Reads the elements inside the current string element (<si>, <is>) or run (<r>) to its end, appending the text
// of each <t> and of the runs' <t>.
void gatherStringText(LeanPart &part, GatheredText &text, bool preserve, bool inRun)
{
    for (;;) {
        switch (part.next()) {
        case Token::Start: {
            const bool ours = spreadsheetNamespace(part.namespaceUri());
            if (ours && part.element() == "t") {
                const bool keep = preservesBlanks(part, preserve);
                const size_t from = text.size();
                gatherText(part, text, false);
                text.endPiece(from, keep);
            } else if (ours && !inRun && part.element() == "r") {
                gatherStringText(part, text, preservesBlanks(part, preserve), true);
            } else {
                skipElement(part);
            }
            break;
        }
        case Token::End:
            return;
        case Token::EndOfDocument:
            endsEarly(part);
        case Token::Text:
            break; // whitespace between elements, or text outside a <t>: none of the string's
        }
    }
}

// Appends the text of the current string element (<si> of the shared strings, <is> of an inline string) to `out`
// (UTF-8) as a spreadsheet program shows it: the text of its <t> elements, directly inside it or inside its runs
// <r>, in the spreadsheet's namespace, their escapes decoded. Whitespace between elements is no text, nor is
// anything inside other elements (phonetic runs <rPh>, run properties, elements of another namespace). Blanks at
// the ends of runs are the string's ("Rich " and " tail" around "bold" read "Rich bold tail"); those at the ends
// of the whole string are dropped unless their <t> is under xml:space="preserve" (on it, its run or the string).
// Ends on the string element's end.
void collectStringText(LeanPart &part, std::string &out)
{
    GatheredText text(out);
    gatherStringText(part, text, preservesBlanks(part, false), false);
    text.endString();
}

// Reads a part with the lean scanner. One it does not read is not well-formed: QXmlStreamReader reads it again, as
// far as the scanner had read it, to word the message. QXmlStreamReader walks every namespace declared in scope at
// each element, so a part that declared many is refused without it, in time that follows its bytes.
template<class Read> void readPart(Archive &zip, const QString &name, Read read)
{
    const qint64 unpacked = zip.unpackedLeft();
    qint64 reached = 0;
    {
        LeanPart part(zip, name);
        try {
            read(part);
            return;
        } catch (const NotLean &) {
            reached = part.mostDeclared() > kWordedDeclarations ? 0 : part.bytesRead();
        }
    }
    zip.unpackedLeft() = unpacked;
    refuseMalformed(zip, name, reached);
}

QString fromUtf8(std::string_view s)
{
    // QString::fromUtf8 drops a byte order mark at the start; in a cell's text it is a character like any other.
    if (s.starts_with("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
            .decode(QByteArrayView(s.data(), qsizetype(s.size())));
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// An attribute or value as QString::toInt reads it.
int toInt(std::string_view s, bool *ok = nullptr)
{
    if (!s.empty() && s.size() <= 9) {
        int n = 0;
        size_t i = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            n = n * 10 + (s[i] - '0');
        if (i == s.size()) {
            if (ok)
                *ok = true;
            return n;
        }
    }
    return fromUtf8(s).toInt(ok);
}

// A value as QString::toDouble reads it trimmed. The plain decimals a spreadsheet writes are read here, to the
// same correctly rounded double.
double toDouble(std::string_view s, bool *ok)
{
    if (!s.empty() && s.size() <= 24) {
        size_t i = s[0] == '-' ? 1 : 0;
        const size_t first = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        bool plain = i > first;
        if (plain && i < s.size() && s[i] == '.') {
            const size_t point = ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            plain = i > point;
        }
        double value = 0;
        if (plain && i == s.size() && std::from_chars(s.data(), s.data() + s.size(), value).ec == std::errc()) {
            *ok = true;
            return value;
        }
    }
    return fromUtf8(s).trimmed().toDouble(ok);
}

using Style = NumberFormat;
// The cell styles a workbook may hold.
constexpr qsizetype kMaxStyles = 65536;

std::vector<Style> readStyles(Archive &zip, MemoryBudget &budget)
{
    const QString name = QStringLiteral("xl/styles.xml");
    std::vector<Style> styles;
    if (!zip.has(name))
        return styles;
    // Each format read once, however many cell styles use it; no more of them than cell styles may use.
    QHash<int, NumberFormat> formats;
    const auto read = [&](LeanPart &part) {
        bool inCellXfs = false;
        while (nextStart(part)) {
            const std::string_view element = part.element();
            if (element == "numFmt") {
                // One format is held for each id, the last given.
                const int id = toInt(part.attribute("numFmtId"));
                if (!formats.contains(id)) {
                    if (formats.size() >= kMaxStyles)
                        refuse(QStringLiteral("it holds more number formats than a workbook can."));
                    budget.charge(64 + qint64(sizeof(NumberFormat)));
                }
                formats.insert(id, numberFormat(id, fromUtf8(part.attribute("formatCode"))));
            } else if (element == "cellXfs") {
                inCellXfs = true;
            } else if (element == "cellStyleXfs" || element == "dxfs") {
                inCellXfs = false;
                skipElement(part);
            } else if (element == "xf" && inCellXfs) {
                const int id = toInt(part.attribute("numFmtId"));
                const auto format = formats.constFind(id);
                const size_t before = styles.capacity();
                styles.push_back(format != formats.cend() ? *format : numberFormat(id, QString()));
                budget.charge(qint64(styles.capacity() - before) * qint64(sizeof(Style)));
                if (styles.size() > size_t(kMaxStyles))
                    refuse(QStringLiteral("it holds more cell styles than a workbook can."));
            }
        }
    };
    readPart(zip, name, read);
    return styles;
}

// The shared strings, held together as the part gives them (UTF-8) in buffers of a fixed size that are never moved,
// a string that does not fit where one ends beginning the next: each string's length in bytes, written in seven
// bits to a byte (the high bit set on all bytes but the last) and times two, then its bytes; a long string is held
// by itself, its number among those (times two, plus one) in its place. Where every 64th string begins is kept. An
// empty string takes one byte, however many of them a workbook holds. A string becomes a QString when a cell first
// shows it, held once for all the cells that show it. All of it is charged to the budget as it is taken.
class SharedStrings
{
public:
    explicit SharedStrings(MemoryBudget &budget)
        : m_budget(budget)
        , m_entries(budget)
    {
    }
    qint32 count() const { return m_entries.count(); }
    void add(std::string_view text)
    {
        const bool isLong = text.size() >= kLong;
        if (isLong) {
            const size_t before = m_long.capacity();
            m_budget.charge(qint64(text.size()));
            m_long.emplace_back(text);
            m_budget.charge(qint64(m_long.capacity() - before) * qint64(sizeof(std::string)));
        }
        char code[10];
        size_t codeBytes = 0;
        for (size_t n = isLong ? 2 * (m_long.size() - 1) + 1 : 2 * text.size();; n >>= 7) {
            code[codeBytes++] = char((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
            if (n <= 0x7f)
                break;
        }
        std::string &chunk = m_entries.next(codeBytes + (isLong ? 0 : text.size()));
        chunk.append(code, codeBytes);
        if (!isLong)
            chunk.append(text);
    }
    // The string at `index` (below count()) made a QString afresh (an empty one not null): whoever hands it on
    // holds it while cells show it (see SentTexts). Strings are mostly shown in order: the one after the last made
    // is found where that one ends.
    QString made(qint32 index)
    {
        PackedEntries::Place place = m_nextPlace;
        qint32 i = m_next;
        if (index != m_next) {
            place = m_entries.blockOf(index);
            i = PackedEntries::blockFirst(index);
        }
        for (;; ++i) {
            const std::string &chunk = m_entries.chunkAt(place);
            size_t code = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = quint8(chunk[place.at++]);
                code |= size_t(byte & 0x7f) << shift;
                if (!(byte & 0x80))
                    break;
            }
            const size_t length = code % 2 ? 0 : code / 2;
            if (i == index) {
                QString string = fromUtf8(code % 2 ? std::string_view(m_long[code / 2])
                                                   : std::string_view(chunk).substr(place.at, length));
                if (string.isNull())
                    string = QLatin1String("");
                // UTF-8 is read into room for as many characters as it has bytes.
                if (string.capacity() > string.size())
                    string.squeeze();
                m_next = index + 1;
                m_nextPlace = PackedEntries::Place { place.chunk, place.at + quint32(length) };
                return string;
            }
            place.at += quint32(length);
        }
    }

private:
    // Held by itself: a buffer ends no more than this short of full.
    static constexpr size_t kLong = 4096;
    MemoryBudget &m_budget;
    PackedEntries m_entries;
    std::vector<std::string> m_long;
    qint32 m_next = -1; // the string after the last made, and where it begins
    PackedEntries::Place m_nextPlace;
};

// Each shared string once; the cells that show it share it.
void readSharedStrings(Archive &zip, const Limits &limits, SharedStrings &strings)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(name))
        return;
    const auto read = [&](LeanPart &part) {
        std::string text;
        while (nextStart(part)) {
            if (part.element() == "si" && spreadsheetNamespace(part.namespaceUri())) {
                text.clear();
                collectStringText(part, text);
                if (qint64(strings.count()) >= limits.maxCells)
                    refuse(QStringLiteral("it holds more strings than can be read."));
                strings.add(text);
            }
        }
    };
    readPart(zip, name, read);
}

// "BC12" -> column 55, row 12; false when it is no cell reference.
bool parseReference(std::string_view ref, int &row, int &column)
{
    size_t i = 0;
    qint64 c = 0, r = 0;
    const auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    while (i < ref.size() && letter(ref[i])) {
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (c > 1'000'000)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
        if (r > 100'000'000)
            return false;
    }
    row = int(r);
    column = int(c);
    return r > 0;
}

// What a workbook says of all its sheets' cells.
struct BookSettings
{
    bool system1904 = false;
    // The workbook asks a spreadsheet program to work every formula out again when it opens it
    // (<calcPr fullCalcOnLoad="1"/>), as a script that writes formulas it cannot work out leaves it with a stand-in
    // result (0, or a value the script gave): what a formula holds there is no result. A spreadsheet program that
    // saves the workbook saves the results it worked out, and does not ask it.
    bool resultsStale = false;
};

// The ranges of the array formulas of a workbook whose results are stale: the cells of such a range other than its
// first hold no formula of their own but a stand-in result of it. Ranges are kept until the rows pass them.
class StaleArrays
{
public:
    void add(std::string_view ref, const QString &sheetName)
    {
        const size_t colon = ref.find(':');
        Range r;
        if (colon == std::string_view::npos || !parseReference(ref.substr(0, colon), r.top, r.left)
            || !parseReference(ref.substr(colon + 1), r.bottom, r.right))
            return; // one cell: the formula's own
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (m_ranges.size() >= kMaxRanges)
            refuse(QStringLiteral("sheet %1 holds more array formulas than can be read.").arg(sheetName));
        // In order of their left column, so that the columns covered on a row come out in order.
        m_ranges.insert(std::upper_bound(m_ranges.begin(), m_ranges.end(), r,
                                         [](const Range &a, const Range &b) { return a.left < b.left; }),
                        r);
        m_row = 0; // the columns covered are to be worked out again
        m_until = 0;
    }
    bool covers(int row, int column)
    {
        if (m_ranges.empty())
            return false;
        if (row < m_row) {
            // A row before the one the spans hold for (rows go down a sheet): looked up among the ranges.
            return std::any_of(m_ranges.begin(), m_ranges.end(), [&](const Range &r) {
                return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
            });
        }
        if (row >= m_until)
            coverRow(row);
        const auto after
            = std::upper_bound(m_spans.begin(), m_spans.end(), column, [](int c, const Span &s) { return c < s.left; });
        return after != m_spans.begin() && column <= std::prev(after)->right;
    }

private:
    // The columns that the ranges cover on `row`, merged into spans in column order, and the rows on from it that
    // they cover alike: a cell costs a search among them, and only a row past those one pass over the ranges.
    void coverRow(int row)
    {
        std::erase_if(m_ranges, [row](const Range &r) { return r.bottom < row; });
        m_row = row;
        m_until = std::numeric_limits<int>::max();
        m_spans.clear();
        for (const Range &r : m_ranges) {
            if (r.top > row) {
                m_until = std::min(m_until, r.top);
                continue;
            }
            m_until = std::min(m_until, r.bottom + 1);
            if (!m_spans.empty() && r.left <= m_spans.back().right + 1)
                m_spans.back().right = std::max(m_spans.back().right, r.right);
            else
                m_spans.push_back(Span { r.left, r.right });
        }
    }

    // Array formulas spanning rows at once: far more than a workbook holds.
    static constexpr size_t kMaxRanges = 1024;
    struct Range
    {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    struct Span
    {
        int left = 0, right = 0;
    };
    std::vector<Range> m_ranges;
    std::vector<Span> m_spans;
    int m_row = 0, m_until = 0; // m_spans holds for the rows from m_row up to m_until
};

// Each cell goes out as it is read, naming its text by index: a shared string's handed on before the first cell
// that shows it (and again after no cell showed it for a while), any other text under the one index of texts not
// shared. Nothing is held here for the cells but the indexes of the shared strings they show.
class StreamOut
{
public:
    StreamOut(XlsSink &sink, MemoryBudget &budget, SharedStrings &strings)
        : m_sink(sink)
        , m_texts(sink, budget, [&strings](qint32 shared) { return strings.made(shared); })
    {
    }
    void sheet(const QString &name, bool cellsRead) { m_sink.sheet(name, cellsRead); }
    void cell(int row, int column, Cell cell, qint32 shared)
    {
        qint32 text = -1;
        if (shared >= 0) {
            text = m_texts.shared(shared);
        } else if (carriesText(cell.kind) || !cell.text.isNull()) {
            // A number cell may hold the text its file writes it as (see Cell::asWritten).
            text = m_texts.own(cell.text);
            cell.text = QString();
        }
        m_texts.place(quint64(row) << 32 | quint32(column), shared >= 0 ? text : -1);
        m_sink.cell(row, column, std::move(cell), text);
    }
    void sheetDone() { m_texts.sheetDone(); }
    void active(int index) { m_sink.active(index); }

private:
    XlsSink &m_sink;
    SentTexts m_texts;
};

void readCells(LeanPart &part, const QString &sheet, StreamOut &out, const SharedStrings &strings,
               const std::vector<Style> &styles, const BookSettings &book, const Limits &limits, qint64 &cells)
{
    int row = 0, column = 0;
    std::string value, inlineText;
    StaleArrays arrays;
    while (nextStart(part)) {
        const std::string_view element = part.element();
        if (element == "row") {
            const auto r = part.attribute("r");
            row = r.empty() ? row + 1 : toInt(r);
            column = 0;
            if (row < 1 || row > limits.maxRows)
                refuse(QStringLiteral("sheet %1 has more rows than can be read.").arg(sheet));
            continue;
        }
        if (element != "c")
            continue;
        const auto ref = part.attribute("r");
        int cellRow = row, cellColumn = column + 1;
        if (!ref.empty() && !parseReference(ref, cellRow, cellColumn))
            refuse(QStringLiteral("sheet %1 has a cell without a valid reference.").arg(sheet));
        if (cellRow < 1 || cellRow > limits.maxRows || cellColumn > limits.maxColumns)
            refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(sheet));
        row = cellRow;
        column = cellColumn;
        const auto type = part.attribute("t");
        const bool sharedString = type == "s", inlineString = type == "inlineStr", textValue = type == "str",
                   error = type == "e", boolean = type == "b", isoDate = type == "d";
        const qsizetype styleIndex = toInt(part.attribute("s"));
        static const Style general;
        const Style &style
            = styleIndex >= 0 && size_t(styleIndex) < styles.size() ? styles[size_t(styleIndex)] : general;

        value.clear();
        inlineText.clear();
        bool hasValue = false, formula = false;
        for (bool open = true; open;) {
            switch (part.next()) {
            case Token::Start:
                if (part.element() == "v") {
                    value.clear();
                    collectText(part, value);
                    hasValue = true;
                } else if (part.element() == "is") {
                    inlineText.clear();
                    collectStringText(part, inlineText);
                    hasValue = true;
                } else {
                    // A formula: its saved result (<v>) is what is read.
                    if (part.element() == "f") {
                        formula = true;
                        if (book.resultsStale && part.attribute("t") == "array")
                            arrays.add(part.attribute("ref"), sheet);
                    }
                    skipElement(part);
                }
                break;
            case Token::End:
                open = false;
                break;
            case Token::EndOfDocument:
                endsEarly(part);
            default:
                break;
            }
        }
        // A number or error cell's value left blank holds nothing, unless the cell holds a formula: then its result
        // was never saved.
        const bool blankNumber = hasValue && !sharedString && !inlineString && !textValue && !boolean && !isoDate
            && std::all_of(value.begin(), value.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
        Cell cell;
        qint32 shared = -1;
        formula = formula || arrays.covers(row, column);
        if (!hasValue || blankNumber || (formula && book.resultsStale)) {
            if (!formula)
                continue;
            cell.kind = CellKind::UnsavedFormula;
        } else if (sharedString) {
            bool ok = false;
            const int index = toInt(value, &ok);
            if (!ok || index < 0 || index >= strings.count())
                refuse(QStringLiteral("sheet %1 names a string the workbook does not hold.").arg(sheet));
            cell.kind = CellKind::Text;
            shared = index;
        } else if (inlineString) {
            cell.kind = CellKind::Text;
            cell.text = fromUtf8(inlineText);
        } else if (textValue) {
            cell.kind = CellKind::Text;
            cell.text = fromUtf8(value);
        } else if (error) {
            // An error value, held or a formula's result: "#N/A", "#DIV/0!", ...
            cell.kind = CellKind::Error;
            cell.text = fromUtf8(value).trimmed();
        } else if (boolean) {
            cell.kind = CellKind::Boolean;
            cell.number = fromUtf8(value).trimmed() == QLatin1String("1") ? 1 : 0;
        } else if (isoDate) {
            cell.kind = CellKind::Date;
            cell.date = QDate::fromString(fromUtf8(value).left(10), Qt::ISODate);
            if (!cell.date.isValid())
                refuse(QStringLiteral("sheet %1 has a date that is no date.").arg(sheet));
        } else {
            bool ok = false;
            cell.number = toDouble(value, &ok);
            cell.kind = CellKind::Number;
            style.describe(cell);
            if (!ok && !std::isinf(cell.number))
                cell.number = std::numeric_limits<double>::quiet_NaN();
            if (!std::isfinite(cell.number)) {
                // No number ("NAN", "INF", "1e400", "12abc"): kept as written, for whoever takes the cell to
                // refuse it by what it holds.
                cell.text = fromUtf8(value).trimmed();
            } else if (style.date) {
                // One no date can be (day 0, the 1900 count's 29/02/1900, past 9999) is a date cell without a
                // date, refused wherever it is taken.
                cell.kind = CellKind::Date;
                cell.date = serialToDate(cell.number, book.system1904);
            }
        }
        if (++cells > limits.maxCells)
            refuse(QStringLiteral("it holds more cells than can be read."));
        out.cell(row, column, std::move(cell), shared);
    }
}

// A relationship's target as the name of the zip entry it points to.
QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

} // namespace

void readXlsxCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink)
{
    // What this side holds (the shared strings, the indexes of those handed on) within the same budget the
    // workbook has.
    MemoryBudget budget(limits.maxMemoryBytes);
    SharedStrings strings(budget);
    StreamOut out(sink, budget, strings);
    Archive zip(path, limits);

    // The sheets first, then the relationships that they name: a relationships part may hold any number of others,
    // and only those are held.
    struct Entry
    {
        QString name;
        QString id; // of its relationship
        QString part;
        bool chart = false; // a chart or dialog sheet: no cells
    };
    std::vector<Entry> entries;
    BookSettings settings;
    int active = 0;
    const auto readWorkbook = [&](LeanPart &part) {
        const auto flag = [](std::string_view v) { return v == "1" || v == "true"; };
        while (nextStart(part)) {
            const std::string_view element = part.element();
            if (element == "workbookPr") {
                settings.system1904 = flag(part.attribute("date1904"));
            } else if (element == "calcPr") {
                settings.resultsStale = flag(part.attribute("fullCalcOnLoad"));
            } else if (element == "workbookView") {
                active = toInt(part.attribute("activeTab"));
            } else if (element == "sheet") {
                std::string id(
                    part.attribute("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id"));
                if (id.empty())
                    id = part.attribute("r:id");
                Entry entry { fromUtf8(part.attribute("name")), fromUtf8(id), {}, false };
                budget.charge(128 + textBytes(entry.name) + textBytes(entry.id));
                entries.push_back(std::move(entry));
                if (int(entries.size()) > limits.maxSheets)
                    refuse(QStringLiteral("it holds more sheets than can be read."));
            }
        }
    };
    readPart(zip, QStringLiteral("xl/workbook.xml"), readWorkbook);
    {
        // The relationship of each id a sheet names; the last of an id counts.
        QHash<QString, std::pair<QString, bool>> targets;
        for (const Entry &e : entries)
            targets.insert(e.id, {});
        const auto readRelationships = [&](LeanPart &part) {
            while (nextStart(part)) {
                if (part.element() != "Relationship")
                    continue;
                const auto target = targets.find(fromUtf8(part.attribute("Id")));
                if (target == targets.end())
                    continue;
                const auto type = part.attribute("Type");
                budget.release(textBytes(target->first));
                target->first = fromUtf8(part.attribute("Target"));
                target->second = std::string_view(type).ends_with("/chartsheet")
                    || std::string_view(type).ends_with("/dialogsheet");
                budget.charge(textBytes(target->first));
            }
        };
        readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), readRelationships);
        for (Entry &e : entries) {
            std::tie(e.part, e.chart) = targets.value(e.id);
            if (e.part.isEmpty())
                refuse(QStringLiteral("its sheet %1 has no part.").arg(e.name));
            e.part = partName(e.part);
        }
    }
    if (active < 0 || active >= int(entries.size()))
        active = 0;

    std::vector<bool> taken;
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        taken.push_back(selection.takes(entries[i].name, int(i) == active));
        any = any || taken.back();
    }
    if (any)
        readSharedStrings(zip, limits, strings);
    const std::vector<Style> styles = any ? readStyles(zip, budget) : std::vector<Style>();
    qint64 cells = 0;
    // Each sheet has a part of its own: one read for another sheet is not read again (as many times as a workbook
    // may list sheets).
    QHash<QString, QString> readFor;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        out.sheet(e.name, taken[i]);
        // A sheet whose part the package lacks is damage, not an empty sheet.
        if (!zip.has(e.part))
            refuse(QStringLiteral("the part of its sheet %1 is missing.").arg(e.name));
        if (taken[i] && !e.chart) {
            if (readFor.contains(e.part))
                refuse(
                    QStringLiteral("sheet %1 is damaged: its part is sheet %2's.").arg(e.name, readFor.value(e.part)));
            readFor.insert(e.part, e.name);
            readPart(zip, e.part,
                     [&](LeanPart &part) { readCells(part, e.name, out, strings, styles, settings, limits, cells); });
            out.sheetDone();
        }
    }
    out.active(active);
}

std::unique_ptr<Workbook> readXlsx(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    BookSink sink(limits, false);
    readXlsxCells(path, limits, selection, sink);
    return sink.take();
}

} // namespace workbook
