#include "packagecopy.h"

#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcUpgradeCopy, "upgrade.copy")

namespace upgrade {

namespace {

int failAtCommitStep = 0;
std::function<void(int)> changeHook;
int changeCount = 0;

const QString journalName = QStringLiteral(".upgrade-journal");

// The names the copy works under in the product folder and its subfolders: the journal and what its writes leave
// when cut short, the backup folder, and each staged file. A package file so named would be taken for the copy's
// own work, in any letter case, as the product folder's names are matched.
bool workingName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.upgrade-(journal(\\..*)?|backup-[0-9]+|.*\\.new)")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

void aboutToChange()
{
    ++changeCount;
    if (changeHook)
        changeHook(changeCount);
}

bool present(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

bool inside(const QString &canonicalPath, const QString &canonicalRoot)
{
    return !canonicalPath.isEmpty()
        && (canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/')));
}

// A relative path read back from a journal: it must stay below the folder it is relative to.
bool safeRelative(const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Renames `from` to `to`, replacing a file at `to` in one step (never writing through a link there).
bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes it now: a full disk may show only here. 0 or the error number.
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Writes all of `size` bytes; 0 or the error number.
int writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// True when the file at `path`, or what a link there points to, is a plain file that someone may run.
bool runs(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

// A folder the copy makes, the owner's alone from its creation; 0 or the error number.
int makeFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 0700) == 0 ? 0 : errno;
}

// Copies the plain file `source` (never through a link) to the new file `to` (which must not exist, nor be a
// link), the owner's alone: the product folder holds tax data. It may be run by its owner when `source` may be
// run, or when `runnable` (it replaces a file that could run). 0 or the error number.
int copyNew(const QString &source, const QString &to, bool runnable)
{
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st
    {
    };
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    // Private from its creation: nobody else may open it while it is written.
    Descriptor out(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return errno;
    if (::fchmod(out.get(), (runnable || (st.st_mode & 0111)) ? 0700 : 0600) != 0)
        return errno;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int error = writeAll(out.get(), buffer.data(), size_t(n)))
            return error;
    }
    return out.close();
}

// Writes `bytes` as the whole of the file at `path`, 0600, under a temporary name that takes the file's place
// only when every byte reached the disk; an earlier file stays until then. 0 or the error number.
int writeWhole(const QString &path, const QByteArray &bytes)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC)); // 0600
    if (out.get() < 0)
        return errno;
    int error = writeAll(out.get(), bytes.constData(), size_t(bytes.size()));
    if (!error && ::fsync(out.get()) != 0)
        error = errno;
    if (const int closed = out.close(); !error)
        error = closed;
    if (!error && std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

// Removes what writeWhole(`path`) leaves when it is cut short: plain files named as `path` followed by '.' and the
// six letters or digits mkostemp puts there. They hold nothing a finished write needs. A link or a folder so named
// is not one of them and stays.
void removeUnfinishedWrites(const QString &path)
{
    const QFileInfo file(path);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QRegularExpression::escape(file.fileName())
                                                                         + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDir folder = file.absoluteDir();
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray leftover = QFile::encodeName(folder.filePath(name));
        struct stat st
        {
        };
        if (pattern.match(name).hasMatch() && ::lstat(leftover.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(leftover.constData());
    }
}

UpgradeError fileError(int number, const QString &what, const QString &path)
{
    return UpgradeError { number, what + QStringLiteral(": ") + QDir::toNativeSeparators(path), {} };
}

// A file `name` that could not be written in `folder`. A full disk is said in plain words with the file's name; a
// write past the process's file-size limit meets the copy as a full disk would, and is told as one.
UpgradeError writeError(int cause, int number, const QString &what, const QString &name, const QString &folder)
{
    if (cause == ENOSPC || cause == EFBIG || cause == EDQUOT)
        return UpgradeError { errors::DiskFull,
                              QStringLiteral("No space left on device: %1 could not be written in %2")
                                  .arg(name, QDir::toNativeSeparators(folder)),
                              {} };
    return fileError(number, QStringLiteral("%1 (%2)").arg(what, qt_error_string(cause)),
                     folder + QLatin1Char('/') + name);
}

// The rights of a file itself; nothing for a link, whose rights are those of what it points to.
int ownPermissions(const QString &path)
{
    if (QFileInfo(path).isSymLink() || !QFileInfo::exists(path))
        return -1;
    // Only the file's own bits: the "User" flags describe this process's access, not the file.
    return int(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
}

// One change of the commit. A file entry puts `staged` in the place of `target`, whose previous file (when there
// is one) goes to the same relative place in the backup folder; an entry without `staged` only moves the target
// aside (the old help file that gives way). Paths are relative to the product folder.
struct Entry
{
    QString target;
    QString staged; // empty: the target is only removed
    bool hadOld = false; // a file lay at target when the commit began
    int permissions = -1; // of that file, restored when it comes back; -1: leave as it is
    bool clearReadOnly = false;
};

// What the journal holds: the phase the copy reached and every change it makes.
struct Journal
{
    enum Phase { Staging, Commit, Undo };
    Phase phase = Staging;
    QString backup; // relative
    QStringList createdFolders; // relative, made by the copy
    bool removeMarker = false;
    std::vector<Entry> entries;

    static QByteArray field(const QString &text) { return QUrl::toPercentEncoding(text); }
    static QString unfield(const QByteArray &bytes) { return QUrl::fromPercentEncoding(bytes); }

    QByteArray serialise() const
    {
        static const char *phases[] = { "staging", "commit", "undo" };
        QByteArray out = "upgrade-journal 1\n";
        out += QByteArray("phase ") + phases[phase] + '\n';
        out += "backup " + field(backup) + '\n';
        out += QByteArray("marker ") + (removeMarker ? "1" : "0") + '\n';
        for (const QString &folder : createdFolders)
            out += "folder " + field(folder) + '\n';
        for (const Entry &e : entries) {
            out += "entry " + field(e.target) + ' ' + (e.staged.isEmpty() ? QByteArray("-") : field(e.staged)) + ' '
                + (e.hadOld ? "1" : "0") + ' ' + QByteArray::number(e.permissions) + ' ' + (e.clearReadOnly ? "1" : "0")
                + '\n';
        }
        return out + "end\n";
    }

    // False for a journal that is not whole or names a place outside the product folder.
    bool parse(const QByteArray &content)
    {
        const QList<QByteArray> lines = content.split('\n');
        if (lines.size() < 5 || lines.first() != "upgrade-journal 1" || !content.endsWith("end\n"))
            return false;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split(' ');
            if (f.first() == "phase" && f.size() == 2) {
                if (f[1] == "staging")
                    phase = Staging;
                else if (f[1] == "commit")
                    phase = Commit;
                else if (f[1] == "undo")
                    phase = Undo;
                else
                    return false;
            } else if (f.first() == "backup" && f.size() == 2) {
                backup = unfield(f[1]);
                if (!safeRelative(backup))
                    return false;
            } else if (f.first() == "marker" && f.size() == 2) {
                removeMarker = f[1] == "1";
            } else if (f.first() == "folder" && f.size() == 2) {
                createdFolders.append(unfield(f[1]));
                if (!safeRelative(createdFolders.last()))
                    return false;
            } else if (f.first() == "entry" && f.size() == 6) {
                Entry e;
                e.target = unfield(f[1]);
                e.staged = f[2] == "-" ? QString() : unfield(f[2]);
                e.hadOld = f[3] == "1";
                e.permissions = f[4].toInt();
                e.clearReadOnly = f[5] == "1";
                if (!safeRelative(e.target) || (!e.staged.isEmpty() && !safeRelative(e.staged)))
                    return false;
                entries.push_back(e);
            }
        }
        return !backup.isEmpty();
    }
};

// Carries out a journal in one product folder. Every step looks at what lies on disk first, so that a step
// already done is passed over: running the same phase again after a kill ends in the same place.
class Commit
{
public:
    Commit(const QString &folder, const QString &markerPath, const QString &pendingPath)
        : m_folder(folder)
        , m_marker(markerPath)
        , m_pending(pendingPath)
    {
    }

    Journal journal;
    UpgradeError error;

    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }
    QString journalPath() const { return path(journalName); }
    QString backupOf(const Entry &e) const { return path(journal.backup) + QLatin1Char('/') + e.target; }

    bool write(Journal::Phase phase)
    {
        journal.phase = phase;
        aboutToChange();
        const int cause = writeWhole(journalPath(), journal.serialise());
        if (cause == 0)
            return true;
        error = writeError(cause, errors::PermissionDenied, QStringLiteral("Cannot write the journal"), journalName,
                           m_folder);
        return false;
    }

    // Puts every staged file in place; false (with `error`) at the first step that fails.
    bool finish()
    {
        int placed = 0;
        for (const Entry &e : journal.entries) {
            const QString target = path(e.target);
            const QString backup = backupOf(e);
            if (!e.staged.isEmpty() && !present(path(e.staged)))
                continue; // in place already
            if (present(target)) {
                if (e.clearReadOnly && !QFileInfo(target).isSymLink())
                    clearReadOnly(target);
                platform::makePrivateFolders(m_folder, QFileInfo(backup).absolutePath());
                aboutToChange();
                if (!renameOver(target, backup)) {
                    error = fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), target);
                    return false;
                }
            }
            if (e.staged.isEmpty())
                continue;
            ++placed;
            aboutToChange();
            if (placed == failAtCommitStep || !renameOver(path(e.staged), target)) {
                error = fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), target);
                return false;
            }
        }
        if (journal.removeMarker && !m_marker.isEmpty() && present(m_marker)) {
            aboutToChange();
            if (!QFile::remove(m_marker)) {
                error = fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), m_marker);
                return false;
            }
        }
        removeBackup();
        return forget();
    }

    void removeBackup()
    {
        if (journal.backup.isEmpty() || !present(path(journal.backup)))
            return;
        aboutToChange();
        QDir(path(journal.backup)).removeRecursively();
    }

    // Puts every previous file back and removes every new one; false when something could not be put back (the
    // journal then stays, so that the next start tries again).
    bool undo()
    {
        bool restored = true;
        if (journal.phase != Journal::Staging) {
            for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
                const QString target = path(it->target);
                const QString backup = backupOf(*it);
                const bool stagedThere = !it->staged.isEmpty() && present(path(it->staged));
                if (present(backup)) {
                    aboutToChange();
                    if (!renameOver(backup, target))
                        restored = false;
                } else if (!it->hadOld && !it->staged.isEmpty() && !stagedThere && present(target)) {
                    aboutToChange();
                    if (!QFile::remove(target)) // a file the copy added
                        restored = false;
                }
                // The previous file's rights, which making it writable before the move may have changed.
                if (it->hadOld && it->permissions >= 0 && !present(backup) && QFileInfo::exists(target)
                    && !QFileInfo(target).isSymLink())
                    QFile::setPermissions(target, QFile::Permissions(it->permissions));
            }
        }
        for (const Entry &e : journal.entries) {
            if (!e.staged.isEmpty() && present(path(e.staged))) {
                aboutToChange();
                QFile::remove(path(e.staged));
            }
        }
        if (!restored)
            return false;
        for (auto it = journal.createdFolders.rbegin(); it != journal.createdFolders.rend(); ++it) {
            if (QFileInfo(path(*it)).isDir()) {
                aboutToChange();
                QDir().rmdir(path(*it)); // only when empty
            }
        }
        removeBackup();
        return forget();
    }

    // The copy is over: the journal and the pending file go, with what a journal write cut short left.
    bool forget()
    {
        removeUnfinishedWrites(journalPath());
        if (present(journalPath())) {
            aboutToChange();
            if (!QFile::remove(journalPath()))
                return false;
        }
        if (!m_pending.isEmpty() && present(m_pending)) {
            aboutToChange();
            QFile::remove(m_pending);
        }
        return true;
    }

