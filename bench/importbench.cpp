// Workbook import benchmark: a realistic Form 26Q statement (tdsgen --realistic) loaded as the program loads it,
// and for each ROWS given a workbook of that many corrections of it (most a corrected row under another name, one
// in forty a deleted row followed by a deductee added with its values; every row gives its section code, which
// an added deductee of a statement from 2013-14 must), imported as the deductee screen imports it: the workbook
// read, every row bound, checked as the screen's Save checks it and stored by the deductee edit service, in one
// transaction off the calling thread.
//
// Beside it, in the same run, each on a copy of the same statement:
//   - the lean floor (leanimport.c): the same changes in plain C, each statement prepared once, one transaction,
//     the values those the import stored (read from its result beforehand); the floor's result is checked to hold
//     the same rows as the import's. "ratio: R" is the import over it.
//   - the edit-service floor: the same changes made by the deductee edit service alone (their records made
//     beforehand) in one transaction; "ratio (edit service): R" is the import over it.
// Each round prints its times with the load average; the best of ROUNDS of each counts. The import's peak memory
// is measured from its start: the peak resident size reached during it, beside what the process held before it
// began (the program, the benchmark's own rows and records), so that the benchmark's own copies count apart.
//
//   importbench STATEMENT.tds [--rounds ROUNDS=3] [ROWS...=20000 100000]
//
// Under valgrind --tool=callgrind --instr-atstart=no each measured part (the import, the floors) is counted
// alone and dumped under its name, so that instruction counts can be compared where wall time is too noisy.

#include "benchstatement.h"
#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/deducteeimport.h"
#include "import/importrun.h"
#include "main/statementstore.h"
#include "workbook/workbook.h"
#include "workbook/workbookwriter.h"

#include "leanimport.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

using namespace amendara;
using platform::Currency;

