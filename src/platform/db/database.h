#pragma once
// A small RAII wrapper over SQLCipher: keyed databases, prepared statements with bound values, transactions.
// Every value from outside goes through bind(); table and column names are fixed in code.

#include "platform/text.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

// What the user reads for a failure of the disk or of the database file itself: plain words rather than the
// engine's terse text (`rc` is the engine's result code). Other failures (a statement the program got wrong)
// keep the engine's text.
QString inPlainWords(int rc, const QString &engineText);
// True when the engine's result code `rc` says the database file itself is damaged (or is no database).
bool isDamaged(int rc);
// True when `rc` says another connection holds the database locked.
bool isBusy(int rc);

class Error : public std::runtime_error
{
public:
    Error(int code, const QString &message);
    int code() const { return m_code; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_code;
};

struct Null
{
};

class Statement
{
public:
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Parameters are numbered from 1 (sqlite's ?1, ?2 ... or plain ?). Named ones (":name") by name.
    Statement &bind(int index, const QString &value); // a null QString binds NULL
    Statement &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, Currency value); // stored as INTEGER ten-thousandths
    Statement &bind(int index, const QDate &value); // ISO text; NULL when invalid
    Statement &bind(int index, const QDateTime &value); // "yyyy-MM-dd HH:mm:ss"; NULL when invalid
    Statement &bind(int index, Null);
    Statement &bind(int index, const QVariant &value); // by the variant's type; invalid/null -> NULL
    // Text given as a view (never NULL: an empty view binds the empty text), or as UTF-8 bytes. The value is
    // copied; the caller's text may change once the call returns.
    Statement &bindText(int index, QStringView value);
    Statement &bindUtf8(int index, const char *utf8, qsizetype size);
    template<typename T> Statement &bind(const char *name, const T &value) { return bind(indexOf(name), value); }
    int indexOf(const char *name) const; // throws when the statement has no such parameter

    // Binds all values in order, then runs to completion (for INSERT/UPDATE/DELETE). Returns changed rows.
    template<typename... Ts> int run(const Ts &...values)
    {
        reset();
        int i = 1;
        (bind(i++, values), ...);
        return exec();
    }

    bool next(); // steps; true while a row is available
    // Changes with every step and reset: what a reader took from the current row stays good while it is the same.
    quint64 stepCount() const { return m_steps; }
    int exec(); // steps to the end; returns sqlite3_changes
    void reset(); // ready to run again; bindings are cleared
    // Ready to run again with the values bound so far, for a loop that binds every parameter on every run:
    // each value's storage is then reused rather than freed and allocated again.
    void rewind();

    int columnCount() const;
    QString columnName(int i) const;
    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent

    // The storage class of the value in column i of the current row.
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type(int i) const;
    bool isNull(int i) const;
    // The length in bytes of a text or blob value (of the text of a number).
    qsizetype bytes(int i) const;
    QString text(int i) const; // NULL -> null QString
    // The UTF-8 bytes of the text of column i (bytes(i) of them), read in place: good until the statement steps on.
    const char *utf8(int i) const;
    qint64 int64(int i) const; // NULL -> 0
    double real(int i) const;
    Currency currency(int i) const; // INTEGER ten-thousandths; NULL -> 0
    QDate date(int i) const; // ISO text; NULL or bad -> invalid
    QDateTime dateTime(int i) const;
    QVariant value(int i) const; // NULL -> null QVariant

    // By column name (case-insensitive); a missing column throws.
    bool isNull(const QString &col) const { return isNull(need(col)); }
    QString text(const QString &col) const { return text(need(col)); }
    qint64 int64(const QString &col) const { return int64(need(col)); }
    double real(const QString &col) const { return real(need(col)); }
    Currency currency(const QString &col) const { return currency(need(col)); }
    QDate date(const QString &col) const { return date(need(col)); }
    QDateTime dateTime(const QString &col) const { return dateTime(need(col)); }
    QVariant value(const QString &col) const { return value(need(col)); }

private:
    friend class Database;
    Statement(sqlite3 *db, sqlite3_stmt *stmt);
    int need(const QString &col) const;
    void check(int rc) const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 m_steps = 0;
    // The text bound to each parameter, kept here until it is bound again: the engine reads it in place, and a
    // loop that binds a million rows allocates nothing for them. Sized once; a string never moves.
    std::vector<std::string> m_texts;
};

class Database;

// A statement of the connection's own set (Database::reuse), lent for one use: reset, its values cleared, when the
// loan ends, so that it never stays open between uses.
class ReusedStatement
{
public:
    ReusedStatement(ReusedStatement &&other) noexcept;
    ReusedStatement(const ReusedStatement &) = delete;
    ReusedStatement &operator=(const ReusedStatement &) = delete;
    ReusedStatement &operator=(ReusedStatement &&) = delete;
    ~ReusedStatement();