private:
    QString m_folder;
    QString m_marker;
    QString m_pending;
};

struct Item
{
    QString source;
    QString name;
    CopyRule rule;
    QString target; // relative to the product folder, installed spelling
    bool kept = false; // a database that already exists: not copied
};

class Copier
{
public:
    Copier(const CopyRequest &request)
        : m_request(request)
    {
    }

    CopyOutcome run(const std::function<void(int, int, const QString &)> &progress)
    {
        if (!plan())
            return m_outcome;
        m_commit.emplace(m_folder, m_request.markerPath, m_request.pendingPath);
        Journal &journal = m_commit->journal;
        if (!prepare() || !stage(progress) || !m_commit->write(Journal::Commit) || !m_commit->finish()) {
            m_outcome.ok = false;
            if (m_outcome.error.number == 0)
                m_outcome.error = m_commit->error;
            const bool wasCommitting = journal.phase == Journal::Commit;
            if (wasCommitting && !m_commit->write(Journal::Undo))
                m_commit->journal.phase = Journal::Undo; // undone in this run all the same
            m_outcome.restored = m_commit->undo();
            if (!m_outcome.restored)
                m_outcome.backupFolder = m_commit->path(journal.backup);
            return m_outcome;
        }
        for (const Item &item : m_items)
            register_(item);
        m_outcome.ok = true;
        return m_outcome;
    }

private:
    bool fail(const UpgradeError &error)
    {
        m_outcome.ok = false;
        m_outcome.error = error;
        return false;
    }

