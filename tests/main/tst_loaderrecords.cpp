// The record mappings of the loader, by table: each case is one record and the cells it gives (or bad input).

#include "main/loaderidentity.h"
#include "main/loaderrecords.h"
#include "tdsfixture.h"
#include "testmain.h"

using namespace amendara::loader;
using amendara::test::TdsFields;
using amendara::test::TdsFixture;

namespace {

// A cell as the tables below write it: null, 'text', an amount with two decimals, a date, a number, yes/no.
QString show(const Cell &c)
{
    // The text must match what the tables write letter for letter, since compareCells compares
    // strings. Null gives the bare word null while an empty text gives '', so the tables can tell
    // a column that was not filled from one filled with an empty string. The switch has no default
    // label, which lets a compiler warn when a new kind of cell is not handled here.
    switch (c.kind) {
    case Cell::Null:
        return QStringLiteral("null");
    case Cell::Text:
        return QLatin1Char('\'') + c.s + QLatin1Char('\'');
    case Cell::Integer:
        return QString::number(c.i);
    case Cell::Real:
        // QString::number uses up to six significant digits and drops trailing zeros, so a rate
        // read from "10.0000" shows as 10. Expected values of Real cells must be written in that
        // short form, unlike amounts, which keep their two decimals.
        return QString::number(c.d);
    case Cell::Amount:
        // An amount is held in the integer member as the raw value of a Currency, so it has to go
        // back through fromRaw; printing c.i itself would give the scaled number.
        return platform::Currency::fromRaw(c.i).toString();
    case Cell::Date:
        // A date is held as its Julian day number in the same integer member, so the kind of the
        // cell decides how c.i is to be read.
        return QDate::fromJulianDay(c.i).toString(Qt::ISODate);
    case Cell::Flag:
        return c.i ? QStringLiteral("yes") : QStringLiteral("no");
    }
    // Reached only for a kind that none of the cases names; the null string then fails the
    // comparison, because each expected pair has text after its equals sign.
    return {};
}

// `expected` holds "Column=shown" pairs; every other column is not checked.
template<size_t N>
void compareCells(const TableLayout &layout, const std::array<Cell, N> &row, const QStringList &expected)
{
    // A failed check returns from this function only, not from the test function that called it.
    // Code placed after a compareCells call, as in batchHeader, still runs after a mismatch.
    for (const QString &pair : expected) {
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        // A column's position in the layout is also its position in the row, so the search by name
        // gives the index of the cell. If the name is not found, i ends at N.
        size_t i = 0;
        while (i < N && QLatin1String(layout.columns[i]) != column)
            ++i;
        // This check must stay before the comparison: it returns when i is N, and row[i] would
        // otherwise be read past the end. It also turns a misspelt column in a table into a clear
        // message.
        QVERIFY2(i < N, qPrintable(QStringLiteral("no column %1 in %2").arg(column, layout.table)));
        // The whole pair is compared rather than the value alone, so that a failure message names
        // the column, for example "Fees=null" against "Fees=5.00".
        QCOMPARE(QString(column + QLatin1Char('=') + show(row[i])), pair);
    }
}

// The default line number is relied upon: salaryDetails expects 7 both as the result of
// mapSalaryDetail and in the LineNo column. Change it here and those checks must change too.
Record record(const QString &type, int count, const TdsFields &fields, int lineNo = 7)
{
    return Record(TdsFixture::line(lineNo, type, count, fields));
}

// Both trailing flags are set for every kind built here; a test that needs the older layout clears
// newFvuFormat afterwards, as batchHeader does. The quarter matters only to tables that name one,
// so it defaults to the first.
StatementKind kindOf(const QString &form, int year, int quarter = 1)
{
    return StatementKind { form, year, quarter, true, true };
}

} // namespace

