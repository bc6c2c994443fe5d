// Page benchmark: the deductee list of a large statement. Loads a consolidated statement file into a new
// statement database, then shows a page of one challan's deductee rows in a table view through the page model
// and times it beside the page's query alone (the same query, every row stepped and every column read).
//
//   pagebench FILE.tds [PAGE_ROWS=200000]
//
// Prints the query time, the time until the view has shown the whole page (all rows read into the model, the
// view laid out and painted), the time until its first screen, the memory the model's rows take, and last a
// line "ratio: R" (view time over query time). Runs in a program folder of its own (a temporary one unless
// AMENDARA_HOME is set).

#include "benchstatement.h"
#include "benchtools.h"
#include "main/pagemodel.h"
#include "main/statementstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>

using namespace amendara;
using amendara::bench::residentKb;

namespace {

// The deductee list's columns: the six the list shows and the values a row carries for the edit frame.
const QList<PageColumn> kColumns {
    { QStringLiteral("Sr No"), QStringLiteral("DDSrNo") },
    { QStringLiteral("Name of the Party"), QStringLiteral("PartyName") },
    { QStringLiteral("Date"), QStringLiteral("DedDt") },
    { QStringLiteral("PAN"), QStringLiteral("Pan") },
    { QStringLiteral("Amount"), QStringLiteral("DocAmt"), Qt::AlignRight | Qt::AlignVCenter },
    { QStringLiteral("T.D.S"), QStringLiteral("TdsAmt"), Qt::AlignRight | Qt::AlignVCenter },
};

// Keeps the values the floor reads from being optimised away.
volatile qint64 benchSink = 0;

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: pagebench FILE.tds [PAGE_ROWS]\n");
        return 2;
    }
    const QString tds = QFileInfo(args.at(1)).absoluteFilePath();
    const int pageRows = args.size() > 2 ? args.at(2).toInt() : PageModel::PageSize;

    if (!bench::loadStatement(tds))
        return 1;

    StatementStore store(gDb, StatementKind::fromSettings());
    // The challan with the most rows.
    const QString period
        = gDb.scalar(QStringLiteral("SELECT Period FROM Tran GROUP BY Period ORDER BY count(*) DESC LIMIT 1"))
              .toString();
    const qint64 total = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
    const qint64 challanRows = store.deducteeCount(period);
    QStringList columns;
    for (const PageColumn &c : kColumns)
        columns << c.column;

    // Floor: the page's query alone, every value read as the model reads it. Best of three, after a warm-up.
    double query = 1e9;
    qint64 queried = 0;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer t;
        t.start();
        platform::db::Statement st = store.deducteePage(period, DeducteeKey::first(), pageRows, columns);
        qint64 n = 0, sink = 0;
        while (st.next()) {
            ++n;
            sink += st.int64(0) + st.int64(1) + st.text(2).size() + st.date(3).day() + st.text(4).size()
                + st.currency(5).raw() + st.currency(6).raw();
        }
        if (run > 0)
            query = std::min(query, seconds(t));
        queried = n;
        benchSink = sink;
    }

    // The view: a new model and view each run; the page is read whole, the view laid out and painted.
    double view = 1e9, firstScreen = 1e9;
    long growthKb = 0;
    int shown = 0;
    for (int run = 0; run < 4; ++run) {
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        auto *model = new PageModel(store, kColumns);
        QTableView table;
        table.resize(1000, 700);
        table.verticalHeader()->setDefaultSectionSize(20);
        table.setModel(model);
        model->showPage(period, DeducteeKey::first(), pageRows);
        table.show();
        if (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        table.grab();
        const double first = seconds(t);
        model->fetchAll();
        table.scrollToBottom();
        table.grab();
        const double whole = seconds(t);
        shown = model->rowCount();
        const long after = residentKb();
        if (run > 0) {
            view = std::min(view, whole);
            firstScreen = std::min(firstScreen, first);
            growthKb = std::max(growthKb, after - before);
        }
        table.setModel(nullptr);
        delete model;
    }

    std::printf("statement       %lld deductee rows; challan %s holds %lld\n", total, qPrintable(period), challanRows);
    std::printf("page            %d rows, %lld columns\n", shown, qint64(kColumns.size()));
    std::printf("query alone     %.3f s (%lld rows)\n", query, queried);
    std::printf("first screen    %.3f s\n", firstScreen);
    std::printf("whole page      %.3f s in the view\n", view);
    std::printf("memory growth   %.1f MB while the page is shown\n", double(growthKb) / 1024.0);
    std::printf("ratio: %.2f\n", view / query);
    return 0;
}
