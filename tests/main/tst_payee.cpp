/*
 * Checks how a payee gets its code and how a payee is found or added, against a real database file
 * in a temporary folder. The routines reach that file through the global gDb, and FindOrAddPayee
 * also depends on gFormNo, so init resets both and creates an empty Payee table before each data
 * row. The tests fill the table through addPayees or plain SQL, call the routine, and read the
 * stored columns back through rows where the table itself matters.
 */
#include "main/payee.h"
#include "main/settings.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace amendara;

// A statement database with only the payee list, with the text sizes declared as the template does.
class TestPayeeRoutines : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so the database file outlasts a single test and init has
    // to drop the old table.
    QTemporaryDir m_dir;

    // Each row gets the name 'x', which no tested name equals, so these rows affect only the
    // numbering and are not found by name.
    void addPayees(const QStringList &codes)
    {
        auto add = gDb.prepare(QStringLiteral("INSERT INTO Payee (glcd, acname) VALUES (?1, 'x')"));
        for (const QString &code : codes)
            add.run(code);
    }
    // QVariant keeps Null apart from an empty text, which the checks of pan1, pan2 and srNo need.
    struct Row
    {
        QVariant glcd, acname, pan1, pan2, srNo;
    };
    QList<Row> rows()
    {
        QList<Row> result;
        // Rowid order is insertion order here, so a payee just added is the last entry.
        auto q = gDb.prepare(QStringLiteral("SELECT glcd, acname, pan1, pan2, SrNo FROM Payee ORDER BY rowid"));
        while (q.next())
            result.append({ q.value(0), q.value(1), q.value(2), q.value(3), q.value(4) });
        return result;
    }

private slots:
    void init()
    {
        resetStatementSettings();
        gDb.open(m_dir.filePath(QStringLiteral("payee.data")), QStringLiteral("k"), true);
        gDb.exec(QStringLiteral("DROP TABLE IF EXISTS Payee; CREATE TABLE Payee (glcd TEXT(5), acname TEXT(50), "
                                "pan1 TEXT(10), pan2 TEXT(10), SrNo INTEGER)"));
    }
    void cleanup() { resetStatementSettings(); }

    void nextPayeeCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none for the letter") << QStringList { "B0003" } << "Acme"
                                             << "A0001";
        QTest::newRow("after 0007") << QStringList { "A0002", "A0007", "A0005", "B0009" } << "Acme"
                                    << "A0008";
        // The letter is matched without regard to case and the new code gets the capital: 7 and 2
        // both count, so 7 + 1 gives A0008.
        QTest::newRow("small letter finds either case") << QStringList { "A0007", "a0002" } << "acme"
                                                        << "A0008";
        // A00099 has six characters and A12 has three, so 3 is the highest number that counts;
        // with A00099 included the result would be 100.
        QTest::newRow("only five-character codes count") << QStringList { "A0003", "A00099", "A12" } << "Acme"
                                                         << "A0004";
        QTest::newRow("an apostrophe as first character") << QStringList { "'0004" } << "'Quote"
                                                          << "'0005";
        QTest::newRow("past 9999 is not provided for") << QStringList { "Z9999" } << "Zen"
                                                       << "Z10000";
    }
    void nextPayeeCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, name);
        addPayees(codes);
        QTEST(NextPayeeCode(name), "expected");
    }

    void findsExistingPayee()
    {
        // R0001 and R0004 share name and PAN, and R0002 and R0003 both lack a PAN, so the expected
        // codes also show that the earlier row wins.
        gDb.exec(QStringLiteral("INSERT INTO Payee (glcd, acname, pan1) VALUES ('R0001', 'Ravi', 'AAAPR1234C'), "
                                "('R0002', 'Ravi', NULL), ('R0003', 'Ravi', ''), ('R0004', 'Ravi', 'AAAPR1234C'), "
                                "(NULL, 'Mala', 'BBBPM1234D')"));
        QCOMPARE(FindOrAddPayee(QStringLiteral("Ravi"), QString(), QStringLiteral("  AAAPR1234C "), QString()),
                 QStringLiteral("R0001"));
        // A PAN of blanks finds a payee without one (Null or empty).
        QCOMPARE(FindOrAddPayee(QStringLiteral("Ravi"), QString(), QStringLiteral("   "), QString()),
                 QStringLiteral("R0002"));
        // Mala matches a row whose code is Null. The empty result therefore means a payee without
        // a code, and no row is added for it.
        const QString nullCode
            = FindOrAddPayee(QStringLiteral("Mala"), QString(), QStringLiteral("BBBPM1234D"), QString());
        QVERIFY(nullCode.isEmpty());
        QCOMPARE(rows().size(), 5);
    }

    void addsMissingPayee_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("pan1");
        QTest::addColumn<QString>("pan2");
        QTest::addColumn<QVariant>("storedPan1");
        QTest::addColumn<QVariant>("storedPan2");
        QTest::addColumn<QVariant>("srNo");
        QTest::newRow("24Q keeps the serial number")
            << "24Q"
            << "AAAPR1234C"
            << "" << QVariant("AAAPR1234C") << QVariant() << QVariant(qint64(17));
        QTest::newRow("other forms store no serial number") << "26Q"
                                                            << "AAAPR1234C"
                                                            << "" << QVariant("AAAPR1234C") << QVariant() << QVariant();
        QTest::newRow("blank first PAN stores none") << "26Q"
                                                     << "   "
                                                     << "" << QVariant() << QVariant() << QVariant();
        // Blanks go before the cut: BBBPM1234D99 is cut to BBBPM1234D. Cutting to ten characters
        // first would leave only BBBPM12.
        QTest::newRow("second PAN loses its blanks, texts cut to the column")
            << "26Q"
            << "AAAPR1234CXYZ"
            << " BB BPM 1234D99 " << QVariant("AAAPR1234C") << QVariant("BBBPM1234D") << QVariant();
    }
    void addsMissingPayee()
    {
        QFETCH(QString, form);
        QFETCH(QString, pan1);
        QFETCH(QString, pan2);
        gFormNo = form;
        addPayees({ QStringLiteral("O0004") });
        // The name has 8 + 60 = 68 characters, more than the 50 stored, and its apostrophe would
        // end an SQL text that was not quoted or bound.
        const QString name = QStringLiteral("O'Brien ") + QString(60, u'x');
        QCOMPARE(FindOrAddPayee(name, QStringLiteral("17"), pan1, pan2), QStringLiteral("O0005"));
        const auto all = rows();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1].glcd.toString(), QStringLiteral("O0005"));
        QCOMPARE(all[1].acname.toString(), name.left(50));
        QTEST(all[1].pan1, "storedPan1");
        QTEST(all[1].pan2, "storedPan2");
        QTEST(all[1].srNo, "srNo");
        // Found again, not added twice.
        QCOMPARE(FindOrAddPayee(name.left(50), QString(), pan1.trimmed().left(10), QString()), QStringLiteral("O0005"));
        QCOMPARE(rows().size(), 2);
    }

    void noOpenDatabaseReachesTheCaller()
    {
        // init has opened the database, so it must be closed here to make the query fail; the
        // error has to arrive instead of a first code such as A0001.
        gDb.close();
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, NextPayeeCode(QStringLiteral("A")));
    }
};

AMENDARA_TEST(TestPayeeRoutines)
#include "tst_payee.moc"
