// glib first: Qt's keyword macros must not meet its headers.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "xlsrecords.h"

#include "workbook.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace workbook::xls {

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 le32(const char *p)
{
    return quint32(le16(p)) | (quint32(le16(p + 2)) << 16);
}

double f64(const char *p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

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

// Windows' names for its own code pages, IBM's for DOS ones; the Windows Western one where the workbook names
// none, one unknown, or US-ASCII (367), whose bytes from 0x80 spreadsheet programs read as Windows Western too.
QStringDecoder decoderFor(int codePage)
{
    QByteArray name;
    switch (codePage) {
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
    case 367:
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

bool readsAsciiAsIs(int codePage)
{
    // The Windows Western one stands in for every code page named by none of the cases above.
    return codePage == 367 || (codePage >= 1250 && codePage <= 1258) || codePage == 0
        || (codePage >= 1000 && codePage != 10000 && codePage != 32768);
}

namespace {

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

enum class Container { Fits, Larger, TooManyParts };

// The header of the compound file `file` checked against the file before the compound file library builds its
// tables from it, as large as the header says: Larger where the header describes more than the file holds, a
// sector size the format has not, an allocation table (FAT), a DIFAT (the list of the FAT's sectors past the 109
// the header lists) or a mini FAT of more sectors than a file of its size needs, or a listed FAT or DIFAT sector
// past the file's end. TooManyParts where the directory is longer than `maxEntries` entries: its chain of sectors
// is followed, one entry of the FAT read for each, and the walk stops once it is longer than those entries take
// (a chain that loops included). A file that is no compound file, or whose directory cannot be followed, is left
// to the library to refuse. `namesWorkbook` tells whether an entry of the directory read names a stream Workbook or
// Book, so that one the library leaves out (its chain cannot hold what it states) is told from one never written.
Container checkContainer(QFile &file, int maxEntries, bool *namesWorkbook)
{
    *namesWorkbook = false;
    constexpr quint32 kLastRegular = 0xfffffffa; // past it: the chain's end and the table's marks
    constexpr quint32 kFree = 0xffffffff;
    const QByteArray header = file.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return Container::Fits;
    const char *h = header.constData();
    const int shift = le16(h + 0x1e);
    if (shift != 9 && shift != 12)
        return Container::Larger;
    const qint64 sectorSize = qint64(1) << shift;
    const quint32 perSector = quint32(sectorSize / 4);
    // The sectors after the header's, whole: the library reads no other.
    const qint64 sectors = file.size() / sectorSize - 1;
    // A table of `count` sectors where `entries` entries describe the whole file. A writer may leave room at its
    // end: up to twice that and a sector more is taken, which costs the library no more than a 64th of the file.
    const auto fits = [&](quint64 count, quint64 entries, quint64 perTableSector) {
        return count <= 2 * ((entries + perTableSector - 1) / perTableSector) + 1;
    };
    const quint32 fatCount = le32(h + 0x2c), miniFatCount = le32(h + 0x40), difatCount = le32(h + 0x48);
    const quint64 difatNeeded = fatCount > 109 ? fatCount - 109 : 0;
    if (sectors < 1 || !fits(fatCount, quint64(sectors), perSector)
        || !fits(miniFatCount, quint64(sectors) * quint64(sectorSize / 64), perSector)
        || !fits(difatCount, difatNeeded, perSector - 1))
        return Container::Larger;
    const auto inFile = [&](quint32 s) { return qint64(s) < sectors; };
    // Where the FAT's sectors are: the first 109 in the header, the rest in the DIFAT's chain of sectors, each
    // ending in the next one's number. A listed sector may be marked free (a writer that counts them so); none
    // other lies past the file's end.
    std::vector<quint32> tableSectors;
    for (int i = 0; i < 109 && tableSectors.size() < fatCount; ++i)
        tableSectors.push_back(le32(h + 0x4c + 4 * i));
    for (quint32 s = le32(h + 0x44), read = 0; read < difatCount && tableSectors.size() < fatCount; ++read) {
        if (!inFile(s) || !file.seek((qint64(s) + 1) * sectorSize))
            return Container::Larger;
        const QByteArray block = file.read(sectorSize);
        if (block.size() < sectorSize)
            return Container::Larger;
        for (quint32 i = 0; i + 1 < perSector && tableSectors.size() < fatCount; ++i)
            tableSectors.push_back(le32(block.constData() + 4 * i));
        s = le32(block.constData() + sectorSize - 4);
    }
    if (std::any_of(tableSectors.cbegin(), tableSectors.cend(), [&](quint32 s) { return s != kFree && !inFile(s); }))
        return Container::Larger;
    const qint64 maxSectors = (qint64(maxEntries) * 128 + sectorSize - 1) / sectorSize;
    qint64 length = 0;
    for (quint32 s = le32(h + 0x30); s < kLastRegular;) {
        if (++length > maxSectors)
            return Container::TooManyParts;
        if (file.seek((qint64(s) + 1) * sectorSize)) {
            const QByteArray entries = file.read(sectorSize);
            for (qsizetype at = 0; at + 128 <= entries.size(); at += 128) {
                const char *e = entries.constData() + at;
                const int nameBytes = le16(e + 0x40);
                if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
                    continue;
                const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), nameBytes / 2 - 1);
                if (name.compare(u"Workbook", Qt::CaseInsensitive) == 0
                    || name.compare(u"Book", Qt::CaseInsensitive) == 0)
                    *namesWorkbook = true;
            }
        }
        const quint32 table = s / perSector;
        char next[4];
        if (table >= tableSectors.size() || tableSectors[table] == kFree
            || !file.seek((qint64(tableSectors[table]) + 1) * sectorSize + qint64(s % perSector) * 4)
            || file.read(next, 4) != 4)
            return Container::Fits;
        s = le32(next);
    }
    return Container::Fits;
}

} // namespace

struct WorkbookFile::Data
{
    std::unique_ptr<Ref<GsfInfile>> file;
    std::unique_ptr<Ref<GsfInput>> stream;
    bool encryptedPackage = false;
    qint64 size = 0;
};

WorkbookFile::WorkbookFile(const QString &path)
    : d(std::make_unique<Data>())
{
    // A damaged file makes libgsf log its checks that failed; the file is refused on its own terms instead.
    static const bool quiet = [] {
        g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
    (void)quiet;
    bool namesWorkbook = false;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("it cannot be opened."));
        switch (checkContainer(file, kMaxDirectoryEntries, &namesWorkbook)) {
        case Container::Fits:
            break;
        case Container::Larger:
            refuse(QStringLiteral("it is damaged or not complete: its header describes more than the file holds."));
        case Container::TooManyParts:
            static_assert(kMaxDirectoryEntries == 1024, "the message names the bound");
            refuse(QStringLiteral("it holds more parts than Amendara reads (at most 1,024): save it again in the "
                                  "spreadsheet program, or save it as .xlsx."));
        }
    }
    GError *error = nullptr;
    Ref<GsfInput> in(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    error = nullptr;
    if (!in.get())
        refuse(QStringLiteral("it cannot be opened."));
    d->file = std::make_unique<Ref<GsfInfile>>(gsf_infile_msole_new(in.get(), &error));
    if (error)
        g_error_free(error);
    GsfInfile *file = d->file->get();
    if (!file)
        refuse(QStringLiteral("it is not a complete .xls file."));
    // An .xlsx saved with a password is a compound file holding the encrypted package.
    if (Ref<GsfInput> encrypted(gsf_infile_child_by_name(file, "EncryptedPackage")); encrypted.get()) {
        d->encryptedPackage = true;
        return;
    }
    // Which BIFF the workbook stream holds its first record says.
    GsfInput *workbook = nullptr;
    for (const char *wanted : { "Workbook", "Book" }) {
        for (int i = 0; !workbook && i < gsf_infile_num_children(file); ++i) {
            const char *name = gsf_infile_name_by_index(file, i);
            if (name && g_ascii_strcasecmp(name, wanted) == 0) {
                // The library refuses a stream its chain of sectors cannot hold (one in the mini stream).
                workbook = gsf_infile_child_by_index(file, i);
                if (!workbook)
                    refuse(QStringLiteral("it is damaged: its workbook part cannot be read."));
            }
        }
    }
    d->stream = std::make_unique<Ref<GsfInput>>(workbook);
    if (!d->stream->get() && namesWorkbook)
        refuse(QStringLiteral("it is damaged: its workbook part cannot be read."));
    if (!d->stream->get())
        refuse(QStringLiteral("it holds no workbook."));
    d->size = qint64(gsf_input_size(workbook));
    // The size its directory entry states, held by the stream's chain of sectors: its last byte can be read. Else
    // every read would be taken in the stated size and fail past the chain's end.
    char last;
    if (d->size > 0 && !read(d->size - 1, 1, &last))
        refuse(QStringLiteral("it is damaged: its workbook part is shorter than its directory says."));
}

WorkbookFile::~WorkbookFile() = default;

bool WorkbookFile::encryptedPackage() const
{
    return d->encryptedPackage;
}

qint64 WorkbookFile::size() const
{
    return d->size;
}

bool WorkbookFile::read(qint64 offset, qint64 n, char *to)
{
    GsfInput *stream = d->stream->get();
    return offset >= 0 && n >= 0 && offset + n <= d->size
        && (gsf_input_tell(stream) == offset || gsf_input_seek(stream, gsf_off_t(offset), G_SEEK_SET) == FALSE)
        && (n == 0 || gsf_input_read(stream, size_t(n), reinterpret_cast<guint8 *>(to)));
}

namespace {

// The buffer's pieces: the first after a seek holds a few records; each read in order after it twice the one
// before, up to the largest, which holds the longest record a header can say (65,535 bytes and the header).
constexpr qint64 kFirstPiece = 4096;
constexpr qint64 kLargestPiece = 256 * 1024;

} // namespace

Records::Records(WorkbookFile &file)
    : m_file(file)
    , m_size(file.size())
    , m_buffer(size_t(kLargestPiece))
{
}

bool Records::seek(qint64 offset, qint64 end)
{
    m_pending = false;
    m_broken = false;
    m_overran = false;
    m_body.clear();
    m_read = &m_body;
    m_readAt = 0;
    m_at = offset;
    m_end = end;
    m_piece = 0;
    return offset >= 0 && offset < m_size;
}

bool Records::buffered(qint64 at, qint64 n)
{
    if (n == 0)
        return at <= m_size;
    if (at >= m_bufferAt && at + n <= m_bufferAt + m_buffered)
        return true;
    if (at < 0 || at + n > m_size)
        return false;
    m_piece = std::clamp(m_piece * 2, kFirstPiece, kLargestPiece);
    const qint64 length = std::min(std::max(m_piece, n), m_size - at);
    m_bufferAt = at;
    m_buffered = 0;
    // Within the stream, which its chain of sectors holds: a read that fails is damage, never the stream's end.
    if (!m_file.read(at, length, m_buffer.data()))
        refuse(QStringLiteral("it is damaged: its workbook part cannot be read."));
    m_buffered = length;
    return true;
}

bool Records::next()
{
    if (m_broken)
        return false;
    quint16 length = 0;
    for (;;) {
        if (!header(m_type, length))
            return false;
        if (m_type != kContinue)
            break;
        // A CONTINUE record no read entered: passed over by its length alone.
        if (m_at + length > m_size)
            return false;
        m_at += length;
    }
    m_read = &m_body;
    return load(length, m_body);
}

bool Records::read8(quint8 &v)
{
    if (!more())
        return false;
    v = quint8((*m_read)[m_readAt++]);
    return true;
}

bool Records::read16(quint16 &v)
{
    quint8 lo = 0, hi = 0;
    if (!read8(lo) || !read8(hi))
        return false;
    v = quint16(lo | (hi << 8));
    return true;
}

bool Records::read32(quint32 &v)
{
    quint16 lo = 0, hi = 0;
    if (!read16(lo) || !read16(hi))
        return false;
    v = quint32(lo) | (quint32(hi) << 16);
    return true;
}

bool Records::skip(qint64 n)
{
    while (n > 0) {
        if (!more())
            return false;
        const qint64 step = std::min<qint64>(n, m_read->size() - m_readAt);
        m_readAt += qsizetype(step);
        n -= step;
    }
    return true;
}

bool Records::bytes(qint64 n, QByteArray &out)
{
    while (n > 0) {
        if (!more())
            return false;
        const qsizetype step = qsizetype(std::min<qint64>(n, m_read->size() - m_readAt));
        out.append(m_read->constData() + m_readAt, step);
        m_readAt += step;
        n -= step;
    }
    return true;
}

bool Records::string(int countBytes, QString &out, QByteArray *raw8)
{
    quint16 count = 0;
    quint8 small = 0;
    if (!(countBytes == 1 ? read8(small) : read16(count)))
        return false;
    if (countBytes == 1)
        count = small;
    // Emptied keeping its room: a table of many short strings read into one would otherwise allocate for each.
    if (count == 0)
        out.clear();
    else
        out.resize(0);
    if (!m_biff8) {
        if (raw8)
            return bytes(count, *raw8);
        m_bytes8.resize(0);
        if (!bytes(count, m_bytes8))
            return false;
        const bool ascii = std::all_of(m_bytes8.cbegin(), m_bytes8.cend(), [](char c) { return uchar(c) < 0x80; });
        if (!m_decoder || (ascii && m_asciiAsIs)) {
            out.resize(m_bytes8.size());
            std::transform(m_bytes8.cbegin(), m_bytes8.cend(), out.begin(), [](char c) { return QChar(uchar(c)); });
        } else {
            out = m_decoder->decode(m_bytes8);
        }
        return true;
    }
    if (count == 0 && !more())
        return true;
    quint8 flags = 0;
    quint16 runs = 0;
    quint32 phonetic = 0;
    if (!read8(flags) || ((flags & 0x08) && !read16(runs)) || ((flags & 0x04) && !read32(phonetic)))
        return false;
    return characters(count, flags & 0x01, out) && skip(4 * qint64(runs)) && skip(phonetic);
}

// `count` characters of a BIFF8 string whose flags byte said `wide`, appended to `out`. Where they run on into a
// CONTINUE record, that record begins with a flags byte of its own that says again how wide they are, as Excel
// and LibreOffice write them; Gnumeric instead splits the string's bytes where the record is full, even inside a
// character, and goes on with no flags byte. A character split across records, or a first byte that is no flags
// byte (past 1), tells the second way, and the rest of the string is read so.
bool Records::characters(qint64 count, bool wide, QString &out)
{
    bool plain = false; // going on with no flags byte
    while (count > 0) {
        if (m_readAt >= m_read->size()) {
            if (!enterContinue())
                return false;
            if (!plain && !m_read->isEmpty()) {
                const quint8 flags = quint8((*m_read)[0]);
                if (flags <= 1) {
                    wide = flags;
                    ++m_readAt;
                } else {
                    plain = true;
                }
            }
            continue;
        }
        const qsizetype left = m_read->size() - m_readAt;
        if (wide && left == 1) {
            const quint8 low = quint8((*m_read)[m_readAt++]);
            do {
                if (!enterContinue())
                    return false;
            } while (m_read->isEmpty());
            const quint8 high = quint8((*m_read)[m_readAt++]);
            plain = true;
            out += QChar(char16_t(low | (high << 8)));
            --count;
            continue;
        }
        const qsizetype take = qsizetype(std::min<qint64>(count, wide ? left / 2 : left));
        const char *p = m_read->constData() + m_readAt;
        if (wide) {
            const qsizetype was = out.size();
            out.resize(was + take);
            char16_t *to = reinterpret_cast<char16_t *>(out.data()) + was;
            for (qsizetype i = 0; i < take; ++i)
                to[i] = char16_t(le16(p + 2 * i));
            m_readAt += 2 * take;
        } else {
            out += QLatin1StringView(p, take);
            m_readAt += take;
        }
        count -= take;
    }
    return true;
}

// Whether a byte is left to read, going on into the next CONTINUE record where this one is read to its end.
bool Records::more()
{
    while (m_readAt >= m_read->size())
        if (!enterContinue())
            return false;
    return true;
}

// Into the next record when it is a CONTINUE record; else that record is left for next().
bool Records::enterContinue()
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
    m_read = &m_continued;
    return load(length, m_continued);
}

// The next record's header, the one next() or a read left pending, or else the one at the read position: every
// record is entered here, so none is entered that ends past the end set.
bool Records::header(quint16 &type, quint16 &length)
{
    if (m_pending) {
        m_pending = false;
        type = m_pendingType;
        length = m_pendingLength;
        return true;
    }
    if (!buffered(m_at, 4))
        return false;
    const char *h = m_buffer.data() + (m_at - m_bufferAt);
    type = le16(h);
    length = le16(h + 2);
    if (m_at + 4 + length > m_end) {
        m_overran = true;
        m_broken = true;
        return false;
    }
    m_at += 4;
    return true;
}

bool Records::load(quint16 length, QByteArray &into)
{
    m_readAt = 0;
    into.resize(length);
    if (!buffered(m_at, length)) {
        into.clear();
        m_broken = true;
        return false;
    }
    if (length)
        std::memcpy(into.data(), m_buffer.data() + (m_at - m_bufferAt), length);
    m_at += length;
    return true;
}

} // namespace workbook::xls
