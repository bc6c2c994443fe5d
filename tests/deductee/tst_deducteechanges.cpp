// The deductee edit service by table: each change against the statement database before and after it (the
// Tran and RTran rows it leaves, every other table untouched), the changes a rule refuses and those a failing
// statement stops half-way, which leave the database as it was.

#include "deductee/edit/deducteeedit.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "statementfixture.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::deductee;
using namespace deducteetest;
using platform::Currency;

namespace {

// The money columns hold integers scaled by 10000, so 5000 * Rs goes in as 50000000. SQL written
// by hand in these tests has to scale the same way: TdsAmt = 6000000 is a deposit of 600.
constexpr qint64 Rs = 10000;

// The view does not copy, so the bytes behind `key` must outlive the call that receives it. A
// string literal meets this by itself; correction() has to keep its converted key in a local.
QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// Takes the first column of each result row, so a query has to join whatever it wants compared
// into a single text. The expected lists in the data rows are written in the same form.
QStringList rows(const char *sql)
{
    QStringList out;
    platform::db::Statement st = gDb.prepare(QString::fromLatin1(sql));
    while (st.next())
        out << st.text(0);
    return out;
}

// The deductee rows as "Period DDSrNo DocNo Name" (Tran) and "Period DDSrNo DocNo Mode Name Deposit" (RTran).
QStringList tranRows()
{
    // In SQLite a NULL operand makes the whole `||` expression NULL, hence ifnull() around the
    // column that may be empty. rowid comes last in the order so that two rows sharing a serial
    // would still list in a fixed order.
    return rows("SELECT Period || ' ' || DDSrNo || ' ' || DocNo || ' ' || ifnull(PartyName, '-') FROM Tran "
                "ORDER BY Period, DDSrNo, rowid");
}
QStringList revisedRows()
{
    // TaxAllot is divided back to whole units, by integer division, so 500000 prints as 50 and a
    // fraction would be lost. A NULL amount prints as '-' and a stored zero as 0, which tells "U
    // CHANDRA -" (no corrected amount) from "D - 0" (a deletion).
    return rows("SELECT Period || ' ' || DDSrNo || ' ' || DocNo || ' ' || ifnull(Mode, '-') || ' ' || "
                "ifnull(PartyName, '-') || ' ' || ifnull(TaxAllot / 10000, '-') FROM RTran "
                "ORDER BY Period, DDSrNo, rowid");
}
// Every table but the two the changes write.
QString otherTables()
{
    // The filter matches the table name together with the bar after it, so a table whose name
    // merely begins with Tran stays in the comparison. The result is taken before and after a
    // change and compared as one text.
    QString dump = test::dumpDatabase(gDb);
    QStringList kept;
    for (const QString &line : dump.split(u'\n')) {
        if (!line.startsWith(QLatin1String("Tran|")) && !line.startsWith(QLatin1String("RTran|")))
            kept << line;
    }
    return kept.join(u'\n');
}

// Challan 1 (deposit 5000): rows 1 as submitted, 2 reported in Form 26A, 3 corrected, 4 added on this screen,
// 5 marked deleted, 6 as submitted; challan 2: one row.
void fill()
{
    addChallan(QStringLiteral("1"), { { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
    addChallan(QStringLiteral("2"), { { "TdsAmt", 100 * Rs }, { "NilChln", "N" } });
    const auto tran = [](const char *period, int serial, const char *docNo, const char *name, Row more = {}) {
        Row row { { "Period", period },     { "DDSrNo", serial }, { "DocNo", docNo },      { "PartyName", name },
                  { "TaxAllot", 100 * Rs }, { "Glcd", 1 },        { "DocAmt", 1000 * Rs }, { "TdsRate", 10.0 } };
        // Laid over the defaults, so a key given in `more` replaces the default of that name, and
        // a new key such as UpdMode is added.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        insertRow(QStringLiteral("Tran"), row);
    };
    // Name and amount are left out unless `more` gives them. The column then stays NULL, which
    // stands for "not corrected" and prints as '-' in revisedRows().
    const auto revised = [](const char *period, int serial, const char *docNo, const char *mode, Row more = {}) {
        Row row { { "Period", period }, { "DDSrNo", serial }, { "DocNo", docNo }, { "Mode", mode }, { "Glcd", 1 } };
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        insertRow(QStringLiteral("RTran"), row);
    };
    tran("1", 1, "101", "ANIL");
    // UpdMode F is the mark of a row reported in Form 26A; the refusal of "delete 2" rests on it.
    tran("1", 2, "102", "BINA", { { "UpdMode", "F" } });
    tran("1", 3, "103", "CHAND");
    revised("1", 3, "103", "U", { { "PartyName", "CHANDRA" } });
    // Inserted directly rather than through tran(), because an added deductee has just a stub in
    // Tran, without tax, amount or rate. Its figures stand in the RTran row with mode A below.
    insertRow(QStringLiteral("Tran"),
              { { "Period", "1" }, { "DDSrNo", 4 }, { "DocNo", "104" }, { "PartyName", "DEV" }, { "Glcd", 1 } });
    revised("1", 4, "104", "A", { { "PartyName", "DEV" }, { "TaxAllot", 50 * Rs } });
    tran("1", 5, "105", "ESHA");
    revised("1", 5, "105", "D", { { "TaxAllot", 0 } });
    tran("1", 6, "106", "FARID");
    revised("1", 6, "106", "U", { { "TaxAllot", 200 * Rs } }); // its Tran row's DocNo and serial move together
    // This DocNo is the highest in the database, which is why an added row gets 202 and not 107:
    // the numbers run on across challans, while the serials count within one challan.
    tran("2", 1, "201", "GITA");
}

// The edit service addresses a deductee by the rowid of its Tran row, also when the values in
// force stand in RTran. Look the rowid up before the change, since removing an added row moves the
// later serials.
qint64 rowIdOf(const char *period, int serial)
{
    return gDb
        .scalar(QStringLiteral("SELECT rowid FROM Tran WHERE Period = ? AND DDSrNo = ?"), QString::fromLatin1(period),
                qint64(serial))
        .toLongLong();
}

CorrectionRecord correction(const QVariantMap &values)
{
    CorrectionRecord record(fields::Table::Deductee);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Held in a local because k() hands setCorrected() a view of these bytes; a temporary
        // would be gone once the view was made.
        const QByteArray key = it.key().toLatin1();
        record.setCorrected(k(key.constData()), it.value());
    }
    return record;
}

} // namespace

class TestDeducteeChanges : public QObject
{
    Q_OBJECT

    std::unique_ptr<StatementStore> store;

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        // Qt Test runs init() before every data row, so each row starts from the same fixture. The
        // settings must be written before the store is built, because
        // StatementKind::fromSettings() reads the form, year and quarter from them.
        clearStatement();
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        fill();
        store = std::make_unique<StatementStore>(gDb, StatementKind::fromSettings());
    }
    // A failed check leaves the test function early, before it drops its trigger. The connection
    // stays open for the whole class, so without this the trigger would go on failing the writes
    // of the tests that follow.
    void cleanup() { gDb.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.fail")); }
    void cleanupTestCase() { gDb.close(); }

    // What each change leaves in Tran and RTran: the rows that differ from the fixture's, in order.
    void changes_data()
    {
        QTest::addColumn<QString>("change"); // add | modify N | delete N | undelete N (N: serial in challan 1)
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("tran"); // Tran rows of challan 1 after the change
        QTest::addColumn<QStringList>("revised"); // RTran rows of challan 1 after the change
        // The rows of the untouched fixture, as tranRows() and revisedRows() print them. The cases
        // below state their expectation as a difference from these lists, so a change to fill()
        // has to be made here too.
        const QStringList tran { "1 1 101 ANIL", "1 2 102 BINA", "1 3 103 CHAND",
                                 "1 4 104 DEV",  "1 5 105 ESHA", "1 6 106 FARID" };
        const QStringList revised { "1 3 103 U CHANDRA -", "1 4 104 A DEV 50", "1 5 105 D - 0", "1 6 106 U - 200" };
        const QVariantMap named { { "PartyName", "NEW NAME" },
                                  { "TaxAllot", QVariant::fromValue(Currency::fromUnits(10)) } };

        QTest::newRow("add: stub row with the next DocNo, at the next serial")
            << "add" << named << tran + QStringList { "1 7 202 NEW NAME" }
            << revised + QStringList { "1 7 202 A NEW NAME 10" };
        QTest::newRow("modify a submitted row: a new row marked U")
            << "modify 1" << named << tran << QStringList { "1 1 101 U NEW NAME 10" } + revised;
        QStringList corrected = revised;
        corrected[0] = "1 3 103 U NEW NAME 10";
        QTest::newRow("modify a corrected row: its row, its mark") << "modify 3" << named << tran << corrected;
        QStringList addedAgain = revised;
        addedAgain[1] = "1 4 104 A NEW NAME 10";
        QTest::newRow("modify an added row: it stays added") << "modify 4" << named << tran << addedAgain;
        QTest::newRow("delete a submitted row: marked deleted, amounts 0")
            << "delete 1" << QVariantMap() << tran << QStringList { "1 1 101 D - 0" } + revised;
        QStringList replaced = revised;
        replaced[0] = "1 3 103 D - 0";
        QTest::newRow("delete a corrected row: the correction goes") << "delete 3" << QVariantMap() << tran << replaced;
        // DEV goes from both tables. ESHA moves from serial 5 to 4 and FARID from 6 to 5, in Tran
        // and RTran alike, while their DocNos 105 and 106 stay: the DocNo is what still ties a
        // correction to its row after the renumbering.
        QTest::newRow("delete an added row: it goes, the later serials close up")
            << "delete 4" << QVariantMap()
            << QStringList { "1 1 101 ANIL", "1 2 102 BINA", "1 3 103 CHAND", "1 4 105 ESHA", "1 5 106 FARID" }
            << QStringList { "1 3 103 U CHANDRA -", "1 4 105 D - 0", "1 5 106 U - 200" };
        QTest::newRow("undelete") << "undelete 5" << QVariantMap() << tran
                                  << QStringList { "1 3 103 U CHANDRA -", "1 4 104 A DEV 50", "1 6 106 U - 200" };
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, tran);
        QFETCH(QStringList, revised);
        const QString others = otherTables();
        DeducteeEdit edit(*store);
        const QString operation = change.section(u' ', 0, 0);
        // "add" carries no serial, so section() gives an empty text and toInt() 0. The lookup then
        // finds no fixture row, which does no harm as the add branch does not use the id.
        const qint64 rowId = rowIdOf("1", change.section(u' ', 1).toInt());
        if (operation == QLatin1String("add")) {
            const qint64 serial = edit.nextSerial(QStringLiteral("1"), false);
            const DeducteeEdit::Added added = edit.add(QStringLiteral("1"), serial, correction(values));
            // Challan 1 holds serials 1 to 6, so the new row is 7. The returned rowid is compared
            // with a fresh lookup, which proves that it names the row actually written.
            QCOMPARE(added.ddSrNo, qint64(7));
            QCOMPARE(added.docNo, QStringLiteral("202"));
            QCOMPARE(added.tranRowId, rowIdOf("1", 7));
        } else if (operation == QLatin1String("modify")) {
            edit.modify(rowId, correction(values));
        } else if (operation == QLatin1String("delete")) {
            edit.remove(rowId);
        } else {
            edit.undelete(rowId);
        }
        // GITA of challan 2 sorts last, so she is cut off and compared by herself. Her serial
        // staying 1 shows that the renumbering kept to challan 1.
        QCOMPARE(tranRows().mid(0, tranRows().size() - 1), tran);
        QCOMPARE(tranRows().last(), QStringLiteral("2 1 201 GITA"));
        QCOMPARE(revisedRows(), revised);
        QCOMPARE(otherTables(), others);
    }

    // An added deductee has no submitted values: every form stores the value of purchase and the two
    // non-resident flags (0 and the empty text) where the correction gives none, a 27EQ row its own.
    void addedRowStoresEveryColumn_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("stored"); // PostedTds, IsRNRI_TCS, IsRPE_NRI_TCS
        QTest::newRow("26Q") << "26Q" << QVariantMap() << "0,'',''";
        // Currency 70 is stored as 700000. The correction's key is IsNRI_TCS while the column it
        // lands in is IsRNRI_TCS.
        QTest::newRow("27EQ") << "27EQ"
                              << QVariantMap { { "PostedTds", QVariant::fromValue(Currency::fromUnits(70)) },
                                               { "IsNRI_TCS", "Y" } }
                              << "700000,'Y',''";
    }
    void addedRowStoresEveryColumn()
    {
        QFETCH(QString, form);
        QFETCH(QVariantMap, values);
        QFETCH(QString, stored);
        setStatement(form, QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        StatementStore formStore(gDb, StatementKind::fromSettings());
        // Serial 1 of challan 2 is taken by GITA, so the row goes in at 2. The fixture has no
        // RTran row for this challan, so the query below meets just the added one.
        DeducteeEdit(formStore).add(QStringLiteral("2"), 2, correction(values));
        // quote() prints NULL as the word NULL and an empty text as '', so a column that was left
        // out cannot pass for one stored empty.
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT quote(PostedTds) || ',' || quote(IsRNRI_TCS) || ',' || "
                                           "quote(IsRPE_NRI_TCS) FROM RTran WHERE Period = '2'"))
                     .toString(),
                 stored);
    }

    // A change a rule refuses writes nothing, and says why.
    void refusedChangesLeaveNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("setup"); // SQL run first
        QTest::addColumn<QString>("message");
        QTest::newRow("delete a row reported in Form 26A")
            << "delete 2"
            << ""
            << "This deductee is reported in Form 26A and cannot be deleted.";
        QTest::newRow("delete a deleted row") << "delete 5"
                                              << ""
                                              << "This deductee is deleted already.";
        QTest::newRow("modify a deleted row") << "modify 5"
                                              << ""
                                              << "A deleted deductee cannot be modified. UnDelete it first.";
        QTest::newRow("undelete a row not deleted") << "undelete 1"
                                                    << ""
                                                    << "This deductee is not deleted.";
        // 550 in use (the rows as corrected so far) and its 100 back would pass a deposit of 600.
        QTest::newRow("undelete beyond the challan's deposit")
            << "undelete 5"
            << "UPDATE Challan SET TdsAmt = 6000000 WHERE Period = '1'"
            << "TDS  Deposited for this challan has been Used for Other transactions.";
        QTest::newRow("add over a submitted row's serial") << "add 1"
                                                           << ""
                                                           << "Deductee Sr. No. 1 of this challan is already in use.";
        QTest::newRow("27Q: delete a remittance without its country")
            << "delete 1"
            << "27Q"
            << "Update [Country of residence of Deductee] and then Delete the record.";
    }
    void refusedChangesLeaveNothing()
    {
        QFETCH(QString, change);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // "27Q" in this column is a form, not SQL. The store has to be built again because its
        // kind was taken from the settings when init() made it.
        if (setup == QLatin1String("27Q")) {
            setStatement(setup, QStringLiteral("2023-2024"), QStringLiteral("Q2"));
            store = std::make_unique<StatementStore>(gDb, StatementKind::fromSettings());
        } else if (!setup.isEmpty()) {
            gDb.exec(setup);
        }
        // Taken after the setup, so the setup's own change to the deposit does not count as
        // something the refused change wrote.
        const QString before = test::dumpDatabase(gDb);
        DeducteeEdit edit(*store);
        const QString operation = change.section(u' ', 0, 0);
        const int serial = change.section(u' ', 1).toInt();
        const qint64 rowId = rowIdOf("1", serial);
        const CorrectionRecord values = correction({ { "PartyName", "X" } });
        try {
            if (operation == QLatin1String("add"))
                edit.add(QStringLiteral("1"), serial, values);
            else if (operation == QLatin1String("modify"))
                edit.modify(rowId, values);
            else if (operation == QLatin1String("delete"))
                edit.remove(rowId);
            else
                edit.undelete(rowId);
            // Reached when the call returned without throwing. An exception of another type is not
            // caught here and fails the test as well.
            QFAIL("not refused");
        } catch (const EditRefused &refused) {
            QCOMPARE(refused.text(), message);
        }
        QCOMPARE(test::dumpDatabase(gDb), before);
        // The screen can also ask beforehand whether a change would be refused; that answer must
        // carry the same wording as the exception. The removal is asked with an empty correction,
        // so it is judged by the stored row alone.
        if (operation == QLatin1String("delete"))
            QCOMPARE(edit.removeRefusal(rowId, CorrectionRecord(fields::Table::Deductee)), std::optional(message));
        else if (operation == QLatin1String("undelete"))
            QCOMPARE(edit.undeleteRefusal(rowId), std::optional(message));
    }

    // A statement that fails after the change's first writes rolls the whole change back.
    void failingStatementRollsBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("failOn"); // the write that fails
        QTest::newRow("add: the revised row after the stub") << "add"
                                                             << "INSERT ON RTran";
        QTest::newRow("delete an added row: the renumbering after the removal") << "delete 4"
                                                                                << "UPDATE ON Tran";
        QTest::newRow("delete a submitted row: the mark after the correction went") << "delete 3"
                                                                                    << "INSERT ON RTran";
        QTest::newRow("modify: the 115BAC flag after the correction") << "modify 1"
                                                                      << "UPDATE ON Tran";
    }
    void failingStatementRollsBack()
    {
        QFETCH(QString, change);
        QFETCH(QString, failOn);
        const QString before = test::dumpDatabase(gDb);
        // RAISE(ABORT) undoes just the statement that hit the trigger; what the transaction wrote
        // earlier stays pending. An unchanged database afterwards therefore proves that the edit
        // service rolled back, not that SQLite did it by itself.
        gDb.exec(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                     .arg(failOn));
        DeducteeEdit edit(*store);
        const qint64 rowId = rowIdOf("1", change.section(u' ', 1).toInt());
        // The lambda is called on the spot, as the macro needs one expression. For "modify" the
        // third argument matters: it sets the 115BAC flag, the later write to Tran that this
        // case's trigger stops.
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, [&] {
            if (change == QLatin1String("add"))
                edit.add(QStringLiteral("1"), 7, correction({ { "PartyName", "NEW" } }));
            else if (change.startsWith(QLatin1String("modify")))
                edit.modify(rowId, correction({ { "PartyName", "NEW" } }), QStringLiteral("Y"));
            else
                edit.remove(rowId);
        }());
        // A transaction left open would swallow the writes of later tests, and the comparison
        // below would read uncommitted rows.
        QVERIFY(!gDb.inTransaction());
        // Dropped before the comparison, so that the database stands as it did when `before` was
        // taken.
        gDb.exec(QStringLiteral("DROP TRIGGER temp.fail"));
        QCOMPARE(test::dumpDatabase(gDb), before);
    }
};

AMENDARA_TEST(TestDeducteeChanges)
#include "tst_deducteechanges.moc"
