// Deductee screen benchmark: a Form 26Q statement of ROWS submitted deductee rows in CHALLANS challans (200,000
// rows each by default: one full page), with a few hundred corrections per challan, on the deductee screen; with
// "older", a statement of 2009-10 on the older screen, which lists a challan whole (1,000,000 rows in 1 challan).
// Times, beside a floor measured in the same run (the page's query alone, bare: every row stepped and every
// column read through the engine's own calls):
//   - choosing a challan until its first rows and first deductee show and the list's first screen is painted;
//   - Ctrl+End in the list until the page's last row is painted (pressed again while the list has rows to fetch);
//   - the page shown, the two together, against the floor ("ratio: R");
//   - showing a chosen row far down the page (corrected or not), and the challan's balance panel worked out again;
// and prints the memory the shown page takes (resident size before and after).
//
//   deducteebench [ROWS=1000000] [CHALLANS=5] [older]
//
// Runs in a temporary folder; the statement database is keyed like a real one.

#include "benchtools.h"
#include "deductee/screen/deducteerow.h"
#include "deductee/screen/frmTrans.h"
#include "deductee/screen/frmTransFVU3.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace amendara;
using amendara::bench::lastPaintedRow;
using amendara::bench::ms;
using amendara::bench::press;
using amendara::bench::residentMb;

namespace {

void buildStatement(platform::db::Database &db, qint64 rows, int challans, const QString &finYear)
{
    bench::createStatementSchema(db);
    platform::db::Transaction tx(db);
    db.prepare(QStringLiteral("INSERT INTO Parameter (Tan, coname, Status, Year) VALUES ('MUMT12345A', "
                              "'Bench Bank Ltd.', 'K', ?)"))
        .run(finYear);
    db.prepare(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
                              "INSERT INTO Challan (Period, TdsCd, TdsAmt, TdsSur, EduCess, TdsInt, TdsOth, Challan, "
                              "ChlnDt, BSRCode, NilChln, IntAllot, OthsAllot) SELECT n, '94A', 10000000000, 0, 0, 0, 0,"
                              " 10000 + n, '2023-07-07', '0510002', 'N', 0, 0 FROM c"))
        .run(challans);
    // Rows of each challan in turn, as the loader stores them, with the values a 26Q row of 2023-24 carries.
    db.prepare(QStringLiteral(
                   "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < ? - 1) "
                   "INSERT INTO Tran (Glcd, Period, DocNo, DDSrNo, Status, Pan, PanRef, PartyName, TdsRate, GrossAmt,"
                   " SurAmt, EduCess, TdsAmt, TaxAllot, DocAmt, DocDt, DedDt, PaidCr, SplSection, IsPanValid, Section,"
                   " EmailIdDeductee) SELECT 1, 1 + n / ?, n + 1, 1 + n % ?, 2, 'ABCPE1234F', '', "
                   "'Deductee number ' || n, 10, 100000000, 0, 0, 100000000, 100000000, 1000000000, '2023-07-01',"
                   " '2023-07-01', 'N', '', 1, '94A', '' FROM r"))
        .run(rows, rows / challans, rows / challans);
    db.exec(QStringLiteral(
        "INSERT INTO RTran (Period, DocNo, DDSrNo, Mode, TaxAllot) SELECT Period, DocNo, DDSrNo, "
        "CASE WHEN DocNo % 2 = 0 THEN 'U' ELSE 'D' END, TaxAllot + 10000 FROM Tran WHERE DocNo % 5000 = 0"));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int challans = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    const qint64 perChallan = rows / challans;
    const bool older = args.size() > 3 && args.at(3) == QLatin1String("older");
    const QString finYear = older ? QStringLiteral("2009-2010") : QStringLiteral("2023-2024");

    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    QTemporaryDir home;
    gDb.open(home.filePath(QStringLiteral("bench.data")), QStringLiteral("bench-key"), true);
    QElapsedTimer timer;
    timer.start();
    buildStatement(gDb, rows, challans, finYear);
    std::printf("statement of %lld deductee rows in %d challans built in %.1f s\n", rows, challans,
                timer.elapsed() / 1000.0);

    gFormNo = QStringLiteral("26Q");
    deriveFinancialYear(finYear, QStringLiteral("Q2"));
    gConsolidatedFile = true;

