#include "platform/db/database.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unordered_map>
#include <utility>

namespace platform::db {

Error::Error(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

bool isDamaged(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

QString inPlainWords(int rc, const QString &engineText)
{
    if (isDamaged(rc))
        return QStringLiteral("The statement database is damaged. Restore it from its backup or load the "
                              "consolidated file again.");
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The statement database is in use by another program. Close that program and try again.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full. Make room on it and try again.");
    case SQLITE_IOERR:
        return QStringLiteral("The disk could not be read or written. Check the disk and try again.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("The statement database cannot be written. Please assign full rights to its folder.");
    default:
        return engineText;
    }
}

namespace {

QString lastError(sqlite3 *db, int rc)
{
    if (db)
        return inPlainWords(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    return inPlainWords(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

[[noreturn]] void raise(sqlite3 *db, int rc, const QString &context = QString())
{
    QString msg = lastError(db, rc);
    if (!context.isEmpty())
        msg = context + QStringLiteral(": ") + msg;
    throw Error(rc, msg);
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3 *db, sqlite3_stmt *stmt)
    : m_db(db)
    , m_stmt(stmt)
    , m_texts(size_t(sqlite3_bind_parameter_count(stmt)) + 1)
{
}

Statement::Statement(Statement &&o) noexcept
    : m_db(o.m_db)
    , m_stmt(o.m_stmt)
    , m_steps(o.m_steps)
    , m_texts(std::move(o.m_texts))
{
    o.m_stmt = nullptr;
    o.m_db = nullptr;
}

Statement &Statement::operator=(Statement &&o) noexcept
{
    if (this != &o) {
        sqlite3_finalize(m_stmt);
        m_db = o.m_db;
        m_stmt = o.m_stmt;
        // A reader of this statement must not take the other query's rows for rows it has seen.
        m_steps = std::max(m_steps, o.m_steps) + 1;
        m_texts = std::move(o.m_texts);
        o.m_stmt = nullptr;
        o.m_db = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        raise(m_db, rc);
}

Statement &Statement::bind(int index, const QString &value)
{
    if (value.isNull())
        return bind(index, Null {});
    return bindText(index, value);
}

Statement &Statement::bindText(int index, QStringView value)
{
    // Nearly every value is ASCII: it is narrowed in one pass into the parameter's own buffer.
    if (index >= 1 && size_t(index) < m_texts.size() && !sqlite3_stmt_busy(m_stmt)) {
        std::string &text = m_texts[size_t(index)];
        text.resize(size_t(value.size()));
        const char16_t *in = value.utf16();
        char16_t seen = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            seen |= in[i];
            text[size_t(i)] = char(in[i]);
        }
        if (seen < 0x80) {
            check(sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_STATIC));
            return *this;
        }
    }
    const QByteArray utf8 = value.toUtf8();
    return bindUtf8(index, utf8.constData(), utf8.size());
}

Statement &Statement::bindUtf8(int index, const char *utf8, qsizetype size)
{
    if (index < 1 || size_t(index) >= m_texts.size() || sqlite3_stmt_busy(m_stmt)) {
        // Out of range, or a statement that runs and may not be bound: the engine says so, and the text it may
        // still read stays as it was.
        check(sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_TRANSIENT));
        return *this;
    }
    std::string &text = m_texts[size_t(index)];
    text.assign(utf8 ? utf8 : "", size_t(size));
    check(sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_STATIC));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, Currency value)
{
    return bind(index, value.raw());
}

Statement &Statement::bind(int index, const QDate &value)
{
    if (!value.isValid())
        return bind(index, Null {});
    int y = 0, m = 0, d = 0;
    value.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return bind(index, toIsoDate(value));
    // yyyy-MM-dd written straight into the bytes bound.
    char text[10] = { char('0' + y / 1000),
                      char('0' + y / 100 % 10),
                      char('0' + y / 10 % 10),
                      char('0' + y % 10),
                      '-',
                      char('0' + m / 10),
                      char('0' + m % 10),
                      '-',
                      char('0' + d / 10),
                      char('0' + d % 10) };
    return bindUtf8(index, text, qsizetype(std::size(text)));
}

Statement &Statement::bind(int index, const QDateTime &value)
{
    return value.isValid() ? bind(index, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : bind(index, Null {});
}

Statement &Statement::bind(int index, Null)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return bind(index, Null {});
    if (value.metaType() == QMetaType::fromType<Currency>())
        return bind(index, value.value<Currency>());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QDate:
        return bind(index, value.toDate());
    case QMetaType::QDateTime:
        return bind(index, value.toDateTime());
    default:
        return bind(index, value.toString());
    }
}

int Statement::indexOf(const char *name) const
{
    const int i = sqlite3_bind_parameter_index(m_stmt, name);
    if (i == 0)
        throw Error(SQLITE_RANGE, QStringLiteral("no parameter named %1").arg(QString::fromUtf8(name)));
    return i;
}

bool Statement::next()
{
    ++m_steps;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(m_db, rc);
}

int Statement::exec()
{
    while (next()) { }
    return sqlite3_changes(m_db);
}

void Statement::reset()
{
    ++m_steps;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::rewind()
{
    ++m_steps;
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

int Statement::columnIndex(const QString &name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Statement::need(const QString &col) const
{
    const int i = columnIndex(col);
    if (i < 0)
        throw Error(SQLITE_RANGE, QStringLiteral("no column named %1").arg(col));
    return i;
}

Statement::Type Statement::type(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Text;
    }
}

qsizetype Statement::bytes(int i) const
{
    return sqlite3_column_bytes(m_stmt, i);
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

QString Statement::text(int i) const
{
    if (isNull(i))
        return QString();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    const int n = sqlite3_column_bytes(m_stmt, i);
    return p ? QString::fromUtf8(p, n) : QString(QLatin1String(""));
}

const char *Statement::utf8(int i) const
{
    return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
}

qint64 Statement::int64(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::real(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

Currency Statement::currency(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return Currency();
    case SQLITE_INTEGER:
        return Currency::fromRaw(sqlite3_column_int64(m_stmt, i));
    default: {
        // A value stored as text or real by older code: read it exactly from its decimal text.
        bool ok = false;
        const Currency c = Currency::parse(text(i), &ok);
        return ok ? c : Currency();
    }
    }
}

QDate Statement::date(int i) const
{
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT)
        return isNull(i) ? QDate() : parseIsoDate(text(i));
    // A stored date is read from its bytes, with no text made for it: the form "yyyy-MM-dd" is all ASCII, and a
    // byte of a character beyond ASCII never matches a digit, a dash, a space or "T".
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    const int n = sqlite3_column_bytes(m_stmt, i);
    if (!p || n < 10 || p[4] != '-' || p[7] != '-' || (n > 10 && p[10] != ' ' && p[10] != 'T'))
        return {};
    int parts[3] = { 0, 0, 0 };
    for (int k = 0, part = 0; k < 10; ++k) {
        if (k == 4 || k == 7) {
            ++part;
            continue;
        }
        if (p[k] < '0' || p[k] > '9')
            return {};
        parts[part] = parts[part] * 10 + (p[k] - '0');
    }
    return QDate(parts[0], parts[1], parts[2]);
}

QDateTime Statement::dateTime(int i) const
{
    if (isNull(i))
        return {};
    const QString t = text(i);
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = parseIsoDate(t);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    default:
        return QVariant(text(i));
    }
}

namespace {
std::atomic<int> g_keyDerivations { 0 };

// The engine turns a password into the key of a file's pages by a deliberately slow derivation (PBKDF2 with
// HMAC-SHA1, 64000 rounds, a key of 32 bytes: its defaults) salted with the 16 bytes the file begins with. Every
// statement database is a copy of the template and shares its salt, and a load opens the database it builds twice
// (building, then in place), an import once more: the key is derived once per password and salt in the process,
// and each connection is keyed with the derived key and the salt (the engine's raw key, x'KEY SALT'), which the
// engine takes as it stands. A file the raw key does not open is keyed with the password as before.
constexpr int kSaltBytes = 16, kKeyBytes = 32, kKdfRounds = 64000;

struct DerivedKey
{
    QByteArray password;
    QByteArray salt;
    QByteArray raw; // empty: the raw key did not open a file of this salt; the password is given instead
};
std::mutex g_derivedLock;
std::vector<DerivedKey> g_derived;

QByteArray saltOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

// The raw key of `password` for a file of this salt, derived on the first call; empty when there is none to use.
QByteArray rawKey(const QByteArray &password, const QByteArray &salt)
{
    if (password.isEmpty() || salt.isEmpty())
        return QByteArray();
    const std::lock_guard<std::mutex> lock(g_derivedLock);
    for (const DerivedKey &known : g_derived) {
        if (known.password == password && known.salt == salt)
            return known.raw;
    }
    unsigned char key[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), kKdfRounds,
                               kKeyBytes, key)
        != 1)
        return QByteArray();
    ++g_keyDerivations;
    const QByteArray raw = "x'" + QByteArray(reinterpret_cast<const char *>(key), kKeyBytes).toHex().toUpper()
        + salt.toHex().toUpper() + "'";
    g_derived.push_back({ password, salt, raw });
    return raw;
}

// The raw key of `password` and `salt` did not open a file: from now on the password is given for that salt.
void rawKeyRefused(const QByteArray &password, const QByteArray &salt)
{
    const std::lock_guard<std::mutex> lock(g_derivedLock);
    for (DerivedKey &known : g_derived) {
        if (known.password == password && known.salt == salt)
            known.raw.clear();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Statements reused

struct ReusedStatement::Kept
{
    explicit Kept(Statement st)
        : statement(std::move(st))
    {
    }
    Statement statement;
    bool lent = false;
};

struct Database::Reusable
{
    std::unordered_map<QString, std::unique_ptr<ReusedStatement::Kept>> statements;
    // The statement of a text found before, by the text's storage: a text fixed in code comes back in the same
    // storage every time, and is found again without hashing and comparing a long text. The entry keeps its own
    // copy of the text, so that storage shared with it holds the same characters for as long as the entry lives.
    struct Known
    {
        QString text;
        ReusedStatement::Kept *kept;
    };
    std::unordered_map<const QChar *, Known> byStorage;
    static constexpr size_t MaxKnown = 512; // texts made afresh for each use would otherwise pile up here
};

ReusedStatement::ReusedStatement(Kept *kept, std::unique_ptr<Statement> own)
    : m_kept(kept)
    , m_own(std::move(own))
    , m_statement(kept ? &kept->statement : m_own.get())
{
    if (m_kept)
        m_kept->lent = true;
}

ReusedStatement::ReusedStatement(ReusedStatement &&other) noexcept
    : m_kept(std::exchange(other.m_kept, nullptr))
    , m_own(std::move(other.m_own))
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

ReusedStatement::~ReusedStatement()
{
    if (m_kept) {
        m_kept->statement.reset();
        m_kept->lent = false;
    }
}

ReusedStatement Database::reuse(const QString &sql)
{
    if (!m_reusable)
        m_reusable = std::make_unique<Reusable>();
    ReusedStatement::Kept *kept = nullptr;
    const auto known = m_reusable->byStorage.find(sql.constData());
    if (known != m_reusable->byStorage.end() && known->second.text.size() == sql.size()
        && (known->second.text.data_ptr().isSharedWith(sql.data_ptr()) || known->second.text == sql)) {
        kept = known->second.kept;
    } else {
        auto found = m_reusable->statements.find(sql);
        if (found == m_reusable->statements.end())
            found = m_reusable->statements.emplace(sql, std::make_unique<ReusedStatement::Kept>(prepare(sql))).first;
        kept = found->second.get();
        if (m_reusable->byStorage.size() >= Reusable::MaxKnown)
            m_reusable->byStorage.clear();
        // A text in storage of its own is shared; one over storage it does not own (a literal) is copied, and
        // compared whole when asked for again.
        const QString own = sql.capacity() > 0 ? sql : QString(sql.constData(), sql.size());
        m_reusable->byStorage.insert_or_assign(sql.constData(), Reusable::Known { own, kept });
    }
    if (kept->lent)
        return ReusedStatement(nullptr, std::make_unique<Statement>(prepare(sql)));
    return ReusedStatement(kept, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Database

Database::Database() = default;

Database::~Database()
{
    close();
}

Database::Database(Database &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_path(std::move(other.m_path))
    , m_key(std::move(other.m_key))
    , m_reusable(std::move(other.m_reusable))
{
    other.m_path.clear();
    other.m_key.clear();
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_key = std::move(other.m_key);
        m_reusable = std::move(other.m_reusable);
        other.m_path.clear();
        other.m_key.clear();
    }
    return *this;
}

int Database::keyDerivations()
{
    return g_keyDerivations.load();
}

void Database::open(const QString &path, const QString &key, bool create, int busyTimeoutMs)
{
    close();
    if (!create && !QFileInfo::exists(path))
        throw Error(SQLITE_CANTOPEN, QStringLiteral("The database file %1 does not exist").arg(path));
    // The engine's count of the memory it uses takes a lock on every allocation, and nothing here reads it. It can
    // only be turned off before the engine starts, which the first open does.
    static const int memoryCountOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(memoryCountOff)
    sqlite3 *db = nullptr;
    const QByteArray k = key.toUtf8();
    const QByteArray salt = k.isEmpty() ? QByteArray() : saltOf(path);
    const auto connect = [&](const QByteArray &given, bool derived) {
        // A connection serves one thread at a time (a load builds on a connection of its own): the engine's lock
        // around every call on it, which costs a sizeable share of a million-row load, is left out.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = lastError(db, rc);
            sqlite3_close(db);
            throw Error(rc, QStringLiteral("Cannot open %1: %2").arg(path, msg));
        }
        // Statement tables are read in long runs: 4 KB pages halve the decryption work of the 1 KB default.
        // Set as the process default so attached databases (the template) use it as well.
        sqlite3_exec(db, "PRAGMA cipher_default_page_size = 4096", nullptr, nullptr, nullptr);
        if (!given.isEmpty()) {
            if (!derived)
                ++g_keyDerivations;
            rc = sqlite3_key(db, given.constData(), int(given.size()));
            if (rc != SQLITE_OK) {
                sqlite3_close(db);
                throw Error(rc, QStringLiteral("Cannot key %1").arg(path));
            }
        }
        // Another program may hold the database locked for a while; the first read waits for it like every other.
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // The key is only checked on the first read: a wrong key (or a file that is no database) fails here.
        return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    };
    const QByteArray raw = rawKey(k, salt);
    int rc = connect(raw.isEmpty() ? k : raw, !raw.isEmpty());
    if (rc != SQLITE_OK && !raw.isEmpty() && !isBusy(rc)) {
        sqlite3_close(db);
        rawKeyRefused(k, salt);
        rc = connect(k, false);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        const QString name = QFileInfo(path).fileName();
        if (isBusy(rc))
            throw Error(SQLITE_BUSY,
                        QStringLiteral("The statement database %1 is in use by another program").arg(name));
        if ((rc & 0xff) == SQLITE_CORRUPT)
            throw Error(rc,
                        QStringLiteral("The statement database %1 is damaged. Restore it from its backup or load the "
                                       "consolidated file again.")
                            .arg(name));
        throw Error(rc,
                    QStringLiteral("The file %1 is not a statement database or its password does not match").arg(name));
    }
    // A file the process may not write is opened read-only without a word; a statement database is written.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw Error(SQLITE_READONLY, QStringLiteral("The file %1 cannot be written").arg(QFileInfo(path).fileName()));
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    m_db = db;
    m_path = path;
    m_key = k;
}

Database::Beside Database::beside() const
{
    Beside beside;
    beside.path = m_path;
    beside.key = m_key;
    return beside;
}

void Database::open(const Beside &beside, int busyTimeoutMs)
{
    open(beside.path, QString::fromUtf8(beside.key), false, busyTimeoutMs);
}

void Database::checkWritable()
{
    // A write that is rolled back: it needs the lock, the journal beside the file and the file itself.
    Transaction tx(*this);
    exec(QStringLiteral("PRAGMA user_version = ") + scalar(QStringLiteral("PRAGMA user_version")).toString());
}

void Database::close()
{
    // The statements kept for reuse go first: a connection closes only once its statements are finalised.
    m_reusable.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_path.clear();
        m_key.clear();
    }
}

void Database::exec(const QString &sql)
{
    if (!m_db)
        throw Error(SQLITE_MISUSE, QStringLiteral("No database is open"));
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? inPlainWords(rc, QString::fromUtf8(err)) : lastError(m_db, rc);
        sqlite3_free(err);
        throw Error(rc, msg);
    }
}

Statement Database::prepare(const QString &sql)
{
    if (!m_db)
        throw Error(SQLITE_MISUSE, QStringLiteral("No database is open"));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(m_db, rc);
    if (!stmt)
        throw Error(SQLITE_MISUSE, QStringLiteral("Empty statement"));
    return Statement(m_db, stmt);
}

void Database::attach(const QString &path, const QString &alias, const QString &key)
{
    if (!isPlainIdentifier(alias))
        throw Error(SQLITE_MISUSE, QStringLiteral("Bad database alias"));
    if (!QFileInfo::exists(path))
        throw Error(SQLITE_CANTOPEN, QStringLiteral("The database file %1 does not exist").arg(path));
    const QByteArray password = key.toUtf8();
    const QByteArray salt = password.isEmpty() ? QByteArray() : saltOf(path);
    // As with open(), the key derived once for the password and the file's salt; a wrong key shows only on the
    // first read.
    const auto attachWith = [&](const QByteArray &raw) {
        Statement st = prepare(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(alias));
        st.bind(1, QFileInfo(path).absoluteFilePath()).bind(2, raw.isEmpty() ? key : QString::fromLatin1(raw));
        if (raw.isEmpty() && !key.isEmpty())
            ++g_keyDerivations;
        st.exec();
        try {
            Statement probe = prepare(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(alias));
            probe.next();
            return true;
        } catch (const Error &) {
            try {
                detach(alias);
            } catch (const Error &) {
            }
            return false;
        }
    };
    const QByteArray raw = rawKey(password, salt);
    bool attached = attachWith(raw);
    if (!attached && !raw.isEmpty()) {
        rawKeyRefused(password, salt);
        attached = attachWith(QByteArray());
    }
    if (!attached)
        throw Error(SQLITE_NOTADB,
                    QStringLiteral("The file %1 is not a statement database or its password "
                                   "does not match")
                        .arg(QFileInfo(path).fileName()));
}

void Database::detach(const QString &alias)
{
    if (!isPlainIdentifier(alias))
        throw Error(SQLITE_MISUSE, QStringLiteral("Bad database alias"));
    exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
}

bool Database::tableExists(const QString &table, const QString &schema)
{
    if (!isPlainIdentifier(schema))
        throw Error(SQLITE_MISUSE, QStringLiteral("Bad schema name"));
    Statement st = prepare(
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE")
            .arg(schema));
    st.bind(1, table);
    return st.next();
}

QStringList Database::columns(const QString &table, const QString &schema)
{
    if (!isPlainIdentifier(schema))
        throw Error(SQLITE_MISUSE, QStringLiteral("Bad schema name"));
    Statement st = prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteIdentifier(table)));
    QStringList out;
    while (st.next())
        out << st.text(1);
    return out;
}

bool Database::columnExists(const QString &table, const QString &column, const QString &schema)
{
    const QStringList cols = columns(table, schema);
    for (const QString &c : cols)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::tables(const QString &schema)
{
    if (!isPlainIdentifier(schema))
        throw Error(SQLITE_MISUSE, QStringLiteral("Bad schema name"));
    Statement st
        = prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                 "ORDER BY rowid")
                      .arg(schema));
    QStringList out;
    while (st.next())
        out << st.text(0);
    return out;
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void Database::rekey(const QString &key)
{
    const QByteArray k = key.toUtf8();
    if (!k.isEmpty())
        ++g_keyDerivations;
    const int rc = sqlite3_rekey(m_db, k.constData(), int(k.size()));
    if (rc != SQLITE_OK)
        raise(m_db, rc, QStringLiteral("Cannot change the database key"));
    m_key = k;
}

// ---------------------------------------------------------------------------------------------------------------
// Transaction

// The statements of a transaction are run as often as the changes they frame: each is prepared once.
Transaction::Transaction(Database &db)
    : m_db(db)
    , m_nested(db.inTransaction())
{
    m_db.reuse(m_nested ? QStringLiteral("SAVEPOINT nested_change") : QStringLiteral("BEGIN IMMEDIATE"))->exec();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            if (m_nested) {
                m_db.reuse(QStringLiteral("ROLLBACK TO nested_change"))->exec();
                m_db.reuse(QStringLiteral("RELEASE nested_change"))->exec();
            } else {
                m_db.reuse(QStringLiteral("ROLLBACK"))->exec();
            }
        } catch (const Error &) {
            // The engine may already have rolled back (for example after a full disk); nothing is left to undo.
        }
    }
}

void Transaction::commit()
{
    m_db.reuse(m_nested ? QStringLiteral("RELEASE nested_change") : QStringLiteral("COMMIT"))->exec();
    m_done = true;
}

} // namespace platform::db
