// The page model of long deductee lists: pages of 0, 1, a full page and a page and one rows, counted at once
// and read in blocks as a view asks; a view that reaches the last row of a long list; the Tran row under each
// view row after paging, sorting and a change; marks of corrected rows.

#include "main/pagemodel.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace amendara;
using platform::db::Database;

namespace {

const StatementKind k26Q { QStringLiteral("26Q"), 2023, 1, true, true };

const QList<PageColumn> kColumns {
    { QStringLiteral("Sr No"), QStringLiteral("DDSrNo") },
    { QStringLiteral("Name of the Party"), QStringLiteral("PartyName") },
    { QStringLiteral("Date"), QStringLiteral("DedDt") },
    { QStringLiteral("Amount"), QStringLiteral("DocAmt"), Qt::AlignRight | Qt::AlignVCenter },
    { QStringLiteral("Rate"), QStringLiteral("TdsRate") },
};

// Challan "1" with `rows` deductees numbered down from `rows` (so key order differs from insert order),
// with rows of challan "2" between them.
void fill(Database &db, int rows)
{
    auto st = db.prepare(QStringLiteral("INSERT INTO Tran (Period, DDSrNo, DocNo, PartyName, DedDt, DocAmt, TdsRate) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = rows; i >= 1; --i) {
        st.run(QStringLiteral("1"), i, QStringLiteral("D%1").arg(i), QStringLiteral("NAME %1").arg(i % 3),
               QDate(2023, 4, 1 + i % 28), platform::Currency::fromRaw(i * 12345), 1.5 * (i % 4));
        st.run(QStringLiteral("2"), i, QStringLiteral("X%1").arg(i), QStringLiteral("OTHER"), QDate(),
               platform::Currency(), 0.0);
    }
}

// The DocNo of the Tran row under each view row.
QStringList docNos(Database &db, const PageModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << db.scalar(QStringLiteral("SELECT DocNo FROM Tran WHERE rowid = ?"), m.rowIdAt(r)).toString();
    return out;
}

QStringList expectedDocNos(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("D%1").arg(i);
    return out;
}

// A statement database of the program's schema, its store and a model of the list's columns.
struct Lists
{
    explicit Lists(int rows)
    {
        test::createSchemaDatabase(db, dir.filePath(QStringLiteral("p.data")));
        fill(db, rows);
    }
    QTemporaryDir dir;
    Database db;
    StatementStore store { db, k26Q };
    PageModel model { store, kColumns };
};

} // namespace

class TestPageModel : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("a page") << 7;
        QTest::newRow("a page and one") << 8;
        QTest::newRow("three pages") << 20;
    }
    void pages()
    {
        QFETCH(int, rows);
        const int pageSize = 7;
        Lists lists(rows);
        Database &db = lists.db;
        StatementStore &store = lists.store;
        PageModel &model = lists.model;
        model.setCacheShape(3, 2); // blocks of 3 rows, 2 of them kept

        const QList<DeducteeKey> starts = store.deducteePageStarts(QStringLiteral("1"), pageSize);
        QCOMPARE(starts.size(), std::max(1, (rows + pageSize - 1) / pageSize));
        for (int page = 0; page < starts.size(); ++page) {
            model.showPage(QStringLiteral("1"), starts.at(page), pageSize);
            const int first = page * pageSize + 1;
            const int last = std::min(rows, first + pageSize - 1);
            QCOMPARE(model.rowCount(), last - first + 1); // known before any row is read
            QCOMPARE(model.cachedRows(), 0);
            QCOMPARE(docNos(db, model), expectedDocNos(first, last));
            QVERIFY(model.cachedRows() <= 6);
            if (rows > 0) {
                QCOMPARE(model.text(0, 0), QString::number(first));
                QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("NAME %1").arg(first % 3));
                QCOMPARE(model.serialAt(0), std::optional<qint64>(first));
                QCOMPARE(model.rowOfRowId(model.rowIdAt(last - first)), last - first);
            }
            QVERIFY(!model.data(model.index(last - first + 1, 0)).isValid());
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.rowIdAt(last - first + 1));
        }
    }

    // A long list is counted up front: Ctrl+End and the scroll bar's end reach its last row (a list fetched in
    // chunks stopped at the first chunk), painting reads only the blocks shown, and memory stays bounded.
    void viewReachesTheEnd()
    {
        const int rows = 5000;
        Lists lists(0);
        Database &db = lists.db;
        {
            platform::db::Transaction transaction(db);
            fill(db, rows);
            transaction.commit();
        }
        PageModel &model = lists.model;
        model.setCacheShape(64, 4);
        QTableView view;
        view.resize(600, 400);
        view.setModel(&model);
        model.showPage(QStringLiteral("1"));
        view.show();
        QCOMPARE(model.rowCount(), rows);
        view.setCurrentIndex(model.index(0, 0));
        view.setFocus();

        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view.currentIndex().row(), rows - 1);
        view.grab();
        QCOMPARE(view.rowAt(view.viewport()->height() - 1), rows - 1);
        QCOMPARE(view.currentIndex().siblingAtColumn(0).data().toString(), QString::number(rows));
        QCOMPARE(model.text(rows - 1, 1), QStringLiteral("NAME %1").arg(rows % 3));

        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view.currentIndex().row(), 0);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.grab();
        QCOMPARE(view.rowAt(view.viewport()->height() - 1), rows - 1);
        QVERIFY(model.cachedRows() <= 4 * 64);

        // Every row, read straight through, reaches its own Tran row.
        QStringList serials;
        for (int row = 0; row < rows; ++row)
            serials << model.text(row, 0);
        QCOMPARE(serials.first(), QStringLiteral("1"));
        QCOMPARE(serials.last(), QString::number(rows));
        QCOMPARE(serials.removeDuplicates(), 0);
        QVERIFY(model.cachedRows() <= 4 * 64);
    }

    // After a change the page is shown again and its rows found by their Tran rowid, wherever they moved.
    void rowFoundAfterAChange()
    {
        Lists lists(300);
        Database &db = lists.db;
        PageModel &model = lists.model;
        model.setCacheShape(16, 2);
        model.showPage(QStringLiteral("1"));
        const qint64 last = model.rowIdAt(299);
        const qint64 other
            = db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE Period = '2' LIMIT 1")).toLongLong();
        QCOMPARE(model.rowOfRowId(last), 299);
        QCOMPARE(model.rowOfRowId(other), -1);

        // Two rows added before it, one with no serial (listed first), one between 5 and 6.
        db.exec(QStringLiteral("INSERT INTO Tran (Period, DDSrNo, DocNo) VALUES ('1', NULL, 'N'), ('1', 5, 'F')"));
        const qint64 added = db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = 'F'")).toLongLong();
        model.showPage(QStringLiteral("1"));
        QCOMPARE(model.rowCount(), 302);
        QCOMPARE(model.rowOfRowId(last), 301);
        QCOMPARE(model.rowOfRowId(added), 6);
        QCOMPARE(model.text(0, 0), QString());
        QCOMPARE(model.rowIdAt(301), last);

        // A page that starts later holds neither the rows before it nor those after it.
        const QList<DeducteeKey> starts = lists.store.deducteePageStarts(QStringLiteral("1"), 100);
        model.showPage(QStringLiteral("1"), starts.at(1), 100);
        QCOMPARE(model.rowOfRowId(added), -1);
        QCOMPARE(model.rowOfRowId(last), -1);
        QCOMPARE(model.rowOfRowId(model.rowIdAt(99)), 99);
    }

    void valuesAsShown()
    {
        Lists lists(0);
        Database &db = lists.db;
        db.exec(QStringLiteral("INSERT INTO Tran (Period, DDSrNo, PartyName, DedDt, DocAmt, TdsRate) VALUES "
                               "('1', 1, 'Ä€ NAME', '2023-06-30', 15005000, 7.5), ('1', 2, NULL, NULL, NULL, NULL)"));
        PageModel &model = lists.model;
        model.showPage(QStringLiteral("1"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE((QStringList { model.text(0, 1), model.text(0, 2), model.text(0, 3), model.text(0, 4) }),
                 (QStringList { QStringLiteral("Ä€ NAME"), QStringLiteral("30/06/2023"), QStringLiteral("1500.5"),
                                QStringLiteral("7.5") }));
        QCOMPARE((QStringList { model.text(1, 1), model.text(1, 2), model.text(1, 3), model.text(1, 4) }),
                 (QStringList { QString(), QString(), QString(), QString() }));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Amount"));
        QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
    }

    // Sorting orders the whole page and keeps each row's key; a view's current row follows its row.
    void keyUnderEachRowAfterSorting()
    {
        Lists lists(12);
        Database &db = lists.db;
        StatementStore &store = lists.store;
        PageModel &model = lists.model;
        model.setCacheShape(3, 2);
        QTableView view;
        view.setModel(&model);
        model.showPage(QStringLiteral("1"), store.deducteePageStarts(QStringLiteral("1"), 10).at(1), 10);
        QCOMPARE(docNos(db, model), expectedDocNos(11, 12));

        model.showPage(QStringLiteral("1"), DeducteeKey::first(), 10);
        view.setCurrentIndex(model.index(3, 0)); // D4
        const qint64 current = model.rowIdAt(3);

        model.sort(3, Qt::DescendingOrder); // amount, by value: D10 (123450) before D9 (111105)
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(docNos(db, model), (QStringList { "D10", "D9", "D8", "D7", "D6", "D5", "D4", "D3", "D2", "D1" }));
        QCOMPARE(model.rowIdAt(view.currentIndex().row()), current);
        QCOMPARE(model.rowOfRowId(current), 6);

        model.sort(1); // names; equal names keep the key order
        QCOMPARE(docNos(db, model), (QStringList { "D3", "D6", "D9", "D1", "D4", "D7", "D10", "D2", "D5", "D8" }));
        QCOMPARE(model.rowIdAt(view.currentIndex().row()), current);
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.text(r, 0), docNos(db, model).at(r).mid(1));
        QVERIFY(model.cachedRows() <= 6);

        model.sort(4); // rates: 0, 1.5, 3, 4.5
        QCOMPARE(model.text(0, 4), QStringLiteral("0"));
        QCOMPARE(model.text(9, 4), QStringLiteral("4.5"));
        QCOMPARE(model.rowIdAt(view.currentIndex().row()), current);

        // A row gone since the page was shown: the next sort orders the page as it is now.
        db.exec(QStringLiteral("DELETE FROM Tran WHERE DocNo = 'D1'"));
        model.sort(0);
        QCOMPARE(docNos(db, model), expectedDocNos(2, 11));

        model.showPage(QStringLiteral("1"), DeducteeKey::first(), 10); // a new page is in key order again
        QCOMPARE(docNos(db, model), expectedDocNos(2, 11));
    }

    void marks()
    {
        Lists lists(5);
        PageModel &model = lists.model;
        model.showPage(QStringLiteral("1"));
        model.setMarks({ { 2, CorrectionMode::Updated, QString() },
                         { 3, CorrectionMode::Deleted, QString() },
                         { 4, CorrectionMode::Added, QStringLiteral("NEW NAME") },
                         { 5, CorrectionMode::Other, QString() } });
        const auto colour = [&](int row, int column) {
            return model.data(model.index(row, column), Qt::ForegroundRole).value<QColor>();
        };
        QCOMPARE(colour(1, 0), QColor(0, 0, 255));
        QCOMPARE(colour(2, 2), QColor(255, 0, 0));
        QCOMPARE(colour(3, 1), QColor(255, 0, 255));
        QCOMPARE(colour(4, 0), QColor(255, 0, 255)); // another mode takes the colour before it
        QVERIFY(!model.data(model.index(1, 3), Qt::ForegroundRole).isValid()); // the amount is not marked
        QVERIFY(!model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
        QVERIFY(model.data(model.index(1, 0), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("NEW NAME"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("NAME 2"));
        model.setMarks({});
        QVERIFY(!model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
    }

    void unknownColumnIsRefused()
    {
        Lists lists(0);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PageModel(lists.store, { { QStringLiteral("x"), QStringLiteral("DocNo; DROP") } }));
    }
};

AMENDARA_TEST(TestPageModel)
#include "tst_pagemodel.moc"
