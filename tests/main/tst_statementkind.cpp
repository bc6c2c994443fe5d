// StatementKind: the start year and quarter read from the settings' texts, and the choices made on them
// (older or newer screens, salary layout, what the salary button opens).

#include "main/settings.h"
#include "main/statementkind.h"
#include "testmain.h"

using namespace amendara;

// Checks how a form number, a year text and a quarter text become a start year and a quarter
// number, and which screens and salary layout follow from them. fromCodes_data supplies the rows;
// fromCodes builds one StatementKind from a row and compares its two numbers and three decisions
// with that row. fromSettings comes in the other way: it fills the global settings and expects the
// matching object. Those globals outlive a test, so it resets them before and after its checks.
class TestStatementKind : public QObject
{
    Q_OBJECT
private slots:
    void fromCodes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("year"); // year code or year box text
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<int>("startYear");
        QTest::addColumn<int>("quarterNo");
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("layout"); // SalaryScreenLayout
        QTest::addColumn<bool>("salaryButton");

        // The layouts travel as int, like the column they fill, so the enum needs no metatype of
        // its own; fromCodes casts salaryLayout() the same way before comparing.
        const int upTo2012 = int(SalaryScreenLayout::UpTo2012), from2013 = int(SalaryScreenLayout::From2013),
                  from2018 = int(SalaryScreenLayout::From2018);
        QTest::newRow("2009-10 older screens") << "26Q"
                                               << "200910"
                                               << "Q1" << 2009 << 1 << true << upTo2012 << false;
        // "201011" gives 2010, where the newer screens begin; the row above, one year earlier,
        // still has the older ones.
        QTest::newRow("2010-11 newer screens") << "26Q"
                                               << "201011"
                                               << "Q2" << 2010 << 2 << false << upTo2012 << false;
        // Only the start year counts: "2010-2011" and "201011" both begin with 2010, so box text
        // and code lead to the same choices.
        QTest::newRow("year box text") << "27Q"
                                       << "2010-2011"
                                       << "Q3" << 2010 << 3 << false << upTo2012 << false;
        QTest::newRow("2012-13 24Q") << "24Q"
                                     << "201213"
                                     << "Q4" << 2012 << 4 << false << upTo2012 << true;
        QTest::newRow("2013-14 24Q") << "24Q"
                                     << "201314"
                                     << "Q4" << 2013 << 4 << false << from2013 << true;
        QTest::newRow("2017-18 24Q") << "24Q"
                                     << "201718"
                                     << "Q4" << 2017 << 4 << false << from2013 << true;
        QTest::newRow("2018-19 24Q") << "24Q"
                                     << "201819"
                                     << "Q4" << 2018 << 4 << false << from2018 << true;
        QTest::newRow("2023-24 27EQ") << "27EQ"
                                      << "202324"
                                      << "Q1" << 2023 << 1 << false << from2018 << false;
        // Empty texts give 0 for both numbers. Year 0 lies below 2010, 2013 and 2018, so the older
        // screens and the earliest layout follow.
        QTest::newRow("no year") << "26Q"
                                 << ""
                                 << "" << 0 << 0 << true << upTo2012 << false;
        QTest::newRow("not a number") << "26Q"
                                      << "ab12"
                                      << "Qx" << 0 << 0 << true << upTo2012 << false;
        // A blank before the digits is skipped: " 201" gives 201 and "Q 2" gives 2.
        QTest::newRow("leading blanks") << "26Q"
                                        << " 201"
                                        << "Q 2" << 201 << 2 << true << upTo2012 << false;
        // Reading stops at the first character that is no digit: "20x9" gives 20, not 209, and
        // "Q4a" gives 4.
        QTest::newRow("digits then text") << "26Q"
                                          << "20x9"
                                          << "Q4a" << 20 << 4 << true << upTo2012 << false;
    }
    void fromCodes()
    {
        QFETCH(QString, form);
        QFETCH(QString, year);
        QFETCH(QString, quarter);
        const StatementKind kind = StatementKind::fromCodes(form, year, quarter);
        QTEST(kind.year, "startYear");
        QTEST(kind.quarter, "quarterNo");
        QTEST(kind.olderScreens(), "older");
        QTEST(int(kind.salaryLayout()), "layout");
        QTEST(kind.salaryButtonOpensSalary(), "salaryButton");
    }

    void fromSettings()
    {
        resetStatementSettings();
        gFormNo = QStringLiteral("27Q");
        gFinYearCode = QStringLiteral("201920");
        gQuarter = QStringLiteral("Q2");
        gNewFvuFormat = false;
        gConsolidatedFile = true;
        // The two flags have different values, so mixing up gNewFvuFormat and gConsolidatedFile
        // would fail here.
        QCOMPARE(StatementKind::fromSettings(), (StatementKind { QStringLiteral("27Q"), 2019, 2, false, true }));
        QVERIFY(StatementKind::fromSettings().is27Q());
        // The limit is inclusive: a statement starting in 2019 counts as from 2019, but not as
        // from 2020.
        QVERIFY(StatementKind::fromSettings().from(2019));
        QVERIFY(!StatementKind::fromSettings().from(2020));
        resetStatementSettings();
    }
};

AMENDARA_TEST(TestStatementKind)
#include "tst_statementkind.moc"