    Statement &operator*() { return *m_statement; }
    Statement *operator->() { return m_statement; }

private:
    friend class Database;
    struct Kept;
    ReusedStatement(Kept *kept, std::unique_ptr<Statement> own);
    Kept *m_kept = nullptr; // the connection's statement, lent
    std::unique_ptr<Statement> m_own; // a statement of its own, when the connection's was lent already
    Statement *m_statement = nullptr;
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    // The open connection passes to the new owner (statements prepared on it stay valid); a connection the
    // target had open is closed.
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;

    // Opens (creating when `create`) a database keyed with `key`. Throws Error when the file is missing
    // (and create is false), when the key does not open it ("file is not a database"), with SQLITE_BUSY when
    // another connection holds it locked for longer than `busyTimeoutMs` (which every later statement waits
    // as well), and with SQLITE_READONLY when the file cannot be written.
    void open(const QString &path, const QString &key, bool create = false, int busyTimeoutMs = 5000);
    // What another connection to the database open here needs (its file and key), taken on this connection's
    // thread and opened on another: a long read beside this connection's work.
    class Beside
    {
        friend class Database;
        QString path;
        QByteArray key;
    };
    Beside beside() const;
    void open(const Beside &beside, int busyTimeoutMs = 5000);
    // Throws Error when the database cannot be written (a folder without rights for the journal, a full disk):
    // makes a change and rolls it back. No transaction may be open.
    void checkWritable();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // One or more statements with no values. Throws Error.
    void exec(const QString &sql);
    Statement prepare(const QString &sql);
    // The statement of this text, prepared on the connection once and lent for each use after (a statement asked
    // for again while it is lent, a query still being read, is prepared anew for that use): for the statements a
    // connection runs again and again, whose preparing would cost more than running them. Closing the connection
    // finalises them (every loan must have ended). Its text must be fixed in code (values bound), as the set keeps
    // every text asked for.
    ReusedStatement reuse(const QString &sql);
    // Shorthand for a one-value query; a null QVariant when there is no row.
    template<typename... Ts> QVariant scalar(const QString &sql, const Ts &...values)
    {
        Statement st = prepare(sql);
        int i = 1;
        (st.bind(i++, values), ...);
        return st.next() ? st.value(0) : QVariant();
    }

    // ATTACH DATABASE ? AS alias KEY ?. The alias must be a plain identifier.
    void attach(const QString &path, const QString &alias, const QString &key);
    void detach(const QString &alias);

    bool tableExists(const QString &table, const QString &schema = QStringLiteral("main"));
    bool columnExists(const QString &table, const QString &column, const QString &schema = QStringLiteral("main"));
    QStringList columns(const QString &table, const QString &schema = QStringLiteral("main"));
    QStringList tables(const QString &schema = QStringLiteral("main"));

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3 *handle() const { return m_db; }

    // Changes the key of the open database (used when building the template).
    void rekey(const QString &key);

    // How many times this process has handed the engine a key to derive (an open, an attach or a rekey with a
    // key): each costs a deliberately slow derivation, so tests count them.
    static int keyDerivations();

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    QByteArray m_key;
    struct Reusable;
    std::unique_ptr<Reusable> m_reusable; // the statements reuse() prepared, by text
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() ran (also when unwinding).
// Inside a transaction already open it is a savepoint of that transaction: its commit keeps its work for the
// outer transaction to commit or roll back, its rollback undoes only its own work. So a change made of
// smaller changes that each take a Transaction is still one transaction.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_nested = false;
    bool m_done = false;
};

} // namespace platform::db