// Qt Test runs each slot once for every row its _data partner adds, and QFETCH finds the values by
// column name and exact type. The slots share no state: each builds its own record and row, so
// rows can be added or reordered freely. Bad input is written in a table as "bad" or as an empty
// list of expected cells, and the slot then demands a BadInput exception instead of comparing
// values.
class LoaderRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void splitter_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        // A line without carets still has one field, so an empty line counts one empty field and
        // not zero.
        QTest::newRow("empty line") << "" << QStringList { "" };
        // The number of fields is the number of carets plus one: two carets here give three
        // fields, the last of them empty. The field counts which the mappings demand depend on
        // this.
        QTest::newRow("trailing caret") << "1^FH^" << QStringList { "1", "FH", "" };
        QTest::newRow("only carets") << "^^" << QStringList { "", "", "" };
        QTest::newRow("empty middle") << "a^^b" << QStringList { "a", "", "b" };
        // Splitting keeps blanks; trimming is left to the conversions, some of which treat a blank
        // field differently from an empty one.
        QTest::newRow("blanks kept") << " a ^ b" << QStringList { " a ", " b" };
    }
    void splitter()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        const Record r(line);
        QCOMPARE(r.count(), fields.size());
        // The fields of a record are numbered from 1, as in the tables of this test, while the
        // list is indexed from 0.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(r.field(i + 1).toString(), fields.at(i));
        // One past the last field marks the difference between the two accessors: field throws
        // BadInput, fieldOrEmpty gives an empty value. Mappings that read fields a short record
        // may lack depend on which one they call.
        QVERIFY_THROWS_EXCEPTION(BadInput, r.field(fields.size() + 1));
        QVERIFY(r.fieldOrEmpty(fields.size() + 1).isEmpty());
    }

    // "Read as a number" takes a number written as Val reads one, and an empty field as 0, but never the leading
    // digits of other text; the strict column conversions take a plain decimal only.
    void conversions_data()
    {
        // Each text is run through both conversions, so a row shows directly where the lenient and
        // the strict one part. Amounts are written with two decimals because the results are
        // compared as strings.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // readAmount
        QTest::addColumn<QString>("converted"); // convertAmount, "bad" for bad input
        QTest::newRow("plain") << "12345.67"
                               << "12345.67"
                               << "12345.67";
        QTest::newRow("empty") << ""
                               << "0.00"
                               << "bad";
        // Blanks count as an empty field for reading and give zero, but the strict conversion does
        // not take them for zero.
        QTest::newRow("blank") << "   "
                               << "0.00"
                               << "bad";
        QTest::newRow("comma") << "1,000.00"
                               << "bad"
                               << "bad";
        QTest::newRow("letters") << "abc"
                                 << "bad"
                                 << "bad";
        // Val itself would stop at the x and give 12; here the whole text has to be a number, so a
        // damaged amount is reported instead of being shortened.
        QTest::newRow("leading digits") << "12x"
                                        << "bad"
                                        << "bad";
        QTest::newRow("letter among digits") << "10x00.00"
                                             << "bad"
                                             << "bad";
        QTest::newRow("point alone") << "."
                                     << "bad"
                                     << "bad";
        QTest::newRow("exponent without digits") << "1e"
                                                 << "bad"
                                                 << "bad";
        // Val knows the &H prefix and would give 16, but neither conversion accepts it.
        QTest::newRow("hexadecimal") << "&H10"
                                     << "bad"
                                     << "bad";
        // Reading drops blanks even between digits, as Val does, so " 1 2" becomes 12. The strict
        // conversion refuses inner blanks, though the next row shows that it accepts them around
        // the number.
        QTest::newRow("blanks inside") << " 1 2"
                                       << "12.00"
                                       << "bad";
        QTest::newRow("blanks around") << " 5 "
                                       << "5.00"
                                       << "5.00";
        QTest::newRow("exponent") << "1.5e3"
                                  << "1500.00"
                                  << "bad";
        // The same value with fewer zeros would pass both conversions; the long run of leading
        // zeros is accepted in reading but refused by the strict conversion.
        QTest::newRow("many leading zeros") << "000000000000000000042.5"
                                            << "42.50"
                                            << "bad";
        QTest::newRow("negative") << "-7.25"
                                  << "-7.25"
                                  << "-7.25";
        // The text is a well-formed number of twenty digits, so this row covers the range and not
        // the syntax: an amount that does not fit must throw and not wrap round.
        QTest::newRow("beyond any amount") << "99999999999999999999"
                                           << "bad"
                                           << "bad";
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(QString, converted);
        // The exception is caught inside the macro, so a row that is bad for reading still goes on
        // to the strict conversion below.
        if (read == u"bad")
            QVERIFY_THROWS_EXCEPTION(BadInput, readAmount(text));
        else
            QCOMPARE(readAmount(text).toString(), read);
        if (converted == u"bad")
            QVERIFY_THROWS_EXCEPTION(BadInput, convertAmount(text));
        else
            QCOMPARE(convertAmount(text).toString(), converted);
    }

    void dates_data()
    {
        // The flag chooses how the year is cut out: false wants the plain eight digits, true takes
        // everything after day and month as the year.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yearToEnd");
        QTest::addColumn<QString>("date"); // ISO, or "bad"
        QTest::newRow("day first") << "01042019" << false << "2019-04-01";
        QTest::newRow("no 31 February") << "31022023" << false << "bad";
        // The length is right but there is no date. convertDate treats blanks as bad input;
        // whether a blank field may mean null is decided by the mapping that calls it.
        QTest::newRow("eight blanks") << "        " << false << "bad";
        QTest::newRow("empty") << "" << true << "bad";
        QTest::newRow("short") << "010420" << false << "bad";
        // Day 01 and month 04 leave "201", which is taken as the year 201 and not completed or
        // refused. The next row sets the upper limit: a rest of "20190" is no longer a valid year.
        QTest::newRow("year to the end") << "0104201" << true << "0201-04-01";
        QTest::newRow("five-digit year") << "010420190" << true << "bad";
        // The text has eight characters, and a plain integer conversion would read "+1" as day 1.
        // The row makes sure that digits are required in each place.
        QTest::newRow("sign in the day") << "+1042019" << false << "bad";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, yearToEnd);
        QFETCH(QString, date);
        if (date == u"bad")
            QVERIFY_THROWS_EXCEPTION(BadInput, convertDate(text, yearToEnd));
        else
            QCOMPARE(convertDate(text, yearToEnd).toString(Qt::ISODate), date);
    }

    void serials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serial");
        // Serials are brought to one spelling so that they can be compared as text: "01" and "1.0"
        // both become "1". The Period column of challan and deductee records shows this form, so
        // "0007" in field 4 appears there as '7'.
        QTest::newRow("leading zeros") << "0007"
                                       << "7";
        QTest::newRow("one") << "01"
                             << "1";
        QTest::newRow("decimal") << "1.0"
                                 << "1";
        QTest::newRow("not a number") << "x"
                                      << "bad";
    }
    void serials()
    {
        QFETCH(QString, text);
        QFETCH(QString, serial);
        if (serial == u"bad")
            QVERIFY_THROWS_EXCEPTION(BadInput, canonicalSerial(text));
        else
            QCOMPARE(canonicalSerial(text), serial);
    }

    void challanRecords_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("count");
        QTest::addColumn<TdsFields>("fields");
        QTest::addColumn<QStringList>("expected"); // empty: bad input
        // The record carries the fee in field 40 and the minor head in field 41 for each year
        // tested, so the three rows below differ only in the year. This shows that the year
        // decides what is read, not the presence of the fields.
        const TdsFields later { { 4, "0007" }, { 40, "5.00" }, { 41, "0200" } };
        QTest::newRow("2011 reads neither fee nor minor head")
            << 2011 << 41 << later << QStringList { "Period='7'", "Fees=null", "MinorHead=null" };
        QTest::newRow("2012 reads the fee") << 2012 << 41 << later << QStringList { "Fees=5.00", "MinorHead=null" };
        QTest::newRow("2013 reads both") << 2013 << 41 << later << QStringList { "Fees=5.00", "MinorHead='0200'" };
        // Each of these three rows is exactly one field short for its year: 37 of 38, 39 of 40 and
        // 40 of 41. A check that is off by one would let them through.
        QTest::newRow("2011 needs 38 fields") << 2011 << 37 << TdsFields {} << QStringList {};
        QTest::newRow("2012 needs 40 fields") << 2012 << 39 << TdsFields {} << QStringList {};
        QTest::newRow("2013 needs 41 fields") << 2013 << 40 << TdsFields {} << QStringList {};
        // The same number in field 12 goes to TVoucher when field 37 is Y and to Challan when it
        // is N; the other column stays null, so a row never holds both from one number.
        QTest::newRow("book entry gives a transfer voucher")
            << 2023 << 41 << TdsFields { { 12, "0001234" }, { 37, "Y" } }
            << QStringList { "TVoucher='0001234'", "Challan=null", "PaidBy='Y'" };
        QTest::newRow("bank challan") << 2023 << 41 << TdsFields { { 12, "0001234" }, { 37, "N" } }
                                      << QStringList { "Challan='0001234'", "TVoucher=null", "PaidBy='N'" };
        // Field 14 supplies the voucher only here, where field 12 is not given; the N in field 37
        // does not turn it into a challan number.
        QTest::newRow("no challan number: voucher of field 14")
            << 2023 << 41 << TdsFields { { 14, "TV9" }, { 37, "N" } }
            << QStringList { "TVoucher='TV9'", "Challan=null" };
        // Empty input has a different result by column: the empty flag in field 6 becomes 'N', and
        // the empty amount in field 23 becomes 0.00 and not null.
        QTest::newRow("nil flag and amounts")
            << 2023 << 41 << TdsFields { { 6, "" }, { 22, "12345.67" }, { 23, "" }, { 27, "1000.00" }, { 36, "42" } }
            << QStringList { "NilChln='N'", "TdsAmt=12345.67", "TdsSur=0.00", "AmtPaid=1000.00", "ChqNo=42" };
        QTest::newRow("amount with a comma") << 2023 << 41 << TdsFields { { 27, "1,000.00" } } << QStringList {};
        // The fields have distinct values, so two columns exchanged in the mapping would show up.
        // DeducteeAnnexAmt gets no value and has to stay null, unlike the tax amounts, which turn
        // an empty field into zero.
        QTest::newRow("dates and matching")
            << 2023 << 41
            << TdsFields { { 18, "05042023" }, { 16, "0510308" }, { 8, "12" }, { 9, "F" }, { 38, "10.50" } }
            << QStringList { "ChlnDt=2023-04-05",        "BSRCode='0510308'",
                             "ExpectedDedLineNumber=12", "ChallanMatchingIndicator='F'",
                             "PendingBalance=10.50",     "DeducteeAnnexAmt=null" };
        // Blanks in the challan date mean that there is none and give null, whereas the date in
        // the next row is filled but impossible and therefore bad input.
        QTest::newRow("blank date") << 2023 << 41 << TdsFields { { 18, "  " } } << QStringList { "ChlnDt=null" };
        QTest::newRow("no such date") << 2023 << 41 << TdsFields { { 18, "31022023" } } << QStringList {};
        QTest::newRow("letters in the pending balance") << 2023 << 41 << TdsFields { { 38, "abc" } } << QStringList {};
        // The voucher has 16 characters. A text too long for its column is refused rather than
        // cut, since a shortened number could be taken for another one.
        QTest::newRow("voucher too long") << 2023 << 41 << TdsFields { { 14, "1234567890123456" } } << QStringList {};
    }
    void challanRecords()
    {
        QFETCH(int, year);
        QFETCH(int, count);
        QFETCH(TdsFields, fields);
        QFETCH(QStringList, expected);
        ChallanRow row;
        // The record is built outside the exception check, so that only mapChallan can satisfy it;
        // a throw while building the record fails the test.
        const Record cd = record(QStringLiteral("CD"), count, fields);
        // After a throw the contents of the row are not looked at, so nothing here promises that
        // the mapping leaves it untouched.
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(BadInput, mapChallan(cd, kindOf(QStringLiteral("26Q"), year), row));
            return;
        }
        mapChallan(cd, kindOf(QStringLiteral("26Q"), year), row);
        compareCells(ChallanLayout, row, expected);
    }

    void deducteeRecords_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<int>("count");
        QTest::addColumn<TdsFields>("fields");
        QTest::addColumn<QStringList>("expected"); // empty: bad input

        // Three different amounts in fields 44 to 46, so that a column filled from the wrong field
        // is noticed. Each of the four rows below has all 46 fields; form, year and quarter alone
        // decide which amounts are taken.
        const TdsFields crore { { 44, "100.00" }, { 45, "200.00" }, { 46, "300.00" } };
        QTest::newRow("26Q 2019 Q1: no crore amounts")
            << "26Q" << 2019 << 1 << 46 << crore
            << QStringList { "Excess1cr=null", "Less1Crore=null", "More1Crore=null" };
        // From the second quarter of 2019 field 44 is read, but fields 45 and 46 are ignored even
        // though they are filled.
        QTest::newRow("26Q 2019 Q2: above one crore only")
            << "26Q" << 2019 << 2 << 46 << crore
            << QStringList { "Excess1cr=100.00", "Less1Crore=null", "More1Crore=null" };
        QTest::newRow("27Q 2020 Q2: all three")
            << "27Q" << 2020 << 2 << 46 << crore
            << QStringList { "Excess1cr=100.00", "Less1Crore=200.00", "More1Crore=300.00" };
        QTest::newRow("24Q 2020 Q2: none")
            << "24Q" << 2020 << 2 << 46 << crore << QStringList { "Excess1cr=null", "More1Crore=null" };
        // One field below the 44 needed as soon as the first crore amount is read; the row after
        // it does the same for the 46 fields of 2020.
        QTest::newRow("26Q 2019 Q3 needs 44 fields") << "26Q" << 2019 << 3 << 43 << TdsFields {} << QStringList {};
        QTest::newRow("26Q 2020 Q2 needs 46 fields") << "26Q" << 2020 << 2 << 45 << TdsFields {} << QStringList {};
        // 44 fields are enough for this quarter, so the text "1x" is the only reason for the
        // failure.
        QTest::newRow("crore amount not a number")
            << "26Q" << 2019 << 2 << 44 << TdsFields { { 44, "1x" } } << QStringList {};

        // The fields fall into three groups which are switched on separately: section and
        // certificate in 34 and 35, remittance in 36 to 39, contacts in 40 to 43. Each row below
        // expects some groups filled and others null from this same record.
        const TdsFields foreign { { 34, "195" }, { 35, "CERT1" },  { 36, "A" },  { 37, "16" },     { 38, "15CA1" },
                                  { 39, "001" }, { 40, "a@b.in" }, { 41, "99" }, { 42, "Street" }, { 43, "TIN7" } };
        QTest::newRow("27Q 2015: remittance, no contacts")
            << "27Q" << 2015 << 1 << 43 << foreign
            << QStringList { "Section='195'", "CertNo='CERT1'",       "ItTdsRate='A'",        "NatureOfRemit='16'",
                             "15CA='15CA1'",  "CountryOfRemit='001'", "EmailIdDeductee=null", "TINDeductee=null" };
        QTest::newRow("27Q 2016: both groups")
            << "27Q" << 2016 << 1 << 43 << foreign
            << QStringList { "NatureOfRemit='16'", "EmailIdDeductee='a@b.in'", "ContactDeductee='99'",
                             "AddressDeductee='Street'", "TINDeductee='TIN7'" };
        QTest::newRow("27Q 2016 needs 43 fields") << "27Q" << 2016 << 1 << 42 << TdsFields {} << QStringList {};
        // The year would allow both later groups, but they belong to form 27Q; a 26Q takes only
        // the section and the certificate.
        QTest::newRow("26Q 2016: section but no remittance")
            << "26Q" << 2016 << 1 << 43 << foreign
            << QStringList { "Section='195'", "NatureOfRemit=null", "EmailIdDeductee=null" };
        // The year before the section is read. The row below, for 2013, fails because of its
        // section code, which also shows that the field is read from then on.
        QTest::newRow("26Q 2012: no section")
            << "26Q" << 2012 << 1 << 43 << foreign << QStringList { "Section=null", "CertNo=null" };
        // The record has the 35 fields that the section and the certificate need, so the failure
        // comes from the four characters of the code; "195" with three passes above.
        QTest::newRow("section code too long")
            << "26Q" << 2013 << 1 << 35 << TdsFields { { 34, "1940" } } << QStringList {};

        // One record for several forms: TdsRate is 3 when it comes from field 7 and 10 when it
        // comes from field 26, so the value tells which field was used.
        const TdsFields rates { { 7, "3" }, { 21, "500.00" }, { 26, "10.0000" }, { 27, "N" } };
        QTest::newRow("24Q: employee serial in the rate")
            << "24Q" << 2023 << 1 << 35 << rates << QStringList { "TdsRate=3", "PostedTds=null", "GrossingUp='N'" };
        QTest::newRow("26Q: rate of deduction")
            << "26Q" << 2023 << 1 << 35 << rates << QStringList { "TdsRate=10", "PostedTds=null" };
        // Field 21 is taken as PostedTds for this form only among those tested, and the N in field
        // 27 is ignored, so GrossingUp stays null and does not become 'N'.
        QTest::newRow("27EQ: value of purchase, no grossing up")
            << "27EQ" << 2016 << 1 << 35 << rates << QStringList { "PostedTds=500.00", "GrossingUp=null" };
        // Fields 44 and 45 hold flags in this form, not amounts. If they were read as crore
        // amounts, the letters would be bad input.
        QTest::newRow("27EQ 2017: non-resident flags")
            << "27EQ" << 2017 << 1 << 45 << TdsFields { { 44, "Y" }, { 45, "N" } }
            << QStringList { "IsNRI_TCS='Y'", "IsPE_NRI_TCS='N'", "Excess1cr=null" };

        // Quotes matter here: DocNo and Period are texts, while DDSrNo, Status and Glcd are
        // numbers. The serial "01" therefore appears as the text '1' in Period, without its zero.
        QTest::newRow("row identity")
            << "26Q" << 2023 << 1 << 35
            << TdsFields { { 1, "57" }, { 4, "01" }, { 5, "3" }, { 8, "02" }, { 13, "A Name" } }
            << QStringList { "DocNo='57'", "Period='1'", "DDSrNo=3", "Status=2", "Glcd=1", "PartyName='A Name'" };
        // Eight blanks in field 24 give null, but the next row refuses the same blanks in field
        // 23. The date of payment has to be there; the date of deduction does not.
        QTest::newRow("dates") << "26Q" << 2023 << 1 << 35 << TdsFields { { 23, "15042023" }, { 24, "        " } }
                               << QStringList { "DocDt=2023-04-15", "DedDt=null" };
        QTest::newRow("date of payment of blanks")
            << "26Q" << 2023 << 1 << 35 << TdsFields { { 23, "        " } } << QStringList {};
        QTest::newRow("PAN change counter not a number")
            << "26Q" << 2023 << 1 << 35 << TdsFields { { 32, "two" } } << QStringList {};
    }
    void deducteeRecords()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(int, count);
        QFETCH(TdsFields, fields);
        QFETCH(QStringList, expected);
        TranRow row;
        // mapDeductee refuses a record without a proper date in field 23. Without this default the
        // good rows would throw, and the bad ones would pass for the wrong reason.
        TdsFields all { { 23, "01042023" } };
        // Inserting a map replaces the values of keys already present, so a row that gives its own
        // field 23 overrides the default, as "date of payment of blanks" must.
        all.insert(fields);
        const Record dd = record(QStringLiteral("DD"), count, all);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(BadInput, mapDeductee(dd, kindOf(form, year, quarter), row));
            return;
        }
        mapDeductee(dd, kindOf(form, year, quarter), row);
        compareCells(TranLayout, row, expected);
    }

    // The mode, book-entry and PAN-found fields of a deductee record.
    void deducteeMarks_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // O means null with or without blanks around it, but only as a capital: a small o is
        // stored as it stands.
        QTest::newRow("mode O") << 6 << "O"
                                << "UpdMode=null";
        QTest::newRow("mode O in blanks") << 6 << " O "
                                          << "UpdMode=null";
        QTest::newRow("mode F") << 6 << "F"
                                << "UpdMode='F'";
        QTest::newRow("mode o") << 6 << "o"
                                << "UpdMode='o'";
        // The word NULL is taken as null in any case and with blanks around it, in contrast to the
        // mode above.
        QTest::newRow("book entry NULL") << 28 << "NULL"
                                         << "PaidCr=null";
        QTest::newRow("book entry null") << 28 << "null"
                                         << "PaidCr=null";
        QTest::newRow("book entry Null in blanks") << 28 << " Null "
                                                   << "PaidCr=null";
        QTest::newRow("book entry empty") << 28 << ""
                                          << "PaidCr=null";
        // A single blank is neither empty nor the word NULL, so it is kept as text; trimming
        // before the test for empty would change this result.
        QTest::newRow("book entry blank") << 28 << " "
                                          << "PaidCr=' '";
        QTest::newRow("book entry Y") << 28 << "Y"
                                      << "PaidCr='Y'";
        QTest::newRow("PAN found y") << 31 << "y"
                                     << "IsPanValid=yes";
        QTest::newRow("PAN found Y in blanks") << 31 << " Y "
                                               << "IsPanValid=yes";
        // Only y or Y counts as found. Other letters, an empty field and blanks all give no; the
        // flag is not null in any of these cases.
        QTest::newRow("PAN not found N") << 31 << "N"
                                         << "IsPanValid=no";
        QTest::newRow("PAN not found X") << 31 << "X"
                                         << "IsPanValid=no";
        QTest::newRow("PAN found empty") << 31 << ""
                                         << "IsPanValid=no";
        QTest::newRow("PAN found blanks") << 31 << "  "
                                          << "IsPanValid=no";
        QTest::newRow("PAN blanks") << 10 << "   "
                                    << "Pan=null";
    }
    void deducteeMarks()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TranRow row;
        // Only the date of payment and the field under test are filled, so the one expected cell
        // depends on that field alone. No row expects bad input, and an exception therefore fails
        // the test.
        mapDeductee(record(QStringLiteral("DD"), 35, { { 23, "01042023" }, { field, value } }),
                    kindOf(QStringLiteral("26Q"), 2023), row);
        compareCells(TranLayout, row, { expected });
    }

    void salaryDetails_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("count");
        QTest::addColumn<TdsFields>("fields");
        QTest::addColumn<QStringList>("expected"); // empty: bad input

        // Values for the fields that came with later years, from the landlords at 42 to the last
        // part of the break-up at 81. The 2015 and 2016 rows use it to show that fields beyond
        // those of their year are ignored and not refused.
        const TdsFields later { { 42, "LLPAN1" }, { 43, "Landlord" }, { 52, "LNPAN1" }, { 59, "Lender4" },
                                { 61, "Fund" },   { 64, "9.00" },     { 68, "100.00" }, { 81, "7.00" } };
        QTest::newRow("2015: 39 fields, later fields ignored")
            << 2015 << 81 << later
            << QStringList { "LandLordPAN1=null", "SuperAnnuationName=null", "GrossSalaryA=null" };
        QTest::newRow("2015: 39 fields suffice") << 2015 << 39 << TdsFields {} << QStringList { "LineNo=7" };
        QTest::newRow("2015: 38 fields") << 2015 << 38 << TdsFields {} << QStringList {};
        // LandLordPAN2 is read but empty and gives an empty text; GrossSalaryA is not read in this
        // year and gives null. Code that writes the row must keep the two apart.
        QTest::newRow("2016: landlords, lenders and fund, no break-up")
            << 2016 << 81 << later
            << QStringList { "LandLordPAN1='LLPAN1'",     "LandLordName1='Landlord'",
                             "LenderPAN1='LNPAN1'",       "LenderName4='Lender4'",
                             "SuperAnnuationName='Fund'", "PrincipalAndIntfrmSuperAnnuation=9.00",
                             "LandLordPAN2=''",           "GrossSalaryA=null" };
        // One short of the 66 fields that 2016 needs; the rows for the fund dates below use
        // exactly 66.
        QTest::newRow("2016: 65 fields") << 2016 << 65 << TdsFields {} << QStringList {};
        // Within the break-up an empty field gives null and "0.00" gives zero, so a missing part
        // is not mistaken for a part of nil. The older amount in field 35 is read leniently, and
        // its empty field gives 0.00.
        QTest::newRow("2018: break-up, empty stays empty")
            << 2018 << 81 << TdsFields { { 68, "0.00" }, { 69, "" }, { 81, "7.00" }, { 35, "" } }
            << QStringList { "GrossSalaryA=0.00", "ValueOfPerquisitesB=null", "OtherSplAllowance=7.00",
                             "taxableAmt=0.00" };
        QTest::newRow("2018: 80 fields") << 2018 << 80 << TdsFields {} << QStringList {};
        QTest::newRow("mode F") << 2023 << 81 << TdsFields { { 5, "F" } } << QStringList { "Mode='F'" };
        // The mode is recognised as a capital only; a small f is dropped to null here, whereas the
        // mode of a deductee record would keep a small letter.
        QTest::newRow("mode f") << 2023 << 81 << TdsFields { { 5, "f" } } << QStringList { "Mode=null" };
        QTest::newRow("blank PAN and empty name")
            << 2023 << 81 << TdsFields { { 7, "   " }, { 9, "" } } << QStringList { "EmpPan=null", "EmpName=null" };
        QTest::newRow("PAN found") << 2023 << 81 << TdsFields { { 31, " y " } } << QStringList { "IsPanValid=yes" };
        QTest::newRow("PAN not found") << 2023 << 81 << TdsFields { { 31, "X" } } << QStringList { "IsPanValid=no" };
        QTest::newRow("day first") << 2023 << 81 << TdsFields { { 11, "01042019" } }
                                   << QStringList { "EmpFromDate=2019-04-01" };
        QTest::newRow("fund from empty, to given")
            << 2016 << 66 << TdsFields { { 62, "" }, { 63, "31032017" } }
            << QStringList { "SuperAnnuationContributionFrom=null", "SuperAnnuationContributionTo=2017-03-31" };
        // For the fund dates only a truly empty field means null. One blank is treated as a date
        // and is therefore bad, unlike the blank challan date.
        QTest::newRow("fund from of one blank") << 2016 << 66 << TdsFields { { 62, " " } } << QStringList {};
        // Field 13 is converted strictly, so empty is bad input; field 36 in the next row is read
        // leniently and gives 0.00.
        QTest::newRow("empty total salary") << 2023 << 81 << TdsFields { { 13, "" } } << QStringList {};
        QTest::newRow("empty reported amount")
            << 2023 << 81 << TdsFields { { 36, "" } } << QStringList { "reportedAmt=0.00", "TolSalary=0.00" };
        QTest::newRow("line number not a number") << 2023 << 81 << TdsFields { { 1, "x" } } << QStringList {};
        // 76 characters are too many for the name, and the record is refused as a whole instead of
        // the name being cut.
        QTest::newRow("name too long") << 2023 << 81 << TdsFields { { 9, QString(76, QLatin1Char('n')) } }
                                       << QStringList {};
    }
    void salaryDetails()
    {
        QFETCH(int, year);
        QFETCH(int, count);
        QFETCH(TdsFields, fields);
        QFETCH(QStringList, expected);
        // The amounts the column converts must be there; the dates must be dates.
        TdsFields all { { 3, "1" }, { 4, "1" }, { 11, "01042023" }, { 12, "31032024" }, { 39, "N" } };
        // Empty text is bad input for these fields, so each gets a zero by default; otherwise each
        // row would have to list them all. A row can still empty one of them, as "empty total
        // salary" does with field 13.
        for (int f : { 13, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30 })
            all.insert(f, QStringLiteral("0"));
        // The row's own values come after the defaults and so replace them; a field beyond the
        // record's length is left out.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            if (it.key() <= count)
                all.insert(it.key(), it.value());
        // The defaults reach up to field 39, so a record of 38 fields must lose that one to be
        // truly short. The loop header has no increment because erase already returns the next
        // entry; advancing again would skip one or run past the end.
        for (auto it = all.begin(); it != all.end();)
            it = it.key() > count ? all.erase(it) : std::next(it);
        SalaryRow row;
        const Record sd = record(QStringLiteral("SD"), count, all);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(BadInput, mapSalaryDetail(sd, kindOf(QStringLiteral("24Q"), year, 4), row));
            return;
        }
        // The mapping returns the line number of the record, here the default of record().
        QCOMPARE(mapSalaryDetail(sd, kindOf(QStringLiteral("24Q"), year, 4), row), 7);
        compareCells(SalaryLayout, row, expected);
    }

    // S16 and C6A records applied in turn to the row of one salary detail record.
    void salarySections_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("records"); // type^section^amount[^gross[^qualifying]]
        QTest::addColumn<QStringList>("expected"); // empty: bad input
        QTest::newRow("16(ii)") << 2023 << QStringList { "S16^16(ii)^2400.00" }
                                << QStringList { "EntnAllowance=2400.00" };
        // Both records write into the same row, each into its own column, so the second must not
        // clear what the first has stored.
        QTest::newRow("16(iii) and 16(ia)") << 2017 << QStringList { "S16^16(iii)^200", "S16^16(ia)^40000" }
                                            << QStringList { "PTax16=200.00", "StdDed=40000.00" };
        // Section names are compared with their case, and a name that is not known is passed over
        // without an error: no column is filled and nothing is thrown.
        QTest::newRow("16(IA) in capitals")
            << 2023 << QStringList { "S16^16(IA)^9" } << QStringList { "StdDed=null", "EntnAllowance=null" };
        QTest::newRow("S16 amount empty") << 2023 << QStringList { "S16^16(ii)^" } << QStringList {};
        // The record ends with its section in field 6 and has no amount. It passes only because
        // the section is looked up before the amount is read, so that order must be kept.
        QTest::newRow("unknown section, 6 fields")
            << 2023 << QStringList { "C6A^80CCD1" } << QStringList { "80CCD1=null" };
        QTest::newRow("80G 2018") << 2018 << QStringList { "C6A^80G^100^200^150" }
                                  << QStringList { "80G=100.00", "80G_Gross=200.00", "80G_Qualifying=150.00" };
        // The record is the same as in 2018, but gross and qualifying amounts are ignored in 2017.
        // From 2018 they are required, so the row below with only 8 fields fails.
        QTest::newRow("80G 2017") << 2017 << QStringList { "C6A^80G^100^200^150" }
                                  << QStringList { "80G=100.00", "80G_Gross=null", "80G_Qualifying=null" };
        QTest::newRow("80G 2018 needs 9 fields") << 2018 << QStringList { "C6A^80G^100^200" } << QStringList {};
        // An empty amount of 80C is read as zero, whereas the next row refuses it for 80CCE; the
        // two sections use different conversions although both fill the column 80C.
        QTest::newRow("80C empty amount gives 0")
            << 2023 << QStringList { "C6A^80C^^^" } << QStringList { "80C=0.00", "80C_Gross=0.00" };
        QTest::newRow("80CCE empty amount") << 2023 << QStringList { "C6A^80CCE^" } << QStringList {};
        // The later record overwrites the earlier one: the column ends as 7000.00 and not as the
        // sum 12000.00. The order of the records in the statement therefore matters.
        QTest::newRow("80CCE and 80C share 80C")
            << 2015 << QStringList { "C6A^80CCE^5000", "C6A^80C^7000" } << QStringList { "80C=7000.00" };
        QTest::newRow("80CCG into 80CCF") << 2023 << QStringList { "C6A^80CCG^12" } << QStringList { "80CCF=12.00" };
        QTest::newRow("OTHERS 2018") << 2018 << QStringList { "C6A^OTHERS^1^2^3" }
                                     << QStringList { "Other80C=1.00", "Other_Gross=2.00", "Other_Qualifying=3.00" };
        QTest::newRow("OTHERS 2018 needs 9 fields") << 2018 << QStringList { "C6A^OTHERS^1^2" } << QStringList {};
        // Amount and gross are both replaced by the second record, giving 2 and 8, so values of
        // two records are not mixed or added.
        QTest::newRow("repeated section keeps the last")
            << 2023 << QStringList { "C6A^80D^1^9", "C6A^80D^2^8" } << QStringList { "80D=2.00", "80D_Gross=8.00" };
        QTest::newRow("80CCD(1B)") << 2023 << QStringList { "C6A^80CCD(1B)^50000^50000" }
                                   << QStringList { "80CCD1B=50000.00", "80CCD1B_Gross=50000.00" };
    }
    void salarySections()
    {
        QFETCH(int, year);
        QFETCH(QStringList, records);
        QFETCH(QStringList, expected);
        SalaryRow row;
        // The two apply functions are tested without mapSalaryDetail, and they fill only the
        // columns of their section. The row has to be set to null first, or the cells expected as
        // null would not be defined by this test.
        clearRow(row);
        const StatementKind kind = kindOf(QStringLiteral("24Q"), year, 4);
        // The loop is wrapped in a function so that the exception check can cover the whole list;
        // a throw from any of its records counts.
        const auto apply = [&]() {
            for (const QString &r : records) {
                // The short form is expanded to a full record by putting five fields in front of
                // the section. "S16^16(ii)^2400.00" becomes "9^S16^1^1^1^16(ii)^2400.00", with the
                // type in field 2, the section in 6, the amount in 7, and gross and qualifying in
                // 8 and 9.
                const Record rec(QStringLiteral("9^") + r.section(QLatin1Char('^'), 0, 0) + QStringLiteral("^1^1^1^")
                                 + r.section(QLatin1Char('^'), 1));
                if (rec.field(2) == u"S16")
                    applySection16(rec, row);
                else
                    applyChapterVIA(rec, kind, row);
            }
        };
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(BadInput, apply());
            return;
        }
        apply();
        compareCells(SalaryLayout, row, expected);
    }

    void batchHeader_data()
    {
        QTest::addColumn<bool>("newFormat");
        QTest::addColumn<int>("count");
        QTest::addColumn<TdsFields>("fields");
        QTest::addColumn<QStringList>("expected"); // empty: bad input
        // The year in field 17 is the source of several columns: "202324" gives the code 2023, the
        // text 2023-2024 and the days from 2023-04-01 to 2024-03-31. The blanks in fields 20 and
        // 32 are there because they are treated differently: branch becomes null, Status keeps its
        // blanks.
        const TdsFields block { { 17, "202324" },     { 13, "TANX12345X" }, { 19, "Deductor" },   { 20, "   " },
                                { 32, "   " },        { 43, "350" },        { 48, "9876543210" }, { 54, "27" },
                                { 59, "AAAPA1234A" }, { 69, "AIN1" } };
        QTest::newRow("newer layout, 71 fields")
            << true << 71 << block
            << QStringList { "cocode='2023'",   "Year='2023-2024'",       "opdt=2023-04-01",   "adddt=2024-03-31",
                             "cldt=2024-03-31", "Tan='TANX12345X'",       "coname='Deductor'", "branch=null",
                             "Status='   '",    "PMobileNo='9876543210'", "StateGovt='27'",    "TANRegNo='AAAPA1234A'",
                             "AINNo='AIN1'" };
        // The line is as long as before, so it is the format flag and not the number of fields
        // that switches the government details off.
        QTest::newRow("older layout reads no government details")
            << false << 71 << block << QStringList { "StateGovt=null", "TANRegNo=null", "AINNo=null" };
        QTest::newRow("newer layout, 62 fields: no alternates")
            << true << 62 << TdsFields { { 17, "202324" }, { 54, "27" } }
            << QStringList { "StateGovt='27'", "AINNo=null" };
        // 62 fields are a complete header without the alternates and 71 a complete one with them.
        // With 63 the last group has begun but is not complete, and such a header is refused.
        QTest::newRow("newer layout, 63 fields") << true << 63 << TdsFields { { 17, "202324" } } << QStringList {};
        QTest::newRow("mobile number of 11 digits")
            << true << 71 << TdsFields { { 17, "202324" }, { 48, "98765432101" } } << QStringList {};
        // checkHeaderLines accepts this spelling of the year, as the identity table shows, but
        // mapBatchHeader builds its dates from the digits and cannot use it.
        QTest::newRow("year that gives no date") << true << 71 << TdsFields { { 17, "2023-24" } } << QStringList {};
        QTest::newRow("salary floor not a number")
            << true << 71 << TdsFields { { 17, "202324" }, { 43, "35a" } } << QStringList {};
    }
    void batchHeader()
    {
        QFETCH(bool, newFormat);
        QFETCH(int, count);
        QFETCH(TdsFields, fields);
        QFETCH(QStringList, expected);
        ParameterRow row;
        StatementKind kind = kindOf(QStringLiteral("26Q"), 2023);
        // The older layout has to be set after kindOf, which switches the newer one on.
        kind.newFvuFormat = newFormat;
        const Record bh = record(QStringLiteral("BH"), count, fields);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(BadInput, mapBatchHeader(bh, kind, row));
            return;
        }
        const BatchHeaderValues values = mapBatchHeader(bh, kind, row);
        compareCells(ParameterLayout, row, expected);
        // The flag tells whether field 43 was given, so that a missing number is not taken for
        // zero: true for the rows built on block, false for the one with 62 fields.
        QCOMPARE(values.hasSalaryRecCount, fields.contains(43));
        // No row gives the header a lowest challan serial, so this flag must stay false in both
        // layouts.
        QCOMPARE(values.hasMinChallanSerial, false);
    }

    void validationUtility_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("jar");
        QTest::addColumn<bool>("newFormat");
        // Versions are compared as decimal numbers and not part by part: 2.126 is less than 2.13
        // and gives the older format, although 126 is greater than 13.
        QTest::newRow("2009, 2.126") << 2009 << "2.126"
                                     << "\\valid2183.Jar" << false;
        QTest::newRow("2009, 2.13") << 2009 << "2.13"
                                    << "\\valid2183.Jar" << true;
        // A missing version is treated like an old one and does not raise an error.
        QTest::newRow("2009, no version") << 2009 << ""
                                          << "\\valid2183.Jar" << false;
        // From 2010 the year alone settles the format; even version 1.0 gives the newer one.
        QTest::newRow("2010, 1.0") << 2010 << "1.0"
                                   << "\\Valid87.Jar" << true;
    }
    void validationUtility()
    {
        QFETCH(int, year);
        QFETCH(QString, version);
        QFETCH(QString, jar);
        QFETCH(bool, newFormat);
        const ValidationUtility u = chooseValidationUtility(year, version);
        QCOMPARE(u.jarName, jar);
        // The version returned belongs to the chosen utility and depends on the year only, not on
        // the version passed in.
        QCOMPARE(u.version, year <= 2009 ? QStringLiteral("2.1873") : QStringLiteral("8.7"));
        QCOMPARE(u.newFvuFormat, newFormat);
    }

    // The identity the first two lines give, and the statement database's name.
    void identity_data()
    {
        QTest::addColumn<QString>("fhVersion"); // field 12 of line 1
        QTest::addColumn<QString>("type"); // field 2 of line 2
        QTest::addColumn<int>("count");
        QTest::addColumn<TdsFields>("fields");
        QTest::addColumn<QString>("outcome"); // accepted name, "structure", "no PRN" or "bad"
        // A complete identity, which the rows below spoil in one place at a time. The accepted
        // name is put together from fields 13, 5 and 18 and the year without its century:
        // TANT12345T, 24Q, Q3 and 2324 give TANT12345T24QQ3-2324-C.data.
        const TdsFields id {
            { 5, "24Q" }, { 8, "123456789012345" }, { 13, "TANT12345T" }, { 17, "202324" }, { 18, "Q3" }
        };
        QTest::newRow("69 fields") << "FVU8.7"
                                   << "BH" << 69 << id << "TANT12345T24QQ3-2324-C.data";
        QTest::newRow("71 fields") << "FVU8.7"
                                   << "BH" << 71 << id << "TANT12345T24QQ3-2324-C.data";
        // Only 69 and 71 fields are accepted for a batch header. 68, 70 and 72 lie just beside
        // them, so a test for a range instead of the two exact numbers would fail here.
        QTest::newRow("68 fields") << "FVU8.7"
                                   << "BH" << 68 << id << "structure";
        QTest::newRow("70 fields") << "FVU8.7"
                                   << "BH" << 70 << id << "structure";
        QTest::newRow("72 fields") << "FVU8.7"
                                   << "BH" << 72 << id << "structure";
        // The type is recognised without regard to blanks or case. The row uses 70 fields because
        // only a line taken for a batch header is counted; an unrecognised type would not end in
        // "structure".
        QTest::newRow(" bh is a batch header") << "FVU8.7"
                                               << " bh" << 70 << id << "structure";
        // A second line of another type escapes the count but still has to provide the fields that
        // are read: 19 are enough, and 18 in the next row end as bad input and not as a changed
        // structure.
        QTest::newRow("another type is not counted") << "FVU8.7"
                                                     << "XX" << 19 << id << "TANT12345T24QQ3-2324-C.data";
        QTest::newRow("another type lacking fields") << "FVU8.7"
                                                     << "XX" << 18 << id << "bad";
        // The dash is removed before the year is used, so both spellings lead to the same file
        // name.
        TdsFields dashed = id;
        dashed.insert(17, QStringLiteral("2023-24"));
        QTest::newRow("year written 2023-24") << "FVU8.7"
                                              << "BH" << 71 << dashed << "TANT12345T24QQ3-2324-C.data";
        // A missing receipt number is an outcome of its own, reported through the result and not
        // by an exception, so a caller can tell it from a damaged header.
        TdsFields noPrn = id;
        noPrn.remove(8);
        QTest::newRow("no receipt number") << "FVU8.7"
                                           << "BH" << 71 << noPrn << "no PRN";
        // The TAN becomes part of a file name, where a separator or ".." would lead to another
        // folder. The rows cover both kinds of slash, and the colon in the quarter covers the
        // other field that goes into the name.
        TdsFields slash = id;
        slash.insert(13, QStringLiteral("..\\..\\x"));
        QTest::newRow("backslash in the TAN") << "FVU8.7"
                                              << "BH" << 71 << slash << "bad";
        slash.insert(13, QStringLiteral("../x"));
        QTest::newRow("slash in the TAN") << "FVU8.7"
                                          << "BH" << 71 << slash << "bad";
        TdsFields colon = id;
        colon.insert(18, QStringLiteral("Q:"));
        QTest::newRow("colon in the quarter") << "FVU8.7"
                                              << "BH" << 71 << colon << "bad";
        // Only a TAN of four letters, five digits and a letter and one of the four forms name a statement.
        const QList<std::pair<int, QString>> badIdentity = {
            { 13, QString() },
            { 13, QStringLiteral("..") },
            { 13, QStringLiteral("TANT12345") },
            { 13, QStringLiteral("TANT123456T") },
            { 13, QStringLiteral("tant12345t") },
            { 13, QStringLiteral("TAN112345T") },
            { 13, QStringLiteral("TANT1234TT") },
            { 5, QStringLiteral("..") },
            { 5, QString() },
            { 5, QStringLiteral("26q") },
            { 5, QStringLiteral("24Q ") },
            { 5, QStringLiteral("28Q") },
        };
        // Each row replaces one field of a valid header of 71 fields, so the exception can only
        // come from that field. The value is part of the row's name, which keeps apart the rows
        // for the same field.
        for (const auto &[field, value] : badIdentity) {
            TdsFields bad = id;
            bad.insert(field, value);
            QTest::addRow("field %d \"%s\"", field, qPrintable(value)) << "FVU8.7"
                                                                       << "BH" << 71 << bad << "bad";
        }
        // Together with 24Q in the rows above, these are the four forms accepted; each must appear
        // unchanged in the name.
        for (const char *form : { "26Q", "27Q", "27EQ" }) {
            TdsFields other = id;
            other.insert(5, QString::fromLatin1(form));
            QTest::addRow("form %s", form)
                << "FVU8.7"
                << "BH" << 71 << other << QStringLiteral("TANT12345T%1Q3-2324-C.data").arg(QLatin1String(form));
        }
        TdsFields year = id;
        // The length of six is right, so this row fails only because of the letter among the
        // digits.
        year.insert(17, QStringLiteral("20a324"));
        QTest::newRow("year not a number") << "FVU8.7"
                                           << "BH" << 71 << year << "bad";
    }
    void identity()
    {
        QFETCH(QString, fhVersion);
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(TdsFields, fields);
        QFETCH(QString, outcome);
        const QString fh = TdsFixture::line(1, QStringLiteral("FH"), 15, { { 5, "01052023" }, { 12, fhVersion } });
        TdsFields bhFields = fields;
        // The type is set through field 2, which takes the place of the "BH" passed to the
        // fixture. Only in this way do " bh" and "XX" reach checkHeaderLines as written.
        bhFields.insert(2, type);
        const QString bh = TdsFixture::line(2, QStringLiteral("BH"), count, bhFields);
        if (outcome == u"bad") {
            QVERIFY_THROWS_EXCEPTION(BadInput, checkHeaderLines(fh, bh));
            return;
        }
        const HeaderCheck check = checkHeaderLines(fh, bh);
        if (outcome == u"structure") {
            QCOMPARE(check.outcome, HeaderOutcome::StructureChanged);
        } else if (outcome == u"no PRN") {
            QCOMPARE(check.outcome, HeaderOutcome::NoReceiptNumber);
        } else {
            QCOMPARE(check.outcome, HeaderOutcome::Accepted);
            QCOMPARE(check.identity.dataFileName, outcome);
            // The accepted rows share one year, date and version, so these values are fixed here
            // and not held in the table. The row written 2023-24 must give the same two forms of
            // the year. A new accepted row with other values would need columns of its own.
            QCOMPARE(check.identity.finYear, QStringLiteral("2023-2024"));
            QCOMPARE(check.identity.finYearCode(), QStringLiteral("202324"));
            QCOMPARE(check.identity.fileDate, QStringLiteral("01052023"));
            // The letters in front of the number in "FVU8.7" are not part of the version text.
            QCOMPARE(check.identity.fvuVersionText, QStringLiteral("8.7"));
        }
    }
};

AMENDARA_TEST(LoaderRecordsTest)
#include "tst_loaderrecords.moc"
