#include "platform/programfolder.h"

#include "platform/passwordline.h"
#include "platform/privatefiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

const QString SettingsFileName = QStringLiteral("amendara.conf");
const QString PasswordKey = QStringLiteral("database/password");

QString &currentPath()
{
    static QString path;
    return path;
}

void fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// Files that belong to the program itself rather than to the user: the template statement database is never
// written by the program, and a template of an older version would create statement databases without the
// columns this version reads.
bool isProgramOwned(const QFileInfo &info)
{
    return info.fileName() == QLatin1String("base.sys");
}

// The files below are read at every start: only regular files are opened, since a named pipe under such a name
// would hold the start for ever.
bool sameContents(const QString &a, const QString &b)
{
    QFile fa, fb;
    if (openRegularFile(fa, a).status != RegularFile::Opened || openRegularFile(fb, b).status != RegularFile::Opened
        || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

QByteArray fileDigest(const QString &path)
{
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (openRegularFile(file, path).status != RegularFile::Opened || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Beside each of the program's own files, what was installed: the digest of the bundled file it was copied from,
// and the digest of the file as the program left it (the template re-keyed to the user's password differs from
// the bundled one, and is no older version for that).
QString installedNoteOf(const QString &path)
{
    return path + QStringLiteral(".installed");
}

struct InstalledNote
{
    QByteArray bundled, installed;
};

InstalledNote readInstalledNote(const QString &path)
{
    QFile file;
    if (openRegularFile(file, installedNoteOf(path)).status != RegularFile::Opened || file.size() > 1024)
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    return lines.size() < 2 ? InstalledNote {} : InstalledNote { lines.at(0), lines.at(1) };
}

void writeInstalledNote(const QString &path, const InstalledNote &note)
{
    writePrivateFile(installedNoteOf(path), note.bundled + '\n' + note.installed + '\n');
}

// The program's own file at `dest` is the bundled file `source` as installed, or as the program changed it since.
bool isInstalledFrom(const QString &source, const QString &dest)
{
    const InstalledNote note = readInstalledNote(dest);
    const QByteArray bundled = fileDigest(source);
    if (sameContents(source, dest)) {
        if (note.bundled != bundled || note.installed != bundled)
            writeInstalledNote(dest, { bundled, bundled });
        return true;
    }
    return !note.bundled.isEmpty() && note.bundled == bundled && note.installed == fileDigest(dest);
}

// Why the program folder `folder` cannot be made or written, told apart where that is cheap: a part of its path that
// is no folder (a file, a named pipe, a link to nothing), a read-only file system, a full disk; else the rights.
QString folderFailure(const QString &folder)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    const QString place = QDir::toNativeSeparators(target);
    const QString elsewhere = QStringLiteral("or name another program folder in AMENDARA_HOME.");
    // The deepest part of the path that exists: where the folder is made, or the folder itself.
    QString existing = QStringLiteral("/");
    for (const QString &part : target.split(u'/', Qt::SkipEmptyParts)) {
        const QString at = existing == QLatin1String("/") ? existing + part : existing + u'/' + part;
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0)
            break;
        if (QFileInfo(at).isDir()) {
            existing = at;
            continue;
        }
        QString kind = QStringLiteral("a file");
        QFile probe;
        const RegularFile found = openRegularFile(probe, at);
        if (found.status == RegularFile::NotAFile)
            kind = found.kind;
        else if (S_ISLNK(st.st_mode))
            kind = QStringLiteral("a link to a file");
        return QStringLiteral("Amendara cannot create its program folder [ %1 ]: [ %2 ] is %3, and a folder must stand "
                              "there. Move it away or remove it, %4")
            .arg(place, QDir::toNativeSeparators(at), kind, elsewhere);
    }
    struct statvfs fs
    {
    };
    if (::statvfs(QFile::encodeName(existing).constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return QStringLiteral(
                       "Amendara cannot create or write its program folder [ %1 ]: the file system that holds "
                       "[ %2 ] is read-only. Name a program folder on a disk that can be written in "
                       "AMENDARA_HOME.")
                .arg(place, QDir::toNativeSeparators(existing));
        // A file system of no blocks (/proc, /sys) is no disk.
        if ((fs.f_blocks > 0 && fs.f_bavail == 0) || (fs.f_files > 0 && fs.f_favail == 0))
            return QStringLiteral("Amendara cannot create or write its program folder [ %1 ]: the disk that holds "
                                  "[ %2 ] is full. Make room on it and start Amendara again, %3")
                .arg(place, QDir::toNativeSeparators(existing), elsewhere);
    }
    return QStringLiteral(
               "Amendara cannot create or write its program folder [ %1 ]. Please assign full rights to this "
               "folder, or name another one in AMENDARA_HOME.")
        .arg(place);
}

// The temporary name QSaveFile writes a file under (the name, a dot and six letters) until it takes the file's
// place: a run killed meanwhile leaves it behind.
bool isSaveFileTemporary(const QString &name, const QString &of)
{
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{6}$"));
    return name.size() == of.size() + 7 && name.startsWith(of + u'.') && letters.match(name.right(6)).hasMatch();
}

// What QSettings is given in place of the password line: a value its INI syntax reads back as it is.
const QByteArray PasswordStandIn = QByteArrayLiteral("password=kept-as-written");

// The copy of the settings that a change of a setting writes for QSettings to rewrite (temporaryCopy below): it
// holds the stand-in in place of the password line, which no file of the user's holds.
bool isSettingsCopy(const QString &path)
{
    QByteArray bytes;
    if (QFileInfo(path).size() > (1 << 20) || readRegularFile(path, &bytes).status != RegularFile::Opened)
        return false;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed() == PasswordStandIn)
            return true;
    }
    return false;
}

// Removes what a run killed while it rewrote the program's own files (the template, its note, the copy of the
// settings written to change one) left under the temporary names. Anything else of a like name is the user's and
// stays.
void removeUnfinishedSaves(const QString &folder)
{
    const QDir dir(folder);
    const QDir::Filters plainFiles = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    for (const QString &name : dir.entryList({ QStringLiteral("base.sys.*") }, plainFiles)) {
        if (isSaveFileTemporary(name, QStringLiteral("base.sys"))
            || isSaveFileTemporary(name, QStringLiteral("base.sys.installed")))
            QFile::remove(dir.filePath(name));
    }
    for (const QString &name : dir.entryList({ SettingsFileName + QStringLiteral(".*") }, plainFiles)) {
        if (isSaveFileTemporary(name, SettingsFileName) && isSettingsCopy(dir.filePath(name)))
            QFile::remove(dir.filePath(name));
    }
}

// What to do when a bundled resource cannot be put into the program folder.
QString copyAdvice()
{
    return QStringLiteral(": its disk may be full, or the program folder not writable. Make room on the disk or "
                          "assign full rights to the program folder, then start Amendara again.");
}

// The program's own file at `path` (or the note beside it) is read at every start: what stands there must be a file
// (or a link to one), or nothing (a link to nothing is replaced with the file). Anything else is named instead: it is
// not the program's, and a named pipe would hold the start for ever.
bool fileOrNothing(const QString &path, const QString &role, QString *error)
{
    QFile probe;
    const RegularFile found = openRegularFile(probe, path);
    if (found.status != RegularFile::NotAFile || (QFileInfo(path).isSymLink() && !QFileInfo::exists(path)))
        return true;
    fail(error,
         QStringLiteral("Amendara keeps %1 in [ %2 ], but %3 stands there, not a file. Move it away or remove it, "
                        "then start Amendara again.")
             .arg(role, QDir::toNativeSeparators(path), found.kind));
    return false;
}

// Copies every file under `from` that is missing under `to`; files already there are left as they are
// (the user may have changed them), except the program's own files, which are refreshed when they are not as
// installed from the bundled ones.
bool copyMissing(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString dest = to + QLatin1Char('/') + source.relativeFilePath(info.filePath());
        if (info.isDir()) {
            if (!QDir().mkpath(dest)) {
                fail(error,
                     QStringLiteral("Amendara cannot create the folder %1").arg(QDir::toNativeSeparators(dest))
                         + copyAdvice());
                return false;
            }
            continue;
        }
        if (isProgramOwned(info)
            && (!fileOrNothing(dest, QStringLiteral("its template"), error)
                || !fileOrNothing(installedNoteOf(dest), QStringLiteral("the note of the template it installed"),
                                  error)))
            return false;
        if (QFileInfo(dest).exists() || QFileInfo(dest).isSymLink()) {
            if (!isProgramOwned(info) || isInstalledFrom(info.filePath(), dest))
                continue;
            // The program's own files follow the installed version; the old copy is replaced whole.
            if (!QFile::remove(dest)) {
                fail(error,
                     QStringLiteral("Amendara cannot replace %1").arg(QDir::toNativeSeparators(dest)) + copyAdvice());
                return false;
            }
        }
        if (!QDir().mkpath(QFileInfo(dest).path()) || !QFile::copy(info.filePath(), dest)) {
            fail(error,
                 QStringLiteral("Amendara cannot copy %1 to %2")
                         .arg(QDir::toNativeSeparators(info.filePath()), QDir::toNativeSeparators(dest))
                     + copyAdvice());
            return false;
        }
        // The program writes into its folder (a copy of a read-only installed file must be writable), and only
        // the user may read what it holds.
        makePrivate(dest);
        if (isProgramOwned(info)) {
            const QByteArray digest = fileDigest(dest);
            writeInstalledNote(dest, { digest, digest });
        }
    }
    return true;
}