    std::unique_ptr<DeducteeScreen> form;
    if (older)
        form = std::make_unique<frmTrans>();
    else
        form = std::make_unique<frmTransFVU3>();
    DeducteeScreen &screen = *form;
    std::printf("%s screen\n", older ? "older (2009-10)" : "newer (2023-24)");
    timer.restart();
    screen.show();
    std::printf("screen opened (first challan listed, first row shown) in %.1f ms\n", ms(timer));
    auto *challanList = screen.findChild<QTableView *>(QStringLiteral("lstChallan"));
    auto *list = screen.findChild<QTableView *>(QStringLiteral("lstDeductee"));
    if (!challanList || !list || challanList->model()->rowCount() != challans) {
        std::fprintf(stderr, "the screen does not list the challans\n");
        return 1;
    }
    auto *model = list->model();

    // The floor: the page's query alone, bare.
    StatementStore store(gDb, StatementKind::fromSettings());
    const QStringList columns
        = QStringList { QStringLiteral("DDSrNo") } + deductee::deducteeRowColumns(gFormNo, older ? 2009 : 2023, 2);
    const auto floorMs = [&](const QString &period) {
        QElapsedTimer t;
        t.start();
        platform::db::Statement st = store.deducteePage(period, DeducteeKey::first(), int(perChallan), columns);
        const qint64 read = bench::readBare(st);
        if (read != perChallan)
            std::fprintf(stderr, "the floor read %lld rows\n", read);
        return ms(t);
    };

    double worstChoose = 0, worstEnd = 0, worstShown = 0, worstFloor = 0, worstRow = 0, worstPanel = 0, growth = 0;
    bool reached = true;
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = challans - 1; c >= 0; --c) {
            const double before = residentMb();
            QElapsedTimer t;
            t.start();
            // A click on the challan lists it again, also the one already chosen.
            if (challanList->currentIndex().row() == c)
                screen.lstChallan_ItemClick(c);
            else
                challanList->setCurrentIndex(challanList->model()->index(c, 0));
            list->grab();
            const double choose = ms(t);
            // Ctrl+End until the last row of the page is painted.
            t.restart();
            do
                press(list, Qt::Key_End, Qt::ControlModifier);
            while (model->canFetchMore(QModelIndex()));
            reached = reached && lastPaintedRow(*list) == model->rowCount() - 1;
            const double end = ms(t);
            if (model->rowCount() != perChallan) {
                std::fprintf(stderr, "the list holds %d rows\n", model->rowCount());
                return 1;
            }
            const double after = residentMb();
            // A chosen row far down the page: selected, scrolled to and shown in the edit frame beside its
            // correction, with the challan's balance panel worked out again. Every 5000th row is corrected; the
            // row chosen is one of them on one pass and a plain one on the other.
            t.restart();
            const QModelIndex far = model->index(int(perChallan * 3 / 4) - pass, 1);
            list->setCurrentIndex(far);
            list->scrollTo(far);
            const double row = ms(t);
            t.restart();
            screen.ShowChallanBalance();
            const double panel = ms(t);
            const double plain = floorMs(QString::number(c + 1));
            growth = std::max(growth, after - before);
            worstRow = std::max(worstRow, row);
            worstPanel = std::max(worstPanel, panel);
            if (pass == 1) {
                worstChoose = std::max(worstChoose, choose);
                worstEnd = std::max(worstEnd, end);
                worstShown = std::max(worstShown, choose + end);
                worstFloor = std::max(worstFloor, plain);
            }
        }
    }
    if (!reached) {
        std::fprintf(stderr, "Ctrl+End missed the last row\n");
        return 1;
    }
    std::printf("challan of %lld rows chosen, first deductee shown and first screen painted: %.1f ms\n", perChallan,
                worstChoose);
    std::printf("Ctrl+End until the last row is painted: %.1f ms\n", worstEnd);
    std::printf("page shown (the two together): %.1f ms (floor, the page's query alone: %.1f ms)\n", worstShown,
                worstFloor);
    std::printf("a chosen row shown with its correction (rows %lld and %lld): %.1f ms; the challan's balance panel "
                "worked out again: %.1f ms\n",
                perChallan * 3 / 4, perChallan * 3 / 4 + 1, worstRow, worstPanel);
    std::printf("memory: resident size grows by at most %.1f MB when a page is shown (%lld rows x %d columns)\n",
                growth, perChallan, int(columns.size()));
    std::printf("ratio: %.2f\n", worstShown / std::max(worstFloor, 0.001));
    screen.close();
    gDb.close();
    return 0;
}
