// Page benchmark: the deductee list of a large statement. Loads a consolidated statement file into a new
// statement database, then shows a page of its largest challan's deductee rows in a table view through the page
// model, with the columns the deductee screen lists, and times, beside the page's bare query (the same query
// through the engine's C interface, every row stepped and every column read):
//   - the page shown: the model and view made, the page counted and its first screen painted;
//   - Ctrl+End: the key pressed until the page's last row is painted;
//   - a save of that last row: its correction written in one transaction, then the list shown again as the
//     screen does after a save (the challan and the page counted again, the marks read, the row found by its
//     key, selected, scrolled to and painted).
//
//   pagebench FILE.tds [PAGE_ROWS=200000] [ROUNDS=5]
//
// Prints each time (the best of ROUNDS rounds; the first round warms the caches and is not counted) with its
// ratio to the floor on a "ratio:" line, the time to sort the page by name and to reach its end once sorted, the time
// to read every row of the page as a scroll through it would, and the largest growth of resident memory in a round (the
// first included). Runs in a program folder of its own (a temporary one unless AMENDARA_HOME is set).

#include "benchstatement.h"
#include "benchtools.h"
#include "deductee/screen/deducteerow.h"
#include "main/pagemodel.h"
#include "main/statementstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace amendara;
using amendara::bench::lastPaintedRow;
using amendara::bench::ms;
using amendara::bench::press;
using amendara::bench::residentKb;

namespace {

// Keeps the values the floor reads from being optimised away.
volatile qint64 benchSink = 0;

// The deductee screen's columns for the loaded statement: the serial, then each position a row carries.
QList<PageColumn> screenColumns(const StatementKind &kind)
{
    QList<PageColumn> columns { { QStringLiteral("Sr No"), QStringLiteral("DDSrNo") } };
    for (QString column : deductee::deducteeRowColumns(kind.formNo, kind.year, kind.quarter)) {
        if (column == deductee::natureTextColumn())
            column = QStringLiteral("NatureOfRemit");
        else if (column == deductee::countryTextColumn())
            column = QStringLiteral("CountryOfRemit");
        columns.append({ column, column });
    }
    return columns;
}

// The bare query: the page's rows in list order through the C interface, each value read in its stored type.
double floorMs(sqlite3 *db, const QString &period, const QList<PageColumn> &columns, int pageRows, qint64 *rows)
{
    QStringList names { QStringLiteral("rowid"), QStringLiteral("DDSrNo") };
    for (const PageColumn &c : columns)
        names << u'"' + c.column + u'"';
    const QByteArray sql = QStringLiteral("SELECT %1 FROM Tran WHERE Period = ?1 ORDER BY DDSrNo, rowid LIMIT ?2")
                               .arg(names.join(u','))
                               .toUtf8();
    const QByteArray key = period.toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, pageRows);
    const int count = sqlite3_column_count(st);
    qint64 n = 0, sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT: {
                const unsigned char *text = sqlite3_column_text(st, c);
                const int bytes = sqlite3_column_bytes(st, c);
                sink += bytes > 0 ? text[bytes - 1] : 0;
                break;
            }
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    const double elapsed = ms(t);
    benchSink = sink;
    *rows = n;
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    const QStringList args = bench::statementArguments("pagebench FILE.tds [PAGE_ROWS] [ROUNDS]");
    const QString tds = QFileInfo(args.at(1)).absoluteFilePath();
    const int pageRows = args.size() > 2 ? args.at(2).toInt() : PageModel::PageSize;
    const int rounds = args.size() > 3 ? std::max(2, args.at(3).toInt()) : 5;

    if (!bench::loadStatement(tds))
        return 1;

    const StatementKind kind = StatementKind::fromSettings();
    StatementStore store(gDb, kind);
    // The challan with the most rows.
    const QString period
        = gDb.scalar(QStringLiteral("SELECT Period FROM Tran GROUP BY Period ORDER BY count(*) DESC LIMIT 1"))
              .toString();
    const qint64 total = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
    const qint64 challanRows = store.deducteeCount(period);
    const QList<PageColumn> columns = screenColumns(kind);
    // Corrections as a statement being corrected has them: every 500th row of the challan updated or deleted,
    // and 200 deductees added after its last serial (a placeholder Tran row and an added revised row each).
    {
        platform::db::Transaction transaction(gDb);
        gDb.prepare(QStringLiteral("INSERT INTO RTran (Period, DocNo, DDSrNo, Mode, PartyName, TaxAllot) SELECT Period,"
                                   " DocNo, DDSrNo, CASE WHEN DDSrNo % 1000 = 0 THEN 'D' ELSE 'U' END, PartyName,"
                                   " TaxAllot FROM Tran WHERE Period = ?1 AND DDSrNo % 500 = 0"))
            .run(period);
        gDb.prepare(QStringLiteral("WITH RECURSIVE a(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM a WHERE n < 200)"
                                   " INSERT INTO Tran (Period, DDSrNo, DocNo, PartyName, DedDt) SELECT ?1,"
                                   " (SELECT max(DDSrNo) FROM Tran WHERE Period = ?1) + n, 'ADDED' || n,"
                                   " 'ADDED DEDUCTEE ' || n, '2023-08-01' FROM a"))
            .run(period);
        gDb.prepare(QStringLiteral("INSERT INTO RTran (Period, DocNo, DDSrNo, Mode, PartyName) SELECT Period, DocNo,"
                                   " DDSrNo, 'A', PartyName FROM Tran WHERE Period = ?1 AND DocNo LIKE 'ADDED%'"))
            .run(period);
        transaction.commit();
    }