// The bytes of a settings file; none when it is not a regular file (a named pipe would hold the start for ever) or
// cannot be read (ProgramFolder::settingsFile tells which).
QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readRegularFile(path, &bytes);
    return bytes;
}

// The settings file's bytes with each password line replaced by the stand-in, so that QSettings reads every other
// line as written whatever the password line holds (a quote there would run on over the lines after it).
QByteArray withPasswordStandIn(QByteArray bytes)
{
    const QList<LineSpan> spans = passwordLineSpans(bytes);
    for (auto span = spans.crbegin(); span != spans.crend(); ++span)
        bytes.replace(span->begin, span->end - span->begin, PasswordStandIn);
    return bytes;
}

// Writes `bytes` to a new temporary file of the user's alone beside the settings file `file`, for QSettings to
// write; removed with the returned object.
std::unique_ptr<QTemporaryFile> temporaryCopy(const QString &file, const QByteArray &bytes)
{
    auto copy = std::make_unique<QTemporaryFile>(file + QStringLiteral(".XXXXXX"));
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush())
        return {};
    copy->close();
    return copy;
}

// A setting of the settings file `file`, read a line at a time (readSettingValue): no line, the password line
// included, runs on over the lines after it, and nothing is written anywhere to read it.
QVariant readSetting(const QString &file, const QString &key, const QVariant &defaultValue = QVariant())
{
    const QVariant value = readSettingValue(fileBytes(file), key);
    return value.isValid() ? value : defaultValue;
}