namespace {

struct SheetRow
{
    enum Kind { Modify, Delete, Add } kind = Modify;
    qint64 tranRowId = 0;
    QString period;
    qint64 serial = 0;
    QString panRef, pan, name, section, reason;
    QDate paid, deducted;
    Currency amount, tds, surcharge, cess, deposit;
    double rate = 0;
};

// The rows of the workbook, from the statement's submitted rows in table order (names in no order): a row
// reported in Form 26A is only corrected.
QList<SheetRow> chooseRows(platform::db::Database &db, int count)
{
    QList<SheetRow> rows;
    platform::db::Statement st = db.prepare(QStringLiteral(
        "SELECT rowid, Period, DDSrNo, PanRef, Pan, PartyName, DocDt, DedDt, DocAmt, GrossAmt, SurAmt, EduCess,"
        " TaxAllot, TdsRate, SplSection, UpdMode, Section FROM Tran ORDER BY rowid"));
    QStringList names;
    while (rows.size() < count && st.next()) {
        SheetRow r;
        r.tranRowId = st.int64(0);
        r.period = st.text(1);
        r.serial = st.int64(2);
        r.panRef = st.text(3);
        r.pan = st.text(4);
        r.name = st.text(5);
        r.paid = st.date(6);
        r.deducted = st.date(7);
        r.amount = st.currency(8);
        r.tds = st.currency(9);
        r.surcharge = st.currency(10);
        r.cess = st.currency(11);
        r.deposit = st.currency(12);
        r.rate = st.real(13);
        r.reason = st.text(14);
        const bool reported = st.text(15) == QLatin1String("F");
        r.section = st.text(16);
        names << r.name;
        if (!reported && rows.size() % 40 == 39 && rows.size() + 2 <= count) {
            r.kind = SheetRow::Delete;
            rows << r;
            r.kind = SheetRow::Add;
            rows << r;
        } else {
            // Corrected under the name of a row read earlier.
            r.name = names.at(qsizetype(quint64(r.tranRowId) * 7919 % quint64(names.size())));
            rows << r;
        }
    }
    return rows;
}

bool writeWorkbook(const QString &path, const QList<SheetRow> &rows)
{
    workbook::WorkbookWriter out(path);
    if (!out.begin())
        return false;
    const int sheet = out.addSheet(QStringLiteral("Deductee"));
    out.writeText(sheet, 1, 1, QStringLiteral("Action"));
    int line = 1;
    for (const SheetRow &r : rows) {
        ++line;
        const char *kinds[] = { "Modify", "Delete", "Add" };
        out.writeText(sheet, line, 1, QString::fromLatin1(kinds[r.kind]));
        out.writeNumber(sheet, line, 2, double(r.serial));
        out.writeText(sheet, line, 3, r.period, workbook::CellStyle::Identifier);
        out.writeText(sheet, line, 4, r.panRef, workbook::CellStyle::Identifier);
        out.writeText(sheet, line, 7, r.pan, workbook::CellStyle::Identifier);
        out.writeText(sheet, line, 8, r.name);
        out.writeText(sheet, line, 9, r.section, workbook::CellStyle::Identifier);
        out.writeText(sheet, line, 10, r.paid.toString(QStringLiteral("dd/MM/yyyy")));
        out.writeDate(sheet, line, 17, r.deducted);
        const auto amount = [&](int column, Currency value) {
            out.writeNumber(sheet, line, column, double(value.raw()) / double(Currency::Scale));
        };
        amount(11, r.amount);
        amount(12, r.tds);
        amount(13, r.surcharge);
        amount(14, r.cess);
        amount(16, r.deposit);
        out.writeNumber(sheet, line, 18, r.rate);
        out.writeText(sheet, line, 19, r.reason);
    }
    return out.finish();
}

// The record of a row as the import stores it.
CorrectionRecord recordOf(const SheetRow &r)
{
    CorrectionRecord c(fields::Table::Deductee);
    const auto set = [&c](const char *key, const QVariant &value) { c.setCorrected(QLatin1StringView(key), value); };
    set("PanRef", r.panRef.toUpper());
    set("Pan", r.pan);
    set("PartyName", r.name);
    set("Section", r.section);
    set("DocDt", r.paid);
    set("DedDt", r.deducted);
    set("DocAmt", QVariant::fromValue(r.amount));
    set("GrossAmt", QVariant::fromValue(r.tds));
    set("SurAmt", QVariant::fromValue(r.surcharge));
    set("EduCess", QVariant::fromValue(r.cess));
    set("TdsAmt", QVariant::fromValue(r.tds + r.surcharge + r.cess));
    set("TaxAllot", QVariant::fromValue(r.deposit));
    set("TdsRate", r.rate);
    set("SplSection", r.reason);
    set("PaidCr", QStringLiteral("N"));
    if (r.kind == SheetRow::Add)
        set("Status", 2);
    return c;
}

// With IMPORTBENCH_PROFILE set, the time each statement text takes in the edit-service floor, the longest printed.
QHash<QString, QPair<double, qint64>> g_profile;

int profiled(unsigned, void *, void *statement, void *nanoseconds)
{
    auto &entry = g_profile[QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)))];
    entry.first += double(*static_cast<sqlite3_int64 *>(nanoseconds)) / 1e6;
    ++entry.second;
    return 0;
}

void printProfile()
{
    QList<QPair<double, QString>> spent;
    for (auto it = g_profile.cbegin(); it != g_profile.cend(); ++it)
        spent.append({ it->first, QStringLiteral("%1 x %2").arg(it->second).arg(it.key().left(160)) });
    std::sort(spent.begin(), spent.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < spent.size() && i < 8; ++i)
        std::printf("  %9.1f ms  %s\n", spent[i].first, qPrintable(spent[i].second));
    g_profile.clear();
}

// A part of the run measured alone: timed, and under callgrind counted alone and dumped under `name`.
template<typename Work> double measured(const char *name, Work work)
{
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    CALLGRIND_DUMP_STATS_AT(name);
    CALLGRIND_STOP_INSTRUMENTATION;
    Q_UNUSED(name)
    return seconds;
}

