// The salary edit service: each change compared row by row before and after, the numbers of an added row,
// modifying only an added row, deleting an added row without disturbing the line numbers of loaded rows,
// marking and restoring a submitted row, every change acting on the mark the row has at that moment, and
// refused and failing changes leaving nothing.

#include "salary/salaryedit.h"
#include "salaryfixture.h"
#include "statementfixture.h"
#include "storagefaults.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::salary;
using namespace salarytest;

namespace {

CorrectionRecord someRecord()
{
    CorrectionRecord record(fields::Table::Salary);
    record.setCorrected(QLatin1StringView("EmpPan"), QStringLiteral("ABCPN9999N"));
    record.setCorrected(QLatin1StringView("EmpName"), QStringLiteral("NEW ONE"));
    record.setCorrected(QLatin1StringView("TotTaxIncome"), QVariant::fromValue(platform::Currency::fromUnits(1000)));
    return record;
}

// The service over the open statement, for a screen of `layout`.
struct Edit
{
    explicit Edit(Layout layout = Layout::From1819)
        : store(gDb, StatementKind::fromSettings())
        , edit(store, layout)
    {
    }
    StatementStore store;
    SalaryEdit edit;
};

// Every column of a row but its numbers, with the storage class of each value ("text:'W'", "null:NULL").
QStringList storedValues(qint64 salRecNo)
{
    QStringList out;
    for (const QString &column : gDb.columns(QStringLiteral("Salary"))) {
        if (column.compare(QLatin1String("LineNo"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("SalRecNo"), Qt::CaseInsensitive) == 0)
            continue;
        const QString quotedColumn = u'"' + column + u'"';
        out << column + u'='
                + gDb.scalar(QStringLiteral("SELECT typeof(%1) || ':' || quote(%1) FROM Salary "
                                            "WHERE SalRecNo = ?")
                                 .arg(quotedColumn),
                             salRecNo)
                      .toString();
    }
    return out;
}

// "LineNo:SalRecNo:Mode" of every row in record-number order.
QString rowsNow()
{
    return value(QStringLiteral("SELECT group_concat(r, ' ') FROM (SELECT LineNo || ':' || SalRecNo || ':' || "
                                "COALESCE(Mode, '-') AS r FROM Salary ORDER BY SalRecNo, rowid)"))
        .toString();
}

} // namespace

class TestSalaryEdit : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cleanupTestCase() { gDb.close(); }