// An INI value with a comma reads back as a list; a text setting wants it whole again.
QString asText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace

QString ProgramFolder::whyRightsStay(const QString &path)
{
    if (isImmutable(path))
        return QStringLiteral("it is immutable (chattr +i): nobody, its owner included, may change its rights");
    const QString owner = QFileInfo(path).owner();
    return QStringLiteral("it belongs to the account %1").arg(owner.isEmpty() ? QStringLiteral("?") : owner);
}

QString ProgramFolder::defaultPath()
{
    const QString home = qEnvironmentVariable("AMENDARA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QDir::homePath() + QStringLiteral("/.local/share/Amendara");
}

QString ProgramFolder::rightsAdvice(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QString rights = QStringLiteral("make it yours (sudo chown %1 \"%2\") or take the rights of others from it "
                                          "(sudo chmod go= \"%2\"), or remove it")
                               .arg(accountName(::geteuid()), native);
    if (!isImmutable(path))
        return rights.at(0).toUpper() + rights.mid(1);
    // Not even its owner may change an immutable file's rights, nor remove it, until the flag is cleared.
    const QString clear = QStringLiteral("Clear its immutable flag (sudo chattr -i \"%1\")").arg(native);
    return QFileInfo(path).ownerId() == ::geteuid() ? clear : clear + QStringLiteral(", then ") + rights;
}

bool ProgramFolder::initialise(const QString &path, const QString &bundledResources, QString *error,
                               const std::function<bool(const QString &)> &mayStayReadable, QStringList *leftReadable)
{
    if (path.isEmpty()) {
        fail(error, QStringLiteral("No program folder was given"));
        return false;
    }
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Everything the program writes from now on is the user's alone; what an earlier version left readable
    // by others is made so as well.
    restrictNewFileModes();
    failWritesPastSizeLimit();
    if (!QDir().mkpath(target)) {
        fail(error, folderFailure(target));
        return false;
    }
    // A program folder that is a link is made private where it leads: the link's own mode keeps nobody out.
    const QString real = QFileInfo(target).canonicalFilePath();
    QStringList notPrivate, readable;
    restrictTree(real.isEmpty() ? target : real, &notPrivate);
    for (QString entry : std::as_const(notPrivate)) {
        if (!real.isEmpty() && real != target && (entry == real || entry.startsWith(real + u'/')))
            entry = target + entry.mid(real.size());
        // Another account's file (put there with sudo, say) keeps its rights; one that may hold what the program
        // keeps there ends the start.
        if (mayStayReadable && QFileInfo(entry).isFile() && mayStayReadable(entry)) {
            readable << entry;
            continue;
        }
        const QFileInfo info(entry);
        fail(error,
             QStringLiteral("Other accounts can read %1 [ %2 ] in the program folder, and Amendara cannot take that "
                            "right from it: %3. The program folder holds tax data, so Amendara does not start while "
                            "others can read what it holds. %4; then start Amendara again.")
                 .arg(info.isDir() ? QStringLiteral("the folder") : QStringLiteral("the file"),
                      QDir::toNativeSeparators(entry), whyRightsStay(entry), rightsAdvice(entry)));
        return false;
    }
    removeUnfinishedSaves(target);
    if (!bundledResources.isEmpty()) {
        if (!QFileInfo(bundledResources).isDir()) {
            fail(error,
                 QStringLiteral("The resources Amendara ships with are missing: %1. Build Amendara again (scripts/run "
                                "builds it), or name the folder that holds them in AMENDARA_RESOURCES.")
                     .arg(QDir::toNativeSeparators(bundledResources)));
            return false;
        }
        if (!copyMissing(QDir::cleanPath(QDir(bundledResources).absolutePath()), target, error))
            return false;
    }
    if (leftReadable)
        *leftReadable = readable;
    currentPath() = target;
    return true;
}

InstanceLock::InstanceLock(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
    , m_lock(m_folder + QStringLiteral("/amendara.lock"))
{
    // Only a lock whose instance still runs counts, however old it is.
    m_lock.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

namespace {

// Whether a process on this computer holds a lock on the file at `path`: a running instance keeps one on its lock
// file for as long as it runs (QLockFile takes it with flock), which the kernel lists in /proc/locks by the file's
// inode, whoever may read the file. Empty when that cannot be told (no /proc/locks).
std::optional<bool> lockedByAProcess(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10952732 0 EOF": the device's numbers, then the inode; a waiting
    // lock's line has "->" after its number. The inode alone decides: another file of the same inode on another
    // device can only make a lock left behind look held, never the other way round.
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) != "->" && fields.at(5).endsWith(inode))
            return true;
    }
    return false;
}

} // namespace