// The edit-service floor: the same changes by the edit service alone, in one transaction.
double timeEditFloor(const QString &path, const QList<SheetRow> &rows)
{
    QList<CorrectionRecord> records;
    for (const SheetRow &r : rows)
        records << recordOf(r);
    platform::db::Database db;
    db.open(path, platform::ProgramFolder::databasePassword());
    StatementStore store(db, StatementKind::fromSettings());
    if (qEnvironmentVariableIsSet("IMPORTBENCH_PROFILE"))
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, profiled, nullptr);
    const double seconds = measured("edit-service floor", [&] {
        platform::db::Transaction transaction(db);
        deductee::DeducteeEdit edit(store);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SheetRow &r = rows[i];
            if (r.kind == SheetRow::Modify)
                edit.modify(r.tranRowId, records[i]);
            else if (r.kind == SheetRow::Delete)
                edit.remove(r.tranRowId);
            else
                edit.add(r.period, edit.nextSerial(r.period, gConsolidatedFile), records[i]);
        }
        transaction.commit();
    });
    if (qEnvironmentVariableIsSet("IMPORTBENCH_PROFILE"))
        printProfile();
    return seconds;
}

// The changes of the lean floor: for each sheet row the values the import stored in its revised row, the columns
// of each kind those that any of its rows holds a value in (the keys and the mark apart).
class LeanChanges
{
public:
    // From `imported`, the statement as the import left it; `firstNewTran` the first rowid of Tran that the
    // import added (its stub rows, in the order of the additions).
    bool read(const QString &imported, qint64 firstNewTran, const QList<SheetRow> &rows)
    {
        platform::db::Database db;
        db.open(imported, platform::ProgramFolder::databasePassword());
        sqlite3 *h = db.handle();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "SELECT * FROM RTran ORDER BY rowid", -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        int period = -1, serial = -1, mode = -1;
        QStringList names;
        for (int c = 0; c < columns; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(st, c));
            if (names.last() == QLatin1String("Period"))
                period = c;
            else if (names.last() == QLatin1String("DDSrNo"))
                serial = c;
            else if (names.last() == QLatin1String("Mode"))
                mode = c;
        }
        static const QStringList keys { QStringLiteral("Glcd"), QStringLiteral("Period"), QStringLiteral("DocNo"),
                                        QStringLiteral("DDSrNo"), QStringLiteral("Mode") };
        QHash<QString, std::vector<sqlite3_value *>> stored; // by "period/serial"
        bool used[3][64] = {};
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<sqlite3_value *> values;
            for (int c = 0; c < columns; ++c)
                values.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
            const int kind = QByteArray("UDA").indexOf(reinterpret_cast<const char *>(sqlite3_column_text(st, mode)));
            for (int c = 0; c < columns && kind >= 0; ++c)
                used[kind][c]
                    = used[kind][c] || (sqlite3_column_type(st, c) != SQLITE_NULL && !keys.contains(names[c]));
            const QString at = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, period))) + u'/'
                + QString::number(sqlite3_column_int64(st, serial));
            stored.insert(at, values);
        }
        sqlite3_finalize(st);
        for (int kind = 0; kind < 3; ++kind) {
            for (int c = 0; c < columns; ++c) {
                if (used[kind][c]) {
                    m_names[kind].push_back(names[c].toUtf8());
                    m_index[kind].push_back(c);
                }
            }
        }
        // The stub rows of the additions, in order.
        QStringList added;
        sqlite3_prepare_v2(h, "SELECT Period, DDSrNo FROM Tran WHERE rowid >= ? ORDER BY rowid", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, firstNewTran);
        while (sqlite3_step(st) == SQLITE_ROW)
            added << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + u'/'
                    + QString::number(sqlite3_column_int64(st, 1));
        sqlite3_finalize(st);

        qsizetype additions = 0;
        for (const SheetRow &r : rows) {
            const LeanKind kind = r.kind == SheetRow::Modify ? LeanModify
                : r.kind == SheetRow::Delete                 ? LeanDelete
                                                             : LeanAdd;
            const QString at = kind == LeanAdd ? added.value(additions++) : r.period + u'/' + QString::number(r.serial);
            const auto found = stored.constFind(at);
            if (found == stored.cend()) {
                std::fprintf(stderr, "the import stored no revised row of %s\n", qPrintable(at));
                return false;
            }
            m_periods.push_back(r.period.toUtf8());
            std::vector<sqlite3_value *> values;
            for (int c : m_index[kind])
                values.push_back((*found)[size_t(c)]);
            m_values.push_back(std::move(values));
            m_changes.push_back({ kind, nullptr, r.serial, nullptr });
        }
        for (size_t i = 0; i < m_changes.size(); ++i) {
            m_changes[i].period = m_periods[i].constData();
            m_changes[i].values = m_values[i].data();
        }
        for (auto &values : stored)
            m_owned.insert(m_owned.end(), values.begin(), values.end());
        return true;
    }

    ~LeanChanges()
    {
        for (sqlite3_value *value : m_owned)
            sqlite3_value_free(value);
    }

    // Makes the changes on the statement at `path`; the time, or a negative one when the floor failed.
    double run(const QString &path)
    {
        platform::db::Database db;
        db.open(path, platform::ProgramFolder::databasePassword());
        std::vector<const char *> names[3];
        LeanColumns columns[3];
        for (int kind = 0; kind < 3; ++kind) {
            for (const QByteArray &name : m_names[kind])
                names[kind].push_back(name.constData());
            columns[kind] = { names[kind].data(), int(names[kind].size()) };
        }
        int failed = 0;
        const double seconds = measured("lean floor", [&] {
            failed = leanImport(db.handle(), columns, m_changes.data(), int(m_changes.size()), gConsolidatedFile);
        });
        return failed ? -1 : seconds;
    }

