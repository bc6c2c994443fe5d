#include "storagefaults.h"

#include "platform/ui/messagebox.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace amendara::test {

namespace {

// The default VFS that the installed shim replaced: both open functions forward to it and
// removeShim restores it. There is one slot, so only one shim may be installed at a time.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_noJournals;

int openRefusingJournals(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // The database file itself still opens, so reads work. A connection that keeps its journal in
    // memory, as createSchemaDatabase sets it, asks for no rollback journal file and is not
    // stopped here.
    if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_MASTER_JOURNAL))
        return SQLITE_CANTOPEN;
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}

sqlite3_vfs g_unreadable;
QByteArray g_unreadableName; // "/" and the file name: the engine may name the folder by another path

int openRefusingOne(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // SQLite passes a null name for some temporary files. The leading slash keeps the match to
    // whole names: "/a.data" fits /tmp/x/a.data but not /tmp/x/ba.data; a file of that name in
    // another folder is refused too.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name && QByteArray(name).endsWith(g_unreadableName))
        return SQLITE_CANTOPEN;
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}

// Makes `shim` the engine's default: the default it replaces with `open` in place of its own.
void installShim(sqlite3_vfs &shim, const char *name, decltype(sqlite3_vfs::xOpen) open)
{
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's other methods and its szOsFile, the room SQLite allots for the
    // file object that the real xOpen fills in.
    shim = *g_real;
    shim.zName = name;
    shim.pNext = nullptr;
    shim.xOpen = open;
    sqlite3_vfs_register(&shim, 1);
}

void removeShim(sqlite3_vfs &shim)
{
    sqlite3_vfs_unregister(&shim);
    sqlite3_vfs_register(g_real, 1);
}

} // namespace

FailingStatement::FailingStatement(platform::db::Database &db, const QString &table, const QString &operation)
    : m_db(db)
    , m_trigger(QStringLiteral("fail_%1_%2").arg(operation.toLower(), table))
{
    // A temporary trigger belongs to this connection and is not stored in the database file. It
    // fires for each row, so an UPDATE or DELETE that matches no row still succeeds. ABORT undoes
    // the failing statement only and leaves an open transaction to the caller.
    m_db.exec(QStringLiteral("CREATE TEMP TRIGGER \"%1\" BEFORE %2 ON \"%3\" BEGIN SELECT RAISE(ABORT, 'refused "
                             "for the test'); END")
                  .arg(m_trigger, operation, table));
}

FailingStatement::~FailingStatement()
{
    m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.\"%1\"").arg(m_trigger));
}

UnwritableDatabaseFolder::UnwritableDatabaseFolder()
{
    // A connection keeps the VFS it was opened with, so the database must be opened after this.
    installShim(g_noJournals, "amendara-no-journals", openRefusingJournals);
}

UnwritableDatabaseFolder::~UnwritableDatabaseFolder()
{
    removeShim(g_noJournals);
}

UnreadableDatabase::UnreadableDatabase(const QString &path)
{
    // Set before the shim goes in, because openRefusingOne reads it on each main database open.
    g_unreadableName = QByteArray("/") + QFile::encodeName(QFileInfo(path).fileName());
    installShim(g_unreadable, "amendara-unreadable", openRefusingOne);
}

UnreadableDatabase::~UnreadableDatabase()
{
    removeShim(g_unreadable);
}

QByteArray runInChild(const std::function<QByteArray()> &work, uid_t uid, unsigned seconds)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<could not run>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(seconds);
        // Groups go before the user id: once root is given up, the process may no longer change
        // them.
        if (uid != uid_t(-1)
            && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(3);
        const QByteArray out = work();
        const bool written = ::write(fds[1], out.constData(), size_t(out.size())) == out.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    // Read to the end before waitpid: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return "<could not run>";
    // The alarm's signal ends up here, and so does any other that kills the child, such as a crash
    // in work.
    if (WIFSIGNALED(status))
        return "<stopped>";
    return WEXITSTATUS(status) == 0 ? out : QByteArray("<could not run>");
}

bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // FS_IOC_SETFLAGS replaces the whole set, so the flags just read are passed back with one
        // bit changed.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Unlike runInChild this sets no time limit, so work must end by itself.
QStringList runOnFullDisk(qint64 maxFileBytes, const std::function<void()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return { QStringLiteral("<child failed>") };
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the process
        const rlimit limit { rlim_t(maxFileBytes), rlim_t(maxFileBytes) };
        setrlimit(RLIMIT_FSIZE, &limit);
        platform::ui::testing::reset();
        platform::ui::testing::answerAllWith(platform::ui::Ok);
        work();
        QByteArray texts;
        for (const platform::ui::testing::Shown &box : platform::ui::testing::shown())
            texts += box.text.toUtf8() + '\0';
        const bool sent = write(fds[1], texts.constData(), size_t(texts.size())) == texts.size();
        // _exit skips destructors and exit handlers, so the child does not clean up what the
        // parent still uses, such as temporary folders.
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, n);
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return { QStringLiteral("<child failed>") };
    QStringList texts;
    // Each text was sent with a closing zero byte, so "A\0B\0" splits into A, B and an empty
    // piece, which is dropped, as is a box without text.
    for (const QByteArray &text : received.split('\0'))
        if (!text.isEmpty())
            texts << QString::fromUtf8(text);
    return texts;
}

} // namespace amendara::test
