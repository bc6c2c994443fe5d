// PAN screen benchmark: a Form 26Q statement of ROWS submitted deductee rows whose parties (name and PAN) each
// have ROWS_PER_PARTY rows, a few hundred of them with a corrected PAN, on the PAN screen. Times, beside a floor
// measured in the same run:
//   - opening the screen: every party listed and the corrected ones marked, beside the party query alone (every
//     row stepped and every column read through the engine's own calls), a second screen of the process and
//     the first one (which also takes the process's memory for the list for the first time);
//   - choosing a party until its rows show in the grid, beside the party's query alone;
//   - a search that lists a tenth of the parties, beside its query alone;
// and prints the memory the listed parties take (resident size before and after).
//
//   panbench [ROWS=1000000] [ROWS_PER_PARTY=2]
//
// Runs in a temporary folder; the statement database is keyed like a real one.

#include "benchtools.h"
#include "deductee/pan/frmPan.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace amendara;
using amendara::bench::ms;
using amendara::bench::readBare;
using amendara::bench::residentMb;

namespace {

void buildStatement(platform::db::Database &db, qint64 rows, int perParty)
{
    bench::createStatementSchema(db);
    platform::db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Parameter (Tan, coname, Status, Year) VALUES ('MUMT12345A', 'Bench Bank Ltd.',"
                           " 'K', '2023-2024')"));
    db.exec(QStringLiteral("INSERT INTO Challan (Period, TdsCd) VALUES ('1', '94A'), ('2', '94A'), ('3', '94A'), "
                           "('4', '94A'), ('5', '94A')"));
    // Party n owns rows n, n + parties, n + 2 * parties ...: its rows lie apart in the table, as a bank's do.
    db.prepare(QStringLiteral(
                   "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < ?1 - 1) "
                   "INSERT INTO Tran (Glcd, Period, DocNo, DDSrNo, Status, Pan, PartyName, DocAmt, DocDt, IsPanValid,"
                   " PanChangedCounter, SplSection, Section) SELECT 1, 1 + n * 5 / ?1, n + 1, n + 1, 2, "
                   "printf('ABC%sE%04dF', char(65 + (n % (?1 / ?2)) % 26), (n % (?1 / ?2)) % 10000), "
                   "'Depositor number ' || (n % (?1 / ?2)), 1000000000, '2023-07-01', n % 3 > 0, 0, NULL, '94A' "
                   "FROM r"))
        .run(rows, qint64(perParty));
    db.exec(QStringLiteral("UPDATE Tran SET PartyRef = 'ABCPZ9999Z' WHERE DocNo % 5000 = 0"));
    tx.commit();
}

// The party query alone, bare: every row stepped and every column read.
double partyFloor(StatementStore &store, const QString &contains, qint64 *count)
{
    QElapsedTimer t;
    t.start();
    platform::db::Statement st = store.parties(PartyCorrection::DeducteePan, contains);
    *count = readBare(st);
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int perParty = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 2;

    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    QTemporaryDir home;
    gDb.open(home.filePath(QStringLiteral("bench.data")), QStringLiteral("bench-key"), true);
    QElapsedTimer timer;
    timer.start();
    buildStatement(gDb, rows, perParty);
    std::printf("statement of %lld deductee rows, %d a party, built in %.1f s\n", rows, perParty,
                timer.elapsed() / 1000.0);

    gFormNo = QStringLiteral("26Q");
    deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q2"));
    gConsolidatedFile = true;
    gPanForSalary = false;
    gReasonsMode = false;
    StatementStore store(gDb, StatementKind::fromSettings());

    double worstOpen = 0, worstOpenFloor = 0, worstChoose = 0, worstChooseFloor = 0, worstSearch = 0,
           worstSearchFloor = 0, growth = 0, firstOpen = 0, firstOpenFloor = 0;
    qint64 listed = 0, found = 0;
    for (int pass = 0; pass < 2; ++pass) {
        frmPan screen;
        qint64 floorCount = 0;
        double openFloor = partyFloor(store, QString(), &floorCount);
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        screen.show();
        const double open = ms(t);
        auto *list = screen.findChild<QTableView *>(QStringLiteral("lstDeductee"));
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("flxDetails"));
        listed = list->model()->rowCount();
        const double after = residentMb();
        openFloor = std::min(openFloor, partyFloor(store, QString(), &floorCount));
        if (floorCount != listed) {
            std::fprintf(stderr, "the screen lists %lld parties, the query %lld\n", listed, floorCount);
            return 1;
        }

        // Parties far apart in the list, each chosen in turn.
        double choose = 0, chooseFloor = 0;
        for (int i = 1; i <= 5; ++i) {
            const int row = int(listed * i / 6);
            t.restart();
            list->setCurrentIndex(list->model()->index(row, 0));
            choose = std::max(choose, ms(t));
            if (grid->model()->rowCount() != perParty) {
                std::fprintf(stderr, "the grid shows %d rows\n", grid->model()->rowCount());
                return 1;
            }
            const PartyKey party { list->model()->index(row, 0).data().toString(),
                                   list->model()->index(row, 1).data().toString() };
            t.restart();
            const QList<PartyRow> rowsOfParty = store.partyRows(PartyCorrection::DeducteePan, party);
            chooseFloor = std::max(chooseFloor, ms(t));
            if (rowsOfParty.size() != perParty)
                return 1;
        }

        // "number 1" is in a tenth of the names, and more.
        screen.findChild<QLineEdit *>(QStringLiteral("txtValue"))->setText(QStringLiteral("number 1"));
        t.restart();
        screen.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
        const double search = ms(t);
        found = list->model()->rowCount();
        qint64 searchCount = 0;
        const double searchFloor = partyFloor(store, QStringLiteral("number 1"), &searchCount);
        if (searchCount != found)
            return 1;
        growth = std::max(growth, after - before);
        if (pass == 0) {
            firstOpen = open;
            firstOpenFloor = openFloor;
        }
        if (pass == 1) {
            worstOpen = open;
            worstOpenFloor = openFloor;
            worstChoose = choose;
            worstChooseFloor = chooseFloor;
            worstSearch = search;
            worstSearchFloor = searchFloor;
        }
        screen.close();
    }
    std::printf("screen opened, %lld parties listed and marked: %.1f ms (floor, the party query alone: %.1f ms; "
                "ratio %.2f)\n",
                listed, worstOpen, worstOpenFloor, worstOpen / std::max(worstOpenFloor, 0.001));
    // The first opening also pays for the memory the process takes for the first time.
    std::printf("the first opening in the process: %.1f ms (floor %.1f ms; ratio %.2f)\n", firstOpen, firstOpenFloor,
                firstOpen / std::max(firstOpenFloor, 0.001));
    std::printf("a party chosen, its %d rows in the grid: %.2f ms (floor, its query alone: %.2f ms)\n", perParty,
                worstChoose, worstChooseFloor);
    std::printf("search listing %lld parties: %.1f ms (floor, its query alone: %.1f ms; ratio %.2f)\n", found,
                worstSearch, worstSearchFloor, worstSearch / std::max(worstSearchFloor, 0.001));
    std::printf("memory: resident size grows by at most %.1f MB when the parties are listed\n", growth);
    gDb.close();
    return 0;
}