    // The new record number follows the highest of the table but never falls below the statement's floor.
    void newRecordNumbers_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << 0 << 0 << 1;
        QTest::newRow("empty table, floor 10") << 0 << 10 << 10;
        QTest::newRow("7 under floor 10") << 7 << 10 << 10;
        QTest::newRow("9 under floor 10") << 9 << 10 << 10;
        QTest::newRow("10 at floor 10") << 10 << 10 << 11;
        QTest::newRow("12 above floor 10") << 12 << 10 << 13;
    }
    void newRecordNumbers()
    {
        QFETCH(int, highest);
        QFETCH(int, floor);
        QFETCH(int, expected);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        if (highest > 0) {
            insertSalary(40, highest, QVariant());
            insertSalary(55, 1, QVariant()); // the highest line need not be the highest record
        }
        QCOMPARE(Edit().edit.add(someRecord(), floor), qint64(expected));
        const salarytest::Row row = salaryRow(expected);
        QCOMPARE(row.value(QStringLiteral("lineno")).toLongLong(), highest > 0 ? 56 : 1);
        QCOMPARE(row.value(QStringLiteral("mode")).toString(), QStringLiteral("A"));
        QCOMPARE(row.value(QStringLiteral("empname")).toString(), QStringLiteral("NEW ONE"));
        QVERIFY(row.value(QStringLiteral("rectype")).isNull());
    }

    void oldestLayoutWritesRecordTypeAndBatch()
    {
        openStatement(m_dir, QStringLiteral("2011-2012"));
        const qint64 no = Edit(Layout::Upto1213).edit.add(someRecord(), 0);
        const salarytest::Row row = salaryRow(no);
        QCOMPARE(row.value(QStringLiteral("rectype")).toString(), QStringLiteral("SD"));
        QCOMPARE(row.value(QStringLiteral("batchno")).toLongLong(), 1);
    }

    // Only a row that is an added row when the save runs is written over; its numbers stay.
    void modifyOnlyAnAddedRow()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(3, 1, QStringLiteral("A"));
        insertSalary(4, 2, QVariant());
        insertSalary(5, 3, QStringLiteral("F"));
        Edit e;
        QCOMPARE(e.edit.modify(1, someRecord()), Outcome::Done);
        QCOMPARE(e.edit.modify(2, someRecord()), Outcome::WrongMark);
        QCOMPARE(e.edit.modify(3, someRecord()), Outcome::WrongMark);
        QCOMPARE(e.edit.modify(9, someRecord()), Outcome::NoRow);
        QCOMPARE(rowsNow(), QStringLiteral("3:1:A 4:2:- 5:3:F"));
        QCOMPARE(salaryRow(1).value(QStringLiteral("empname")).toString(), QStringLiteral("NEW ONE"));
        QCOMPARE(salaryRow(2).value(QStringLiteral("empname")).toString(), QStringLiteral("EMPLOYEE 2"));
    }

    // A modified added row is saved through the statement store and stores exactly what a plain UPDATE of
    // the screen's columns stores: the same columns, Null apart from the empty text, amounts as numbers.
    void modifySavesTheScreensColumns_data()
    {
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("blank");
        QTest::newRow("2011-12") << "2011-2012" << int(Layout::Upto1213) << false;
        QTest::newRow("2016-17") << "2016-2017" << int(Layout::From1314) << false;
        QTest::newRow("2016-17 blank boxes") << "2016-2017" << int(Layout::From1314) << true;
        QTest::newRow("2023-24") << "2023-2024" << int(Layout::From1819) << false;
        QTest::newRow("2023-24 blank boxes") << "2023-2024" << int(Layout::From1819) << true;
    }
    void modifySavesTheScreensColumns()
    {
        QFETCH(QString, finYear);
        QFETCH(int, layout);
        QFETCH(bool, blank);
        openStatement(m_dir, finYear);
        insertSalary(1, 1, QStringLiteral("A"));
        insertSalary(2, 2, QStringLiteral("A"));
        Snapshot boxes = validBoxes(Layout(layout));
        if (blank) {
            for (const char *name : { "txtEmpName", "txtPanRef", "mskToDate", "cmbCategory", "cmbYNHigerRate",
                                      "cmbNewTaxRegime", "txtSuperAnnuation", "mskFrom", "txtLandLordPAN1" })
                boxes.insert(QString::fromLatin1(name), QString());
        }
        const QList<ColumnValue> columns = columnsFromBoxes(boxes, Layout(layout), statementContext());

        StatementStore store(gDb, statementContext().kind());
        QCOMPARE(
            SalaryEdit(store, Layout(layout)).modify(1, correctionFromBoxes(boxes, Layout(layout), statementContext())),
            Outcome::Done);
        QStringList sets;
        for (const ColumnValue &c : columns)
            sets << u'"' + c.column + QStringLiteral("\" = ?");
        auto plain = gDb.prepare(QStringLiteral("UPDATE Salary SET %1 WHERE SalRecNo = 2").arg(sets.join(u',')));
        for (int i = 0; i < columns.size(); ++i)
            plain.bind(i + 1, columns.at(i).value);
        plain.exec();

        QCOMPARE(storedValues(1), storedValues(2));
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(), QStringLiteral("A"));
    }

    // Deleting an added row: loaded rows keep the line numbers of the statement file; the added rows after
    // it close the gap only when nothing else follows.
    void deleteKeepsLoadedLineNumbers_data()
    {
        QTest::addColumn<QString>("rows"); // LineNo:SalRecNo:Mode before
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("outcome");
        QTest::newRow("added rows after it move up")
            << "6:1:- 11:2:- 16:3:A 17:4:A 18:5:A" << 3 << "6:1:- 11:2:- 16:4:A 17:5:A" << int(Outcome::Done);
        QTest::newRow("the last added row") << "6:1:- 16:2:A 17:3:A" << 3 << "6:1:- 16:2:A" << int(Outcome::Done);
        QTest::newRow("loaded rows after it stay")
            << "6:1:- 7:2:A 11:3:- 12:4:D 13:5:A" << 2 << "6:1:- 11:3:- 12:4:D 13:5:A" << int(Outcome::Done);
        QTest::newRow("a submitted row is not removed")
            << "6:1:- 7:2:A" << 1 << "6:1:- 7:2:A" << int(Outcome::WrongMark);
        QTest::newRow("a flagged row is not removed") << "6:1:F 7:2:A" << 1 << "6:1:F 7:2:A" << int(Outcome::WrongMark);
        QTest::newRow("no such row") << "6:1:-" << 5 << "6:1:-" << int(Outcome::NoRow);
    }
    void deleteKeepsLoadedLineNumbers()
    {
        QFETCH(QString, rows);
        QFETCH(int, deleted);
        QFETCH(QString, expected);
        QFETCH(int, outcome);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        for (const QString &r : rows.split(QLatin1Char(' '))) {
            const QStringList p = r.split(QLatin1Char(':'));
            insertSalary(p.at(0).toLongLong(), p.at(1).toLongLong(),
                         p.at(2) == QLatin1String("-") ? QVariant() : p.at(2));
        }
        QCOMPARE(int(Edit().edit.remove(deleted)), outcome);
        QCOMPARE(rowsNow(), expected);
    }

    // Delete Entry marks a submitted row; Undo Delete takes the mark back; each acts only on the mark it
    // needs, read at the moment it runs.
    void markAndRestore()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QVariant());
        insertSalary(2, 2, QStringLiteral("A"));
        insertSalary(3, 3, QStringLiteral("F"));
        insertSalary(4, 4, QStringLiteral("P"));
        Edit e;
        QCOMPARE(e.edit.deleteEntry(1), Outcome::Done);
        QCOMPARE(e.edit.deleteEntry(1), Outcome::WrongMark);
        QCOMPARE(e.edit.deleteEntry(2), Outcome::WrongMark);
        QCOMPARE(e.edit.deleteEntry(3), Outcome::WrongMark);
        QCOMPARE(Edit(Layout::Upto1213).edit.deleteEntry(4), Outcome::WrongMark);
        QCOMPARE(e.edit.undoDelete(2), Outcome::WrongMark);
        QCOMPARE(e.edit.undoDelete(4), Outcome::WrongMark);
        QCOMPARE(rowsNow(), QStringLiteral("1:1:D 2:2:A 3:3:F 4:4:P"));
        QCOMPARE(e.edit.undoDelete(1), Outcome::Done);
        QCOMPARE(e.edit.undoDelete(1), Outcome::WrongMark);
        QCOMPARE(rowsNow(), QStringLiteral("1:1:- 2:2:A 3:3:F 4:4:P"));
        QCOMPARE(e.edit.deleteEntry(9), Outcome::NoRow);
    }

    // A deductee row of the employee's PAN with a Form 26A refuses the mark, whatever the letter case; other
    // update modes do not; the oldest layout does not look.
    void form26ARefusesTheMark_data()
    {
        QTest::addColumn<QString>("tranPan");
        QTest::addColumn<QString>("updMode");
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("outcome");
        QTest::newRow("same PAN with F") << "ABCPE0001E"
                                         << "F" << true << int(Outcome::Refused);
        QTest::newRow("PAN in small letters") << "abcpe0001e"
                                              << "F" << true << int(Outcome::Refused);
        QTest::newRow("other update mode") << "ABCPE0001E"
                                           << "U" << true << int(Outcome::Done);
        QTest::newRow("other PAN") << "ABCPE0002E"
                                   << "F" << true << int(Outcome::Done);
        QTest::newRow("oldest layout") << "ABCPE0001E"
                                       << "F" << false << int(Outcome::Done);
    }
    void form26ARefusesTheMark()
    {
        QFETCH(QString, tranPan);
        QFETCH(QString, updMode);
        QFETCH(bool, check);
        QFETCH(int, outcome);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QVariant());
        insertRow(QStringLiteral("Tran"),
                  { { QStringLiteral("Pan"), tranPan }, { QStringLiteral("UpdMode"), updMode } });
        QCOMPARE(int(Edit(check ? Layout::From1819 : Layout::Upto1213).edit.deleteEntry(1)), outcome);
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(),
                 outcome == int(Outcome::Done) ? QStringLiteral("D") : QString());
    }

    // Each change by the rows it leaves changed: add, modify, delete of an added row, Delete Entry and Undo
    // Delete; a refused add leaves every row as it was.
    void editChangesRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("salRecNo");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("changes");
        const int New = int(Layout::From1819), Old = int(Layout::Upto1213);
        QTest::newRow("add") << "add"
                             << "2023-2024" << New << 0 << ""
                             << QStringList {
                                    "+Salary|EmpName=NEW ONE|EmpPan=ABCPN9999N|IsPanValid=0|LineNo=4|Mode=A|SalRecNo=4|"
                                    "TotTaxIncome=10000000"
                                };
        QTest::newRow("add, oldest layout")
            << "add"
            << "2011-2012" << Old << 0 << ""
            << QStringList {
                   "+Salary|BatchNo=1|EmpName=NEW ONE|EmpPan=ABCPN9999N|IsPanValid=0|LineNo=4|Mode=A|RecType=SD|"
                   "SalRecNo=4|TotTaxIncome=10000000"
               };
        QTest::newRow("add refused, oldest layout in 2013-14 Q4")
            << "add"
            << "2013-2014" << Old << 0 << kAddingClosed << QStringList();
        QTest::newRow("modify")
            << "modify"
            << "2023-2024" << New << 3 << ""
            << QStringList { "-Salary|EmpName=E3|EmpPan=ABCPE0003E|IsPanValid=0|LineNo=3|Mode=A|SalRecNo=3",
                             "+Salary|EmpName=NEW ONE|EmpPan=ABCPN9999N|IsPanValid=0|LineNo=3|Mode=A|SalRecNo=3|"
                             "TotTaxIncome=10000000" };
        QTest::newRow("remove") << "remove"
                                << "2023-2024" << New << 3 << ""
                                << QStringList {
                                       "-Salary|EmpName=E3|EmpPan=ABCPE0003E|IsPanValid=0|LineNo=3|Mode=A|SalRecNo=3"
                                   };
        QTest::newRow("delete entry")
            << "deleteEntry"
            << "2023-2024" << New << 1 << ""
            << QStringList { "-Salary|EmpName=E1|EmpPan=ABCPE0001E|IsPanValid=0|LineNo=1|SalRecNo=1",
                             "+Salary|EmpName=E1|EmpPan=ABCPE0001E|IsPanValid=0|LineNo=1|Mode=D|SalRecNo=1" };
        QTest::newRow("undo delete")
            << "undoDelete"
            << "2023-2024" << New << 2 << ""
            << QStringList { "-Salary|EmpName=E2|EmpPan=ABCPE0002E|IsPanValid=0|LineNo=2|Mode=D|SalRecNo=2",
                             "+Salary|EmpName=E2|EmpPan=ABCPE0002E|IsPanValid=0|LineNo=2|SalRecNo=2" };
    }
    void editChangesRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, finYear);
        QFETCH(int, layout);
        QFETCH(int, salRecNo);
        QFETCH(QString, refusal);
        openStatement(m_dir, finYear);
        insertRow(QStringLiteral("Salary"),
                  { { "LineNo", 1 }, { "SalRecNo", 1 }, { "EmpPan", "ABCPE0001E" }, { "EmpName", "E1" } });
        insertRow(
            QStringLiteral("Salary"),
            { { "LineNo", 2 }, { "SalRecNo", 2 }, { "EmpPan", "ABCPE0002E" }, { "EmpName", "E2" }, { "Mode", "D" } });
        insertRow(
            QStringLiteral("Salary"),
            { { "LineNo", 3 }, { "SalRecNo", 3 }, { "EmpPan", "ABCPE0003E" }, { "EmpName", "E3" }, { "Mode", "A" } });
        const QStringList before = test::rowTexts(gDb, { "Salary" });
        Edit e { Layout(layout) };
        QString refused;
        try {
            if (change == QLatin1String("add"))
                QCOMPARE(e.edit.add(someRecord(), 0), qint64(4));
            else if (change == QLatin1String("modify"))
                QCOMPARE(e.edit.modify(salRecNo, someRecord()), Outcome::Done);
            else if (change == QLatin1String("remove"))
                QCOMPARE(e.edit.remove(salRecNo), Outcome::Done);
            else if (change == QLatin1String("deleteEntry"))
                QCOMPARE(e.edit.deleteEntry(salRecNo), Outcome::Done);
            else
                QCOMPARE(e.edit.undoDelete(salRecNo), Outcome::Done);
        } catch (const EditRefused &r) {
            refused = r.text();
        }
        QCOMPARE(refused, refusal);
        QTEST(test::rowChanges(before, test::rowTexts(gDb, { "Salary" })), "changes");
        QVERIFY(!gDb.inTransaction());
    }

    // A statement that fails takes the whole change back: the insert of an added record, and the line numbers
    // of the later added rows after the removed one was already gone.
    void failingStatementRollsBack()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QStringLiteral("A"));
        insertSalary(2, 2, QStringLiteral("A"));
        const QString before = test::dumpDatabase(gDb);
        Edit e;
        {
            const test::FailingStatement failing(gDb, QStringLiteral("Salary"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(platform::db::Error, e.edit.add(someRecord(), 0));
        }
        {
            const test::FailingStatement failing(gDb, QStringLiteral("Salary"), QStringLiteral("UPDATE"));
            QVERIFY_THROWS_EXCEPTION(platform::db::Error, e.edit.remove(1));
        }
        QVERIFY(!gDb.inTransaction());
        QCOMPARE(test::dumpDatabase(gDb), before);
    }
};

AMENDARA_TEST(TestSalaryEdit)
#include "tst_salaryedit.moc"