    // Decides every target without changing anything.
    bool plan()
    {
        const QFileInfo folder(m_request.productFolder);
        m_folder = folder.canonicalFilePath();
        if (m_folder.isEmpty() || !folder.isDir())
            return fail(fileError(errors::PathNotFound, QStringLiteral("Path not found"), m_request.productFolder));
        if (m_folder == QFileInfo(m_request.packageFolder).canonicalFilePath())
            return fail(fileError(errors::PathAccess,
                                  QStringLiteral("The package cannot be copied into its own folder"), m_folder));
        if (!checkPackage())
            return false;
        // A copy cut short before is finished or undone before another starts.
        if (recoverInterruptedCopy(m_folder, m_request.markerPath).result == RecoveryOutcome::Incomplete)
            return fail(fileError(errors::PermissionDenied,
                                  QStringLiteral("An earlier upgrade could not be finished or undone"), m_folder));
        QStringList targets;
        for (const QString &name : packageFiles(m_request.packageFolder)) {
            Item item;
            item.source = m_request.packageFolder + QLatin1Char('/') + name;
            item.name = name;
            item.rule = copyRuleFor(m_request.productCode, name);
            item.target = installedSpelling(m_folder, item.rule.target);
            if (targets.contains(item.target, Qt::CaseInsensitive))
                return fail(fileError(errors::PathAccess,
                                      QStringLiteral("Two package files differ only in letter case"), name));
            targets.append(item.target);
            if (item.rule.database && present(path(item.target))) {
                item.kept = true;
                m_outcome.keptDatabases.append(item.target);
                m_outcome.notes.append(QStringLiteral("kept the existing database %1").arg(item.target));
            }
            m_items.push_back(item);
        }
        return true;
    }

