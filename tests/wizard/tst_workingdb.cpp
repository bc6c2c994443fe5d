// The wizard's working database: its template made from the statement template, the copy remade at every
// start, keyed and private, emptied; and the challan rows stored through the statement store.

#include "main/statementdb.h"
#include "platform/programfolder.h"
#include "testmain.h"
#include "wizard/workingdb.h"
#include "wizard/workingstore.h"
#include "wizardfixture.h"

#include <QFile>

using namespace amendara;
using namespace amendara::wizard;
using platform::db::Database;

namespace {

// A correct row with a BSR code of six digits and no NIL indicator.
QStringList row(int serial)
{
    QStringList cells = wizardfixture::challanRow(serial);
    // Indexes count from 0, so this is the tenth cell. The fixture's own code has seven digits;
    // six are needed to see the zero filling.
    cells[9] = QStringLiteral("123456");
    cells[16].clear();
    return cells;
}

} // namespace

// The tests follow the wizard's own order: ensure the template, copy it to the working file, open
// that file, and put a WorkingStore on the open database. Each test repeats these steps, because
// the working file is shared and holds whatever the previous test left.
class TestWorkingDb : public QObject
{
    Q_OBJECT

    StatementKind kind() const
    {
        return StatementKind::fromCodes(QStringLiteral("26Q"), u"200506", u"Q2", false, false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
    }

    void templateAndCopy()
    {
        QVERIFY(ensureWizardTemplate());
        QVERIFY(copyWorkingTemplate());
        // In QFile's flags the group has 0x0070 and others have 0x0007; the owner's bits lie
        // outside the mask and may be set.
        QCOMPARE(int(QFile::permissions(workingDatabasePath()) & 0x0077), 0); // nothing for group and others
        Database db;
        openWorkingDatabase(db);
        QVERIFY(db.columnExists(QStringLiteral("challan"), QStringLiteral("Remark")));
        QVERIFY(db.columnExists(QStringLiteral("challan"), QStringLiteral("Bankadd")));
        QVERIFY(db.columnExists(QStringLiteral("Payee"), QStringLiteral("StateCd")));
        db.close();
        // Keyed: the file does not open without the password.
        Database plain;
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, plain.open(workingDatabasePath(), QString()));
    }

    // Every start empties the tables, also when the template has gone and the old copy is used.
    void secondStartBeginsEmpty()
    {
        QVERIFY(ensureWizardTemplate());
        QVERIFY(copyWorkingTemplate());
        {
            // The block closes the first connection before the file is copied and opened again.
            // The store is declared after the database it uses, so it is destroyed first.
            Database db;
            openWorkingDatabase(db);
            WorkingStore store(db, kind());
            store.addChallanRow(row(1));
            // A row outside challan, so the emptying is tested on more than the table the store
            // filled.
            db.exec(QStringLiteral("INSERT INTO Payee (acname) VALUES ('X')"));
        }
        QVERIFY(QFile::remove(wizardTemplatePath()));
        // False reports that no fresh copy was made; the earlier working file is still there and
        // can be opened.
        QVERIFY(!copyWorkingTemplate());
        Database db;
        openWorkingDatabase(db);
        // The leftover row proves that this is the old copy; with a fresh one the emptying below
        // would have nothing to remove.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM challan")).toInt(), 1);
        // With the old copy in use, this call alone makes the start empty, so it cannot be left to
        // the copying.
        WorkingStore(db, kind()).removeSubmittedRows();
        for (const char *table : { "tran", "challan", "payee", "parameter" })
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
    }