bool InstanceLock::tryLock()
{
    restrictNewFileModes();
    m_failure = Failure::None;
    if (!QDir().mkpath(m_folder)) {
        m_failure = Failure::Folder;
        return false;
    }
    // The lock file is read when it is found: anything else under its name (a named pipe would hold the start for
    // ever) is named instead.
    QFile probe;
    const RegularFile found = openRegularFile(probe, m_lock.fileName());
    probe.close();
    if (found.status == RegularFile::NotAFile) {
        m_failure = Failure::NotAFile;
        m_notAFile = found.kind;
        return false;
    }
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError) {
        m_failure = Failure::Folder;
        return false;
    }
    // QLockFile takes over a lock whose instance has ended when it may read and remove it. One it may not (another
    // account's, left by a run with sudo) is held only while a process holds its lock, or while an instance on
    // another computer that shares the folder runs, which the file names when it can be read.
    m_failure = Failure::Running;
    qint64 pid = 0;
    QString host, application;
    if (m_lock.getLockInfo(&pid, &host, &application) && !host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    if (lockedByAProcess(m_lock.fileName()) == false)
        m_failure = Failure::LeftBehind;
    return false;
}

QString InstanceLock::reason() const
{
    const QString place = QDir::toNativeSeparators(m_folder);
    const QString lock = QDir::toNativeSeparators(m_lock.fileName());
    switch (m_failure) {
    case Failure::None:
        return QString();
    case Failure::Folder:
        return folderFailure(m_folder);
    case Failure::Running:
        return QStringLiteral("Amendara is already running on the program folder [ %1 ]. Only one Amendara can work on "
                              "it at a time.")
            .arg(place);
    case Failure::NotAFile:
        return QStringLiteral("Amendara keeps its lock in [ %1 ], which tells whether another Amendara works on the "
                              "program folder, but %2 stands there, not a file. Move it away or remove it, then start "
                              "Amendara again.")
            .arg(lock, m_notAFile);
    case Failure::LeftBehind:
        break;
    }
    // The folder is the user's: whoever owns the lock file, the user may remove it, unless the folder keeps them
    // from it.
    const QString owner = QFileInfo(m_lock.fileName()).owner();
    const bool mayRemove = ::access(QFile::encodeName(m_folder).constData(), W_OK | X_OK) == 0;
    return QStringLiteral("No Amendara is running on the program folder [ %1 ], but one that was stopped (killed, or "
                          "ended with the computer) left its lock there, and Amendara cannot take it over: the lock "
                          "file [ %2 ] belongs to the account %3 (Amendara ran as %3, with sudo say). Remove it "
                          "(%4rm -f \"%2\"), then start Amendara again.")
        .arg(place, lock, owner.isEmpty() ? QStringLiteral("?") : owner,
             mayRemove ? QString() : QStringLiteral("sudo "));
}

