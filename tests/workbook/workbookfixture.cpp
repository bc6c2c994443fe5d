// glib first: Qt's keyword macros must not meet its headers.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include "workbookfixture.h"
#include "zipparts.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstring>

#include <xlsxwriter.h>
#include <zip.h>

namespace workbookfixture {

// Builds workbook files for tests by four routes: through libxlsxwriter, through a Python script,
// from hand-made BIFF records and from zip parts. The record route goes le16 and le32, then
// biffRecord, then xlsOf, which lays out one stream and has compoundFile wrap it. addFilePass
// takes such a stream out of a file on disk, edits it and wraps it again. The zip route hands
// named parts to libzip, which reads them only while the archive closes, so their buffers must
// live until then. Functions that return a path return an empty string on failure.
QString makeXlsx(const QString &dir, QString *error)
{
    const QString path = dir + QStringLiteral("/fixture.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *welcome = workbook_add_worksheet(book, "Welcome");
    lxw_worksheet *data = workbook_add_worksheet(book, "Data");
    workbook_add_worksheet(book, "Empty");
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    lxw_format *padded = workbook_add_format(book);
    format_set_num_format(padded, "0000000");
    // Rows and columns count from 0 here, so 2, 6 is cell G3.
    worksheet_write_string(welcome, 2, 6, "26Q", nullptr);
    const char *headings[] = { "Action", "PAN", "BSR", "Amount", "Date", "Flag" };
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(data, 0, lxw_col_t(c), headings[c], nullptr);
    worksheet_write_string(data, 1, 0, "Add", nullptr);
    worksheet_write_string(data, 1, 1, "ABCPE1234F", nullptr);
    worksheet_write_string(data, 1, 2, "0510308", nullptr);
    worksheet_write_number(data, 1, 3, 1250.5, nullptr);
    lxw_datetime when { 2023, 6, 15, 0, 0, 0 };
    worksheet_write_datetime(data, 1, 4, &when, dates);
    worksheet_write_boolean(data, 1, 5, 1, nullptr);
    worksheet_write_string(data, 2, 0, "Modify", nullptr);
    // Column 1 of this row is left unwritten, so readers meet a missing cell between two filled
    // ones. The number 510308 has lost the leading zero that the text in the row above keeps; only
    // the format shows it as 0510308.
    worksheet_write_number(data, 2, 2, 510308, padded);
    // The last argument is the result stored beside the formula: -1-2 gives -3.
    worksheet_write_formula_num(data, 2, 3, "=-1-2", nullptr, -3);
    worksheet_write_string(data, 2, 4, "not a date", nullptr);
    worksheet_write_string(data, 3, 3, "12 text", nullptr);
    worksheet_write_string(data, 4, 0, "Delete", nullptr);
    // The second sheet is made the active one, so a reader that simply takes the first sheet gives
    // a different result from one that follows the active sheet.
    worksheet_activate(data);
    // As a spreadsheet program saves it, so that the formula's result is one it worked out.
    if (workbook_close(book) != LXW_NO_ERROR || !amendara::test::savedBySpreadsheet(path)) {
        *error = QStringLiteral("libxlsxwriter could not write the fixture");
        return QString();
    }
    return path;
}

namespace {

// Runs the script with the output path first and the words of `more` after it. The path is
// returned only after a normal exit with code 0 within 60 seconds.
QString runMakeXls(const QString &path, const QStringList &more, QString *error)
{
    const QString script = qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/make_xls.py");
    QProcess p;
    // Debian's own interpreter, which has python3-xlwt (scripts/setup installs it); not one found on the path.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList { script, path } + more);
    // A process that could not start also ends up here, with nothing on its standard error;
    // errorString() then supplies the reason in the message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("make_xls.py failed (is python3-xlwt installed? scripts/setup installs it): %1")
                     .arg(QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString());
        return QString();
    }
    return path;
}

// Reads two bytes, low one first: 09 08 gives 0x0809. The casts to quint8 matter where char is
// signed, as a byte such as 0x85 would otherwise spread its sign over the high byte. The caller
// must make sure that `at` + 1 is inside the array.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

} // namespace

QString makeXls(const QString &dir, QString *error)
{
    return runMakeXls(dir + QStringLiteral("/fixture.xls"), {}, error);
}

QString makeSharedStringXls(const QString &dir, int rows, int length, QString *error)
{
    return runMakeXls(dir + QStringLiteral("/shared.xls"),
                      { QStringLiteral("shared"), QString::number(rows), QString::number(length) }, error);
}

QString makeLongTextXls(const QString &dir, QString *error)
{
    return runMakeXls(dir + QStringLiteral("/long.xls"), { QStringLiteral("long") }, error);
}

// Each stream is written and closed before the next one is begun. The separate reference to
// `memory` keeps the buffer alive after `file` is released.
QByteArray compoundFile(const Parts &streams)
{
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *file = gsf_outfile_msole_new(memory);
    for (const auto &stream : streams) {
        GsfOutput *child = gsf_outfile_new_child(file, stream.first.toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(stream.second.size()),
                         reinterpret_cast<const guint8 *>(stream.second.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Closing the outfile completes the container in `memory`, so this must come before the bytes
    // are taken.
    gsf_output_close(GSF_OUTPUT(file));
    g_object_unref(file);
    // This copies the bytes, which belong to `memory` and go away with it.
    const QByteArray out(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                         qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return out;
}

QByteArray le16(quint16 value)
{
    const char bytes[] = { char(value & 0xff), char(value >> 8) };
    return QByteArray(bytes, 2);
}

// Low half first, so 0x00012345 becomes 45 23 01 00.
QByteArray le32(quint32 value)
{
    return le16(quint16(value & 0xffff)) + le16(quint16(value >> 16));
}

// The length field counts the body without the four header bytes. It has 16 bits, so a body must
// stay within 65535 bytes for the field to be true.
QByteArray biffRecord(quint16 type, const QByteArray &body)
{
    return le16(type) + le16(quint16(body.size())) + body;
}

QByteArray cellBody(int row, int column, const QByteArray &rest, quint16 xf)
{
    return le16(quint16(row)) + le16(quint16(column)) + le16(xf) + rest;
}

// `globals` and `cells` must be whole records without an EOF, which is added here to each part.
QByteArray xlsOf(const QByteArray &cells, const QByteArray &globals, bool biff5)
{
    const QByteArray bof = le16(biff5 ? 0x0500 : 0x0600);
    // The explicit lengths are needed because the longer form holds a zero byte, which would
    // otherwise end the text.
    const QByteArray name = biff5 ? QByteArray("\x06Sheet1", 7) : QByteArray("\x06\x00Sheet1", 8);
    QByteArray book = biffRecord(0x0809, bof + le16(0x0005) + QByteArray(biff5 ? 4 : 12, '\0')) + globals;
    // The sheet entry has to state where the sheet's BOF lies before either is written, so the
    // position is worked out ahead: 4 header bytes, 6 for offset and flags, then the name. With no
    // globals and not BIFF5, the BOF record takes 20 bytes, the entry ends at 20 + 4 + 6 + 8 = 38,
    // and the sheet starts at 42 after the 4-byte EOF.
    const qsizetype sheetEntry = book.size() + 4 + 6 + name.size();
    const qsizetype sheetStart = sheetEntry + 4; // after the globals' EOF
    book += biffRecord(0x0085, le32(quint32(sheetStart)) + le16(0) + name) + biffRecord(0x000a, {});
    book += biffRecord(0x0809, bof + le16(0x0010) + QByteArray(biff5 ? 4 : 12, '\0')) + cells + biffRecord(0x000a, {});
    return compoundFile({ { biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook"), book } });
}

// Works in two passes over the stream: the first corrects the sheet offsets, the second scrambles
// the record bodies. The file is overwritten only after both, and holds just the Workbook stream
// afterwards.
bool addFilePass(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    f.close();
    // FALSE leaves the buffer with `bytes`, which must therefore outlive `input`.
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), bytes.size(), FALSE);
    GsfInfile *ole = gsf_infile_msole_new(input, nullptr);
    if (!ole)
        return false;
    // A BIFF5 file names its stream Book, so it is not found here and the size check below returns
    // false.
    GsfInput *stream = gsf_infile_child_by_name(ole, "Workbook");
    QByteArray book;
    if (stream) {
        const gsf_off_t size = gsf_input_size(stream);
        book = QByteArray(reinterpret_cast<const char *>(gsf_input_read(stream, size_t(size), nullptr)), size);
        g_object_unref(stream);
    }
    g_object_unref(ole);
    g_object_unref(input);
    if (book.size() < 4)
        return false;
    // An RC4 FILEPASS record (its key data is never read here) right after the globals' BOF.
    QByteArray filePass("\x2f\x00\x36\x00\x01\x00\x01\x00", 8);
    // The eight bytes above are the 4-byte header and the first 4 of 0x36 (54) body bytes. The
    // other 50 are filler, making the whole record 58 bytes.
    filePass.append(QByteArray(0x36 - 4, '\x5a'));
    const qsizetype afterBof = 4 + u16(book, 2);
    const quint32 shift = quint32(filePass.size());
    // Walks the globals up to their EOF while the stream still has its old layout. Sheets lie
    // after the insertion point, so each offset grows by the size of the new record: 42 becomes
    // 100.
    for (qsizetype at = afterBof; at + 4 <= book.size();) {
        const quint16 type = u16(book, at), length = u16(book, at + 2);
        if (type == 0x000a)
            break;
        if (type == 0x0085 && length >= 4) {
            quint32 offset = quint32(u16(book, at + 4)) | (quint32(u16(book, at + 6)) << 16);
            offset += shift;
            for (int i = 0; i < 4; ++i)
                book[at + 4 + i] = char((offset >> (8 * i)) & 0xff);
        }
        at += 4 + length;
    }
    // Inserted only now, as the walk above relies on the old positions.
    book.insert(afterBof, filePass);
    // Every record after it enciphered, as a password leaves them: only record headers, BOF records and the
    // sheet offsets stay plain (the bytes here are scrambled, not really enciphered).
    for (qsizetype at = afterBof + filePass.size(); at + 4 <= book.size();) {
        const quint16 type = u16(book, at), length = u16(book, at + 2);
        // The number of leading body bytes left plain: the whole of a BOF, the 4-byte offset of a
        // sheet entry, nothing of other records. Plain headers keep the lengths readable, so the
        // walk can step on through the sheets too.
        const qsizetype from = type == 0x0809 ? length : type == 0x0085 ? 4 : 0;
        // The second condition stops at the end of the stream when the last record claims more
        // bytes than are there.
        for (qsizetype i = from; i < length && at + 4 + i < book.size(); ++i)
            book[at + 4 + i] = char(book[at + 4 + i] ^ 0x5a);
        at += 4 + length;
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(compoundFile({ { QStringLiteral("Workbook"), book } })) > 0;
}

// `cellXml` goes in as it is, without escaping or checking, so a test can pass broken markup. The
// sheet is reached through rId1, which the relationships part maps to worksheets/sheet1.xml.
Parts minimalXlsx(const QByteArray &cellXml)
{
    return {
        { QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" },
        { QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>" },
        { QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<sheetData><row r=\"1\">"
              + cellXml + "</row></sheetData></worksheet>" },
    };
}

QString writeZip(const QString &path, const Parts &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return QString();
    // libzip reads the buffers when the archive is closed; `parts` holds them until then.
    for (const auto &part : parts) {
        const QByteArray name = part.first.toUtf8();
        // The final 0 tells libzip not to free the buffer, which still belongs to `parts`.
        zip_source_t *src = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // The archive is written during the close, so a failure to write shows up here.
    return zip_close(z) == 0 ? path : QString();
}

namespace {

// The repeated part as libzip reads it, piece by piece.
struct RepeatedSource
{
    explicit RepeatedSource(const RepeatedPart &large)
        : part(large)
    {
        // The two extra copies leave at least 64 KiB to copy from any offset within the first
        // piece. A 10-byte piece is repeated 6553 + 2 times, giving 65550 bytes, and 65541 remain
        // even from offset 9.
        if (!part.piece.isEmpty() && part.repeats > 0)
            block = part.piece.repeated(65536 / part.piece.size() + 2);
        // With an empty piece or no repeats, the middle ends where the head does, so read() skips
        // that branch and does not divide by a zero piece size.
        middle
            = zip_uint64_t(part.head.size()) + (block.isEmpty() ? 0 : zip_uint64_t(part.piece.size() * part.repeats));
        size = middle + zip_uint64_t(part.tail.size());
    }

    // Only a reference, so the caller's part must outlive this object.
    const RepeatedPart &part;
    QByteArray block; // the piece repeated to at least 64 KiB
    zip_uint64_t middle = 0, size = 0, at = 0; // where the tail starts, the size, where reading stands
    zip_error_t error {};

    // Up to `length` bytes from `at` on, into `data`.
    zip_uint64_t read(char *data, zip_uint64_t length)
    {
        const zip_uint64_t head = zip_uint64_t(part.head.size());
        // One call serves bytes from a single region, so it may return fewer than asked at a
        // boundary; the next call carries on from `at`. At the end `n` is 0, which tells libzip
        // there is no more.
        zip_uint64_t n = std::min(length, size - at);
        if (at < head) {
            n = std::min(n, head - at);
            std::memcpy(data, part.head.constData() + at, n);
        } else if (at < middle) {
            // The place inside the current piece. With a 5-byte head and a 10-byte piece, `at` 38
            // gives 33 % 10 = 3, and copying from byte 3 of the block continues the pattern.
            const zip_uint64_t offset = (at - head) % zip_uint64_t(part.piece.size());
            n = std::min({ n, middle - at, zip_uint64_t(block.size()) - offset });
            std::memcpy(data, block.constData() + offset, n);
        } else {
            std::memcpy(data, part.tail.constData() + (at - middle), n);
        }
        at += n;
        return n;
    }
};

// The callback through which libzip drives a RepeatedSource, passed as `state`; each command is
// one request.
zip_int64_t repeatedSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *source = static_cast<RepeatedSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Opening rewinds, so the source can be read from its start more than once.
        source->at = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return zip_int64_t(source->read(static_cast<char *>(data), length));
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        // Nothing to release: the state is a local variable of writeZip, not an allocation of its
        // own.
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        stat->size = source->size;
        stat->mtime = 0;
        // libzip looks only at the fields marked here, so the size has to be flagged as well as
        // set.
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // The list must end with -1. Seeking is not offered, so the data is read from front to
        // back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // The error is kept in the source, where ZIP_SOURCE_ERROR fetches it after the -1.
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

QString writeZip(const QString &path, const Parts &parts, const RepeatedPart &large)
{
    // Must stay alive until zip_close below, which calls back into it for the data.
    RepeatedSource source(large);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return QString();
    for (const auto &part : parts) {
        zip_source_t *src = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    zip_source_t *src = zip_source_function(z, repeatedSource, &source);
    const zip_int64_t index = zip_file_add(z, large.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    // The fastest deflate: a run of one piece packs small at any level.
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    return zip_close(z) == 0 ? path : QString();
}

} // namespace workbookfixture
