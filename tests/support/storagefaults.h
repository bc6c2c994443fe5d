#pragma once
// Storage faults for tests that cannot make them for real (a test may run as root, which any folder lets
// write).

#include "platform/db/database.h"

#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace amendara::test {

// While it lives, every `operation` ("INSERT", "UPDATE" or "DELETE") on `table` of `db` fails as a statement
// the engine refuses, so a change that has already written other rows must roll them back.
class FailingStatement
{
public:
    FailingStatement(platform::db::Database &db, const QString &table, const QString &operation);
    ~FailingStatement();
    FailingStatement(const FailingStatement &) = delete;
    FailingStatement &operator=(const FailingStatement &) = delete;

private:
    platform::db::Database &m_db;
    QString m_trigger;
};

// While it lives, the database engine cannot create a journal beside a database, as in a program folder the
// process may not write: every write to a database fails, reads work.
class UnwritableDatabaseFolder
{
public:
    UnwritableDatabaseFolder();
    ~UnwritableDatabaseFolder();
    UnwritableDatabaseFolder(const UnwritableDatabaseFolder &) = delete;
    UnwritableDatabaseFolder &operator=(const UnwritableDatabaseFolder &) = delete;
};

// While it lives, the database engine cannot open the database at `path`, as a file the process may not read;
// its bytes stay readable to plain file reads.
class UnreadableDatabase
{
public:
    explicit UnreadableDatabase(const QString &path);
    ~UnreadableDatabase();
    UnreadableDatabase(const UnreadableDatabase &) = delete;
    UnreadableDatabase &operator=(const UnreadableDatabase &) = delete;
};

// Sets or clears the immutable flag of the file at `path` (chattr +i): nobody, its owner and root included, may
// then change, rename or replace it, nor change its rights. False where the account or the file system does not
// allow it.
bool setImmutable(const QString &path, bool immutable);

// An account of no rights of its own, to try what a user who is not root meets.
constexpr uid_t NobodyUid = 65534;

// Runs `work` in a child process, as the account `uid` unless it is -1 (which needs root), and ends it after
// `seconds`: what it gave back, "<stopped>" when it had not ended by then (it waited for ever), "<could not run>"
// when it could not run so. The child's changes to files stay; its changes to memory do not come back.
QByteArray runInChild(const std::function<QByteArray()> &work, uid_t uid = uid_t(-1), unsigned seconds = 10);

// Runs `work` in a child process whose files may grow no larger than `maxFileBytes`, as on a full disk, with
// every message box answered OK. Returns the texts of the boxes the child showed, or "<child failed>".
// The child's changes to files stay; its changes to memory do not come back.
QStringList runOnFullDisk(qint64 maxFileBytes, const std::function<void()> &work);

} // namespace amendara::test
