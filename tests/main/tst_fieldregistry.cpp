// The field registry against the statement schema: every column registered for a statement exists in a
// statement database made for that form, year and quarter; keys are unique for any one statement.

#include "main/fieldregistry.h"
#include "main/statementdb.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QSet>
#include <QTemporaryDir>

using namespace amendara;
using fields::Table;

// The tests read the registry in three ways: fieldsFor lists the fields of one statement,
// findField picks one of them, and keyNumber, keyText and firstField use a numbering that does not
// depend on the statement. A key may be registered more than once, provided no single statement
// gets it twice.
class TestFieldRegistry : public QObject
{
    Q_OBJECT
private slots:
    void columnsExistInEverySchema()
    {
        QTemporaryDir dir;
        const QString forms[]
            = { QStringLiteral("24Q"), QStringLiteral("26Q"), QStringLiteral("27Q"), QStringLiteral("27EQ") };
        for (const QString &form : forms) {
            for (int year = 2007; year <= 2025; ++year) {
                // Each round uses the name s.data again, so the Database is declared inside the
                // loops: the object of one round is gone before the next round makes the file.
                platform::db::Database db;
                test::createSchemaDatabase(db, dir.filePath(QStringLiteral("s.data")));
                // The code is the year and the last two digits of the next one, padded: 2023 gives
                // 202324 and 2008 gives 200809. Without the padding 2008 would give 20089.
                const QString code = QString::number(year) + QString::number((year + 1) % 100).rightJustified(2, u'0');
                QString paramYear;
                prepareNewDatabase(db, code, form, QStringLiteral("Q4"), paramYear);
                QHash<QString, QSet<QString>> columns;
                for (const QString &t : db.tables()) {
                    // SQLite compares table and column names without regard to case, but QSet does
                    // not, so names are lowered here and again at each lookup.
                    for (const QString &c : db.columns(t))
                        columns[t.toLower()].insert(c.toLower());
                }
                const StatementKind kind { form, year, 4, true, true };
                for (Table table : { Table::Deductor, Table::Challan, Table::Deductee, Table::Salary }) {
                    const fields::TableInfo &info = fields::tableInfo(table);
                    // The set starts empty for each table and statement, so a key shared by two
                    // tables, or by the layouts of two years, is no clash.
                    QSet<QString> keys;
                    for (const fields::Field *f : fields::fieldsFor(table, kind)) {
                        const QString where = QStringLiteral("%1 %2 %3 %4")
                                                  .arg(form)
                                                  .arg(year)
                                                  .arg(QLatin1String(info.submittedTable), QLatin1String(f->key));
                        QVERIFY2(!keys.contains(QLatin1String(f->key)), qPrintable(where + " twice"));
                        keys.insert(QLatin1String(f->key));
                        // A null name means the field has no column on that side. For a table the
                        // schema lacks, value() gives an empty set, so the field fails here like
                        // one with a missing column.
                        if (f->submitted)
                            QVERIFY2(columns.value(QString::fromLatin1(info.submittedTable).toLower())
                                         .contains(QString::fromLatin1(f->submitted).toLower()),
                                     qPrintable(where));
                        if (f->corrected)
                            QVERIFY2(columns.value(QString::fromLatin1(info.correctedTable).toLower())
                                         .contains(QString::fromLatin1(f->corrected).toLower()),
                                     qPrintable(where));
                    }
                }
            }
        }
    }

    void fieldsFollowFormYearAndQuarter_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("control"); // corrected box

