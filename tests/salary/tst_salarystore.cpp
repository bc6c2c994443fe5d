// The salary rows as the screens change them: the numbers of an added row, modifying only an added row,
// deleting an added row without disturbing the line numbers of loaded rows, marking and restoring a submitted
// row, and every change acting on the mark the row has at that moment.

#include "salary/salarystore.h"
#include "salaryfixture.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::salary;
using namespace salarytest;

namespace {

QList<ColumnValue> someColumns()
{
    return { { QStringLiteral("EmpPan"), QStringLiteral("ABCPN9999N") },
             { QStringLiteral("EmpName"), QStringLiteral("NEW ONE") },
             { QStringLiteral("TotTaxIncome"), QVariant::fromValue(platform::Currency::fromUnits(1000)) } };
}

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

class TestSalaryStore : public QObject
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
        QCOMPARE(addRecord(gDb, someColumns(), Layout::From1819, floor), qint64(expected));
        const salarytest::Row row = salaryRow(expected);
        QCOMPARE(row.value(QStringLiteral("lineno")).toLongLong(), highest > 0 ? 56 : 1);
        QCOMPARE(row.value(QStringLiteral("mode")).toString(), QStringLiteral("A"));
        QCOMPARE(row.value(QStringLiteral("empname")).toString(), QStringLiteral("NEW ONE"));
        QVERIFY(row.value(QStringLiteral("rectype")).isNull());
    }

    void oldestLayoutWritesRecordTypeAndBatch()
    {
        openStatement(m_dir, QStringLiteral("2011-2012"));
        const qint64 no = addRecord(gDb, someColumns(), Layout::Upto1213, 0);
        const salarytest::Row row = salaryRow(no);
        QCOMPARE(row.value(QStringLiteral("rectype")).toString(), QStringLiteral("SD"));
        QCOMPARE(row.value(QStringLiteral("batchno")).toLongLong(), 1);
    }

    // A failing insert leaves nothing behind.
    void failedAddChangesNothing()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QVariant());
        QList<ColumnValue> columns = someColumns();
        columns << ColumnValue { QStringLiteral("NoSuchColumn"), 1 };
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, addRecord(gDb, columns, Layout::From1819, 0));
        QCOMPARE(rowsNow(), QStringLiteral("1:1:-"));
        QVERIFY(!gDb.inTransaction());
    }

    // Only a row that is an added row when the save runs is written over; its numbers stay.
    void modifyOnlyAnAddedRow()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(3, 1, QStringLiteral("A"));
        insertSalary(4, 2, QVariant());
        insertSalary(5, 3, QStringLiteral("F"));
        StatementStore store(gDb, StatementKind::fromSettings());
        QCOMPARE(updateRecord(store, 1, someColumns()), Outcome::Done);
        QCOMPARE(updateRecord(store, 2, someColumns()), Outcome::WrongMark);
        QCOMPARE(updateRecord(store, 3, someColumns()), Outcome::WrongMark);
        QCOMPARE(updateRecord(store, 9, someColumns()), Outcome::NoRow);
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
        QCOMPARE(updateRecord(store, 1, columns), Outcome::Done);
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
        StatementStore store(gDb, StatementKind::fromSettings());
        QCOMPARE(int(deleteAdded(store, deleted)), outcome);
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
        StatementStore store(gDb, StatementKind::fromSettings());
        QCOMPARE(markDeleted(store, 1, true), Outcome::Done);
        QCOMPARE(markDeleted(store, 1, true), Outcome::WrongMark);
        QCOMPARE(markDeleted(store, 2, true), Outcome::WrongMark);
        QCOMPARE(markDeleted(store, 3, true), Outcome::WrongMark);
        QCOMPARE(markDeleted(store, 4, false), Outcome::WrongMark);
        QCOMPARE(undoDelete(store, 2), Outcome::WrongMark);
        QCOMPARE(undoDelete(store, 4), Outcome::WrongMark);
        QCOMPARE(rowsNow(), QStringLiteral("1:1:D 2:2:A 3:3:F 4:4:P"));
        QCOMPARE(undoDelete(store, 1), Outcome::Done);
        QCOMPARE(undoDelete(store, 1), Outcome::WrongMark);
        QCOMPARE(rowsNow(), QStringLiteral("1:1:- 2:2:A 3:3:F 4:4:P"));
        QCOMPARE(markDeleted(store, 9, true), Outcome::NoRow);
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
        StatementStore store(gDb, StatementKind::fromSettings());
        QCOMPARE(int(markDeleted(store, 1, check)), outcome);
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(),
                 outcome == int(Outcome::Done) ? QStringLiteral("D") : QString());
    }
};

AMENDARA_TEST(TestSalaryStore)
#include "tst_salarystore.moc"
