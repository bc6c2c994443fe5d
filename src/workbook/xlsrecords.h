#pragma once
// The workbook stream of an .xls, as records: the compound file that holds it, opened with its directory bounded,
// the records read through a buffer of our own, each joined to the CONTINUE records after it, and the one decoder
// of BIFF strings. Every bound on what reading a record costs is here: a record, a CONTINUE record read or passed
// over, and a text spread over any number of them each cost one small constant beside the bytes they hold, and no
// record is entered past the end a sheet's read sets.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <limits>
#include <memory>
#include <vector>

namespace workbook::xls {

constexpr quint16 kContinue = 0x003c;

// Little-endian values at `p`, as records hold them.
quint16 le16(const char *p);
quint32 le32(const char *p);
double f64(const char *p);
// A number as an RK value holds it: 30 bits of an integer, or of the top of a double, maybe times 100.
double rkNumber(quint32 rk);
// The decoder of a code page's 8-bit text (a BIFF5 workbook's).
QStringDecoder decoderFor(int codePage);
// Whether the decoder for that code page reads every byte below 0x80 as the ASCII character it is.
bool readsAsciiAsIs(int codePage);

// The compound file of an .xls and its workbook stream ("Workbook", an older workbook's "Book", in any letter
// case). Refuses a file that cannot be opened, is no compound file, whose header describes more than the file
// holds, holds more directory entries than are read, or holds no workbook stream, or one shorter than its
// directory entry says; an .xlsx saved with a password is a compound file too, holding the encrypted package, and
// is told by `encryptedPackage`.
class WorkbookFile
{
public:
    // A workbook holds a handful of streams (its own, its summaries, a macro project's, embedded objects'); the
    // compound file library walks its directory in time that grows with the square of its entries, and in a stack
    // frame for each entry of a chain of them. At this bound the walk costs about what reading a plain workbook of
    // the directory's size does.
    static constexpr int kMaxDirectoryEntries = 1024;

    explicit WorkbookFile(const QString &path);
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile &) = delete;
    WorkbookFile &operator=(const WorkbookFile &) = delete;

    bool encryptedPackage() const;
    qint64 size() const;
    // `n` bytes of the workbook stream from `offset` into `to`; false where they cannot be read.
    bool read(qint64 offset, qint64 n, char *to);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The workbook stream read record by record, each record joined to the CONTINUE records after it: a read that runs
// past a record's end goes on in the next CONTINUE record, so that every record is read the same way however its
// writer split it. The stream is read through a buffer in large pieces, never a read or a seek on the file for a
// record; only the record being read is copied out (one record's bytes, whatever follows it), so a record
// continued a million times takes no more memory than one. The stream's end is where its stated size ends; a
// read of the file before it that fails refuses the workbook as damaged, never ends the records.
class Records
{
public:
    explicit Records(WorkbookFile &file);
    void setBiff8(bool biff8) { m_biff8 = biff8; }
    // The decoder of BIFF5 texts; `asciiAsIs`: it reads every byte below 0x80 as that ASCII character, so a text of
    // such bytes alone is widened as it stands.
    void setDecoder(QStringDecoder *decoder, bool asciiAsIs)
    {
        m_decoder = decoder;
        m_asciiAsIs = asciiAsIs;
    }
    // To the record at `offset`, entering no record that ends past `end`, a CONTINUE record included: one that
    // would ends the records there, as the stream's end does, and `overran` tells it.
    bool seek(qint64 offset, qint64 end = std::numeric_limits<qint64>::max());
    bool overran() const { return m_overran; }
    // Where the next record begins (after the one being read and the CONTINUE records read with it).
    qint64 position() const { return m_at - (m_pending ? 4 : 0); }
    // On to the next record, past what is left of the one before and its CONTINUE records; false at the end of
    // the stream, on a record cut short and past the end `seek` set. The read position is the record's first byte.
    bool next();
    quint16 type() const { return m_type; }
    // The record's own bytes, without its CONTINUE records: for the records of a fixed layout, read before any
    // read moves on.
    const QByteArray &body() const { return m_body; }

    // Whether the record and its CONTINUE records are read to their end.
    bool atEnd() { return !more(); }
    bool read8(quint8 &v);
    bool read16(quint16 &v);
    bool read32(quint32 &v);
    bool skip(qint64 n);
    // `n` bytes, appended to `out`.
    bool bytes(qint64 n, QByteArray &out);
    // A string as BIFF writes it: its character count in `countBytes` bytes, then in BIFF8 a flags byte (the
    // characters one byte or two, formatting runs, a far-east phonetic part), the counts of those runs and of that
    // part where the flags say so, the characters, then the runs and the part, passed over. A BIFF5 string is
    // bytes in the workbook's code page (`raw8` takes them undecoded, for a text read before the code page is
    // known). An empty string may lack its flags byte. False where the records end first.
    bool string(int countBytes, QString &out, QByteArray *raw8 = nullptr);

private:
    bool characters(qint64 count, bool wide, QString &out);
    bool more();
    bool enterContinue();
    bool header(quint16 &type, quint16 &length);
    bool load(quint16 length, QByteArray &into);
    // Whether [at, at + n) of the stream is in the buffer, reading it there where it is not.
    bool buffered(qint64 at, qint64 n);

    WorkbookFile &m_file;
    qint64 m_size;
    // The buffer: the stream's bytes from m_bufferAt. It is read in pieces that grow while the reads go on in
    // order and start small again after a seek, so that a sheet of a few records costs no large read.
    std::vector<char> m_buffer;
    qint64 m_bufferAt = 0;
    qint64 m_buffered = 0;
    qint64 m_piece = 0;
    qint64 m_at = 0; // where the next record header is read
    qint64 m_end = std::numeric_limits<qint64>::max();
    bool m_overran = false;
    bool m_biff8 = true;
    bool m_asciiAsIs = false;
    QByteArray m_bytes8; // a BIFF5 text's bytes, its room kept from one text to the next
    QStringDecoder *m_decoder = nullptr;
    quint16 m_type = 0;
    QByteArray m_body; // the record's own bytes
    QByteArray m_continued; // the CONTINUE record being read
    const QByteArray *m_read = &m_body; // the one of the two being read
    qsizetype m_readAt = 0;
    // A record's header read past the end of the one before, for next().
    bool m_pending = false;
    quint16 m_pendingType = 0;
    quint16 m_pendingLength = 0;
    bool m_broken = false; // a record cut short: nothing more is read
};

} // namespace workbook::xls