ProgramFolder::InstalledState ProgramFolder::installedState(const QString &path)
{
    const InstalledNote note = readInstalledNote(path);
    if (note.installed.isEmpty() || note.installed != fileDigest(path))
        return InstalledState::Other;
    return note.installed == note.bundled ? InstalledState::AsBundled : InstalledState::Changed;
}

void ProgramFolder::rememberAsInstalled(const QString &path)
{
    InstalledNote note = readInstalledNote(path);
    if (note.bundled.isEmpty())
        return;
    note.installed = fileDigest(path);
    writeInstalledNote(path, note);
}

bool ProgramFolder::reinstall(const QString &path)
{
    const QString relative = QDir(ProgramFolder::path()).relativeFilePath(path);
    const QString source = bundledResourcesPath() + QLatin1Char('/') + relative;
    if (!isProgramOwned(QFileInfo(source)) || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || !writePrivateFile(path, bytes))
        return false;
    const QByteArray digest = fileDigest(path);
    writeInstalledNote(path, { digest, digest });
    return true;
}

QString ProgramFolder::path()
{
    return currentPath().isEmpty() ? defaultPath() : currentPath();
}

QString ProgramFolder::file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString ProgramFolder::bundledResourcesPath()
{
    const QString fromEnv = qEnvironmentVariable("AMENDARA_RESOURCES");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(AMENDARA_BUILD_RESOURCES_DIR);
}

QVariant ProgramFolder::setting(const QString &key, const QVariant &defaultValue)
{
    if (key == PasswordKey) {
        const PasswordLine own = databasePasswordLine();
        return own.state == PasswordLine::Absent || own.state == PasswordLine::NotText ? defaultValue
                                                                                       : QVariant(own.password);
    }
    return readSetting(file(SettingsFileName), key, defaultValue);
}