    // Each case gives the cells of one challan row, the column to read back and the value expected
    // there. Most cases change a few cells of row 12 and leave the rest correct.
    void storedValues_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value"); // a null QVariant: the column keeps its default (Null)
        QStringList twelve = row(12);
        // The serial number is filled with zeros to six digits: 12 becomes 000012.
        QTest::newRow("Period") << twelve << "Period" << QVariant("000012");
        QTest::newRow("BSR zero-filled") << twelve << "BSRCode" << QVariant("0123456");
        QTest::newRow("section's last three") << twelve << "TdsCd" << QVariant("94C");
        QStringList longSection = twelve;
        // The blanks must go before the last three characters are taken: " 194C " becomes 194C and
        // then 94C, whereas the untrimmed text would end in a blank.
        longSection[1] = " 194C ";
        QTest::newRow("longer section") << longSection << "TdsCd" << QVariant("94C");
        // Amounts are stored as whole ten-thousandths, so 1000 is kept as 10000000.
        QTest::newRow("amount as currency") << twelve << "TdsAmt" << QVariant(qint64(1000) * 10000);
        // An amount, a code and a number read as every import's number column reads a text.
        QStringList grouped = twelve;
        grouped[2] = "1,25,000";
        grouped[7] = "1,25,000.50";
        grouped[8] = "1,23,456";
        grouped[9] = "1,23,456";
        QTest::newRow("amount grouped the Indian way") << grouped << "TdsAmt" << QVariant(qint64(125000) * 10000);
        // The paise survive the scaling: 125000.50 times 10000 is 1250005000.
        QTest::newRow("deposit grouped, with paise") << grouped << "AmtPaid" << QVariant(qint64(1250005000));
        QTest::newRow("cheque number grouped") << grouped << "ChqNo" << QVariant(qint64(123456));
        // The commas go first and the zero filling follows: 1,23,456 becomes 123456 and then
        // 0123456. The other order would count the commas as digits.
        QTest::newRow("BSR code grouped") << grouped << "BSRCode" << QVariant("0123456");
        // The cell is read day first, 15/06/2005, and stored year first.
        QTest::newRow("date") << twelve << "ChlnDt" << QVariant("2005-06-15");
        QTest::newRow("whole cheque number") << twelve << "ChqNo" << QVariant(qint64(123456));
        QTest::newRow("Bankadd one blank") << twelve << "Bankadd" << QVariant(" ");
        // Cell 16 feeds two columns. Left empty, it gives N in NILChln but leaves Remark Null;
        // with "y" the flag becomes a capital Y, while Remark keeps the letter as typed.
        QTest::newRow("no NIL flag") << twelve << "NILChln" << QVariant("N");
        QTest::newRow("no remark") << twelve << "Remark" << QVariant();
        QStringList nil = twelve;
        nil[16] = "y";
        QTest::newRow("NIL y") << nil << "NILChln" << QVariant("Y");
        QTest::newRow("remark y") << nil << "Remark" << QVariant("y");
        QStringList book = twelve;
        // Book entry is read from cell 12, trimmed and put in capitals. The fixture has N there,
        // which the next case expects unchanged.
        book[12] = " y ";
        QTest::newRow("book entry") << book << "PAIDBY" << QVariant("Y");
        QTest::newRow("no book entry") << twelve << "PAIDBY" << QVariant("N");
        QStringList emptied = twelve;
        // Cells 8 to 11 are the cheque number, BSR code, date and challan number. When empty, the
        // last three are stored as Null but the cheque number as 0. The NIL cell is empty too, so
        // these results come from the empty cells and not from a flag.
        for (int c = 8; c <= 11; ++c)
            emptied[c].clear();
        QTest::newRow("nil challan: no challan no") << emptied << "CHALLAN" << QVariant();
        QTest::newRow("nil challan: no date") << emptied << "CHLNDT" << QVariant();
        QTest::newRow("nil challan: no BSR") << emptied << "BSRCode" << QVariant();
        QTest::newRow("nil challan: cheque 0") << emptied << "CHQNO" << QVariant(qint64(0));
    }
    void storedValues()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QVERIFY(ensureWizardTemplate());
        // A new copy for every case, so the table has just the one row added below and the query
        // needs no condition.
        QVERIFY(copyWorkingTemplate());
        Database db;
        openWorkingDatabase(db);
        WorkingStore store(db, kind());
        store.addChallanRow(cells);
        // A column name cannot be bound as a parameter, so it is put into the text in quotes.
        const QVariant stored = db.scalar(QStringLiteral("SELECT \"%1\" FROM challan").arg(column));
        // Null is tested apart, because as text it would equal an empty string. The other values
        // are compared as text, which keeps leading zeros significant but does not check the
        // stored type.
        if (value.isNull())
            QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
        else
            QCOMPARE(stored.toString(), value.toString());
    }

    void rejectedRowKeepsItsSerialOnly()
    {
        QVERIFY(ensureWizardTemplate() && copyWorkingTemplate());
        Database db;
        openWorkingDatabase(db);
        WorkingStore store(db, kind());
        store.addRejectedChallan(QStringLiteral("7"));
        platform::db::Statement st = db.prepare(QStringLiteral("SELECT * FROM challan"));
        QVERIFY(st.next());
        // Goes through whatever columns the table has, so a column added later with a default
        // value would fail here until it is considered.
        for (int c = 0; c < st.columnCount(); ++c) {
            if (st.columnName(c) == QLatin1String("Period"))
                QCOMPARE(st.text(c), QStringLiteral("000007"));
            else
                QVERIFY2(st.isNull(c), qPrintable(st.columnName(c)));
        }
        QVERIFY(!st.next());
    }

    // Columns named beyond the registry must be columns of the table.
    void unknownColumnsRefused()
    {
        QVERIFY(ensureWizardTemplate() && copyWorkingTemplate());
        Database db;
        openWorkingDatabase(db);
        WorkingStore store(db, kind());
        CorrectionRecord r(fields::Table::Challan);
        r.setSubmitted(QLatin1StringView("Period"), QStringLiteral("000001"));
        // Column names go into the SQL text, where the quote in this one would end the name early.
        // It has to be refused before any statement is built.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 store.addSubmittedRow(r, { { QStringLiteral("Remark\" ; DROP TABLE challan"), 1 } }));
        // The same rule for a key set in the record itself; the valid Period beside it does not
        // save the row.
        r.setSubmitted(QLatin1StringView("NoSuchKey"), 1);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.addSubmittedRow(r));
        // Neither refused call left a partial row, and the table is still there to be counted.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM challan")).toInt(), 0);
    }

    // A working database written without a password is keyed with the setting and opened, its rows kept; one
    // that another connection holds is left as it is.
    void unkeyedWorkingDatabaseKeyed()
    {
        // A file of its own, removed before and after, so the real working database is not
        // touched.
        const QString path = platform::ProgramFolder::file(QStringLiteral("Plain.sys"));
        QFile::remove(path);
        {
            Database plain;
            plain.open(path, QString(), true);
            plain.exec(QStringLiteral("CREATE TABLE challan (Period TEXT); INSERT INTO challan VALUES ('000007')"));
            Database holder; // holds the file while the password is set: nothing changes
            holder.open(path, QString());
            // Setting the password rewrites the file and needs a lock on it, which this
            // transaction keeps from every other connection.
            holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            Database db;
            QVERIFY(!setWizardDbPassword(db, path));
            // On failure the caller gets a closed database, not one opened without its password.
            QVERIFY(!db.isOpen());
            holder.exec(QStringLiteral("ROLLBACK"));
        }
        Database db;
        // The same file succeeds once the block above has closed its connections, so the failed
        // attempt did no damage.
        QVERIFY(setWizardDbPassword(db, path));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Period FROM challan")).toString(), QStringLiteral("000007"));
        db.close();
        Database plain;
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, plain.open(path, QString()));
        // Keyed already: passed over, and the database opens with the password.
        QVERIFY(setWizardDbPassword(db, path));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM challan")).toInt(), 1);
        db.close();
        QFile::remove(path);
    }

    // Uses a database in memory with one column per table, the least an old template could have;
    // no file or password is involved.
    void wizardColumnsOfOlderTemplates()
    {
        Database db;
        db.open(QStringLiteral(":memory:"), QString(), true);
        db.exec(QStringLiteral("CREATE TABLE Payee (glcd TEXT); CREATE TABLE challan (Period TEXT);"
                               "CREATE TABLE Tran (DocNo TEXT)"));
        WorkingStore::addOlderTemplateColumns(db);
        QVERIFY(db.columnExists(QStringLiteral("Tran"), QStringLiteral("DedDt")));
        QVERIFY(db.columnExists(QStringLiteral("challan"), QStringLiteral("NILChln")));
        // The call is not repeatable: it belongs only on a database that still lacks these
        // columns, so a caller has to know that first.
        QVERIFY_THROWS_EXCEPTION(platform::db::Error,
                                 WorkingStore::addOlderTemplateColumns(db)); // the first column exists already
    }
};

AMENDARA_TEST(TestWorkingDb)
#include "tst_workingdb.moc"