private:
    std::vector<QByteArray> m_names[3];
    std::vector<int> m_index[3];
    std::vector<QByteArray> m_periods;
    std::vector<std::vector<sqlite3_value *>> m_values;
    std::vector<LeanChange> m_changes;
    std::vector<sqlite3_value *> m_owned;
};

// The rows of Tran and RTran that one statement holds and the other does not (every column but the rowid): 0
// when the two hold the same.
qint64 differingRows(const QString &a, const QString &b)
{
    platform::db::Database db;
    db.open(a, platform::ProgramFolder::databasePassword());
    db.attach(b, QStringLiteral("other"), platform::ProgramFolder::databasePassword());
    qint64 differing = 0;
    for (const QString &table : { QStringLiteral("Tran"), QStringLiteral("RTran") }) {
        const QString columns = QStringLiteral("\"%1\"").arg(db.columns(table).join(QStringLiteral("\", \"")));
        for (const auto &[x, y] : { std::pair { "main", "other" }, std::pair { "other", "main" } })
            differing += db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT %1 FROM %2.%3 EXCEPT SELECT %1 FROM "
                                                  "%4.%3)")
                                       .arg(columns, QLatin1String(x), table, QLatin1String(y)))
                             .toLongLong();
    }
    return differing;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The peak resident size from now on: the kernel's high-water mark reset (Linux).
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

struct Best
{
    double seconds = 0;
    void take(double s) { seconds = seconds == 0 ? s : qMin(seconds, s); }
};

