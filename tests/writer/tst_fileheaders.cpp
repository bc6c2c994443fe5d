// The batch plan, the file header and the batch headers: golden files of small statements and the header
// fields that each correction type, deductor category and year decides.

#include "main/appversion.h"
#include "testmain.h"
#include "writerfixture.h"

using namespace writertest;
using amendara::writer::StatementContext;

namespace {
// A corrected challan (C2, serial 1) and a challan with a corrected deductee (C3, serial 2).
void challanAndDeducteeCorrections(StatementDb &s)
{
    // Challan, Tran and Parameter hold the statement as submitted; the tables with an R in front
    // hold the corrections, paired by the same serial. The RChallan row with zEzaMode M therefore
    // changes challan 1 and leads to batch C2.
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
    s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
              { { QStringLiteral("zEzaMode"), QStringLiteral("M") }, { QStringLiteral("TdsAmt"), amt("1500") } });
    // Challan 2 has no RChallan row, so its amounts stay as submitted. Only its deductee row 101
    // changes, which leads to C3.
    s.challan(QStringLiteral("Challan"), QStringLiteral("2"), { { QStringLiteral("TdsOth"), amt("10") } });
    s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("101"), 1);
    s.deductee(QStringLiteral("RTran"), QStringLiteral("2"), QStringLiteral("101"), 1,
               { { QStringLiteral("Mode"), QStringLiteral("U") }, { QStringLiteral("GrossAmt"), amt("1200") } });
}

// The deductor corrected, a deductee PAN update, an employee PAN update, an added and a deleted salary row and
// an added challan with an added deductee: batches C1, C5, C4 and C9.
void everyOtherBatch(StatementDb &s)
{
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
    // There is no RTran row: the PartyRef on the submitted row is by itself the PAN update and
    // leads to C5. NewPAN on the first salary row works the same way, while the salary rows with
    // Mode D and A go to C4.
    s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("101"), 1,
               { { QStringLiteral("PartyRef"), QStringLiteral("ABCPE9999Q") }, { QStringLiteral("TdsRate"), 1.0 } });
    s.salary(1, 1, { { QStringLiteral("NewPAN"), QStringLiteral("CCCPE1234F") } });
    s.salary(2, 2, { { QStringLiteral("Mode"), QStringLiteral("D") } });
    s.salary(3, 3,
             { { QStringLiteral("Mode"), QStringLiteral("A") },
               { QStringLiteral("PTax16"), amt("2500") },
               { QStringLiteral("80C"), amt("150000") } });
    s.challan(QStringLiteral("Challan"), QStringLiteral("2"), {});
    // The fixture fills in amounts even when no columns are passed, so they are emptied after the
    // insert. An added challan has no submitted figures: its Challan row only holds serial 2, and
    // the amounts come from the RChallan row that follows.
    s.exec(
        QStringLiteral("UPDATE Challan SET TdsAmt = NULL, TdsSur = NULL, EduCess = NULL, TdsInt = NULL, TdsOth = NULL,"
                       " Fees = NULL, NilChln = NULL, Challan = NULL WHERE Period = '2'"));
    s.challan(QStringLiteral("RChallan"), QStringLiteral("2"), { { QStringLiteral("zEzaMode"), QStringLiteral("A") } });
    s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("201"), 1,
               { { QStringLiteral("TdsRate"), 2.0 } });
    s.deductee(QStringLiteral("RTran"), QStringLiteral("2"), QStringLiteral("201"), 1,
               { { QStringLiteral("Mode"), QStringLiteral("A") }, { QStringLiteral("TdsRate"), 2.0 } });
}
} // namespace

