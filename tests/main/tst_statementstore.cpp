// The statement store over a small statement with every kind of mark: change counts against the counters'
// own queries, rows in force with their corrections, saving a correction in one transaction, and the keys of
// the deductee pages.

#include "main/statementstore.h"
#include "platform/text.h"
#include "queryplans.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace amendara;
using platform::Currency;
using platform::db::Database;

Q_DECLARE_METATYPE(amendara::CorrectionMode)

namespace {

const QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// Deductor corrected; challans 1 and 2 submitted, 1 corrected, 7 and 8 added; deductee rows of challan 1
// updated (two with a reason), deleted, added, reported in 26A, with corrected PANs; salary rows added,
// deleted, as loaded, with new PANs; and marks the counters must not count.
const char *kEveryMark = R"(
INSERT INTO Parameter (coname, Status, GSTN) VALUES ('ACME', 'C', '27AAAAA0000A1Z5');
INSERT INTO RParameter (coname, Status, GSTN) VALUES ('ACME LTD', 'K', NULL);
INSERT INTO Challan (Period, TdsAmt, ChlnDt, BSRCode) VALUES ('1', 10000000, '2023-04-07', '0510002'), ('2', 0, NULL, NULL);
INSERT INTO RChallan (Period, TdsAmt, BSRCode, zEzaMode) VALUES ('1', 12000000, NULL, 'M'), ('7', 1, NULL, 'A'),
    ('8', 2, NULL, 'A'), ('9', 0, NULL, NULL), ('10', 0, NULL, 'X');
INSERT INTO Tran (Period, DDSrNo, DocNo, PartyName, Pan, DocAmt, DedDt, TdsRate, PartyRef, UpdMode) VALUES
    ('1', 1, 'D1', 'ANIL', 'ABCPA1234A', 1000000, '2023-04-10', 10.0, NULL, NULL),
    ('1', 2, 'D2', 'BINA', 'ABCPB1234B', 2000000, '2023-04-11', 10.0, 'ABCPB9999B', NULL),
    ('1', 3, 'D3', 'CHAND', 'ABCPC1234C', 3000000, '2023-04-12', 10.0, NULL, 'F'),
    ('1', 4, 'D4', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('1', 5, 'D5', 'ESHA', 'ABCPE1234E', 5000000, '2023-04-14', 10.0, 'ABCPE9999E', NULL),
    ('2', 1, 'D6', 'FARID', 'ABCPF1234F', 6000000, '2023-05-01', 2.0, NULL, NULL);
INSERT INTO RTran (Period, DDSrNo, DocNo, Mode, PartyName, SplSection, DocAmt, TdsRate) VALUES
    ('1', 1, 'D1', 'U', 'ANIL KUMAR', NULL, NULL, NULL),
    ('1', 2, 'D2', 'U', NULL, 'A', 2500000, NULL),
    ('1', 3, 'D3', 'U', '', 'B', NULL, 12.5),
    ('1', 5, 'D5', 'D', NULL, 'A', NULL, NULL),
    ('1', 4, 'D4', 'A', 'DEV', NULL, 4000000, 1.0),
    ('2', 9, 'D9', 'A', 'GITA', NULL, 100, NULL),
    ('2', 10, 'D10', NULL, NULL, 'A', NULL, NULL),
    ('2', 11, 'D11', 'u', NULL, NULL, NULL, NULL);
INSERT INTO Salary (SalRecNo, Mode, EmpName, NewPAN, TolSalary) VALUES (1, NULL, 'HARI', NULL, 50000000),
    (2, 'A', 'INDU', NULL, 1), (3, 'D', 'JAI', 'ABCPJ9999J', 2), (4, 'D', 'KIRAN', NULL, 3),
    (5, 'F', 'LATA', 'ABCPL9999L', 4), (6, '', 'MANU', NULL, 5);
)";

// The main window's counters, one query each, as the program has always counted.
qint64 counted(Database &db, const char *sql)
{
    return db.scalar(QString::fromLatin1(sql)).toLongLong();
}

class Statement
{
public:
    Statement()
    {
        test::createSchemaDatabase(db, dir.filePath(QStringLiteral("s.data")));
        db.exec(QString::fromLatin1(kEveryMark));
    }
    QTemporaryDir dir;
    Database db;
};

const StatementKind k26Q { QStringLiteral("26Q"), 2023, 2, true, true };

} // namespace

