// Challan detail records: what the batch, the year, the deductor category, a corrected row, a nil challan and a
// book entry decide, and whether the file then needs a challan status file.

#include "testmain.h"
#include "writerfixture.h"

using namespace writertest;
using amendara::writer::StatementContext;

namespace {
// What one build gives the checks. The line is the first CD record of the file, or an empty string
// when none was written, so the caret count in fields() then fails before any field is compared.
struct Challan
{
    QString line;
    bool csiRequired = false;
};

// The challan record of challanBatchStatement's statement, written for a year.
Challan writeChallan(const QString &batch, int year, const QString &status, const Row &submitted, const Row &revised)
{
    StatementDb s;
    challanBatchStatement(s, batch, status, submitted, revised);
    const StatementContext ctx = context(QStringLiteral("26Q"), year, 1);
    const Written w = writeFile(s.db(), ctx);
    // The checks run on the whole file, not only on the challan record. This function returns a
    // value, so the QVERIFY macros, which expand to a bare return, cannot be used; qFail records
    // the failure and the record is still handed back.
    const QString broken = checkInvariants(w.lines, ctx);
    if (!broken.isEmpty())
        QTest::qFail(qPrintable(broken), __FILE__, __LINE__);
    return { recordsOf(w.lines, QStringLiteral("CD")).value(0), w.csiRequired };
}
} // namespace

class ChallanRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Row>("submitted");
        QTest::addColumn<Row>("revised");
        // Pairs are separated by one space, and nothing after "=" demands an empty field. Fields
        // that a row does not list are not checked.
        QTest::addColumn<QString>("expected"); // "field=value" pairs
        QTest::addColumn<bool>("csiRequired");
        const Row none;
        const Row bookEntry = with({ { "PaidBy", QStringLiteral("Y") }, { "TVoucher", QStringLiteral("TV9") } });
        // Field 27 is the corrected tax of 1500 plus 35.50 of other amounts, without the 200.00
        // fee. Field 28 stays at the submitted total, 1000 + 35.50 + 200 = 1235.50.
        QTest::newRow("C2 2011: section and cheque, no fee")
            << "C2" << 2011 << "K" << none << with({ { "TdsAmt", amt("1500") } })
            << "5= 7= 21=94C 22=1500.00 27=1535.50 28=1235.50 29= 33= 36=456 39= 40=" << true;
        // From this year the fee is part of field 27: 1000 + 35.50 + 200 = 1235.50. Section and
        // cheque are still written.
        QTest::newRow("C2 2012: fee counted, no minor head")
            << "C2" << 2012 << "K" << none << none << "21=94C 27=1235.50 36=456 39=200.00 40=" << true;
        QTest::newRow("C2 2013: minor head, no section or cheque")
            << "C2" << 2013 << "K" << none << with({ { "MinorHead", QStringLiteral("400") } })
            << "21= 36= 39=200.00 40=400" << true;
        // With status S the submitted voucher goes to field 13 and the corrected one to field 14,
        // and the challan number in field 12 stays empty. A book entry needs no challan status
        // file.
        QTest::newRow("C2 book entry of a government deductor")
            << "C2" << 2013 << "S" << with({ { "TVoucher", QStringLiteral("TV1") } }) << bookEntry
            << "12= 13=TV1 14=TV9 36= 37=Y 40=" << false;
        // The same corrected row under status K leaves both voucher fields empty. The cheque in
        // field 36 is empty too, although the cash challan of 2011 above has one.
        QTest::newRow("C2 book entry of another deductor")
            << "C2" << 2011 << "K" << none << bookEntry << "12= 13= 14= 36=" << false;
        // The submitted number stays in field 11 and the corrected one goes to field 12. The nil
        // mark alone is enough to make the status file unnecessary.
        QTest::newRow("C2 nil challan that is no book entry")
            << "C2" << 2013 << "K" << with({ { "NilChln", QStringLiteral("Y") }, { "TdsAmt", amt("0") } })
            << with({ { "Challan", QStringLiteral("777") } }) << "6=Y 11=123 12=777" << false;
        // Without a corrected row the C3 record has 0 in field 7, leaves the amounts from field 22
        // empty and asks for no status file, though the challan was paid in cash.
        QTest::newRow("C3 without a corrected challan")
            << "C3" << 2013 << "K" << none << none
            << "5=1 7=0 12=123 22= 26= 27=1235.50 29=0.00 30=0.00 34=5.50 36= 40=" << false;
        // The corrected row turns field 7 to 1 and fills the amounts: 900 + 35.50 + 200 = 1135.50
        // in field 27, against 1235.50 as submitted in field 28.
        QTest::newRow("C3 with a corrected challan")
            << "C3" << 2013 << "K" << none << with({ { "Challan", QStringLiteral("321") }, { "TdsAmt", amt("900") } })
            << "7=1 12=321 22=900.00 27=1135.50 28=1235.50" << true;
        // Only the submitted side is filled here: the number in field 11, the voucher in field 13
        // and the total in field 28. Field 27 stays empty.
        QTest::newRow("C5 challan")
            << "C5" << 2013 << "S" << with({ { "TVoucher", QStringLiteral("TV1") } }) << none
            << "5=1 6=N 7= 11=123 12= 13=TV1 14= 16= 18= 22= 27= 28=1235.50 29= 34= 37=N 39= 40=" << false;
        // An added challan has no submitted side, so fields 11, 13, 15 and 17 are empty and the
        // values stand in the fields after them.
        QTest::newRow("C9 added challan")
            << "C9" << 2013 << "K" << none << none
            << "5=0 11= 13= 15= 16=0510002 17= 18=07052023 27=1235.50 28= 37=N 40=200" << true;
        QTest::newRow("C9 nil challan") << "C9" << 2013 << "K" << none
                                        << with({ { "NilChln", QStringLiteral("Y") }, { "TdsAmt", amt("0") } })
                                        << "6=Y 37=" << false;
        // A tax of 0 does not produce the nil mark by itself: with NilChln null, field 6 stays
        // empty.
        QTest::newRow("submitted tax of 0 keeps the stored nil mark")
            << "C3" << 2013 << "K" << with({ { "TdsAmt", amt("0") }, { "NilChln", QVariant() } }) << none
            << "6=" << false;
    }
    void fields()
    {
        QFETCH(QString, batch);
        QFETCH(int, year);
        QFETCH(QString, status);
        QFETCH(Row, submitted);
        QFETCH(Row, revised);
        QFETCH(QString, expected);
        QFETCH(bool, csiRequired);
        const Challan c = writeChallan(batch, year, status, submitted, revised);
        // 40 carets separate 41 fields, so field 40 is not the last one.
        QCOMPARE(caretCount(c.line), 40);
        for (const QString &pair : expected.split(QLatin1Char(' '))) {
            const int field = pair.section(QLatin1Char('='), 0, 0).toInt();
            // Everything after the first "=" is the value, so a value may itself hold that sign.
            const QString value = pair.section(QLatin1Char('='), 1);
            QVERIFY2(fieldOf(c.line, field) == value,
                     qPrintable(QStringLiteral("field %1 is \"%2\", expected \"%3\"\n%4")
                                    .arg(field)
                                    .arg(fieldOf(c.line, field), value, c.line)));
        }
        QCOMPARE(c.csiRequired, csiRequired);
    }

    // Deleting every deductee of a challan gives negative net changes.
    void allDeductionsDeleted()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        // Each deductee goes from 500 to 0, so field 29 must be 2 x (0 - 500) = -1000.00. Fields
        // 30 and 33 expect -1000.00 for each deductee, from amounts this test leaves to the
        // fixture.
        for (int i = 1; i <= 2; ++i) {
            const QString doc = QString::number(10 + i);
            s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), doc, i,
                       { { QStringLiteral("TaxAllot"), amt("500") } });
            s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), doc, i,
                       { { QStringLiteral("Mode"), QStringLiteral("D") }, { QStringLiteral("TaxAllot"), amt("0") } });
        }
        const QString cd
            = recordsOf(writeFile(s.db(), context(QStringLiteral("26Q"), 2020, 1)).lines, QStringLiteral("CD"))
                  .value(0);
        QCOMPARE(fieldOf(cd, 29), QStringLiteral("-1000.00"));
        QCOMPARE(fieldOf(cd, 30), QStringLiteral("-2000.00"));
        QCOMPARE(fieldOf(cd, 33), QStringLiteral("-2000.00"));
    }

    // The layout of earlier statements: 39 fields, no fee, transfer vouchers for central government deductors.
    void earlierLayout()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("C"));
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"),
                  { { QStringLiteral("Challan"), QStringLiteral("42") } });
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
                  { { QStringLiteral("zEzaMode"), QStringLiteral("M") } });
        const StatementContext ctx = context(QStringLiteral("26Q"), 2013, 1);
        QStringList lines;
        // The older layout is called directly, because writeFile gives a record of 41 fields for
        // this same year. The callback receives a view, so each line is copied into the list
        // before the call returns.
        amendara::writer::CorrectionWriter writer(s.db(), ctx, amendara::writer::readDeductorRow(s.db(), false),
                                                  [&lines](QStringView line) { lines << line.toString(); });
        writer.writeChallanDetailsOld(amendara::writer::BatchType::C2);
        QCOMPARE(lines.size(), 1);
        const QString cd = lines.first();
        QCOMPARE(caretCount(cd), 38);
        QCOMPARE(fieldOf(cd, 11), QString());
        // For status C the submitted number 42 appears in the voucher field, padded to seven
        // digits, while field 11 stays empty. The corrected 123 follows in field 14 without
        // padding.
        QCOMPARE(fieldOf(cd, 13), QStringLiteral("0000042"));
        QCOMPARE(fieldOf(cd, 14), QStringLiteral("123"));
        QCOMPARE(fieldOf(cd, 21), QStringLiteral("94C"));
        // 1000 + 35.50, with no fee of 200 added, unlike the newer layout for 2013.
        QCOMPARE(fieldOf(cd, 27), QStringLiteral("1035.50"));
        QCOMPARE(fieldOf(cd, 34), QStringLiteral("0.00"));
        QCOMPARE(fieldOf(cd, 37), QStringLiteral("Y"));
    }
};

AMENDARA_TEST(ChallanRecordsTest)
#include "tst_challanrecords.moc"