    // The package is its plain files; a subfolder is no part of it. Anything else refuses the package before
    // anything is written: a link would bring in what it points to, which may lie outside the package; a FIFO, a
    // socket or a device is no file to copy; a file under one of the copy's working names would be taken for its
    // own work.
    bool checkPackage()
    {
        const QDir package(m_request.packageFolder);
        const QStringList names
            = package.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString entry = QFileInfo(package, name).absoluteFilePath();
            struct stat st
            {
            };
            if (::lstat(QFile::encodeName(entry).constData(), &st) != 0 || S_ISDIR(st.st_mode))
                continue;
            QString refused;
            if (S_ISLNK(st.st_mode))
                refused = QStringLiteral("The package holds a link, which Upgrade does not follow");
            else if (S_ISFIFO(st.st_mode))
                refused = QStringLiteral("The package holds a FIFO, which Upgrade does not copy");
            else if (S_ISSOCK(st.st_mode))
                refused = QStringLiteral("The package holds a socket, which Upgrade does not copy");
            else if (!S_ISREG(st.st_mode))
                refused = QStringLiteral("The package holds a device file, which Upgrade does not copy");
            else if (workingName(name))
                refused = QStringLiteral("The package holds a file under a name that Upgrade uses for its own work");
            if (!refused.isEmpty())
                return fail(fileError(errors::PathAccess, refused, entry));
        }
        return true;
    }

    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

    // Writes the first journal, makes the folders the rules need, and checks that every target's folder is
    // there and inside the product folder.
    bool prepare()
    {
        Journal &journal = m_commit->journal;
        // The backup folder is named in the journal before it is made, so that no kill can leave it unknown.
        for (int n = 1; journal.backup.isEmpty(); ++n) {
            const QString name = QStringLiteral(".upgrade-backup-%1").arg(n);
            if (!present(path(name)))
                journal.backup = name;
        }
        journal.removeMarker = !m_request.markerPath.isEmpty();
        QStringList helpDone;
        for (const Item &item : m_items) {
            const QString old
                = item.rule.oldHelp.isEmpty() ? QString() : installedSpelling(m_folder, item.rule.oldHelp);
            const bool packageBringsIt = std::any_of(m_items.begin(), m_items.end(), [&](const Item &other) {
                return other.target.compare(old, Qt::CaseInsensitive) == 0;
            });
            if (!old.isEmpty() && !packageBringsIt && !helpDone.contains(old)) {
                helpDone.append(old);
                journal.entries.push_back(Entry { old, {}, false, -1, false });
            }
            if (item.kept)
                continue;
            const QFileInfo target(item.target);
            const QString dir = target.path() == QLatin1String(".") ? QString() : target.path() + QLatin1Char('/');
            journal.entries.push_back(
                Entry { item.target, dir + QStringLiteral(".upgrade-") + target.fileName() + QStringLiteral(".new"),
                        false, -1, item.rule.clearReadOnly });
            if (!item.rule.createFolder.isEmpty()) {
                const QString sub = installedSpelling(m_folder, item.rule.createFolder);
                if (!present(path(sub)) && !journal.createdFolders.contains(sub))
                    journal.createdFolders.append(sub);
            }
        }
        if (!m_request.pendingPath.isEmpty()) {
            // It lies in the user's config folder, outside the product folder, and is the user's alone as well.
            const QFileInfo pending(m_request.pendingPath);
            platform::makePrivateFolders(QDir::rootPath(), pending.absolutePath());
            aboutToChange();
            if (const int cause = writeWhole(m_request.pendingPath, m_folder.toUtf8()))
                return fail(writeError(cause, errors::PermissionDenied, QStringLiteral("Cannot write"),
                                       pending.fileName(), pending.absolutePath()));
        }
        if (!m_commit->write(Journal::Staging))
            return fail(m_commit->error);
        aboutToChange();
        if (const int cause = makeFolder(path(journal.backup)))
            return fail(writeError(cause, errors::PermissionDenied, QStringLiteral("Cannot create a backup folder"),
                                   journal.backup, m_folder));
        for (const QString &sub : journal.createdFolders) {
            aboutToChange();
            if (const int cause = makeFolder(path(sub)))
                return fail(
                    writeError(cause, errors::PathAccess, QStringLiteral("Cannot create the folder"), sub, m_folder));
        }
        for (Entry &e : journal.entries) {
            const QString parent = QFileInfo(path(e.target)).absolutePath();
            if (!QFileInfo(parent).isDir())
                return fail(fileError(errors::PathNotFound, QStringLiteral("Path not found"), parent));
            // A linked folder on the way would carry the copy elsewhere.
            if (!inside(QFileInfo(parent).canonicalFilePath(), m_folder))
                return fail(fileError(errors::PathAccess, QStringLiteral("The folder leads outside the product folder"),
                                      parent));
        }
        return true;
    }

    bool stage(const std::function<void(int, int, const QString &)> &progress)
    {
        Journal &journal = m_commit->journal;
        const int n = int(m_items.size());
        for (int i = 0; i < n; ++i) {
            const Item &item = m_items[size_t(i)];
            if (progress)
                progress(i + 1, n, item.name);
            if (item.kept)
                continue;
            const auto entry = std::find_if(journal.entries.begin(), journal.entries.end(),
                                            [&](const Entry &e) { return e.target == item.target; });
            const QString staged = path(entry->staged);
            aboutToChange();
            QFile::remove(staged);
            // A file that replaces one that could run stays runnable, whatever rights the package gave it.
            if (const int cause = copyNew(item.source, staged, runs(path(item.target))))
                return fail(writeError(cause, errors::PathAccess, QStringLiteral("Cannot copy ") + item.name, item.name,
                                       QFileInfo(staged).absolutePath()));
        }
        // What the commit replaces, as it is now.
        for (Entry &e : journal.entries) {
            e.hadOld = present(path(e.target));
            e.permissions = ownPermissions(path(e.target));
        }
        return true;
    }

    // Component registration belongs to another platform; the copy only records what it would register.
    void register_(const Item &item)
    {
        if (item.kept || item.rule.registration == CopyRule::NoRegistration)
            return;
        const QString note = QStringLiteral("%1 not registered: components need no registration here")
                                 .arg(QDir::toNativeSeparators(path(item.target)));
        qCInfo(lcUpgradeCopy, "%s", qPrintable(note));
        m_outcome.notes.append(note);
    }

    const CopyRequest &m_request;
    QString m_folder;
    std::vector<Item> m_items;
    std::optional<Commit> m_commit;
    CopyOutcome m_outcome;
};

} // namespace