class TestStatementStore : public QObject
{
    Q_OBJECT
private slots:
    void changeCountsEqualTheCounters()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        const ChangeCounts n = store.changeCounts();
        QVERIFY(n.complete);
        QCOMPARE(n.deductorModified, counted(s.db, "SELECT COUNT(*) FROM RParameter") > 0);
        QCOMPARE(n.challansModified, counted(s.db, "SELECT COUNT(*) FROM RChallan WHERE zEzaMode='M'"));
        QCOMPARE(n.challansAdded, counted(s.db, "SELECT COUNT(*) FROM RChallan WHERE zEzaMode='A'"));
        QCOMPARE(n.deducteesAdded, counted(s.db, "SELECT COUNT(*) FROM RTran WHERE Mode='A'"));
        QCOMPARE(n.deducteesModified, counted(s.db, "SELECT COUNT(*) FROM RTran WHERE Mode='U'"));
        QCOMPARE(n.deducteesDeleted, counted(s.db, "SELECT COUNT(*) FROM RTran WHERE Mode='D'"));
        QCOMPARE(n.reasonsModified,
                 counted(s.db, "SELECT COUNT(*) FROM RTran WHERE Mode='U' AND SplSection IS NOT NULL"));
        QCOMPARE(n.pansModified, counted(s.db, "SELECT COUNT(*) FROM Tran WHERE PartyRef IS NOT NULL"));
        QCOMPARE(n.salaryPansModified, counted(s.db, "SELECT COUNT(*) FROM Salary WHERE NewPan IS NOT NULL"));
        QCOMPARE(n.salaryAdded, counted(s.db, "SELECT COUNT(*) FROM Salary WHERE Mode='A'"));
        QCOMPARE(n.salaryDeleted, counted(s.db, "SELECT COUNT(*) FROM Salary WHERE Mode='D'"));
        // The fixture gives every counter a value of its own, so a swapped column shows.
        QCOMPARE((QList<qint64> { n.challansModified, n.challansAdded, n.deducteesAdded, n.deducteesModified,
                                  n.deducteesDeleted, n.reasonsModified, n.pansModified, n.salaryPansModified,
                                  n.salaryAdded, n.salaryDeleted }),
                 (QList<qint64> { 1, 2, 2, 3, 1, 2, 2, 2, 1, 2 }));
        QVERIFY(n.anyCorrection());
    }

    // The refresh runs at every return to the main window: each count reads an index of the marked rows, never
    // a table of the whole statement.
    void changeCountsReadIndexesOnly()
    {
        Statement s;
        test::QueryPlans plans;
        plans.watch(s.db);
        QVERIFY(StatementStore(s.db, k26Q).changeCounts().complete);
        const struct
        {
            const char *query, *plan;
        } counts[] = {
            { "FROM RTran GROUP BY Mode", "SCAN TABLE RTran USING COVERING INDEX RTran_Mode" },
            { "FROM Tran WHERE PartyRef IS NOT NULL", "USING INDEX Tran_PartyRef" },
            { "FROM Salary WHERE NewPAN", "COVERING INDEX Salary_NewPan" },
            { "FROM Salary WHERE Mode IN", "SEARCH TABLE Salary USING COVERING INDEX Salary_Mode (Mode=?)" },
        };
        for (const auto &count : counts) {
            const QString plan = plans.planOf(QString::fromLatin1(count.query));
            QVERIFY2(plan.contains(QLatin1String(count.plan)), qPrintable(count.query + QStringLiteral(":\n") + plan));
        }
        for (const test::PlannedQuery &q : plans.queries()) {
            for (const QString &line : q.plan)
                QVERIFY2(!line.endsWith(QLatin1String("|SCAN TABLE Tran"))
                             && !line.endsWith(QLatin1String("|SCAN TABLE Salary")),
                         qPrintable(q.sql));
        }
    }

    // An added deductee's DocNo: the largest DocNo read as a number, plus 1, found at the end of its index
    // rather than by reading every row (an import adds thousands, each on a million-row statement).
    void nextDeducteeDocNo()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        QCOMPARE(store.nextDeducteeDocNo(), QStringLiteral("1")); // "D1" and the like read as 0
        s.db.exec(QStringLiteral("INSERT INTO Tran (Period, DocNo) VALUES ('1', '9'), ('1', '10'), ('1', NULL), "
                                 "('1', '4x'), ('2', '099')"));
        test::QueryPlans plans;
        plans.watch(s.db);
        QCOMPARE(store.nextDeducteeDocNo(), QStringLiteral("100"));
        const QString plan = plans.planOf(QStringLiteral("CAST(DocNo AS INTEGER)"));
        QVERIFY2(plan.contains(QLatin1String("USING INDEX Tran_DocNoNumber")) && !plan.contains(u"TEMP B-TREE"),
                 qPrintable(plan));
        s.db.exec(QStringLiteral("DELETE FROM Tran"));
        QCOMPARE(store.nextDeducteeDocNo(), QStringLiteral("1"));
    }

    void changeCountsOfAnEmptyOrOlderDatabase()
    {
        Statement s;
        s.db.exec(QStringLiteral("DELETE FROM RParameter; DELETE FROM RChallan; DELETE FROM RTran; "
                                 "UPDATE Tran SET PartyRef = NULL"));
        StatementStore store(s.db, k26Q);
        ChangeCounts n = store.changeCounts();
        QVERIFY(n.complete);
        QVERIFY(!n.anyCorrection());
        QCOMPARE(n.salaryAdded, 1); // salary rows do not make a correction by themselves

        s.db.exec(QStringLiteral("DROP TABLE Salary"));
        n = store.changeCounts();
        QVERIFY(!n.complete);
        QCOMPARE(n.salaryAdded, 0);
    }

    void deductorInForce()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        QCOMPARE(store.deductorCategoryInForce(), QStringLiteral("K"));
        auto d = store.deductor();
        QVERIFY(d && d->hasSubmittedRow && d->hasCorrectedRow);
        QCOMPARE(d->inForceText(k("coname")), QStringLiteral("ACME LTD"));
        QCOMPARE(d->inForce(k("GSTN")), QVariant()); // the corrected row's Null stands
        QCOMPARE(d->submittedText(k("GSTN")), QStringLiteral("27AAAAA0000A1Z5"));

        // A corrected row without a category is in force all the same.
        s.db.exec(QStringLiteral("UPDATE RParameter SET Status = NULL"));
        QCOMPARE(store.deductorCategoryInForce(), QString());
        QCOMPARE(store.deductorCategory().submitted, std::optional<QString>(QStringLiteral("C")));

        s.db.exec(QStringLiteral("DELETE FROM RParameter"));
        QCOMPARE(store.deductorCategoryInForce(), QStringLiteral("C"));
        QVERIFY(!store.deductorCategory().corrected);
        QCOMPARE(store.deductor()->inForceText(k("GSTN")), QStringLiteral("27AAAAA0000A1Z5"));
        s.db.exec(QStringLiteral("DELETE FROM Parameter"));
        QCOMPARE(store.deductorCategoryInForce(), QString());
        QVERIFY(!store.deductor());
    }

    void challanInForce()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        auto c = store.challan(QStringLiteral("1"));
        QVERIFY(c);
        QCOMPARE(c->mode, CorrectionMode::Modified);
        QCOMPARE(c->inForce(k("TdsAmt")).value<Currency>(), Currency::fromUnits(1200));
        QCOMPARE(c->inForceText(k("BSRCode")), QStringLiteral("0510002"));
        QCOMPARE(c->inForceText(k("ChlnDt")), QStringLiteral("07/04/2023"));
        auto added = store.challan(QStringLiteral("7"));
        QVERIFY(added && !added->hasSubmittedRow);
        QCOMPARE(added->mode, CorrectionMode::Added);
        QVERIFY(!store.challan(QStringLiteral("99")));
    }

    // The deposit and the allocatable amount of every challan, as the challan list, the balance panel and the
    // record checks read them: a correction that is Null or an empty text keeps the submitted term, also an
    // empty text stored in an amount column; a term neither side holds counts 0.
    void challanAmountsInForce()
    {
        Statement s;
        s.db.exec(QStringLiteral(
            "UPDATE Challan SET TdsSur = 500000, TdsInt = 300000, IntAllot = 200000 WHERE Period = '1';"
            "UPDATE RChallan SET TdsSur = '', IntAllot = NULL, OthsAllot = 100000 WHERE Period = '1';"
            "INSERT INTO RChallan (Period, TdsAmt, zEzaMode) VALUES ('1', 1, 'M');" // only the first row counts
            "INSERT INTO Challan (Period, TdsAmt) VALUES ('11', 10000)"));
        StatementStore store(s.db, k26Q);
        const QList<CorrectionRecord> challans = store.challans();
        QStringList listed;
        QList<Currency> deposits, allocatable;
        for (const CorrectionRecord &c : challans) {
            listed << c.submittedText(k("Period")) + u':' + c.correctedText(k("zEzaMode"));
            deposits << challanDeposit(c);
            allocatable << challanAllocatable(c);
        }
        // In the order of the serials' numbers; added challans (no Challan row) are not listed.
        QCOMPARE(listed, QStringList({ "1:M", "2:", "11:" }));
        // Challan 1: 1200 corrected tax + 50 surcharge as submitted (the empty text) + 30 interest.
        QCOMPARE(deposits, QList<Currency>({ Currency::fromUnits(1280), Currency(), Currency::fromUnits(1) }));
        // less 20 interest allocated as submitted and 10 others allocated as corrected.
        QCOMPARE(allocatable, QList<Currency>({ Currency::fromUnits(1250), Currency(), Currency::fromUnits(1) }));
        QCOMPARE(store.challanAllocatableAmount(QStringLiteral("1")), std::optional(Currency::fromUnits(1250)));
        QCOMPARE(store.challanAllocatableAmount(QStringLiteral("7")), std::nullopt); // added: no Challan row
        QCOMPARE(store.challan(QStringLiteral("1"))->inForceText(k("TdsSur")), QStringLiteral("50"));
    }

    // The deposits of a challan's deductees in force, one challan at a time and every challan in one pass: each
    // submitted row once (an updated one with its corrected value, else the submitted one), nothing for a deleted
    // one, each added row; a correction made under another challan's serial counts there.
    void deducteeTaxTotals()
    {
        Statement s;
        s.db.exec(QStringLiteral(
            "UPDATE Tran SET TaxAllot = CAST(substr(DocNo, 2) AS INTEGER) * 1000000 WHERE DocNo <> 'D4';"
            "UPDATE RTran SET TaxAllot = 2500000 WHERE DocNo = 'D2';"
            "UPDATE RTran SET TaxAllot = 400000 WHERE DocNo = 'D4';"
            "UPDATE RTran SET TaxAllot = 90000 WHERE DocNo = 'D9';"
            "INSERT INTO RTran (Period, DDSrNo, DocNo, Mode, TaxAllot) VALUES ('1', 6, 'D6', 'U', 6500000),"
            " ('1', 2, 'D2', 'U', 9990000)"));
        StatementStore store(s.db, k26Q);
        const QHash<QString, Currency> totals = store.deducteeTaxTotals();
        // Challan 1: 1100 submitted, less 600 updated (D1, D2, D3) and 500 deleted (D5), plus 40 added (D4), plus
        // the updated rows in force: D1 100 and D3 300 as submitted, D2 250 and 999, D6 650 moved in.
        QCOMPARE(store.deducteeTaxTotal(QStringLiteral("1")), Currency::fromUnits(2339));
        // Challan 2: its one row (D6) is updated under challan 1; the added D9 counts 9.
        QCOMPARE(store.deducteeTaxTotal(QStringLiteral("2")), Currency::fromUnits(9));
        QCOMPARE(totals.keys().size(), 2);
        for (const QString &period : totals.keys())
            QCOMPARE(totals.value(period), store.deducteeTaxTotal(period));
        // The challans asked for alone, one with no row at all among them.
        const QHash<QString, Currency> some
            = store.deducteeTaxTotals(QSet<QString> { QStringLiteral("2"), QStringLiteral("9") });
        QCOMPARE(some.size(), 2);
        QCOMPARE(some.value(QStringLiteral("2")), Currency::fromUnits(9));
        QCOMPARE(some.value(QStringLiteral("9")), Currency());
        QCOMPARE(store.deducteeTaxTotals(QSet<QString> { QStringLiteral("1") }).value(QStringLiteral("1")),
                 Currency::fromUnits(2339));
    }

    void deducteeInForce_data()
    {
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<CorrectionMode>("mode");
        QTest::addColumn<QString>("name"); // in force
        QTest::addColumn<QString>("amount"); // DocAmt in force
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("submittedName");

        QTest::newRow("no correction") << "D6" << CorrectionMode::None << "FARID"
                                       << "600"
                                       << "2"
                                       << "FARID";
        QTest::newRow("updated name") << "D1" << CorrectionMode::Updated << "ANIL KUMAR"
                                      << "100"
                                      << "10"
                                      << "ANIL";
        QTest::newRow("updated amount") << "D2" << CorrectionMode::Updated << "BINA"
                                        << "250"
                                        << "10"
                                        << "BINA";
        QTest::newRow("empty name keeps") << "D3" << CorrectionMode::Updated << "CHAND"
                                          << "300"
                                          << "12.5"
                                          << "CHAND";
        QTest::newRow("deleted") << "D5" << CorrectionMode::Deleted << "ESHA"
                                 << "500"
                                 << "10"
                                 << "ESHA";
        QTest::newRow("added: no submitted values") << "D4" << CorrectionMode::Added << "DEV"
                                                    << "400"
                                                    << "1"
                                                    << "";
    }
    void deducteeInForce()
    {
        QFETCH(QString, docNo);
        Statement s;
        StatementStore store(s.db, k26Q);
        const qint64 rowId = s.db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = ?"), docNo).toLongLong();
        auto d = store.deductee(rowId);
        QVERIFY(d);
        QTEST(d->mode, "mode");
        QTEST(d->inForceText(k("PartyName")), "name");
        QTEST(d->inForceText(k("DocAmt")), "amount");
        QTEST(d->inForceText(k("TdsRate")), "rate");
        QTEST(d->submittedText(k("PartyName")), "submittedName");
        QCOMPARE(d->submittedText(k("DocNo")), docNo);
        QCOMPARE(d->submittedRowId, rowId);
        QVERIFY(!store.deductee(rowId + 1000));
    }

    void savingACorrection()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        const qint64 rowId = s.db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = 'D6'")).toLongLong();
        CorrectionRecord d = *store.deductee(rowId);
        // A new correction row: keys, mode and values bound, texts read the way the boxes give them.
        d.mode = CorrectionMode::Updated;
        for (const char *key : { "Period", "DDSrNo", "DocNo" })
            d.setCorrected(k(key), d.submitted(k(key)));
        d.setCorrected(k("PartyName"), QStringLiteral("O'BRIEN; DROP TABLE Tran"));
        d.setCorrected(k("DocAmt"), QStringLiteral("1234.5"));
        d.setCorrected(k("DedDt"), QStringLiteral("02/05/2023"));
        d.setCorrected(k("Section"), QStringLiteral("194C"));
        d.setCorrected(k("TaxAllot"), QVariant());
        store.saveCorrection(d);
        QVERIFY(d.hasCorrectedRow);
        const auto row
            = [&](const char *sql) { return s.db.scalar(QString::fromLatin1(sql), d.correctedRowId).toString(); };
        QCOMPARE(row("SELECT Mode || '|' || PartyName || '|' || DocAmt || '|' || DedDt || '|' || RSection || '|' || "
                     "Period || '|' || DDSrNo || '|' || coalesce(TaxAllot, 'null') FROM RTran WHERE rowid = ?"),
                 QStringLiteral("U|O'BRIEN; DROP TABLE Tran|12345000|2023-05-02|194C|2|1|null"));

        // Saving again updates that row; the store reads it back as the correction.
        d.setCorrected(k("PartyName"), QVariant());
        d.mode = CorrectionMode::Deleted;
        const qint64 count = s.db.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong();
        store.saveCorrection(d);
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong(), count);
        const CorrectionRecord back = *store.deductee(rowId);
        QCOMPARE(back.mode, CorrectionMode::Deleted);
        QCOMPARE(back.inForceText(k("PartyName")), QStringLiteral("FARID"));
        QCOMPARE(back.inForceText(k("DocAmt")), QStringLiteral("1234.5"));
    }

    void aFailingSaveLeavesTheDatabaseAsItWas()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        s.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Mode ON RTran "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QString before = test::dumpDatabase(s.db);
        const qint64 rowId = s.db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = 'D1'")).toLongLong();
        CorrectionRecord d = *store.deductee(rowId);
        d.setCorrected(k("PartyName"), QStringLiteral("CHANGED"));
        d.mode = CorrectionMode::Deleted;
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, store.saveCorrection(d));
        QCOMPARE(test::dumpDatabase(s.db), before);
        QVERIFY(!s.db.inTransaction());

        d.setCorrected(k("NoSuchKey"), 1);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.saveCorrection(d));
    }

    void aBatchKeepsItsChangesOnlyWhenCommitted()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        const QString before = test::dumpDatabase(s.db);
        const auto rename = [&](const char *name) {
            CorrectionRecord d = *store.deductor();
            d.setCorrected(k("coname"), QString::fromLatin1(name));
            store.saveCorrection(d);
        };
        {
            StatementStore::Batch batch(store);
            rename("FIRST");
            rename("SECOND");
            QVERIFY(s.db.inTransaction());
        }
        QCOMPARE(test::dumpDatabase(s.db), before);
        QVERIFY(!s.db.inTransaction());

        StatementStore::Batch batch(store);
        rename("FIRST");
        rename("SECOND");
        batch.commit();
        QVERIFY(!s.db.inTransaction());
        QCOMPARE(store.deductor()->correctedText(k("coname")), QStringLiteral("SECOND"));
    }

    void savingChallanDeductorAndSalary()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        CorrectionRecord c = *store.challan(QStringLiteral("2"));
        QVERIFY(!c.hasCorrectedRow);
        c.mode = CorrectionMode::Modified;
        c.setCorrected(k("Period"), QStringLiteral("2"));
        c.setCorrected(k("TdsAmt"), QVariant::fromValue(Currency::fromUnits(5)));
        store.saveCorrection(c);
        QCOMPARE(store.challan(QStringLiteral("2"))->inForceText(k("TdsAmt")), QStringLiteral("5"));
        QCOMPARE(store.changeCounts().challansModified, 2);

        CorrectionRecord d = *store.deductor();
        d.setCorrected(k("GSTN"), QStringLiteral("29BBBBB1111B1Z1"));
        store.saveCorrection(d);
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT count(*) || GSTN || coname FROM RParameter")).toString(),
                 QStringLiteral("129BBBBB1111B1Z1ACME LTD"));

        CorrectionRecord sal = *store.salary(4);
        QCOMPARE(sal.mode, CorrectionMode::Deleted);
        QCOMPARE(sal.submittedText(k("EmpName")), QStringLiteral("KIRAN"));
        sal.mode = CorrectionMode::None; // restored: the mark is left alone, the name changes in place
        sal.setCorrected(k("EmpName"), QStringLiteral("KIRAN B"));
        store.saveCorrection(sal);
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT EmpName || Mode FROM Salary WHERE SalRecNo = 4")).toString(),
                 QStringLiteral("KIRAN BD"));
        QCOMPARE(store.salary(6)->mode, CorrectionMode::Other);
        QVERIFY(!store.salary(77));
    }

    void pagesByKey()
    {
        QTemporaryDir dir;
        Database db;
        test::createSchemaDatabase(db, dir.filePath(QStringLiteral("p.data")));
        // Serials out of order, repeated and missing; another challan between.
        db.exec(QStringLiteral("INSERT INTO Tran (Period, DDSrNo, DocNo) VALUES ('1', 3, 'a'), ('1', NULL, 'b'), "
                               "('2', 1, 'x'), ('1', 1, 'c'), ('1', 3, 'd'), ('1', NULL, 'e'), ('1', 2, 'f'), "
                               "('01', 1, 'y')"));
        StatementStore store(db, k26Q);
        QCOMPARE(store.deducteeCount(QStringLiteral("1")), 6);
        for (int pageSize : { 1, 2, 4, 6, 7 }) {
            const QList<DeducteeKey> starts = store.deducteePageStarts(QStringLiteral("1"), pageSize);
            QCOMPARE(starts.size(), (6 + pageSize - 1) / pageSize);
            QString seen;
            for (const DeducteeKey &start : starts) {
                auto st = store.deducteePage(QStringLiteral("1"), start, pageSize, { QStringLiteral("DocNo") });
                int n = 0;
                while (st.next()) {
                    seen += st.text(2);
                    ++n;
                }
                QVERIFY(n > 0 && n <= pageSize);
            }
            QCOMPARE(seen, QStringLiteral("becfad"));
        }
        // Each row's key and its position in that order; a row of another challan has no key there.
        auto all = store.deducteePage(QStringLiteral("1"), DeducteeKey::first(), 10, {});
        for (qint64 position = 0; all.next(); ++position) {
            const std::optional<DeducteeKey> key = store.deducteeKey(QStringLiteral("1"), all.int64(0));
            QVERIFY(key && *key == StatementStore::keyOf(all));
            QCOMPARE(store.deducteePosition(QStringLiteral("1"), *key), position);
        }
        QVERIFY(!store.deducteeKey(QStringLiteral("1"),
                                   db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = 'x'")).toLongLong()));
        QCOMPARE(store.deducteePageStarts(QStringLiteral("none"), 5), QList<DeducteeKey> { DeducteeKey::first() });
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            store.deducteePage(QStringLiteral("1"), DeducteeKey::first(), 1, { QStringLiteral("1; DROP") }));
    }

    void marksOfAChallan()
    {
        Statement s;
        StatementStore store(s.db, k26Q);
        const QList<DeducteeMark> marks = store.deducteeMarks(QStringLiteral("2"));
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks.at(0).ddSrNo, 9);
        QCOMPARE(marks.at(0).mode, CorrectionMode::Added);
        QCOMPARE(marks.at(0).partyName, QStringLiteral("GITA"));
        QCOMPARE(marks.at(1).mode, CorrectionMode::None);
        QCOMPARE(marks.at(2).mode, CorrectionMode::Other);
    }
};

AMENDARA_TEST(TestStatementStore)
#include "tst_statementstore.moc"
