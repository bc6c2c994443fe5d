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

#include <cstring>

namespace workbook {

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000a;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kWindow1 = 0x003d;
constexpr quint16 kFilePass = 0x002f;
constexpr quint16 kDimensions = 0x0200;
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

} // namespace

XlsGlobals readXlsGlobals(const QString &path, const Limits &limits)
{
    // A damaged file makes libgsf log its checks that failed; the file is refused on its own terms instead.
    static const bool quiet = [] {
        g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
    (void)quiet;
    XlsGlobals out;
    GError *error = nullptr;
    Ref<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    error = nullptr;
    if (!input.get())
        refuse(QStringLiteral("it cannot be opened."));
    Ref<GsfInfile> file(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!file.get())
        refuse(QStringLiteral("it is not a complete .xls file."));
    // An .xlsx saved with a password is a compound file holding the encrypted package.
    if (Ref<GsfInput> encrypted(gsf_infile_child_by_name(file.get(), "EncryptedPackage")); encrypted.get()) {
        out.encryptedPackage = true;
        return out;
    }
    bool biff8 = true;
    GsfInput *workbookStream = gsf_infile_child_by_name(file.get(), "Workbook");
    if (!workbookStream) {
        biff8 = false; // an older workbook's stream
        workbookStream = gsf_infile_child_by_name(file.get(), "Book");
    }
    Ref<GsfInput> stream(workbookStream);
    if (!stream.get())
        refuse(QStringLiteral("it holds no workbook."));

    Records records(stream.get());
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
            out.sheets.push_back(XlsGlobals::SheetEntry { sheetName(body, biff8), quint8(body[5]) });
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