    double floor = 1e9, shown = 1e9, toEnd = 1e9, save = 1e9, walk = 1e9, byName = 1e9, toSortedEnd = 1e9;
    qint64 queried = 0;
    long growthKb = 0;
    int listed = 0;
    bool reached = true, kept = true;
    for (int round = 0; round < rounds; ++round) {
        const double query = floorMs(gDb.handle(), period, columns, pageRows, &queried);

        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        auto *model = new PageModel(store, columns);
        QTableView table;
        table.resize(1000, 700);
        table.verticalHeader()->setDefaultSectionSize(20);
        table.setModel(model);
        model->showPage(period, DeducteeKey::first(), pageRows);
        table.show();
        table.setCurrentIndex(model->index(0, 0));
        table.grab();
        const double page = ms(t);
        listed = model->rowCount();

        // Ctrl+End until the last row is painted.
        t.restart();
        press(&table, Qt::Key_End, Qt::ControlModifier);
        reached = reached && lastPaintedRow(table) == listed - 1 && table.currentIndex().row() == listed - 1;
        const double end = ms(t);

        // A save of the last row, as the screen makes it, until the list shows the row again.
        const int row = table.currentIndex().row();
        const qint64 rowId = model->rowIdAt(row);
        t.restart();
        {
            platform::db::Transaction transaction(gDb);
            const std::optional<CorrectionRecord> current = store.deductee(rowId);
            CorrectionRecord record(fields::Table::Deductee);
            const qint64 serial = model->serialAt(row).value_or(0);
            if (const std::optional<qint64> revised = store.deducteeCorrectionRowId(period, serial)) {
                record.hasCorrectedRow = true;
                record.correctedRowId = *revised;
            }
            record.mode = record.hasCorrectedRow ? CorrectionMode::None : CorrectionMode::Updated;
            record.setCorrected(QLatin1StringView("Glcd"), 1);
            record.setCorrected(QLatin1StringView("Period"), period);
            record.setCorrected(QLatin1StringView("DocNo"),
                                current ? current->submittedText(QLatin1StringView("DocNo")) : QString());
            record.setCorrected(QLatin1StringView("DDSrNo"), serial);
            record.setCorrected(QLatin1StringView("PartyName"), QStringLiteral("CORRECTED NAME %1").arg(round));
            store.saveCorrection(record);
            transaction.commit();
        }
        model->showPage(period, DeducteeKey::first(), int(std::min<qint64>(store.deducteeCount(period), pageRows)));
        model->setMarks(store.deducteeMarks(period));
        const int again = model->rowOfRowId(rowId);
        table.setCurrentIndex(model->index(again, 0));
        table.scrollTo(model->index(again, 0), QAbstractItemView::PositionAtCenter);
        table.grab();
        const double saved = ms(t);
        kept = kept && again >= 0 && model->rowIdAt(again) == rowId
            && table.rowAt(table.visualRect(model->index(again, 0)).center().y()) == again;

        // Every row of the page read as scrolling through it would (the list's six columns): the blocks read
        // come and go, so memory stays bounded.
        t.restart();
        qint64 cells = 0;
        for (int r = 0; r < listed; ++r) {
            for (int c = 0; c < 6; ++c)
                cells += model->data(model->index(r, c)).toString().size();
        }
        benchSink = cells;
        const double walked = ms(t);

        // The list sorted by name, as a click on its header does, until painted.
        t.restart();
        model->sort(1);
        table.grab();
        const double sorted = ms(t);
        // Ctrl+Home, then Ctrl+End in the sorted list: its rows are read by rowid.
        press(&table, Qt::Key_Home, Qt::ControlModifier);
        table.grab();
        t.restart();
        press(&table, Qt::Key_End, Qt::ControlModifier);
        reached = reached && lastPaintedRow(table) == listed - 1;
        const double sortedEnd = ms(t);

        const long after = residentKb();
        growthKb = std::max(growthKb, after - before);
        if (round > 0) {
            floor = std::min(floor, query);
            shown = std::min(shown, page);
            toEnd = std::min(toEnd, end);
            save = std::min(save, saved);
            walk = std::min(walk, walked);
            byName = std::min(byName, sorted);
            toSortedEnd = std::min(toSortedEnd, sortedEnd);
        }
        table.setModel(nullptr);
        delete model;
    }
    if (!reached || !kept) {
        std::fprintf(stderr, "%s\n", reached ? "the saved row was not shown again" : "Ctrl+End missed the last row");
        return 1;
    }

    std::printf("statement       %lld deductee rows; challan %s holds %lld\n", total, qPrintable(period), challanRows);
    std::printf("page            %d rows, %lld columns\n", listed, qint64(columns.size()));
    std::printf("bare query      %.1f ms (%lld rows, every column read through the C interface)\n", floor, queried);
    std::printf("page shown      %.1f ms (counted, first screen painted)\n", shown);
    std::printf("Ctrl+End        %.1f ms (until the last row is painted)\n", toEnd);
    std::printf("save, shown     %.1f ms (the last row saved until the list shows it again)\n", save);
    std::printf("sorted by name  %.1f ms (the whole page ordered by the name column, painted)\n", byName);
    std::printf("Ctrl+End sorted %.1f ms (the sorted list, until its last row is painted)\n", toSortedEnd);
    std::printf("every row read  %.1f ms (the list's six columns of every row, as a scroll through the page)\n", walk);
    std::printf("memory growth   %.1f MB at most, the page shown and read through (resident size)\n",
                double(growthKb) / 1024.0);
    std::printf("ratio: %.2f page shown over bare query\n", shown / floor);
    std::printf("ratio: %.2f Ctrl+End over bare query\n", toEnd / floor);
    std::printf("ratio: %.2f save until shown over bare query\n", save / floor);
    return 0;
}