// The rounds of one workbook; false when a part failed.
bool benchmark(const QString &statement, const QList<SheetRow> &rows, int rounds, qint64 firstNewTran)
{
    std::printf("--- workbook of %lld rows\n", qint64(rows.size()));
    const QString book = platform::ProgramFolder::file(QStringLiteral("corrections.xlsx"));
    if (!writeWorkbook(book, rows)) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return false;
    }
    {
        // The reading alone, which the import's time and memory include: its own peak memory measured as the
        // import's is.
        const long residentKb = statusKb("VmRSS:");
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto read = workbook::Workbook::open(book, &error);
        std::printf("workbook %lld kB, read alone in %.2f s, %.0f MB its own peak memory\n", QFile(book).size() / 1024,
                    double(timer.nsecsElapsed()) / 1e9, double(statusKb("VmHWM:") - residentKb) / 1024);
    }
    const QString copy = statement + QStringLiteral(".round");
    const QString imported = statement + QStringLiteral(".imported");
    const auto fresh = [&] {
        QFile::remove(copy);
        QFile::copy(statement, copy);
    };
    Best import, lean, edit;
    long importPeakKb = 0, beforeKb = 0;
    for (int round = 1; round <= rounds; ++round) {
        fresh();
        const imports::ImportTarget target { copy, platform::ProgramFolder::databasePassword(),
                                             StatementKind::fromSettings() };
        const long residentKb = statusKb("VmRSS:");
        resetPeakMemory();
        imports::ImportResult result;
        const double seconds
            = measured("import", [&] { result = imports::runImport(target, deductee::workbookImport(book)); });
        const long peakKb = statusKb("VmHWM:");
        if (!result.imported()) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(result.failureText()));
            return false;
        }
        // The first round's: the later ones begin with what the floors of the earlier ones left to the allocator.
        if (round == 1) {
            importPeakKb = peakKb;
            beforeKb = residentKb;
        }
        if (round == 1) {
            QFile::remove(imported);
            QFile::rename(copy, imported);
        }
        double leanSeconds = 0;
        {
            LeanChanges changes;
            if (!changes.read(imported, firstNewTran, rows))
                return false;
            fresh();
            leanSeconds = changes.run(copy);
        }
        if (leanSeconds < 0)
            return false;
        if (round == 1) {
            const qint64 differing = differingRows(imported, copy);
            if (differing != 0) {
                std::printf("the lean floor stored other rows than the import: %lld rows differ\n", differing);
                return false;
            }
        }
        fresh();
        const double editSeconds = timeEditFloor(copy, rows);
        QFile::remove(copy);
        std::printf("round %d (load average %s): import %.2f s (%d rows stored, peak %.0f MB, %.0f MB its own), "
                    "lean floor %.2f s, edit-service floor %.2f s\n",
                    round, qPrintable(loadAverage()), seconds, result.storedRows, double(peakKb) / 1024,
                    double(peakKb - residentKb) / 1024, leanSeconds, editSeconds);
        import.take(seconds);
        lean.take(leanSeconds);
        edit.take(editSeconds);
    }
    QFile::remove(imported);
    std::printf("best of %d: import %.2f s, lean floor %.2f s, edit-service floor %.2f s\n", rounds, import.seconds,
                lean.seconds, edit.seconds);
    std::printf("import peak memory (first round) %.0f MB: %.0f MB held before it began (the program and the "
                "benchmark's own rows), %.0f MB its own\n",
                double(importPeakKb) / 1024, double(beforeKb) / 1024, double(importPeakKb - beforeKb) / 1024);
    std::printf("ratio: %.2f\nratio (edit service): %.2f\n", import.seconds / lean.seconds,
                import.seconds / edit.seconds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    QStringList args
        = bench::statementArguments("importbench STATEMENT.tds [--rounds ROUNDS=3] [ROWS...=20000 100000]");
    int rounds = 3;
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at > 0 && at + 1 < args.size()) {
        rounds = qMax(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    QList<int> counts;
    for (const QString &count : args.mid(2))
        counts << count.toInt();
    if (counts.isEmpty())
        counts = { 20000, 100000 };
    if (!bench::loadStatement(args.at(1)))
        return 1;
    std::printf("statement of %lld deductee rows in %lld challans, %lld unknown PANs, %lld reported in Form 26A\n",
                gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong(),
                gDb.scalar(QStringLiteral("SELECT count(*) FROM Challan")).toLongLong(),
                gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE IsPanValid = 0")).toLongLong(),
                gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE UpdMode = 'F'")).toLongLong());
    // A filed statement's challans bear their deductees' deposits under their section; the generator's challans
    // carry counters and no section.
    gDb.exec(QStringLiteral("UPDATE Challan SET TdsAmt = (SELECT coalesce(sum(TaxAllot), 0) FROM Tran"
                            " WHERE Tran.Period = Challan.Period), TdsSur = 0, EduCess = 0, TdsInt = 0, TdsOth = 0,"
                            " IntAllot = 0, OthsAllot = 0, TdsCd = '94C'"));
    const qint64 firstNewTran = gDb.scalar(QStringLiteral("SELECT max(rowid) + 1 FROM Tran")).toLongLong();
    QList<QList<SheetRow>> sheets;
    for (int count : std::as_const(counts))
        sheets << chooseRows(gDb, count);
    const QString statement = gDb.path();
    gDb.close();
    for (const QList<SheetRow> &rows : std::as_const(sheets)) {
        if (!benchmark(statement, rows, rounds, firstNewTran))
            return 1;
    }
    return 0;
}