        QTest::newRow("section before 2013") << "26Q" << 2012 << 1 << "Section" << false << "";
        QTest::newRow("section from 2013") << "26Q" << 2013 << 1 << "Section" << true << "cmbTdsCode_1";
        QTest::newRow("94N first quarter") << "26Q" << 2020 << 1 << "Excess1cr" << false << "";
        QTest::newRow("94N second quarter") << "27Q" << 2019 << 2 << "Excess1cr" << true << "txtRExcess1cr";
        QTest::newRow("94N not 24Q") << "24Q" << 2020 << 3 << "Excess1cr" << false << "";
        QTest::newRow("remittance 27Q") << "27Q" << 2013 << 1 << "NatureOfRemit" << true << "cmbrNatureOfRemit";
        QTest::newRow("remittance 26Q") << "26Q" << 2013 << 1 << "NatureOfRemit" << false << "";
        QTest::newRow("AIN 24Q") << "24Q" << 2013 << 1 << "AINNo" << true << "txtAINNo";
        QTest::newRow("AIN 27Q") << "27Q" << 2013 << 1 << "AINNo" << false << "";
        // One key with two layouts: 80CCF is found in both years, but its box is txt80ccf in 2017
        // and txt80ccg in 2018, so the control shows which layout was picked.
        QTest::newRow("80CCF older layouts") << "24Q" << 2017 << 4 << "80CCF" << true << "txt80ccf";
        QTest::newRow("80CCF from 2018") << "24Q" << 2018 << 4 << "80CCF" << true << "txt80ccg";
        QTest::newRow("regime from 2020") << "24Q" << 2020 << 4 << "NewTaxRegime" << true << "cmbNewTaxRegime";
        QTest::newRow("regime before") << "24Q" << 2019 << 4 << "NewTaxRegime" << false << "";
        // With an empty form GrossingUp is not found, while PartyName in the next row, a field of
        // all forms, is.
        QTest::newRow("unknown form") << "" << 2023 << 1 << "GrossingUp" << false << "";
        QTest::newRow("unknown form, all forms") << "" << 2023 << 1 << "PartyName" << true << "txtRCoName";
    }
    void fieldsFollowFormYearAndQuarter()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, control);
        const StatementKind kind { form, year, quarter, true, true };
        // The view handed to findField does not own its characters; this array keeps them alive
        // for all the lookups of the loop.
        const QByteArray k = key.toLatin1();
        const fields::Field *f = nullptr;
        for (Table t : { Table::Deductor, Table::Deductee, Table::Salary }) {
            const fields::Field *found = fields::findField(t, QLatin1StringView(k), kind);
            // The table's list for the statement (made once per kind) holds the same field.
            QCOMPARE(fields::fieldsFor(t, kind).contains(found), found != nullptr);
            // The first table with the key supplies the control. The loop still visits the others,
            // so the comparison above runs for each table, also for a null result, which the list
            // must not contain.
            f = f ? f : found;
        }
        QCOMPARE(f != nullptr, present);
        if (f)
            QCOMPARE(QString::fromLatin1(f->correctedControl), control);
    }

    // Each table's keys have one number each, in registry order, found from a key's text of either kind; a key
    // registered for two layouts has one number, whose field is the first registered; other texts have none.
    void keysNumberedOnce()
    {
        for (Table t : { Table::Deductor, Table::Challan, Table::Deductee, Table::Salary }) {
            QStringList keys;
            for (const fields::Field &f : fields::tableInfo(t).fields) {
                const QString key = QString::fromLatin1(f.key);
                const int number = fields::keyNumber(t, QLatin1StringView(f.key));
                QCOMPARE(fields::keyNumber(t, QStringView(key)), number);
                // A key seen for the first time must get the count of keys so far: the keys A, B,
                // A have the numbers 0, 1, 0 and a key count of 2.
                if (!keys.contains(key)) {
                    QCOMPARE(number, keys.size());
                    QCOMPARE(&fields::firstField(t, number), &f);
                    keys << key;
                }
                QCOMPARE(fields::keyText(t, number), key);
            }
            QCOMPARE(fields::keyCount(t), keys.size());
            QVERIFY(fields::keyCount(t) <= fields::MaxKeys);
        }
        for (const char *other : { "pan", "Pa", "PanX", "", "coname", "P\u00e1n" })
            QCOMPARE(fields::keyNumber(Table::Deductee, QLatin1StringView(other)), -1);
        // The low byte of U+0161 is 0x61, the letter a, so a lookup that cut characters to one
        // byte would take this text for Pan.
        QCOMPARE(fields::keyNumber(Table::Deductee, QStringView(u"P\u0161n")), -1);
        // Here Pan is followed by a character whose low byte is zero; a lookup that narrowed it
        // and stopped at a zero would find Pan.
        QCOMPARE(fields::keyNumber(Table::Deductee, QStringView(u"Pan\u0100")), -1);
    }
};

AMENDARA_TEST(TestFieldRegistry)
#include "tst_fieldregistry.moc"