// The statement tests each fill a StatementDb of their own, let the writer plan or write it for a
// StatementContext, and compare the outcome with a golden or with numbered fields. Rows start from
// fixture defaults, so a test names just the columns it changes.
class FileHeadersTest : public QObject
{
    Q_OBJECT

private:
    // Both helpers return an empty string on success and otherwise the message to show. A failing
    // QVERIFY2 returns from this method alone and not from the calling test, so the call has to be
    // the last step there.
    void expectGolden(const QString &name, StatementDb &s, const StatementContext &ctx)
    {
        const QStringList lines = writeFile(s.db(), ctx).lines;
        const QString broken = checkInvariants(lines, ctx);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const QString differs = compareGolden(name, lines);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

private slots:
    // The scenario string both picks the branch in goldens() and names the golden, so the two must
    // change together; the row title is free text.
    void goldens_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("cancellation") << "cancellation";
        QTest::newRow("deductor only") << "c1_only";
        QTest::newRow("2011 26Q government, deductor corrected") << "bh_2011_26q_govt_c2_c3";
        QTest::newRow("2012 27Q other deductor") << "bh_2012_27q_other_c2_c3";
        QTest::newRow("2013 24Q Q4 government") << "bh_2013_24q_q4_govt_c1_c5_c4_c9";
        QTest::newRow("2023 24Q Q4 employee PAN only") << "bh_2023_24q_q4_c5_salary";
    }
    void goldens()
    {
        QFETCH(QString, scenario);
        StatementDb s;
        StatementContext ctx;
        if (scenario == QLatin1String("cancellation")) {
            ctx = context(QStringLiteral("26Q"), 2023, 1);
            ctx.cancelStatement = true;
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
            s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"),
                       { { QStringLiteral("coname"), QStringLiteral("Corrected Name") } });
            challanAndDeducteeCorrections(s);
        } else if (scenario == QLatin1String("c1_only")) {
            ctx = context(QStringLiteral("26Q"), 2013, 2);
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
            s.deductor(QStringLiteral("RParameter"), QStringLiteral("A"));
        } else if (scenario == QLatin1String("bh_2011_26q_govt_c2_c3")) {
            // With C2 and C3 planned, the deductor correction gets no C1 of its own and travels in
            // their headers. The category changes as well, from D as submitted to A.
            ctx = context(QStringLiteral("26Q"), 2011, 2);
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("D"));
            s.deductor(QStringLiteral("RParameter"), QStringLiteral("A"));
            challanAndDeducteeCorrections(s);
        } else if (scenario == QLatin1String("bh_2012_27q_other_c2_c3")) {
            // Without an RParameter row the headers are those of an uncorrected deductor. A
            // previous PRN is set here; where there is none, field 9 repeats the original number,
            // as deductorBlockByBatch() checks.
            ctx = context(QStringLiteral("27Q"), 2012, 3);
            ctx.prevPrnNo = QStringLiteral("999999999999999");
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
            challanAndDeducteeCorrections(s);
        } else if (scenario == QLatin1String("bh_2013_24q_q4_govt_c1_c5_c4_c9")) {
            ctx = context(QStringLiteral("24Q"), 2013, 4);
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("S"));
            s.deductor(QStringLiteral("RParameter"), QStringLiteral("S"),
                       { { QStringLiteral("pin"), QStringLiteral("400001") } });
            everyOtherBatch(s);
        } else {
            // This branch takes any string not matched above, so a new scenario needs its own
            // branch before it. The second salary row gives its new PAN in lower case and a null
            // GrossTotIncome, so the golden also fixes how these inputs are written.
            ctx = context(QStringLiteral("24Q"), 2023, 4);
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
            s.salary(1, 7, { { QStringLiteral("NewPAN"), QStringLiteral("CCCPE1234F") } });
            s.salary(2, 3,
                     { { QStringLiteral("NewPAN"), QStringLiteral("dddpe1234f") },
                       { QStringLiteral("GrossTotIncome"), QVariant() } });
        }
        expectGolden(scenario, s, ctx);
    }

    void fileTypeByForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("fileType");
        QTest::newRow("24Q") << "24Q"
                             << "SL1";
        QTest::newRow("26Q") << "26Q"
                             << "NS1";
        QTest::newRow("27Q") << "27Q"
                             << "NS1";
        QTest::newRow("27EQ") << "27EQ"
                              << "TC1";
    }
    void fileTypeByForm()
    {
        QFETCH(QString, form);
        QFETCH(QString, fileType);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        StatementContext ctx = context(form, 2020, 1);
        // Both values replace fixture settings: field 15 is emptied to match the run of carets at
        // the end of the expected line, and 1 February 2021 must come out as 01022021, day first.
        ctx.fhField15.clear();
        ctx.fileCreationDate = QDate(2021, 2, 1);
        const QString fh = writeFile(s.db(), ctx).lines.first();
        QCOMPARE(fh,
                 QStringLiteral("1^FH^%1^C^01022021^1^D^MUMT12345A^1^%2^^^^^^^^")
                     .arg(fileType, amendara::writer::preparingUtility()));
    }

    // The file header names the program by the version that the main window shows and the online version
    // check compares: the major, minor and revision numbers without separators.
    void preparingUtilityIsTheProgramVersion()
    {
        // A version text of 1.2.3, for instance, would give Zentiq-Amendara123. The expected name
        // is built from the version function, so a new version number needs no change here.
        QCOMPARE(amendara::writer::preparingUtility(),
                 QStringLiteral("Zentiq-Amendara") + amendara::currentVersionText().remove(u'.'));
    }

    // Header fields the deductor block, the category and the year decide, on the batches of one statement.
    void deductorBlockByBatch()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("D"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("A"));
        challanAndDeducteeCorrections(s);
        const QStringList bh
            = recordsOf(writeFile(s.db(), context(QStringLiteral("26Q"), 2013, 1)).lines, QStringLiteral("BH"));
        QCOMPARE(bh.size(), 2);
        // Field 7 is 1 in both headers because an RParameter row exists;
        // headerWithoutDeductorCorrection() expects 0. Fields such as 15, 27, 30 and 68 are filled
        // here and stay empty there.
        for (const QString &line : bh) {
            QCOMPARE(fieldOf(line, 7), QStringLiteral("1"));
            QCOMPARE(fieldOf(line, 9), QStringLiteral("123456789012345")); // no previous PRN: the original again
            QCOMPARE(fieldOf(line, 15), QStringLiteral("AABCA1234F"));
            QCOMPARE(fieldOf(line, 26), QStringLiteral("09"));
            QCOMPARE(fieldOf(line, 27), QStringLiteral("040001"));
            QCOMPARE(fieldOf(line, 30), QStringLiteral("1234567890"));
            QCOMPARE(fieldOf(line, 33), QStringLiteral("S. K RAO"));
            QCOMPARE(fieldOf(line, 41), QStringLiteral("40001"));
            QCOMPARE(fieldOf(line, 45), QStringLiteral("12 3456 7890"));
            QCOMPARE(fieldOf(line, 53), QStringLiteral("D")); // the category as submitted
            QCOMPARE(fieldOf(line, 55), QStringLiteral("PAO1"));
            QCOMPARE(fieldOf(line, 59), QStringLiteral("ABCPR1234K"));
            QCOMPARE(fieldOf(line, 68), QStringLiteral("AIN123"));
        }
        // C2 total: the corrected tax of challan 1 with its fee; C3: challan 2 as submitted, with its fee.
        QCOMPARE(fieldOf(bh.at(0), 47), QStringLiteral("1735.50"));
        // The total is 490 below that of C2: the tax of challan 2 is 500 lower, but its TdsOth
        // adds 10.
        QCOMPARE(fieldOf(bh.at(1), 47), QStringLiteral("1245.50"));
    }

    // The year decides whether the fee of 200 counts: the same challan gives 1045.50 in 2011 and
    // 1245.50 in 2012. Category K stands on both sides of that step, so it is not what moves the
    // total.
    void headerWithoutDeductorCorrection_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("c3Total");
        QTest::newRow("2011: no fee in the totals") << 2011 << "K"
                                                    << "1045.50";
        QTest::newRow("2012: fee counted") << 2012 << "A"
                                           << "1245.50";
        QTest::newRow("2023 other deductor") << 2023 << "K"
                                             << "1245.50";
    }
    void headerWithoutDeductorCorrection()
    {
        QFETCH(int, year);
        QFETCH(QString, status);
        QFETCH(QString, c3Total);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), status);
        challanAndDeducteeCorrections(s);
        // C2 comes before C3 in the file, so index 1 is the C3 header; the check of field 6
        // confirms this before the others are read.
        const QString c3
            = recordsOf(writeFile(s.db(), context(QStringLiteral("26Q"), year, 1)).lines, QStringLiteral("BH")).at(1);
        QCOMPARE(fieldOf(c3, 6), QStringLiteral("C3"));
        QCOMPARE(fieldOf(c3, 7), QStringLiteral("0"));
        QCOMPARE(fieldOf(c3, 47), c3Total);
        // Of the deductor only name, state, category, responsible person's PAN and GSTN travel.
        const QList<int> written = { 19, 26, 32, 59, 69 };
        // The two lists complement each other: a field that starts to be written without a
        // deductor correction has to move from this one to the other.
        for (int f : { 15, 20, 21, 27, 28, 29, 30, 31, 33, 34, 35, 40, 41, 45, 46, 53, 54, 55, 60, 61, 62, 67, 68 })
            QVERIFY2(fieldOf(c3, f).isEmpty(), qPrintable(QStringLiteral("field %1").arg(f)));
        for (int f : written)
            QVERIFY2(!fieldOf(c3, f).isEmpty(), qPrintable(QStringLiteral("field %1").arg(f)));
    }

    // A deposit column that no challan of the batch fills counts 0; it does not empty the whole total.
    void totalsCountEmptyColumnsAsZero()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        challanAndDeducteeCorrections(s);
        // Both tables are emptied because the C2 total reads the corrected row and the C3 total
        // the submitted one. In SQL, adding a null makes the whole result null, so each column
        // needs its own fallback to 0.
        s.exec(QStringLiteral("UPDATE Challan SET TdsOth = NULL, Fees = NULL"));
        s.exec(QStringLiteral("UPDATE RChallan SET TdsOth = NULL, Fees = NULL"));
        const QStringList bh
            = recordsOf(writeFile(s.db(), context(QStringLiteral("26Q"), 2015, 1)).lines, QStringLiteral("BH"));
        // Compared with deductorBlockByBatch(), C2 loses the fee of 200 (1735.50 to 1535.50), and
        // C3 loses the fee and the 10 of TdsOth (1245.50 to 1035.50).
        QCOMPARE(fieldOf(bh.at(0), 47), QStringLiteral("1535.50"));
        QCOMPARE(fieldOf(bh.at(1), 47), QStringLiteral("1035.50"));
    }

    // The setup letters select what batchPlanOrder() inserts: P the corrected deductor, M a
    // changed challan, T a deleted deductee row, A an added challan with its deductee, S an added
    // salary row, N a deductee PAN update. The expected order is not numeric, as C5 comes before
    // C2. In these rows C1 is planned for P unless C2 and C3 are there to carry the deductor.
    void batchPlanOrder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("batches");
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("deductor only") << "P"
                                       << "C1";
        QTest::newRow("deductor with corrected challans") << "P M T"
                                                          << "C2 C3";
        QTest::newRow("deductor with added challans only") << "P A"
                                                           << "C1 C9";
        QTest::newRow("deductor with salary rows only") << "P S"
                                                        << "C1 C4";
        QTest::newRow("deductor with a PAN update") << "P N"
                                                    << "C1 C5";
        QTest::newRow("everything") << "P M T A S N"
                                    << "C5 C2 C3 C4 C9";
        QTest::newRow("deductee rows of an added challan only") << "A"
                                                                << "C9";
    }
    void batchPlanOrder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, batches);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        const QStringList parts = setup.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The five submitted challans exist for the empty setup too, which must still plan
        // nothing. M, T and N use challans 1, 2 and 3, so one correction does not affect the batch
        // of another.
        for (int i = 1; i <= 5; ++i)
            s.challan(QStringLiteral("Challan"), QString::number(i));
        if (parts.contains(QLatin1String("P")))
            s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        if (parts.contains(QLatin1String("M")))
            s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
                      { { QStringLiteral("zEzaMode"), QStringLiteral("M") } });
        if (parts.contains(QLatin1String("T"))) {
            s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("21"), 1);
            s.deductee(QStringLiteral("RTran"), QStringLiteral("2"), QStringLiteral("21"), 1,
                       { { QStringLiteral("Mode"), QStringLiteral("D") } });
        }
        if (parts.contains(QLatin1String("A"))) {
            s.challan(QStringLiteral("RChallan"), QStringLiteral("6"),
                      { { QStringLiteral("zEzaMode"), QStringLiteral("A") } });
            // Serial 6 lies past the five submitted challans. insert() writes the Period without
            // the amounts that challan() would fill in, as suits an added challan. Its added
            // deductee belongs to C9 and must not bring in a C3.
            s.insert(QStringLiteral("Challan"), { { QStringLiteral("Period"), QStringLiteral("6") } });
            s.deductee(QStringLiteral("Tran"), QStringLiteral("6"), QStringLiteral("61"), 1);
            s.deductee(QStringLiteral("RTran"), QStringLiteral("6"), QStringLiteral("61"), 1,
                       { { QStringLiteral("Mode"), QStringLiteral("A") } });
        }
        if (parts.contains(QLatin1String("S")))
            s.salary(1, 1, { { QStringLiteral("Mode"), QStringLiteral("A") } });
        if (parts.contains(QLatin1String("N")))
            s.deductee(QStringLiteral("Tran"), QStringLiteral("3"), QStringLiteral("31"), 1,
                       { { QStringLiteral("PartyRef"), QStringLiteral("ABCPE9999Q") } });
        const StatementContext ctx = context(QStringLiteral("24Q"), 2020, 1);
        QStringList names;
        for (auto type : amendara::writer::planBatches(s.db(), ctx).batches)
            names << amendara::writer::batchTypeName(type);
        QCOMPARE(names.join(QLatin1Char(' ')), batches);
        // An empty plan is not written. For the other rows the file is produced as well, so that
        // the planned batches also have to pass the general checks on the lines.
        if (!batches.isEmpty()) {
            const QStringList lines = writeFile(s.db(), ctx).lines;
            const QString broken = checkInvariants(lines, ctx);
            QVERIFY2(broken.isEmpty(), qPrintable(broken));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included after it;
// without that its meta-object code would be missing at link time.
AMENDARA_TEST(FileHeadersTest)
#include "tst_fileheaders.moc"
