/*
 * Hooks SQLite's statement trace on connections, asks the engine for the plan of each new query
 * text as it starts, and picks out the plan steps that repeat a large read. The trace callback
 * fills one global record, which the QueryPlans object creates and deletes, so only one such
 * object may live at a time. The analysis works on the stored plan lines alone and needs no
 * database.
 */
#include "queryplans.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace amendara::test {

namespace {

// `queries` keeps the order in which the texts were first run and `seen` drops repeats; the mutex
// guards both.
struct Recorded
{
    QList<PlannedQuery> queries;
    QSet<QString> seen;
    QMutex mutex; // a load runs its queries on a thread of its own
};

Recorded *g_recorded = nullptr;
thread_local bool t_explaining = false; // the plan's own statement runs through the trace too

bool isQuery(const QString &sql)
{
    static const QRegularExpression query(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query.match(sql).hasMatch();
}

// Called by SQLite as a statement starts. The text is taken with its parameters unbound, so one
// statement run with a thousand different values is explained and stored once.
int traced(unsigned, void *, void *statement, void *)
{
    if (!g_recorded || t_explaining)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    const QString sql = QString::fromUtf8(sqlite3_sql(stmt));
    QMutexLocker lock(&g_recorded->mutex);
    if (!isQuery(sql) || g_recorded->seen.contains(sql))
        return 0;
    g_recorded->seen.insert(sql);
    PlannedQuery query { sql, {} };
    // Set before the prepare and the steps below: they run on this same thread with the mutex
    // held, and a nested call that got past the first check would wait for that mutex for ever.
    t_explaining = true;
    sqlite3_stmt *explain = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(sqlite3_db_handle(stmt), text.constData(), int(text.size()), &explain, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(explain) == SQLITE_ROW) {
            query.plan << QStringLiteral("%1|%2|%3|%4")
                              .arg(sqlite3_column_int(explain, 0))
                              .arg(sqlite3_column_int(explain, 1))
                              .arg(sqlite3_column_int(explain, 2))
                              .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(explain, 3))));
        }
    } else {
        // A failed prepare still leaves an entry, whose one line has no "|" fields; quadraticSteps
        // reports it as a step, so an unexplained query does not pass unnoticed.
        query.plan << QStringLiteral("no plan: ") + QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
    sqlite3_finalize(explain);
    t_explaining = false;
    g_recorded->queries << query;
    return 0;
}

void watchConnection(sqlite3 *db)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, nullptr);
}

// SQLite calls this for each new connection while it is registered; SQLITE_OK lets the open go on.
int onOpen(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    watchConnection(db);
    return SQLITE_OK;
}

using Extension = void (*)();

// Columns that hold a few distinct values over the whole table: an index range of one of them is a large
// share of the table.
bool fewValues(const QString &column)
{
    static const QSet<QString> marks { QStringLiteral("Mode"),       QStringLiteral("UpdMode"),
                                       QStringLiteral("zEzaMode"),   QStringLiteral("SplSection"),
                                       QStringLiteral("IsPanValid"), QStringLiteral("PartyRef"),
                                       QStringLiteral("NewPan") };
    return marks.contains(column);
}

// "SEARCH TABLE RTran USING INDEX RTran_Mode (Mode=? AND SplSection>?)": true when every column searched
// holds few values.
bool searchesMarksOnly(const QString &detail)
{
    const qsizetype open = detail.lastIndexOf(u'(');
    if (open < 0 || !detail.endsWith(u')'))
        return false;
    // The length leaves out both brackets: "(Mode=? AND SplSection>?)" gives "Mode=?" and
    // "SplSection>?", both marks, so true. One column outside the set makes the whole search
    // selective and the answer false.
    const QStringList terms = detail.mid(open + 1, detail.size() - open - 2).split(QStringLiteral(" AND "));
    for (const QString &term : terms) {
        const qsizetype end = term.indexOf(QRegularExpression(QStringLiteral("[=<>]")));
        if (end <= 0 || !fewValues(term.left(end).trimmed()))
            return false;
    }
    return true;
}

