// Salary records: the SD records of added and deleted rows (C4) with their S16 and C6A records in every layout
// year, and the SD records of employee PAN updates (C5).

#include "testmain.h"
#include "writerfixture.h"

#include <QRegularExpression>

using namespace writertest;
using amendara::writer::StatementContext;

namespace {
// An added row that fills every block: deductions of every section, two landlords, a lender, a superannuation
// fund and the salary break-up.
Row fullRow()
{
    // These amounts and texts reach the golden files through goldens and deletedRowsOnly, so
    // changing a value here means new goldens. Gross and allowed amounts differ, 160000 against
    // 150000 for 80C, so a mix-up of the two columns shows. The blank at the end of the second
    // landlord's PAN and the lender PAN without a value are part of the data.
    return with({ { "Mode", QStringLiteral("A") },
                  { "PanRefNo", QStringLiteral("REF1") },
                  { "EntnAllowance", amt("1600") },
                  { "PTax16", amt("2500") },
                  { "StdDed", amt("40000") },
                  { "80C", amt("150000") },
                  { "80C_Gross", amt("160000") },
                  { "80CCF", amt("20000") },
                  { "Other80C", amt("3000") },
                  { "80CCC", amt("10000") },
                  { "80CCD1", amt("5000") },
                  { "80CCD1B", amt("50000") },
                  { "80CCD2", amt("7000") },
                  { "80D", amt("25000") },
                  { "80D_Gross", amt("30000") },
                  { "80E", amt("1000") },
                  { "80G", amt("5000") },
                  { "80G_Gross", amt("10000") },
                  { "80G_Qualifying", amt("5000") },
                  { "80TTA", amt("10000") },
                  { "80TTA_Gross", amt("12000") },
                  { "80TTA_Qualifying", amt("10000") },
                  { "TaxDedHigerRate", QStringLiteral("N") },
                  { "taxableAmt", amt("850000") },
                  { "TotAmtTaxDed", amt("54600") },
                  { "LandLordPAN1", QStringLiteral("LLLPA1111A") },
                  { "LandLordName1", QStringLiteral("First Landlord") },
                  { "LandLordPAN2", QStringLiteral("LLLPA2222B ") },
                  { "LandLordName2", QStringLiteral("Second Landlord") },
                  { "LenderPAN1", QStringLiteral("BANKA1111C") },
                  { "LenderName1", QStringLiteral("Home Bank") },
                  { "LenderPAN2", QString() },
                  { "SuperAnnuationName", QStringLiteral("Staff Fund") },
                  { "SuperAnnuationContributionFrom", day("2010-04-01") },
                  { "SuperAnnuationContributionTo", day("2023-03-31") },
                  { "PrincipalAndIntfrmSuperAnnuation", amt("200000") },
                  { "SuperAnnuationAverageRate", amt("7.5") },
                  { "SuperAnnuationAmtTaxDeducted", amt("100") },
                  { "GrossSalaryA", amt("800000") },
                  { "ValueOfPerquisitesB", amt("50000") },
                  { "ProfitsInLieuOfSalaryC", amt("50000") },
                  { "TravelConcession", amt("0") },
                  { "Gratuity", amt("1000") },
                  { "HRA", amt("5000") },
                  { "AmtOtherExemption", amt("300") },
                  { "OtherIncome", amt("700") },
                  { "Rebate87", amt("0") },
                  { "OtherSplAllowance", amt("1200") } });
}

// A deleted row, a full added row, an added row without deductions for an employee without PAN who stays on
// the old tax regime, and an employee PAN update.
void salaryStatement(StatementDb &s)
{
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
    // The first argument is the row's line number, the second the salary record number that field
    // 4 carries. The record numbers 5, 3, 9 and 1 do not follow the line numbers, so the two sort
    // orders give different output.
    s.salary(1, 5, with({ { "Mode", QStringLiteral("D") } }));
    s.salary(2, 3, fullRow());
    s.salary(3, 9,
             with({ { "Mode", QStringLiteral("A") },
                    { "EmpPan", QStringLiteral("PANAPPLIED") },
                    { "TaxDedHigerRate", QStringLiteral("N") },
                    { "NewTaxRegime", QStringLiteral("Y") } }));
    // No Mode is set here, and the new PAN turns the row into a PAN update. It brings the second
    // batch header that goldens expects.
    s.salary(4, 1, with({ { "NewPAN", QStringLiteral("NEWPA1234N") } }));
}

// Writes the statement and runs the general record checks on it, so each test that goes through
// here gets them besides its own comparisons.
QStringList write(StatementDb &s, const StatementContext &ctx)
{
    const QStringList lines = writeFile(s.db(), ctx).lines;
    const QString broken = checkInvariants(lines, ctx);
    // qFail records the failure but does not leave the function. The lines are still returned and
    // the calling test goes on, so further failures may follow this one.
    if (!broken.isEmpty())
        QTest::qFail(qPrintable(broken), __FILE__, __LINE__);
    return lines;
}

// The C4 salary record of the added row with `overrides`, and the records that follow it.
QStringList addedRow(int year, const Row &overrides, int quarter = 4)
{
    StatementDb s;
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
    Row row = with({ { "Mode", QStringLiteral("A") } });
    // insert replaces the value of a key that is already there, so an override wins over the
    // default row, and over Mode too if it carries that key.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    s.salary(1, 7, row);
    const QStringList lines = write(s, context(QStringLiteral("24Q"), year, quarter));
    // Drops the two header lines at the top. The salary record is then at index 0 and its
    // sub-records start at index 1, which fields and subRecords rely on.
    return lines.mid(2);
}
} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. A renamed test needs its _data slot renamed with it, and the column
// names must match the QFETCH names and types.
class SalaryRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void goldens_data()
    {
        QTest::addColumn<int>("year");
        // The list includes years in which the layout or the sums change, such as 2013 for the
        // superannuation tax, 2018 for the standard deduction and 2021 for the regime fields. Each
        // year needs its own golden file, for example sd_24q_2018q4.
        for (int year : { 2011, 2012, 2013, 2016, 2017, 2018, 2020, 2021, 2023 })
            QTest::addRow("%d", year) << year;
    }
    void goldens()
    {
        QFETCH(int, year);
        StatementDb s;
        salaryStatement(s);
        const QStringList lines = write(s, context(QStringLiteral("24Q"), year, 4));
        // One batch holds the added and deleted rows, the other the PAN update. The count is
        // checked first, so a missing batch is reported as such and not as a golden difference.
        QCOMPARE(recordsOf(lines, QStringLiteral("BH")).size(), 2);
        const QString differs = compareGolden(QStringLiteral("sd_24q_%1q4").arg(year), lines);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    void deletedRowsOnly()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.salary(2, 8, with({ { "Mode", QStringLiteral("D") }, { "GrossTotIncome", amt("123.45") } }));
        s.salary(1, 9, fullRow());
        // Turns the full row into a deleted one after it was stored with all its deductions. The
        // row still has amounts that would give S16 and C6A records, which makes the line count
        // below meaningful: two headers and two SD records.
        s.exec(QStringLiteral("UPDATE Salary SET Mode = 'D'"));
        const QStringList lines = write(s, context(QStringLiteral("24Q"), 2019, 4));
        const QString differs = compareGolden(QStringLiteral("sd_24q_2019q4_deleted"), lines);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        const QStringList sd = recordsOf(lines, QStringLiteral("SD"));
        QCOMPARE(sd.size(), 2);
        QCOMPARE(lines.size(), 4); // no sub-records
        // in line-number order, whatever the salary record numbers
        QCOMPARE(fieldOf(sd.at(0), 4), QStringLiteral("9"));
        QCOMPARE(fieldOf(sd.at(1), 4), QStringLiteral("8"));
        // A deleted row keeps its gross total income, in both field 19 and field 20, and leaves
        // the rest of this range empty. The message names the field because a bare failure in the
        // loop would not tell which one it was.
        for (int f = 6; f <= 87; ++f) {
            const QString expected = f == 19 || f == 20 ? QStringLiteral("123.45") : QString();
            QVERIFY2(fieldOf(sd.at(1), f) == expected, qPrintable(QString::number(f)));
        }
    }

    void fields_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("expected"); // "field=value" pairs, "|" between them
        // Without deductions the two counts are a plain 0 and the total is 0.00, not empty. Field
        // 20 stays empty for an added row, whereas deleted rows and PAN updates put the gross
        // total income there.
        QTest::newRow("no deductions") << 2020 << Row() << "15=0|16=0.00|21=0|20=";
        // The superannuation tax is added to the tax deducted, 900 + 100 = 1000, and taken off the
        // shortfall, 50 - 100 = -50. A negative shortfall is written with its sign.
        QTest::newRow("superannuation tax in tax deducted and shortfall")
            << 2013
            << with({ { "TotAmtOfTax", amt("900") },
                      { "SortfallTax", amt("50") },
                      { "SuperAnnuationAmtTaxDeducted", amt("100") } })
            << "29=1000.00|30=-50.00";
        QTest::newRow("before 2013 no superannuation in the tax")
            << 2012 << with({ { "TotAmtOfTax", amt("900") }, { "SuperAnnuationAmtTaxDeducted", amt("100") } })
            << "29=900.00";
        // The sum 150000 + 10000 is written as it is, without a cap at 150000.
        QTest::newRow("80C, 80CCC, 80CCD(1) aggregate from 2018-19")
            << 2018 << with({ { "80C", amt("150000") }, { "80CCC", amt("10000") } }) << "31=160000.00";
        QTest::newRow("no aggregate before 2018-19") << 2017 << with({ { "80C", amt("150000") } }) << "31=";
        // The missing PAN overrides the stored N.
        QTest::newRow("no PAN: higher rate")
            << 2015 << with({ { "EmpPan", QStringLiteral("PANNOTAVBL") }, { "TaxDedHigerRate", QStringLiteral("N") } })
            << "38=Y";
        // A null date gives an empty field, but a null amount gives 0.00.
        QTest::newRow("null dates and amounts")
            << 2015 << with({ { "EmpFromDate", QVariant() }, { "TolSalary", QVariant() } }) << "11=|13=0.00";
        // Landlords take pairs of fields, PAN then name, from field 41 on, with the flag in 39 and
        // the count in 40. The lender block that follows starts with its own flag and count in 49
        // and 50, here N and 0.
        QTest::newRow("landlord PANs 3 and 4 empty texts") << 2016
                                                           << with({ { "LandLordPAN1", QStringLiteral("A1") },
                                                                     { "LandLordName1", QStringLiteral("N1") },
                                                                     { "LandLordPAN2", QStringLiteral("A2") },
                                                                     { "LandLordName2", QStringLiteral("N2") },
                                                                     { "LandLordPAN3", QString("") },
                                                                     { "LandLordPAN4", QString("") } })
                                                           << "39=Y|40=2|41=A1|42=N1|43=A2|44=N2|45=|48=|49=N|50=0";
        QTest::newRow("landlord PANs 3 and 4 without value count as empty")
            << 2016 << with({ { "LandLordPAN1", QStringLiteral("A1") }, { "LandLordPAN2", QStringLiteral("A2") } })
            << "39=Y|40=2|43=A2";
        // With the first PAN empty the second landlord is not counted and not written either: the
        // flag is N, the count 0 and field 43 empty.
        QTest::newRow("a gap in the landlords")
            << 2016 << with({ { "LandLordPAN1", QString("") }, { "LandLordPAN2", QStringLiteral("A2") } })
            << "39=N|40=0|41=|43=";
        // The blank after the fourth PAN must survive into field 57, so the PANs are not trimmed
        // on output.
        QTest::newRow("four lenders") << 2017
                                      << with({ { "LenderPAN1", QStringLiteral("B1") },
                                                { "LenderPAN2", QStringLiteral("B2") },
                                                { "LenderPAN3", QStringLiteral("B3") },
                                                { "LenderPAN4", QStringLiteral("B4 ") },
                                                { "LenderName4", QStringLiteral("Fourth") } })
                                      << "49=Y|50=4|51=B1|57=B4 |58=Fourth|59=N";
        // A name of blanks counts as no fund, so the flag is N and the amounts of the block stay
        // empty instead of 0.00.
        QTest::newRow("fund name of blanks")
            << 2014 << with({ { "SuperAnnuationName", QStringLiteral("   ") } }) << "59=N|60=|66=|67=";
        // Once a fund is named its zero amounts are written, the rate with four decimals. The
        // 850000.00 comes from the defaults of the row, not from the values set here.
        QTest::newRow("fund without repayment")
            << 2014
            << with({ { "SuperAnnuationName", QStringLiteral("Fund") }, { "SuperAnnuationAverageRate", amt("0") } })
            << "59=Y|60=Fund|63=0.00|64=0.0000|66=850000.00";
        // With the regime column empty, field 79 is Y and a concession of zero is left out, while
        // the 5000 in field 74 is written.
        QTest::newRow("new regime left empty: no zero concession")
            << 2021 << with({ { "TravelConcession", amt("0") }, { "HRA", amt("5000") } })
            << "70=|74=5000.00|79=Y|80=0.00";
        // The column and the field have opposite senses: Y in NewTaxRegime gives N in field 79.
        // Zero concessions are then written as 0.00.
        QTest::newRow("old regime chosen")
            << 2021 << with({ { "NewTaxRegime", QStringLiteral("Y") }, { "TravelConcession", amt("0") } })
            << "70=0.00|74=0.00|79=N";
        // The regime is left empty here too, so what is left out is zero and not everything below
        // a positive amount. Sub-records differ: a negative amount gives none.
        QTest::newRow("negative allowance written") << 2021 << with({ { "HRA", amt("-10") } }) << "74=-10.00";
        // The six amounts add up to 1 + 2 + 3 + 4 + 5 + 6 = 21. The 1200 of the special allowance
        // is not in the sum, and the regime fields stay empty in this year.
        QTest::newRow("2019: six exemptions, no regime block") << 2019
                                                               << with({ { "TravelConcession", amt("1") },
                                                                         { "Gratuity", amt("2") },
                                                                         { "CommutedValuePension", amt("3") },
                                                                         { "LeaveEncashment", amt("4") },
                                                                         { "HRA", amt("5") },
                                                                         { "AmtOtherExemption", amt("6") },
                                                                         { "OtherSplAllowance", amt("1200") } })
                                                               << "76=21.00|79=|80=";
        QTest::newRow("2022: the special allowance does not count yet")
            << 2022 << with({ { "HRA", amt("5") }, { "OtherSplAllowance", amt("1200") } }) << "76=5.00|80=0.00";
        // The same row as for 2022 now gives 5 + 1200 = 1205 in field 76, and the allowance itself
        // appears in field 80.
        QTest::newRow("2023: the special allowance counts")
            << 2023 << with({ { "HRA", amt("5") }, { "OtherSplAllowance", amt("1200") } }) << "76=1205.00|80=1200.00";
    }
    void fields()
    {
        QFETCH(int, year);
        QFETCH(Row, row);
        QFETCH(QString, expected);
        // value(0) gives an empty string when no record was written, so the test fails on a
        // comparison instead of an index out of range.
        const QString sd = addedRow(year, row).value(0);
        for (const QString &pair : expected.split(QLatin1Char('|'))) {
            const int field = pair.section(QLatin1Char('='), 0, 0).toInt();
            // Takes everything after the first equals sign without trimming. A pair such as "20="
            // therefore expects an empty field, and "57=B4 " keeps its blank.
            const QString value = pair.section(QLatin1Char('='), 1);
            QVERIFY2(
                fieldOf(sd, field) == value,
                qPrintable(
                    QStringLiteral("field %1 is \"%2\", expected \"%3\"").arg(field).arg(fieldOf(sd, field), value)));
        }
    }

    void subRecords_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("expected"); // the sub-records from field 4 on
        // The third value is the salary record number 7 set by addedRow, the fourth a counter that
        // starts at 1 for the record type. The zero allowance gives no record and uses no number,
        // so 16(iii) is number 1.
        QTest::newRow("2018 standard deduction")
            << 2018 << 4
            << with({ { "EntnAllowance", amt("0") }, { "PTax16", amt("2500") }, { "StdDed", amt("40000") } })
            << QStringList { "S16^1^7^1^16(iii)^2500.00^", "S16^1^7^2^16(ia)^40000.00^" };
        QTest::newRow("2017 no standard deduction")
            << 2017 << 4 << with({ { "PTax16", amt("2500") }, { "StdDed", amt("40000") } })
            << QStringList { "S16^1^7^1^16(iii)^2500.00^" };
        QTest::newRow("2017 80CCE and 80CCG")
            << 2017 << 4 << with({ { "80C", amt("150000") }, { "80CCF", amt("20000") } })
            << QStringList { "C6A^1^7^1^80CCE^150000.00^^^", "C6A^1^7^2^80CCG^20000.00^^^" };
        QTest::newRow("2011 80CCF") << 2011 << 4 << with({ { "80C", amt("150000") }, { "80CCF", amt("20000") } })
                                    << QStringList { "C6A^1^7^1^80CCE^150000.00^^^", "C6A^1^7^2^80CCF^20000.00^^^" };
        // The column 80CCF changes its section name within this year: the same amount is 80CCF in
        // quarter 3 and 80CCG in quarter 4.
        QTest::newRow("2012 Q4 80CCG") << 2012 << 4 << with({ { "80CCF", amt("20000") } })
                                       << QStringList { "C6A^1^7^1^80CCG^20000.00^^^" };
        QTest::newRow("2012 Q3 80CCF") << 2012 << 3 << with({ { "80CCF", amt("20000") } })
                                       << QStringList { "C6A^1^7^1^80CCF^20000.00^^^" };
        // The order is fixed by the writer, with OTHERS ahead of 80C. After the deduction come
        // gross and qualifying amount: OTHERS gets 0.00 for both, 80C has a gross amount but an
        // empty qualifying one, and 80G has both.
        QTest::newRow("2018 gross and qualifying amounts")
            << 2018 << 4
            << with({ { "80C", amt("100000") },
                      { "80C_Gross", amt("150000") },
                      { "80G", amt("5000") },
                      { "80G_Gross", amt("10000") },
                      { "80G_Qualifying", amt("5000") },
                      { "Other80C", amt("3000") } })
            << QStringList { "C6A^1^7^1^OTHERS^3000.00^0.00^0.00^", "C6A^1^7^2^80C^100000.00^150000.00^^",
                             "C6A^1^7^3^80G^5000.00^10000.00^5000.00^" };
        QTest::newRow("negative and zero amounts give nothing")
            << 2018 << 4 << with({ { "PTax16", amt("-5") }, { "80D", amt("0") } }) << QStringList {};
    }
    void subRecords()
    {
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(Row, row);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const QString &line : addedRow(year, row, quarter).mid(1))
            got << line.section(QLatin1Char('^'), 1);
        QCOMPARE(got, expected);
    }

    void panUpdates()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.salary(1, 7, with({ { "NewPAN", QStringLiteral("ccape1234c") }, { "GrossTotIncome", amt("5000") } }));
        s.salary(2, 3, with({ { "NewPAN", QStringLiteral("DDDPE1234D") } }));
        // These rows carry a new PAN as well, but a Mode is set, so none of them may appear among
        // the PAN updates.
        for (const char *mode : { "A", "D", "F" })
            s.salary(3, 4, with({ { "NewPAN", QStringLiteral("XXXPE1234X") }, { "Mode", QString::fromLatin1(mode) } }));
        const QStringList lines = write(s, context(QStringLiteral("24Q"), 2011, 4));
        const QStringList sd = recordsOf(lines, QStringLiteral("SD"));
        // A, D and F rows travel in C4 (the F row not at all); the PAN updates come in salary record order
        const QStringList c5 = sd.filter(QRegularExpression(QStringLiteral("^\\d+\\^SD\\^1\\^")));
        QCOMPARE(c5.size(), 2);
        QCOMPARE(fieldOf(c5.at(0), 4), QStringLiteral("3"));
        QCOMPARE(fieldOf(c5.at(1), 4), QStringLiteral("7"));
        // The PAN is written in the case in which it was entered, not in capitals.
        QCOMPARE(fieldOf(c5.at(1), 7), QStringLiteral("ccape1234c"));
        QCOMPARE(fieldOf(c5.at(1), 20), QStringLiteral("5000.00"));
        QCOMPARE(fieldOf(c5.at(1), 80), QStringLiteral("0.00"));
        // The caret count checks the length of the record, which the comparisons of single fields
        // would not notice.
        QCOMPARE(caretCount(c5.at(1)), 87);
        for (int f : { 5, 6, 8, 19, 21, 79, 81, 87 })
            QVERIFY(fieldOf(c5.at(1), f).isEmpty());
        // The first batch header belongs to the PAN updates. Its field 49 matches the two updates,
        // so the added and deleted rows must not be counted in it.
        const QString header = recordsOf(lines, QStringLiteral("BH")).first();
        QCOMPARE(fieldOf(header, 4), QStringLiteral("0"));
        QCOMPARE(fieldOf(header, 49), QStringLiteral("2"));
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file and not in a header.
AMENDARA_TEST(SalaryRecordsTest)
#include "tst_salaryrecords.moc"
