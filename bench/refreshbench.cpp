// Refresh benchmark: the main window's change counters on a large statement. Loads a consolidated statement
// file into a new statement database, corrects CORRECTIONS deductee rows (added, updated with and without a
// reason, deleted) with a few challan, deductor and PAN corrections and 3% of the salary records marked beside
// them, and times the main window's refresh of its counters beside a floor measured in the same run: the bare
// count of the corrected rows.
//
//   refreshbench FILE.tds [CORRECTIONS=100000]
//
// Prints the floor, the refresh (the first one after the statement is opened again, and the best of several),
// the counters shown, and last a line "ratio: R" (best refresh over floor). Runs in a program folder of its
// own (a temporary one unless AMENDARA_HOME is set).

#include "benchstatement.h"
#include "main/correction.h"
#include "platform/programfolder.h"
#include "window/frmRMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <cstdio>

using namespace amendara;

namespace {

double milliseconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Corrects `n` deductee rows spread over the statement, as the deductee screens store them: of every ten, one
// added, one deleted, four updated with a reason for non-deduction and four updated without; beside them the
// deductor, two challans (one corrected, one added) and the PAN of 1,000 rows.
void correct(platform::db::Database &db, qint64 rows, qint64 n)
{
    platform::db::Transaction tx(db);
    db.prepare(QStringLiteral(
                   "INSERT INTO RTran (Glcd, Period, DocNo, DDSrNo, Mode, Status, Pan, PartyName, TdsRate, GrossAmt, "
                   "SurAmt, EduCess, TdsAmt, TaxAllot, DocAmt, DocDt, DedDt, SplSection) "
                   "SELECT Glcd, Period, DocNo, DDSrNo, CASE rowid / ?1 % 10 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'U' "
                   "END, Status, Pan, PartyName || ' (corrected)', TdsRate, GrossAmt + 10000, SurAmt, EduCess, "
                   "TdsAmt, TaxAllot, DocAmt, DocDt, DedDt, CASE WHEN rowid / ?1 % 10 BETWEEN 2 AND 5 THEN 'B' END "
                   "FROM Tran WHERE rowid % ?1 = 0"))
        .run(qMax<qint64>(1, rows / n));
    db.exec(QStringLiteral("UPDATE Tran SET PartyRef = 'ABCPE1234F' WHERE rowid % 1000 = 7"));
    db.exec(QStringLiteral("INSERT INTO RParameter SELECT * FROM Parameter LIMIT 1"));
    db.exec(QStringLiteral("INSERT INTO RChallan (Period, zEzaMode) SELECT Period, 'M' FROM Challan LIMIT 1"));
    db.exec(QStringLiteral("INSERT INTO RChallan (Period, zEzaMode) VALUES ('999', 'A')"));
    // Of every hundred salary records (Form 24Q) one deleted, one with a new PAN, and one added beside them.
    const QString deleted = modeSql(CorrectionMode::Deleted), added = modeSql(CorrectionMode::Added);
    db.exec(QStringLiteral("UPDATE Salary SET Mode = %1 WHERE rowid % 100 = 1").arg(deleted));
    db.exec(QStringLiteral("UPDATE Salary SET NewPAN = 'ABCPE1234F' WHERE rowid % 100 = 2"));
    db.exec(QStringLiteral("INSERT INTO Salary (LineNo, SalRecNo, Mode, EmpPan, EmpName) SELECT LineNo, SalRecNo + "
                           "1000000, %1, EmpPan, EmpName FROM Salary WHERE rowid % 100 = 3")
                .arg(added));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    const QStringList args = bench::statementArguments("refreshbench FILE.tds [CORRECTIONS]");
    const QString tds = QFileInfo(args.at(1)).absoluteFilePath();
    const qint64 corrections = args.size() > 2 ? args.at(2).toLongLong() : 100000;

    if (!bench::loadStatement(tds))
        return 1;
    const qint64 rows = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
    correct(gDb, rows, corrections);
    const qint64 corrected = gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong();

    // The statement opened again, as when the user comes back to it: nothing of it in the database's cache.
    const QString file = gDb.path();
    gDb.close();
    gDb.open(file, platform::ProgramFolder::databasePassword(), false);

    frmRMain window;
    QElapsedTimer t;
    t.start();
    window.RefreshChangeCounters();
    const double first = milliseconds(t);

    // Floor: the bare count of the corrected rows. Best of several runs, as is the refresh.
    double floor = 1e9, refresh = 1e9;
    for (int run = 0; run < 10; ++run) {
        t.start();
        const qint64 n = gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong();
        floor = std::min(floor, milliseconds(t));
        if (n != corrected)
            return 1;
        t.start();
        window.RefreshChangeCounters();
        refresh = std::min(refresh, milliseconds(t));
    }

    QStringList shown;
    for (const char *name : { "lblDeductor", "lblChlnMOd", "lblChlnAdded", "lblDedAdd", "lblDedMod", "lblDedDel",
                              "LblDedReasonMod", "lblPanMod" }) {
        const auto *label = window.findChild<QLabel *>(QLatin1String(name));
        shown << QLatin1String(name) + u'=' + (label ? label->text() : QStringLiteral("?"));
    }
    std::printf("statement       %lld deductee rows, %lld corrected, %lld salary records\n", rows, corrected,
                gDb.scalar(QStringLiteral("SELECT count(*) FROM Salary")).toLongLong());
    std::printf("counters        %s\n", qPrintable(shown.join(QStringLiteral(", "))));
    std::printf("floor           %.2f ms (count of the corrected rows)\n", floor);
    std::printf("first refresh   %.2f ms (after the statement is opened again)\n", first);
    std::printf("refresh         %.2f ms\n", refresh);
    std::printf("ratio: %.2f\n", refresh / floor);
    return 0;
}
