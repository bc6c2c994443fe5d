/*
 * Tests a list model that holds rows of text cells under column headers, looking both at the cells
 * and at the signals a view depends on. Signal spies are attached before the first change, so each
 * step can check whether the model reported a reset, an inserted row or a changed cell.
 */
#include "platform/ui/listmodel.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using platform::ui::RowListModel;

class TestListModel : public QObject
{
    Q_OBJECT
private slots:
    void rowsCellsAndHeaders()
    {
        RowListModel model({ QStringLiteral("PAN"), QStringLiteral("Name"), QStringLiteral("Amount") });
        // Watches the model through all the changes below and fails the test when its signals and
        // its contents disagree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.setRows({ { "AAAPA1111A", "One", "10.00" }, { "BBBPB2222B", "Two" } }); // a short row reads as empty
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Two"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Amount"));

        model.appendRow({ "CCCPC3333C", "Three", "3.00" });
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first new row: 2, since rows 0 and 1 were there
        // before.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(model.cell(2, 0), QStringLiteral("CCCPC3333C"));

        model.setCell(1, 2, QStringLiteral("7.50")); // fills the short row up to the column
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.row(1), (QStringList { "BBBPB2222B", "Two", "7.50" }));
        model.setCell(5, 0, QStringLiteral("x")); // outside: ignored
        model.setCell(0, 3, QStringLiteral("x"));
        QCOMPARE(changed.size(), 1);
        // Reading outside the rows gives an empty text, just as writing there is ignored.
        QCOMPARE(model.cell(9, 9), QString());

        // Counts as the second reset, after the one from setRows().
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 2);
    }

    void longListFillsInOneGo()
    {
        QVector<QStringList> rows;
        // Reserved up front and moved into the model below, so the 200000 rows are not copied on
        // the way.
        rows.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            rows.append({ QString::number(i), QStringLiteral("name") });
        RowListModel model({ QStringLiteral("No"), QStringLiteral("Name") });
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.setRows(std::move(rows));
        QCOMPARE(model.rowCount(), 200000);
        QCOMPARE(model.cell(199999, 0), QStringLiteral("199999"));
        QCOMPARE(inserted.size(), 0); // one reset, not a signal per row
    }
};

AMENDARA_TEST(TestListModel)
#include "tst_listmodel.moc"
