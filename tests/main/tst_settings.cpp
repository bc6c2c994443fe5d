/*
 * Checks how the year and quarter texts of a statement become the codes and dates kept in global
 * variables, and how these are cleared again. deriveFinancialYear sets the year values and, when
 * the year is not blank, the quarter's as well; deriveQuarter changes only the quarter's values.
 * Both take two texts but in opposite order, so swapped arguments still compile. The globals
 * outlive each test, which is why init resets them first.
 */
#include "main/settings.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace amendara;

class TestStatementSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetStatementSettings(); }

    void periodFromYearAndQuarter_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("finYearCode");
        QTest::addColumn<QString>("assessYearCode");
        QTest::addColumn<QDate>("finYearStart");
        QTest::addColumn<QDate>("quarterStart");
        QTest::addColumn<QDate>("quarterEnd");

        const QString y23 = QStringLiteral("2023-2024");
        // The year code joins the first four and last two characters, 2023 and 24. The assessment
        // code adds one to each part, giving 2024 and 25. The year starts on 1 April.
        QTest::newRow("2023-24 Q1") << y23 << "Q1"
                                    << "202324"
                                    << "202425" << QDate(2023, 4, 1) << QDate(2023, 4, 1) << QDate(2023, 6, 30);
        QTest::newRow("2023-24 Q2") << y23 << "Q2"
                                    << "202324"
                                    << "202425" << QDate(2023, 4, 1) << QDate(2023, 7, 1) << QDate(2023, 9, 30);
        QTest::newRow("2023-24 Q3") << y23 << "Q3"
                                    << "202324"
                                    << "202425" << QDate(2023, 4, 1) << QDate(2023, 10, 1) << QDate(2023, 12, 31);
        // The fourth quarter lies in the second calendar year, so its dates are in 2024 while the
        // year still starts in 2023.
        QTest::newRow("2023-24 Q4") << y23 << "Q4"
                                    << "202324"
                                    << "202425" << QDate(2023, 4, 1) << QDate(2024, 1, 1) << QDate(2024, 3, 31);
        QTest::newRow("2008-09: 09+1 gives 10")
            << "2008-2009"
            << "Q3"
            << "200809"
            << "200910" << QDate(2008, 4, 1) << QDate(2008, 10, 1) << QDate(2008, 12, 31);
        // The last two digits of 2100 are 00, and 00 + 1 must be padded to 01; without the zero
        // the code would have five digits.
        QTest::newRow("2099-2100: 00+1 gives 01")
            << "2099-2100"
            << "Q4"
            << "209900"
            << "210001" << QDate(2099, 4, 1) << QDate(2100, 1, 1) << QDate(2100, 3, 31);
        // The quarter is compared with regard to case, so a small q1 gets the dates of January to
        // March.
        QTest::newRow("any other quarter text counts as Q4")
            << y23 << "q1"
            << "202324"
            << "202425" << QDate(2023, 4, 1) << QDate(2024, 1, 1) << QDate(2024, 3, 31);
        QTest::newRow("blank quarter: no dates") << y23 << "  "
                                                 << "202324"
                                                 << "202425" << QDate(2023, 4, 1) << QDate() << QDate();
        // The codes are cut by position, giving abcd and gh. Parts that are not numbers count as
        // 0, so the assessment code is 0 + 1 = 1 followed by the padded 01.
        QTest::newRow("no year in the box: empty dates, no failure") << "abcd-efgh"
                                                                     << "Q1"
                                                                     << "abcdgh"
                                                                     << "101" << QDate() << QDate() << QDate();
    }
    void periodFromYearAndQuarter()
    {
        QFETCH(QString, year);
        QFETCH(QString, quarter);
        deriveFinancialYear(year, quarter);
        QCOMPARE(gFinYear, year);
        QTEST(gFinYearCode, "finYearCode");
        QTEST(gAssessYearCode, "assessYearCode");
        QTEST(gFinYearStart, "finYearStart");
        // The text is kept as given, even where it counts as Q4 or is blank.
        QCOMPARE(gQuarter, quarter);
        QTEST(gQuarterStart, "quarterStart");
        QTEST(gQuarterEnd, "quarterEnd");
        // The period ends with the quarter, also when both dates are null.
        QCOMPARE(gPeriodEnd, gQuarterEnd);
    }

    // The loader fills the year box while the quarter box still holds the last statement's quarter; the
    // quarter box's own change then derives the dates again.
    void loaderOrderYearThenQuarter()
    {
        deriveFinancialYear(QStringLiteral("2022-2023"), QStringLiteral("Q1"));
        // The year moves on while the quarter stays, so the quarter's dates must follow: Q1 now
        // starts in 2023.
        deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q1"));
        QCOMPARE(gQuarterStart, QDate(2023, 4, 1));
        // Here the quarter comes first and the year second.
        deriveQuarter(QStringLiteral("Q4"), QStringLiteral("2023-2024"));
        QCOMPARE(gQuarter, QStringLiteral("Q4"));
        QCOMPARE(gQuarterStart, QDate(2024, 1, 1));
        QCOMPARE(gPeriodEnd, QDate(2024, 3, 31));
    }

    void emptiedBoxes()
    {
        deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q4"));

        // Emptying the year box clears the year values and keeps the quarter's.
        deriveFinancialYear(QStringLiteral("   "), QStringLiteral("Q4"));
        // Blanks alone count as an emptied box, so gFinYear becomes empty and does not keep the
        // three blanks.
        QCOMPARE(gFinYear, QString());
        QCOMPARE(gFinYearCode, QString());
        QCOMPARE(gAssessYearCode, QString());
        QCOMPARE(gFinYearStart, QDate());
        // The quarter values come from the first call. A blank year offers nothing to derive them
        // from, so they are left as they were.
        QCOMPARE(gQuarter, QStringLiteral("Q4"));
        QCOMPARE(gQuarterEnd, QDate(2024, 3, 31));

        // Emptying the quarter box then clears the quarter and its three dates.
        deriveQuarter(QString(), QString());
        QCOMPARE(gQuarter, QString());
        QCOMPARE(gQuarterStart, QDate());
        QCOMPARE(gQuarterEnd, QDate());
        QCOMPARE(gPeriodEnd, QDate());

        // Emptying only the quarter box leaves the start of the year alone.
        deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        deriveQuarter(QString(), QStringLiteral("2023-2024"));
        // deriveQuarter receives the year only to work out its dates and does not clear the year's
        // own values.
        QCOMPARE(gFinYearStart, QDate(2023, 4, 1));
        QCOMPARE(gQuarterStart, QDate());
    }

    void resetGivesProgramStartValues()
    {
        QTemporaryDir dir;
        // Opened so that the check after the reset can show that resetting also closes the
        // database; a caller that resets must open it again before using it.
        gDb.open(dir.filePath(QStringLiteral("s.data")), QStringLiteral("k"), true);
        deriveFinancialYear(QStringLiteral("2023-2024"), QStringLiteral("Q4"));
        // These settings differ from their start values, so one that the reset forgets shows up
        // below.
        gFormNo = QStringLiteral("24Q");
        gMinChallanSerial = 12;
        gSalaryRecCount = 40;
        gConsolidatedFile = true;
        gBatchChallanTotal = platform::Currency::fromUnits(5);
        gFileCreationDate = QDate(2024, 5, 1);

        resetStatementSettings();
        QVERIFY(!gDb.isOpen());
        QVERIFY(gFormNo.isEmpty() && gFinYear.isEmpty() && gFinYearCode.isEmpty() && gQuarter.isEmpty());
        // A cleared date is a null QDate, which is not valid, and not some early date.
        QVERIFY(!gFinYearStart.isValid() && !gQuarterEnd.isValid() && !gFileCreationDate.isValid());
        QCOMPARE(gMinChallanSerial, 0);
        QCOMPARE(gSalaryRecCount, 0);
        QVERIFY(!gConsolidatedFile);
        QVERIFY(gBatchChallanTotal.isZero());
    }
};

AMENDARA_TEST(TestStatementSettings)
#include "tst_settings.moc"
