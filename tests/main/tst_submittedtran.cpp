// The copy of corrected rows' submitted rows: after every kind of change to Tran and RTran it holds exactly
// the rows the writer's join would find, value for value; a Tran that gained a column makes it unusable until
// it is kept again.

#include "main/submittedtran.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace amendara;
using platform::db::Database;

namespace {

// Every row of the query as "type:value|type:value|...".
QStringList rows(Database &db, const QString &sql)
{
    QStringList out;
    platform::db::Statement st = db.prepare(sql);
    while (st.next()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("null") : st.text(i));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// What the copy must hold: the Tran rows some correction refers to, with their rowid first.
QStringList expected(Database &db)
{
    QStringList columns;
    for (const QString &c : db.columns(QStringLiteral("Tran")))
        columns << QStringLiteral("typeof(t.\"%1\") || ':' || t.\"%1\"").arg(c);
    return rows(db,
                QStringLiteral("SELECT t.rowid, %1 FROM Tran t WHERE EXISTS (SELECT 1 FROM RTran r WHERE r.DocNo "
                               "= t.DocNo AND CAST(r.Period AS INTEGER) = CAST(t.Period AS INTEGER)) ORDER BY "
                               "t.rowid")
                    .arg(columns.join(QStringLiteral(", "))));
}

QStringList copied(Database &db)
{
    QStringList columns;
    for (const QString &c : db.columns(QStringLiteral("Tran")))
        columns << QStringLiteral("typeof(\"%1\") || ':' || \"%1\"").arg(c);
    return rows(db,
                QStringLiteral("SELECT TranRowId, %1 FROM SubmittedTran ORDER BY TranRowId")
                    .arg(columns.join(QStringLiteral(", "))));
}

} // namespace

class TestSubmittedTran : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Database m_db;

private slots:
    void init()
    {
        m_db.close();
        QFile::remove(m_dir.filePath(QStringLiteral("copy.data")));
        test::createSchemaDatabase(m_db, m_dir.filePath(QStringLiteral("copy.data")), QStringLiteral("key"));
        // Challan 1 with rows 1-4; challan 2 stored as "02" and as "2", DocNo 5 in both (a duplicate key).
        m_db.exec(QStringLiteral(
            "INSERT INTO Tran (Period, DocNo, DDSrNo, PartyName, GrossAmt, TdsRate) VALUES ('1', '1', 1, 'One', "
            "100000, 10), ('1', '2', 2, 'Two', 200000, 7.5), ('1', '3', 3, 'Three', NULL, NULL), ('1', '4', 4, "
            "'Four', 400000, 1), ('02', '5', 1, 'Five', 500000, 2), ('2', '5', 2, 'Five again', 1, 2)"));
        m_db.exec(QStringLiteral("INSERT INTO RTran (Period, DocNo, DDSrNo, Mode) VALUES ('1', '2', 2, 'U')"));
    }

    // Each step is one or more statements; after each the copy equals what the join finds.
    void followsEveryChange()
    {
        const std::pair<const char *, const char *> steps[] = {
            { "built from the corrections present", "" },
            { "correction added (two stored forms of the serial)",
              "INSERT INTO RTran (Period, DocNo, Mode) VALUES ('2', '5', 'U')" },
            { "a second correction of the same row", "INSERT INTO RTran (Period, DocNo, Mode) VALUES ('1', '2', 'U')" },
            { "submitted row changed", "UPDATE Tran SET Is115BAC = 'Y', PartyName = 'Two new' WHERE DocNo = '2'" },
            { "row without a correction changed", "UPDATE Tran SET PartyName = 'x' WHERE DocNo = '3'" },
            { "added correction, then its row",
              "INSERT INTO RTran (Period, DocNo, Mode) VALUES ('1', '7', 'A'); INSERT INTO Tran (Period, DocNo, "
              "DDSrNo) VALUES ('1', '7', 5)" },
            { "challan renumbered, rows first", "UPDATE Tran SET Period = '3' WHERE Period = '1'" },
            { "challan renumbered, corrections after", "UPDATE RTran SET Period = '3' WHERE Period = '1'" },
            { "correction moved to another row", "UPDATE RTran SET DocNo = '4' WHERE DocNo = '7'" },
            { "one of two corrections removed",
              "DELETE FROM RTran WHERE rowid = (SELECT min(rowid) FROM RTran WHERE DocNo = '2')" },
            { "last correction of a row removed", "DELETE FROM RTran WHERE DocNo = '2'" },
            { "submitted row deleted", "DELETE FROM Tran WHERE DocNo = '5' AND Period = '02'" },
            { "change rolled back",
              "SAVEPOINT s; DELETE FROM RTran; INSERT INTO RTran (Period, DocNo, Mode) VALUES "
              "('3', '1', 'U'); ROLLBACK TO s; RELEASE s" },
            { "every correction removed", "DELETE FROM RTran" },
        };
        keepSubmittedTran(m_db);
        for (const auto &[name, sql] : steps) {
            if (*sql)
                m_db.exec(QString::fromLatin1(sql));
            QVERIFY2(submittedTranUsable(m_db), name);
            QCOMPARE(copied(m_db), expected(m_db));
            if (QByteArray(name).startsWith("correction added"))
                QCOMPARE(copied(m_db).size(), 3); // both rows of DocNo 5 in challan 2
        }
        QVERIFY(copied(m_db).isEmpty());
    }

    // A column Tran gains leaves the triggers working but the copy unusable until it is kept again, with it.
    void tranGainingAColumn()
    {
        keepSubmittedTran(m_db);
        m_db.exec(QStringLiteral("ALTER TABLE Tran ADD COLUMN Extra TEXT"));
        QVERIFY(!submittedTranUsable(m_db));
        m_db.exec(QStringLiteral("UPDATE Tran SET Extra = 'e', PartyName = 'Changed'"));
        m_db.exec(QStringLiteral("INSERT INTO RTran (Period, DocNo, Mode) VALUES ('1', '3', 'U')"));
        keepSubmittedTran(m_db);
        QVERIFY(submittedTranUsable(m_db));
        QCOMPARE(copied(m_db), expected(m_db));
        QVERIFY(copied(m_db).join(QLatin1Char('\n')).contains(QLatin1String("text:e")));

        dropSubmittedTran(m_db);
        QVERIFY(!submittedTranUsable(m_db));
        m_db.exec(QStringLiteral("DELETE FROM Tran")); // no trigger is left behind
        QVERIFY(!m_db.tableExists(submittedTranTable()));
    }
};

AMENDARA_TEST(TestSubmittedTran)
#include "tst_submittedtran.moc"
