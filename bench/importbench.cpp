// Workbook import benchmark: a realistic Form 26Q statement (tdsgen --realistic) loaded as the program loads it,
// and a workbook of ROWS corrections of it (most a corrected row under another name, one in forty a
// deleted row followed by a deductee added with its values), imported as the deductee screen imports it: the
// workbook read, every row bound, checked as the screen's Save checks it and stored by the deductee edit
// service, in one transaction off the calling thread. The floor, measured in the same run on a copy of the same
// statement: the same changes made by the deductee edit service alone (their records made beforehand) in one
// transaction. Prints the best of ROUNDS of each and "ratio: R", the import over the floor.
//
//   importbench STATEMENT.tds [ROWS=100000] [ROUNDS=2]

#include "benchstatement.h"
#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/deducteeimport.h"
#include "import/importrun.h"
#include "main/statementstore.h"
#include "workbook/workbook.h"
#include "workbook/workbookwriter.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace amendara;
using platform::Currency;

namespace {

struct SheetRow
{
    enum Kind { Modify, Delete, Add } kind = Modify;
    qint64 tranRowId = 0;
    QString period;
    qint64 serial = 0;
    QString panRef, pan, name, reason;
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
        " TaxAllot, TdsRate, SplSection, UpdMode FROM Tran ORDER BY rowid"));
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

// With IMPORTBENCH_PROFILE set, the time each statement text takes in the floor, the longest printed.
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
}

// The floor: the same changes by the edit service alone, in one transaction.
double timeFloor(const QString &path, const QList<SheetRow> &rows)
{
    QList<CorrectionRecord> records;
    for (const SheetRow &r : rows)
        records << recordOf(r);
    platform::db::Database db;
    db.open(path, platform::ProgramFolder::databasePassword());
    StatementStore store(db, StatementKind::fromSettings());
    if (qEnvironmentVariableIsSet("IMPORTBENCH_PROFILE"))
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, profiled, nullptr);
    QElapsedTimer timer;
    timer.start();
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
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (qEnvironmentVariableIsSet("IMPORTBENCH_PROFILE"))
        printProfile();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    const QStringList args = bench::statementArguments("importbench STATEMENT.tds [ROWS=100000] [ROUNDS=2]");
    const int count = args.size() > 2 ? args.at(2).toInt() : 100000;
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 2;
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
    const QList<SheetRow> rows = chooseRows(gDb, count);
    const QString statement = gDb.path();
    gDb.close();
    const QString book = platform::ProgramFolder::file(QStringLiteral("corrections.xlsx"));
    if (!writeWorkbook(book, rows)) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto read = workbook::Workbook::open(book, &error);
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("workbook of %lld rows (%lld kB), read alone in %.2f s\n", qint64(rows.size()),
                QFile(book).size() / 1024, readSeconds);

    double best = 0, bestFloor = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString copy = statement + QStringLiteral(".round");
        QFile::remove(copy);
        QFile::copy(statement, copy);
        const imports::ImportTarget target { copy, platform::ProgramFolder::databasePassword(),
                                             StatementKind::fromSettings() };
        timer.restart();
        const imports::ImportResult result = imports::runImport(target, deductee::workbookImport(book));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!result.imported()) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(result.failureText()));
            return 1;
        }
        QFile::remove(copy);
        QFile::copy(statement, copy);
        const double floor = timeFloor(copy, rows);
        QFile::remove(copy);
        std::printf("round %d: import %.2f s (%d rows stored), floor %.2f s\n", round + 1, seconds, result.storedRows,
                    floor);
        if (round == 0 || seconds < best)
            best = seconds;
        if (round == 0 || floor < bestFloor)
            bestFloor = floor;
    }
    std::printf("import %.2f s, floor (the edit service alone) %.2f s\nratio: %.2f\n", best, bestFloor,
                best / bestFloor);
    return 0;
}
