// Pages of a large challan's deductee list and their record in RangeDD.

#include "deductee/screen/deducteepages.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::deductee;

using Pages = QVector<PageRange>;
// QTest hands each row's values to the test inside QVariant, which takes a list of ranges only
// once it is a declared metatype.
Q_DECLARE_METATYPE(Pages)

class TestDeducteePages : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<Pages>("expected");
        const int size = 200000;
        QTest::newRow("none") << qint64(0) << Pages();
        // A challan that exactly fills a page gives no ranges at all, so an empty list means "not
        // paged" and not "no rows".
        QTest::newRow("one page") << qint64(size) << Pages();
        // One row over the size opens a second page that starts and ends on the same row: 200001
        // rows give 1-200000 and 200001-200001.
        QTest::newRow("page + 1") << qint64(size + 1) << Pages { { 1, 1, size }, { 2, size + 1, size + 1 } };
        QTest::newRow("two pages") << qint64(2 * size) << Pages { { 1, 1, size }, { 2, size + 1, 2 * size } };
        QTest::newRow("two pages + 1") << qint64(
            2 * size + 1) << Pages { { 1, 1, size }, { 2, size + 1, 2 * size }, { 3, 2 * size + 1, 2 * size + 1 } };
        QTest::newRow("a million") << qint64(1000000)
                                   << Pages { { 1, 1, 200000 },
                                              { 2, 200001, 400000 },
                                              { 3, 400001, 600000 },
                                              { 4, 600001, 800000 },
                                              { 5, 800001, 1000000 } };
    }
    void pages()
    {
        QFETCH(qint64, rows);
        QFETCH(Pages, expected);
        QCOMPARE(pageRanges(rows, 200000), expected);
    }

    // RangeDD keeps the pages (positions in its currency columns) until the next paged challan replaces them.
    void rangeTable()
    {
        deducteetest::openStatement();
        // With the table gone, the write below has to work without finding one from an earlier
        // paged challan.
        gDb.exec(QStringLiteral("DROP TABLE RangeDD"));
        // Five rows at two a page give 1-2, 3-4 and 5-5. Positions are stored times 10000, so the
        // last page reads 50000-50000.
        writeRangeDD(gDb, pageRanges(5, 2));
        QCOMPARE(
            gDb.scalar(QStringLiteral("SELECT group_concat(SrlNo || ':' || frmLng || '-' || toLng, ' ') FROM RangeDD")),
            QVariant(QStringLiteral("1:10000-20000 2:30000-40000 3:50000-50000")));
        // Reading divides the stored values back: 30000 and 40000 return as positions 3 and 4.
        QCOMPARE(readRangeDD(gDb, 2), (PageRange { 2, 3, 4 }));
        // A page number with no record gives an empty result, not a range of zeros.
        QVERIFY(!readRangeDD(gDb, 4));
        // Three rows need two pages, so the count of 2 proves that the earlier page 3 was removed
        // and not merely overwritten.
        writeRangeDD(gDb, pageRanges(3, 2));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT COUNT(*) FROM RangeDD")).toInt(), 2);
        QCOMPARE(readRangeDD(gDb, 2), (PageRange { 2, 3, 3 }));
        gDb.close();
    }
};

AMENDARA_TEST(TestDeducteePages)
#include "tst_deducteepages.moc"
