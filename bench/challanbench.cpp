// Challan screen benchmark: a Form 26Q statement of ROWS submitted deductee rows in CHALLANS challans, with a
// few hundred deductee corrections per challan, shown on the challan screen. Times showing a chosen challan
// (its submitted values, correction, status and the amount its deductee rows account for) beside a floor
// measured in the same run: one plain sum over the same challan's deductee rows.
//
//   challanbench [ROWS=1000000] [CHALLANS=4]
//
// Runs in a temporary folder; the statement database is keyed like a real one.

#include "benchtools.h"
#include "challan/frmChallanDetailsFVU3.h"
#include "main/settings.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

using namespace amendara;

namespace {

void buildStatement(platform::db::Database &db, qint64 rows, int challans)
{
    bench::createStatementSchema(db);
    platform::db::Transaction tx(db);
    db.exec(
        QStringLiteral("INSERT INTO Parameter (Tan, coname, Status) VALUES ('MUMT12345A', 'Bench Bank Ltd.', 'K')"));
    db.prepare(QStringLiteral(
                   "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
                   "INSERT INTO Challan (Period, TdsCd, TdsAmt, TdsSur, EduCess, TdsInt, TdsOth, AmtPaid, Challan, "
                   "ChlnDt, BSRCode, NilChln, PaidBy, IntAllot, OthsAllot, Fees, MinorHead, ChallanMatchingIndicator, "
                   "PendingBalance, DeducteeAnnexAmt) SELECT n, '94A', 10000000000, 0, 0, 0, 0, 10000000000, "
                   "10000 + n, '2023-07-07', '0510002', 'N', 'N', 0, 0, 0, '200', 'U', 0, 0 FROM c"))
        .run(challans);
    // Rows of each challan in turn, as the loader stores them.
    db.prepare(QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < ? - 1) "
                              "INSERT INTO Tran (Glcd, Period, DocNo, DDSrNo, Status, Pan, PartyName, TdsRate, "
                              "GrossAmt, TdsAmt, TaxAllot, DocAmt, IsPanValid, Section) SELECT 1, 1 + n / ?, n + 1, "
                              "1 + n % ?, 2, 'ABCPE1234F', 'Deductee ' || n, 10, 100000000, 10000000, 10000000, "
                              "100000000, 1, '94A' FROM r"))
        .run(rows, rows / challans, rows / challans);
    // A few hundred corrections a challan: updates, deletions and added rows.
    db.exec(QStringLiteral(
        "INSERT INTO RTran (Period, DocNo, DDSrNo, Mode, TaxAllot) SELECT Period, DocNo, DDSrNo, "
        "CASE WHEN DocNo % 2 = 0 THEN 'U' ELSE 'D' END, TaxAllot + 10000 FROM Tran WHERE DocNo % 5000 = 0"));
    db.exec(QStringLiteral("INSERT INTO RTran (Period, DocNo, DDSrNo, Mode, TaxAllot) SELECT Period, 'A' || DocNo, "
                           "DDSrNo + 1000000, 'A', 10000 FROM Tran WHERE DocNo % 7000 = 0"));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int challans = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 4;

    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    QTemporaryDir home;
    gDb.open(home.filePath(QStringLiteral("bench.data")), QStringLiteral("bench-key"), true);
    QElapsedTimer timer;
    timer.start();
    buildStatement(gDb, rows, challans);
    std::printf("statement of %lld deductee rows in %d challans built in %.1f s\n", rows, challans,
                timer.elapsed() / 1000.0);

    gFormNo = QStringLiteral("26Q");
    deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q2"));
    gConsolidatedFile = true;
    gDeductorStatusNew = QStringLiteral("K");

    frmChallanDetailsFVU3 screen;
    timer.restart();
    screen.show();
    const double openMs = timer.nsecsElapsed() / 1e6;
    auto *list = screen.findChild<QTreeWidget *>(QStringLiteral("lstChallan"));
    if (!list || list->topLevelItemCount() != challans) {
        std::fprintf(stderr, "the screen does not list the challans\n");
        return 1;
    }
    std::printf("screen opened (first challan shown) in %.1f ms\n", openMs);

    // Each challan shown three times, the best time kept; the floor likewise.
    auto floor = gDb.prepare(QStringLiteral("SELECT sum(TaxAllot) FROM Tran WHERE Period = ?"));
    double worstShow = 0, worstFloor = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = challans - 1; c >= 0; --c) {
            double show = 1e9, plain = 1e9;
            for (int i = 0; i < 3; ++i) {
                list->setCurrentItem(nullptr);
                timer.restart();
                list->setCurrentItem(list->topLevelItem(c));
                show = std::min(show, timer.nsecsElapsed() / 1e6);
                timer.restart();
                floor.reset();
                floor.bind(1, QString::number(c + 1));
                floor.next();
                plain = std::min(plain, timer.nsecsElapsed() / 1e6);
            }
            if (pass == 1) {
                worstShow = std::max(worstShow, show);
                worstFloor = std::max(worstFloor, plain);
            }
        }
    }
    std::printf("showing a chosen challan of %lld deductee rows: %.1f ms (floor, one sum over its rows: %.1f ms)\n",
                rows / challans, worstShow, worstFloor);
    std::printf("ratio: %.2f\n", worstShow / std::max(worstFloor, 0.001));
    screen.close();
    gDb.close();
    return 0;
}