void ProgramFolder::setSetting(const QString &key, const QVariant &value)
{
    const QString path = file(SettingsFileName);
    QByteArray bytes = fileBytes(path);
    const QList<LineSpan> spans = passwordLineSpans(bytes);
    if (key == PasswordKey) {
        // The line is written as readPasswordLine reads it; the rest of the file stays as it is.
        const QByteArray line = value.isValid() ? passwordLineFor(value.toString()) : QByteArray();
        if (!spans.isEmpty()) {
            // The first line takes the new value; the others, and the first when the value goes, go whole.
            for (qsizetype i = spans.size() - 1; i >= 0; --i) {
                const LineSpan &span = spans.at(i);
                if (i == 0 && value.isValid()) {
                    bytes.replace(span.begin, span.end - span.begin, line);
                    continue;
                }
                const qsizetype lineBreak = bytes.indexOf('\n', span.end);
                bytes.remove(span.begin, (lineBreak < 0 ? bytes.size() : lineBreak + 1) - span.begin);
            }
        } else if (value.isValid()) {
            if (!bytes.isEmpty() && !bytes.endsWith('\n'))
                bytes += '\n';
            bytes += QByteArrayLiteral("[database]\n") + line + '\n';
        }
        writePrivateFile(path, bytes);
        return;
    }
    if (spans.isEmpty()) {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        return;
    }
    // QSettings writes the whole file again, each value in its INI syntax: it writes a copy that holds the
    // stand-in for the password line, which then takes the line back as the user wrote it.
    const QByteArray line = bytes.sliced(spans.first().begin, spans.first().end - spans.first().begin);
    const std::unique_ptr<QTemporaryFile> copy = temporaryCopy(path, withPasswordStandIn(bytes));
    if (!copy)
        return;
    {
        QSettings settings(copy->fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }
    QByteArray written = fileBytes(copy->fileName());
    const QList<LineSpan> standIn = passwordLineSpans(written);
    if (standIn.isEmpty())
        return;
    written.replace(standIn.first().begin, standIn.first().end - standIn.first().begin, line);
    writePrivateFile(path, written);
}

namespace {

// A secret setting: the program folder's copy of the settings wins; the shipped settings file supplies the
// default.
QString secretSetting(const QString &key)
{
    const QVariant own = ProgramFolder::setting(key);
    if (own.isValid())
        return asText(own);
    return asText(readSetting(ProgramFolder::bundledResourcesPath() + QLatin1Char('/') + SettingsFileName, key));
}

} // namespace

QString ProgramFolder::databasePassword()
{
    // An empty password would make the template and every statement database plain, unencrypted files (and
    // re-key the existing ones to plain files), and one the program cannot take as written would key them with
    // something else than the user wrote: either is refused, and the shipped password stays in force.
    const PasswordLine own = readPasswordLine(fileBytes(file(SettingsFileName)));
    return own.state == PasswordLine::InForce ? own.password : shippedDatabasePassword();
}

RegularFile ProgramFolder::settingsFile()
{
    return readRegularFile(file(SettingsFileName), nullptr);
}

SettingsText ProgramFolder::settingsText()
{
    return platform::settingsText(fileBytes(file(SettingsFileName)));
}

PasswordLine ProgramFolder::databasePasswordLine()
{
    return readPasswordLine(fileBytes(file(SettingsFileName)));
}

QList<MisplacedPasswordLine> ProgramFolder::misplacedDatabasePasswordLines()
{
    return misplacedPasswordLines(fileBytes(file(SettingsFileName)));
}

QStringList ProgramFolder::earlierDatabasePasswords()
{
    const PasswordLine own = databasePasswordLine();
    const QString key = own.state == PasswordLine::InForce ? own.password : shippedDatabasePassword();
    QStringList earlier { shippedDatabasePassword() };
    if (own.state == PasswordLine::InForce)
        earlier << asText(readSettingValue(fileBytes(file(SettingsFileName)), PasswordKey, IniReading::AsQSettings));
    earlier.removeDuplicates();
    earlier.removeIf([&key](const QString &password) { return password == key || password.trimmed().isEmpty(); });
    return earlier;
}

bool ProgramFolder::databasePasswordRefused()
{
    const PasswordLine::State state = databasePasswordLine().state;
    return state != PasswordLine::Absent && state != PasswordLine::InForce && state != PasswordLine::NotText;
}

bool ProgramFolder::secretMatches(const QString &key, const QString &typed)
{
    // Digests of equal length, compared without stopping at the first difference.
    const QByteArray a = QCryptographicHash::hash(secretSetting(key).toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString ProgramFolder::shippedDatabasePassword()
{
    return readPasswordLine(fileBytes(bundledResourcesPath() + QLatin1Char('/') + SettingsFileName)).password;
}

} // namespace platform