QStringList packageFiles(const QString &packageFolder)
{
    return QDir(packageFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool clearReadOnly(const QString &path)
{
    if (!QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
}

QString installedSpelling(const QString &folder, const QString &relative)
{
    QString base = folder;
    QStringList parts;
    bool found = true;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString spelled = part;
        if (found && !present(base + QLatin1Char('/') + part)) {
            found = false;
            const QStringList names = QDir(base).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &name : names) {
                if (name.compare(part, Qt::CaseInsensitive) == 0) {
                    spelled = name;
                    found = true;
                    break;
                }
            }
        }
        parts.append(spelled);
        base += QLatin1Char('/') + spelled;
    }
    return parts.join(QLatin1Char('/'));
}

CopyOutcome copyPackage(const CopyRequest &request, const std::function<void(int, int, const QString &)> &progress)
{
    changeCount = 0;
    return Copier(request).run(progress);
}

RecoveryOutcome recoverInterruptedCopy(const QString &productFolder, const QString &markerPath)
{
    RecoveryOutcome outcome;
    const QString folder = QFileInfo(productFolder).canonicalFilePath();
    outcome.productFolder = folder.isEmpty() ? productFolder : folder;
    if (folder.isEmpty())
        return outcome;
    // A journal write cut short by a kill leaves its temporary file; the journal itself, when there is one, was
    // written whole.
    removeUnfinishedWrites(folder + QLatin1Char('/') + journalName);
    if (!present(folder + QLatin1Char('/') + journalName))
        return outcome;
    Commit commit(folder, markerPath, QString());
    QFile file(commit.journalPath());
    if (!file.open(QIODevice::ReadOnly) || !commit.journal.parse(file.readAll())) {
        qCWarning(lcUpgradeCopy, "the journal in %s cannot be read", qPrintable(folder));
        outcome.result = RecoveryOutcome::Incomplete;
        return outcome;
    }
    file.close();
    if (commit.journal.phase == Journal::Commit) {
        if (commit.finish()) {
            outcome.result = RecoveryOutcome::Finished;
            return outcome;
        }
        qCWarning(lcUpgradeCopy, "finishing the upgrade failed: %s", qPrintable(commit.error.description));
        commit.write(Journal::Undo);
    }
    outcome.result = commit.undo() ? RecoveryOutcome::Undone : RecoveryOutcome::Incomplete;
    return outcome;
}

RecoveryOutcome recoverPendingCopy(const QString &pendingPath, const QString &markerPath)
{
    // The pending file is written before anything in the product folder: a write of it cut short left nothing
    // there to recover.
    removeUnfinishedWrites(pendingPath);
    QFile pending(pendingPath);
    if (!pending.open(QIODevice::ReadOnly))
        return {};
    const QString folder = QString::fromUtf8(pending.readAll()).trimmed();
    pending.close();
    changeCount = 0;
    const RecoveryOutcome outcome = folder.isEmpty() ? RecoveryOutcome {} : recoverInterruptedCopy(folder, markerPath);
    if (outcome.result != RecoveryOutcome::Incomplete)
        QFile::remove(pendingPath);
    return outcome;
}

void failCommitStepForTesting(int step)
{
    failAtCommitStep = step;
}

void setChangeHookForTesting(std::function<void(int)> hook)
{
    changeHook = std::move(hook);
}

} // namespace upgrade