// The tables of a statement that hold a row per challan or fewer: a few hundred rows against the deductee and
// salary tables' million, read in full inside a loop over one another at no real cost.
bool smallTable(const QString &detail)
{
    static const QRegularExpression table(QStringLiteral("^(SCAN|SEARCH) TABLE (\\w+)"));
    static const QSet<QString> small { QStringLiteral("Challan"),     QStringLiteral("RChallan"),
                                       QStringLiteral("Parameter"),   QStringLiteral("RParameter"),
                                       QStringLiteral("VersionInfo"), QStringLiteral("NumberingFloor") };
    // A line that does not match, such as a scan of a subquery, captures an empty name, which is
    // not in the set, so it counts as large.
    return small.contains(table.match(detail).captured(2));
}

} // namespace

QueryPlans::QueryPlans()
{
    // The record must exist before the hook is registered, since the callback ignores statements
    // while there is none.
    g_recorded = new Recorded;
    sqlite3_auto_extension(reinterpret_cast<Extension>(onOpen));
}

QueryPlans::~QueryPlans()
{
    // Connections already watched keep their trace after this; with the pointer null, the callback
    // returns at once for them.
    sqlite3_cancel_auto_extension(reinterpret_cast<Extension>(onOpen));
    delete g_recorded;
    g_recorded = nullptr;
}

void QueryPlans::watch(platform::db::Database &db)
{
    watchConnection(db.handle());
}

QList<PlannedQuery> QueryPlans::queries() const
{
    QMutexLocker lock(&g_recorded->mutex);
    return g_recorded->queries;
}

QString QueryPlans::planOf(const QString &fragment) const
{
    QStringList plans;
    for (const PlannedQuery &q : queries()) {
        if (q.sql.contains(fragment))
            plans << q.plan.join(u'\n');
    }
    return plans.join(u'\n');
}

QStringList QueryPlans::quadraticSteps() const
{
    QStringList steps;
    // Qualified, because the member of the same name hides the free function here.
    for (const PlannedQuery &q : queries())
        steps << amendara::test::quadraticSteps(q);
    return steps;
}

QStringList quadraticSteps(const PlannedQuery &query)
{
    struct Line
    {
        int select, loop;
        QString detail;
    };
    QList<Line> lines;
    for (const QString &text : query.plan) {
        const QStringList parts = text.split(u'|');
        if (parts.size() < 4)
            return { text + QStringLiteral(" in ") + query.sql };
        // The detail may itself contain "|", so the fields from the fourth on are joined again.
        lines << Line { parts[0].toInt(), parts[1].toInt(), parts.mid(3).join(u'|') };
    }
    // A subquery runs once per row when it is correlated, or when the query that runs it does.
    static const QRegularExpression executes(QStringLiteral("^EXECUTE (CORRELATED )?\\w+ SUBQUERY (\\d+)"));
    QSet<int> perRow;
    // Repeats until a pass adds nothing, since a nested subquery may be listed before the one that
    // runs it. If select 1 runs subquery 2 as correlated and select 2 runs subquery 3 plainly, 2
    // is added first and 3 follows through it, in the same pass or the next.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Line &line : std::as_const(lines)) {
            const QRegularExpressionMatch m = executes.match(line.detail);
            if (!m.hasMatch())
                continue;
            const int inner = m.captured(2).toInt();
            if (!perRow.contains(inner) && (!m.captured(1).isEmpty() || perRow.contains(line.select))) {
                perRow.insert(inner);
                grew = true;
            }
        }
    }
    QStringList steps;
    for (const Line &line : std::as_const(lines)) {
        // Loop 0 is the outermost and is read once, so "0|0|0|SCAN TABLE RTran" passes, while
        // "0|1|1|SCAN TABLE RTran" is reported; a loop 0 inside a per-row subquery is reported
        // too.
        const bool inLoop = line.loop > 0 || perRow.contains(line.select);
        const bool scan = line.detail.startsWith(QLatin1String("SCAN "));
        const bool markSearch = line.detail.startsWith(QLatin1String("SEARCH ")) && searchesMarksOnly(line.detail);
        if (inLoop && (scan || markSearch) && !smallTable(line.detail))
            steps << line.detail + QStringLiteral(" in ") + query.sql;
    }
    return steps;
}

} // namespace amendara::test
