/*
 * Unpacks a zip archive through libzip, or only lists or tests it when the options say so. Unzip
 * takes over its arguments, checks the option ranges and calls extract, which first walks through
 * all entries, working out their target paths and refusing bad ones, and only then lists, tests or
 * writes. Entry data is read by streamEntry, which hands it piece by piece to a sink and counts it
 * in m_unpacked against the size limit. The password, the counters and the message text last for
 * one call and are reset at the start of extract.
 */
#include "clsUpgrade.h"

#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace upgrade {

namespace {

// Counts a leading slash or backslash and a drive prefix as absolute. "C:x" is caught as well,
// although it has no slash after the colon.
bool isAbsoluteName(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter());
}

// exists() follows links and is false for a link whose target is missing, so the link itself is
// asked for too.
bool present(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The added slash keeps a sibling out: "/tmp/out2" starts with "/tmp/out" but not with
// "/tmp/out/". Both paths must be canonical for the comparison to mean anything.
bool inside(const QString &canonicalPath, const QString &canonicalRoot)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// The deepest existing folder on the way to `path` must resolve inside the extraction folder, so that an
// existing link cannot carry a write elsewhere.
bool wayStaysInside(const QString &path, const QString &root)
{
    // For "/out/a/b/c.txt" with only "/out" present, the climb goes through "/out/a/b" and
    // "/out/a" and stops at "/out".
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString up = QFileInfo(folder).absolutePath();
        // The top folder is its own parent, which ends the climb.
        if (up == folder)
            return false;
        folder = up;
    }
    return inside(QFileInfo(folder).canonicalFilePath(), root);
}

// Discarding closes the archive without writing anything back, on whichever return leaves extract.
struct ZipCloser
{
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct FileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// An entry that passed the checks. The target is relative and ends in '/' for a folder, the time
// is invalid when the archive gives none, and the size is what the archive states, used later as
// the upper bound for reading.
struct Entry
{
    zip_uint64_t index = 0;
    QString name;
    QString target;
    bool folder = false;
    QDateTime modified;
    uint64_t size = 0;
    bool encrypted = false;
};

// Turns LF into CR LF piece by piece; `previous` carries the last byte of the piece before.
QByteArray toCrLf(const char *data, qint64 size, char *previous)
{
    // A CR at the end of one piece and an LF at the start of the next stay one line break, because
    // the last byte is carried over. "a\nb\r\n" becomes "a\r\nb\r\n".
    QByteArray out;
    out.reserve(size + size / 16 + 1);
    for (qint64 i = 0; i < size; ++i) {
        if (data[i] == '\n' && *previous != '\r')
            out.append('\r');
        out.append(data[i]);
        *previous = data[i];
    }
    return out;
}

// As many characters are replaced as are put in, so the row keeps its width as long as the text
// fits before its end.
QString columns(QString row, int column, const QString &text)
{
    // `column` counts from 1, as the listing's layout is written.
    row.replace(column - 1, text.size(), text);
    return row;
}

} // namespace

// With both options on, "docs\my file.txt" gives "docs/my_file.txt"; without directories it gives
// "my_file.txt". An empty result means refusal, and `why` may be null.
QString entryTargetPath(const QString &entryName, bool honorDirectories, bool spaceToUnderscore, QString *why)
{
    QString name = entryName;
    // Done before any check, so that "..\x" is split and refused like "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isAbsoluteName(name)) {
        if (why)
            *why = QStringLiteral("absolute path");
        return {};
    }
    const bool folder = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    for (QString part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (why)
                *why = QStringLiteral("leads outside the extraction folder");
            return {};
        }
        if (part == QLatin1String("."))
            continue;
        if (part.contains(QChar(0))) {
            if (why)
                *why = QStringLiteral("invalid name");
            return {};
        }
        if (spaceToUnderscore)
            part.replace(QLatin1Char(' '), QLatin1Char('_'));
        parts.append(part);
    }
    // Reached for an empty name and for names such as "./", whose parts were all dropped.
    if (parts.isEmpty()) {
        if (why)
            *why = QStringLiteral("no name");
        return {};
    }
    // Without directories "a/x.txt" and "b/x.txt" both become "x.txt", and the later one meets the
    // earlier as an existing file.
    QString path = honorDirectories ? parts.join(QLatin1Char('/')) : parts.last();
    if (folder)
        path += QLatin1Char('/');
    return path;
}

// The captions stand over the fields of listingRow: name in columns 1 to 50, size 51 to 57, date
// 60 to 67, time 70 to 74.
QString listingHeader()
{
    QString row(80, QLatin1Char(' '));
    row = columns(row, 1, QStringLiteral("Filename:"));
    row = columns(row, 53, QStringLiteral("Size"));
    row = columns(row, 62, QStringLiteral("Date"));
    return columns(row, 71, QStringLiteral("Time"));
}

