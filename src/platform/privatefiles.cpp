/*
 * Keeps what the process writes closed to other accounts and opens files without being held up by
 * what stands under their names. The process-wide calls change the defaults for later file
 * creation and oversized writes, while the other functions act on one path or walk a tree. Saving
 * goes through a temporary file that is committed only once flushed. Reading goes through
 * openRegularFile, which checks the path, opens it, then checks the descriptor before handing it
 * to the QFile. Failures come back as return values, some with a text, path or errno.
 */
#include "platform/privatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Clears the group and other bits of one entry (not following a link); true when nothing was left to clear.
bool restrictEntry(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (lstat(native.constData(), &st) != 0)
        return false;
    // chmod follows links, so going on would change the target, which may lie outside the tree.
    if (S_ISLNK(st.st_mode))
        return true;
    if ((st.st_mode & 077) == 0)
        return true;
    // The mask drops the file type and the low six bits but keeps setuid, setgid and sticky: 0644
    // becomes 0600, 04755 becomes 04700.
    return chmod(native.constData(), st.st_mode & 07700) == 0;
}

} // namespace

void restrictNewFileModes()
{
    umask(077);
}

void failWritesPastSizeLimit()
{
    // With the signal ignored, the write itself returns EFBIG, which callers see as an ordinary
    // write error.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool makePrivate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return QFile::setPermissions(path, info.isDir() ? PrivateFolderMode : PrivateFileMode);
}

bool commitComplete(QSaveFile &file)
{
    // A file not committed is discarded with its QSaveFile; its error stays readable until then.
    return file.flush() && file.commit();
}

bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile out(path);
    // The mode is set before the first byte is written, so the content never lies on disk under
    // wider rights. The chain stops at the first failure, and errorString below then tells that
    // one.
    if (out.open(QIODevice::WriteOnly) && out.setPermissions(PrivateFileMode) && out.write(bytes) == bytes.size()
        && commitComplete(out))
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

bool makePrivateFolders(const QString &base, const QString &folder)
{
    const QString root = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(folder);
    QStringList levels;
    // Climbs from the target towards the base and prepends, so parents come first: base /a with
    // folder /a/b/c gives /a/b, then /a/b/c. The base itself is never in the list.
    for (QString level = target; level.size() > root.size() && level.startsWith(root); level = QFileInfo(level).path())
        levels.prepend(level);
    for (const QString &level : levels) {
        // A folder already there keeps its mode; only those made here become 0700.
        if (QFileInfo(level).isDir())
            continue;
        if (!QDir().mkdir(level) || !makePrivate(level))
            return false;
    }
    return QFileInfo(target).isDir();
}

bool restrictTree(const QString &root, QStringList *failedPaths)
{
    bool ok = true;
    const auto restrict = [&](const QString &path) {
        if (!restrictEntry(path)) {
            ok = false;
            if (failedPaths)
                *failedPaths << path;
        }
    };
    // The iterator yields only what lies below the root, so the root is handled on its own, and
    // first.
    restrict(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        restrict(it.next());
    return ok;
}

bool restrictTree(const QString &root, QString *failedPath)
{
    QStringList failed;
    const bool ok = restrictTree(root, &failed);
    // failed cannot be empty here: ok turns false only together with an added path.
    if (!ok && failedPath)
        *failedPath = failed.first();
    return ok;
}

bool isImmutable(const QString &path)
{
    // Opened without blocking, so that a FIFO under the name cannot hold the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // False also covers a path that cannot be opened, such as a link or a file this account may
    // not read.
    if (fd < 0)
        return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

QString accountName(uint uid)
{
    // The result points to storage that a later lookup may overwrite, so the name is copied out at
    // once.
    const passwd *account = ::getpwuid(uid_t(uid));
    return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(uid);
}

namespace {

// What stands at a path that is not a regular file, from its mode, in words.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device file");
    return QStringLiteral("a special file");
}

} // namespace

RegularFile openRegularFile(QFile &file, const QString &path)
{
    RegularFile result;
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0) {
        result.status = errno == ENOENT ? RegularFile::Missing : RegularFile::Unreadable;
        result.error = errno;
        return result;
    }
    const bool link = S_ISLNK(st.st_mode);
    // From here st describes the link's target; only `link` still remembers that the path was a
    // link.
    if (link && ::stat(native.constData(), &st) != 0) {
        result.status = RegularFile::NotAFile;
        result.kind = errno == ELOOP ? QStringLiteral("a link that leads round in a loop")
                                     : QStringLiteral("a link to nothing");
        return result;
    }
    const auto notAFile = [&](mode_t mode) {
        result.status = RegularFile::NotAFile;
        result.kind = link ? QStringLiteral("a link to ") + kindOf(mode) : kindOf(mode);
        return result;
    };
    if (!S_ISREG(st.st_mode))
        return notAFile(st.st_mode);
    // Without O_NONBLOCK a named pipe put there since the check would hold the open until a writer came.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.status = RegularFile::Unreadable;
        result.error = errno;
        return result;
    }
    // fstat describes what was really opened, even if the path names something else by now.
    if (::fstat(fd, &st) != 0) {
        result.status = RegularFile::Unreadable;
        result.error = errno;
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notAFile(st.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The QFile owns the descriptor only once this succeeds; until then every way out must close
    // it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.status = RegularFile::Unreadable;
        result.error = EIO;
        return result;
    }
    result.status = RegularFile::Opened;
    return result;
}

RegularFile readRegularFile(const QString &path, QByteArray *bytes)
{
    QFile file;
    RegularFile result = openRegularFile(file, path);
    if (result.status != RegularFile::Opened)
        return result;
    // A regular file's size may change while it is read: read to its end, whatever it was.
    QByteArray read = file.readAll();
    // readAll returns what it got even when a read fails, so only the error state tells a
    // cut-short result from a whole one.
    if (file.error() != QFileDevice::NoError) {
        result.status = RegularFile::Unreadable;
        result.error = EIO;
        return result;
    }
    // The caller's bytes change only after a complete read; with null the call just tests whether
    // the file can be read.
    if (bytes)
        *bytes = std::move(read);
    return result;
}

} // namespace platform