QString listingRow(uint64_t size, int month, int day, int year, int hour, int minute, const QString &name)
{
    // Keeps the last two digits and pads with a zero: 2024 gives "24" and 5 gives "05".
    const auto two = [](int v) { return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0')); };
    QString row(80, QLatin1Char(' '));
    row = columns(row, 1, name.left(50));
    row = columns(row, 51, (QString(7, QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(size)).right(7));
    row = columns(row, 60, two(month) + QLatin1Char('/'));
    row = columns(row, 63, two(day) + QLatin1Char('/'));
    row = columns(row, 66, two(year));
    // The hour is padded with a blank, not a zero, so five past nine reads " 9:05".
    row = columns(row, 70, (QLatin1Char(' ') + QString::number(hour)).right(2) + QLatin1Char(':'));
    return columns(row, 73, two(minute));
}

clsUpgrade::clsUpgrade() = default;

// Arguments given here stay as the options, so a later call without them uses the same archive and
// folder.
int32_t clsUpgrade::Unzip(const QString &sZipFileName, const QString &sExtractDir)
{
    if (!sZipFileName.isEmpty())
        m_zipFileName = sZipFileName;
    if (!sExtractDir.isEmpty())
        m_extractDir = sExtractDir;
    // Covers the options held in 32 bits; the others are flags of 0 or 1. 32767 passes and 32768
    // throws.
    const auto fits = [](int32_t v) { return v >= -32768 && v <= 32767; };
    if (!fits(m_messageLevel) || !fits(m_extractList) || !fits(m_privilege))
        throw UpgradeError { errors::Overflow, QStringLiteral("Overflow"), QStringLiteral("CGUnZipFiles::Unzip") };
    return extract(m_zipFileName, m_extractDir);
}

void clsUpgrade::print(const QString &text)
{
    m_message += text;
}

// False stands for both No and Cancel; `cancelled` tells them apart.
bool clsUpgrade::askOverwrite(const QString &name, bool *cancelled)
{
    using namespace platform::ui;
    const MsgResult answer = msgBox(QStringLiteral("Overwrite ") + name + QLatin1Char('?'), YesNoCancel, Exclamation,
                                    QStringLiteral("File already exists"));
    *cancelled = answer == Cancel;
    return answer == Yes;
}

// streamEntry takes an empty answer as a refusal to give a password.
QString clsUpgrade::askPassword()
{
    return platform::ui::passwordBox(QStringLiteral("Please Enter The Password!"), programTitle());
}

int32_t clsUpgrade::extract(const QString &zipFileName, const QString &extractDir)
{
    using namespace unzipResult;
    m_message.clear();
    m_listing.clear();
    m_listingCount = 0;
    m_passwordDeclined = false;
    m_password.clear();

    // A missing file and a file that is no zip return the same code; only the message differs.
    if (zipFileName.isEmpty() || !QFileInfo(zipFileName).isFile()) {
        print(QStringLiteral("cannot find the archive \"%1\"\r\n").arg(zipFileName));
        return NoArchive;
    }
    int openError = 0;
    ZipPtr za(zip_open(QFile::encodeName(zipFileName).constData(), ZIP_RDONLY, &openError));
    if (!za) {
        print(QStringLiteral("%1 is not a zip archive\r\n").arg(zipFileName));
        return NoArchive;
    }
    if (DisplayComment()) {
        int length = 0;
        if (const char *comment = zip_get_archive_comment(za.get(), &length, 0))
            print(QString::fromUtf8(comment, length) + QStringLiteral("\r\n"));
    }

    // Every entry is checked before anything is written.
    std::vector<Entry> entries;
    // Remembered instead of returned at once, so that the message goes on to name further refused
    // entries.
    bool refused = false;
    uint64_t total = 0; // what the entries say they unpack to
    m_unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            print(QStringLiteral("entry %1 cannot be read\r\n").arg(i));
            return BadArchive;
        }
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = QString::fromUtf8(st.name);
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.modified = (st.valid & ZIP_STAT_MTIME) ? QDateTime::fromSecsSinceEpoch(st.mtime) : QDateTime();
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        QString why;
        e.target = entryTargetPath(e.name, HonorDirectories(), SpaceToUnderScore(), &why);
        if (e.target.isEmpty()) {
            print(QStringLiteral("refused: %1 (%2)\r\n").arg(e.name, why));
            refused = true;
            continue;
        }
        // The slash kept by entryTargetPath is what marks a folder from here on.
        e.folder = e.target.endsWith(QLatin1Char('/'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // The upper 16 bits hold the Unix file mode, but only when the entry was made on a Unix
        // system.
        if (zip_file_get_external_attributes(za.get(), e.index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX
            && S_ISLNK(attributes >> 16)) {
            // A link could lead anywhere, alone or through another link: a package has no need of one.
            print(QStringLiteral("refused: %1 (links are not extracted)\r\n").arg(e.name));
            refused = true;
            continue;
        }
        if (!e.folder) {
            // Written as a subtraction because total + size could wrap around; the test before it
            // keeps the subtraction from going below zero. With a limit of 100 and a total of 70,
            // a size of 30 passes (70 > 70 is false) and 40 is refused (70 > 60).
            if (!(st.valid & ZIP_STAT_SIZE) || e.size > uint64_t(m_sizeLimit)
                || total > uint64_t(m_sizeLimit) - e.size) {
                print(QStringLiteral("refused: %1 (the archive unpacks to more than %2 bytes)\r\n")
                          .arg(e.name)
                          .arg(m_sizeLimit));
                refused = true;
                continue;
            }
            total += e.size;
        }
        entries.push_back(e);
    }
    // Comes before listing and testing, so a refused archive is not listed or tested either.
    if (refused)
        return Refused;

    if (ExtractList() != 0) {
        for (const Entry &e : entries) {
            // The header is written with the first row, so an archive without entries gives an
            // empty listing.
            if (m_listingCount == 0)
                m_listing = listingHeader() + QStringLiteral("\r\n");
            const QDateTime t = e.modified.isValid() ? e.modified : QDateTime::fromSecsSinceEpoch(0);
            const QDate d = t.date();
            const QTime tm = t.time();
            m_listing += listingRow(e.size, d.month(), d.day(), d.year(), tm.hour(), tm.minute(), e.name)
                + QStringLiteral("\r\n");
            ++m_listingCount;
        }
        return Ok;
    }

    int32_t result = Ok;
    // Accepts every piece: reading an entry to its end is the test, since libzip checks the
    // checksum on the way.
    const auto discard = [](const char *, qint64) { return true; };

    if (TestZip()) {
        for (const Entry &e : entries) {
            if (e.folder)
                continue;
            const int32_t r = streamEntry(za.get(), e.index, e.encrypted, e.size, discard);
            // Testing goes on after a failure, so each bad entry is named; the code returned is
            // that of the last one.
            if (r != Ok) {
                print(QStringLiteral("error in %1\r\n").arg(e.name));
                result = r;
            }
        }
        if (result == Ok)
            print(QStringLiteral("No errors detected in compressed data of %1.\r\n").arg(zipFileName));
        return result;
    }

    if (extractDir.isEmpty()) {
        print(QStringLiteral("no extraction folder given\r\n"));
        return BadParameter;
    }
    QString root;
    if (!WriteToStdOut()) {
        if (!QDir().mkpath(extractDir)) {
            print(QStringLiteral("cannot create %1\r\n").arg(extractDir));
            return DiskError;
        }
        // Taken after mkpath, because the canonical path of a folder that does not exist is empty.
        root = QFileInfo(extractDir).canonicalFilePath();
    }

    // A failed entry is noted in `result` and the loop goes on; only Cancel ends it early.
    for (const Entry &e : entries) {
        const QString path = root + QLatin1Char('/') + e.target;
        if (e.folder) {
            if (HonorDirectories() && !WriteToStdOut()) {
                // wayStaysInside looks at the parent of its path. The extra letter turns "a/" into
                // "a/x", so that folder "a" itself is checked.
                if (!wayStaysInside(path + QLatin1Char('x'), root) || !QDir().mkpath(path)) {
                    print(QStringLiteral("cannot create %1\r\n").arg(e.target));
                    result = DiskError;
                }
            }
            continue;
        }
        if (!WriteToStdOut()) {
            if (!wayStaysInside(path, root)) {
                print(QStringLiteral("refused: %1 (leads outside the extraction folder)\r\n").arg(e.name));
                result = Refused;
                continue;
            }
            const bool exists = present(path);
            // An entry without a time counts as newer; one with the same time as the file does
            // not.
            const bool newer = !exists || !e.modified.isValid() || QFileInfo(path).lastModified() < e.modified;
            // ExtractNewer only refreshes files that are there, while ExtractOnlyNewer alone also
            // writes missing ones. Both pass over an entry that is not newer than its file.
            if ((ExtractNewer() && !exists) || ((ExtractNewer() || ExtractOnlyNewer()) && !newer))
                continue;
            // With overwriting and prompting both off, an existing file is kept without a message
            // and `result` stays as it was.
            if (exists && !OverWriteFiles()) {
                if (!PromptOverwrite())
                    continue;
                bool cancelled = false;
                if (!askOverwrite(e.target, &cancelled)) {
                    // Files written before the cancel stay on disk.
                    if (cancelled)
                        return Cancelled;
                    continue;
                }
            }
        }
        bool binary = false;
        if (ConvertCRtoCRLF()) {
            // Only text is converted: a first reading looks for a NUL byte.
            const qint64 unpacked = m_unpacked;
            const int32_t r = streamEntry(za.get(), e.index, e.encrypted, e.size, [&](const char *data, qint64 n) {
                binary = binary || std::memchr(data, 0, size_t(n)) != nullptr;
                return true;
            });
            if (r != Ok)
                binary = true; // the reading below reports it
            // Takes the first reading back out of the count; otherwise the entry would count twice
            // towards the size limit.
            m_unpacked = unpacked;
        }
        // Starts afresh for each file, so the last byte of one does not affect the next.
        char previous = 0;
        // Collects the content in a temporary file, and only commit puts it in place. An ordinary
        // file already there stays whole if the entry fails.
        QSaveFile out;
        if (!WriteToStdOut()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (QFileInfo(path).isSymLink())
                QFile::remove(path); // replace the link itself, never write through it
            out.setFileName(path);
            if (!out.open(QIODevice::WriteOnly)) {
                print(QStringLiteral("cannot write %1\r\n").arg(e.target));
                result = DiskError;
                continue;
            }
        }
        const int32_t r = streamEntry(za.get(), e.index, e.encrypted, e.size, [&](const char *data, qint64 n) {
            const QByteArray piece = ConvertCRtoCRLF() && !binary ? toCrLf(data, n, &previous) : QByteArray(data, n);
            if (WriteToStdOut()) {
                // Latin-1 maps each byte to one character, so a piece may end anywhere.
                print(QString::fromLatin1(piece));
                return true;
            }
            // A short write returns false, which streamEntry reports as DiskError.
            return out.write(piece) == piece.size();
        });
        // DiskError is left to the message further down. A missing password yields Warning, and
        // only while nothing worse is noted; in the test above it is returned as BadPassword.
        if (r != Ok && r != DiskError) {
            print(QStringLiteral("skipping: %1 (%2)\r\n")
                      .arg(e.name, r == BadPassword ? QStringLiteral("no password") : QStringLiteral("bad data")));
            if (r != BadPassword)
                result = r;
            else if (result == Ok)
                result = Warning; // skipped for want of a password
            continue; // the file is not written: the save is abandoned
        }
        bool written = r == Ok;
        if (!WriteToStdOut()) {
            written = written && out.commit();
            if (written && e.modified.isValid()) {
                // Setting the time needs an open file, and Append opens it without emptying it. It
                // comes after commit because the new content is not at this path before.
                QFile stamp(path);
                if (stamp.open(QIODevice::Append))
                    stamp.setFileTime(e.modified, QFileDevice::FileModificationTime);
            }
        } else if (written) {
            // Content that went into the message gets no progress line, which would run into it.
            continue;
        }
        if (!written) {
            print(QStringLiteral("cannot write %1\r\n").arg(e.target));
            result = DiskError;
        } else if (MessageLevel() == 0) {
            print(QStringLiteral("  inflating: %1\r\n").arg(e.target));
        }
    }
    return result;
}

// Returns Ok at the end of the entry, BadPassword when no password was given, BadArchive when
// opening or reading fails or a bound is passed, and DiskError when the sink refuses a piece.
int32_t clsUpgrade::streamEntry(zip_t *za, uint64_t index, bool encrypted, uint64_t statedSize,
                                const std::function<bool(const char *, qint64)> &sink)
{
    using namespace unzipResult;
    ZipFilePtr f;
    // Goes round again only after a wrong password. A password that opens an entry is kept and
    // tried on later encrypted ones without asking.
    for (;;) {
        if (!encrypted) {
            f.reset(zip_fopen_index(za, index, 0));
            break;
        }
        if (m_password.isEmpty()) {
            if (m_passwordDeclined)
                return BadPassword;
            const QString typed = askPassword();
            if (typed.isEmpty()) {
                m_passwordDeclined = true; // asked at most once per extraction after declining
                return BadPassword;
            }
            m_password = typed.toLatin1();
        }
        f.reset(zip_fopen_index_encrypted(za, index, 0, m_password.constData()));
        if (f || zip_error_code_zip(zip_get_error(za)) != ZIP_ER_WRONGPASSWD)
            break;
        // Emptied so that the next round asks again.
        m_password.clear();
        zip_error_clear(za);
    }
    if (!f)
        return BadArchive;
    uint64_t read = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buffer, sizeof buffer);
        if (n < 0)
            return BadArchive;
        if (n == 0)
            return Ok;
        // Counted before the piece is handed on, so the piece that crosses a bound never reaches
        // the sink.
        read += uint64_t(n);
        m_unpacked += n;
        // No more than the entry said it holds, and no more than the bound in all.
        if (read > statedSize || m_unpacked > m_sizeLimit)
            return BadArchive;
        if (!sink(buffer, n))
            return DiskError;
    }
}

} // namespace upgrade
