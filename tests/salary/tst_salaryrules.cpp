// The salary rules that need no widget: the screen for a year, the one reading of an amount, the employee PAN
// rule, the record check and the negative-income check of each layout, and the mapping of boxes to columns
// per layout and year.

#include "salary/salarychain.h"
#include "salary/salarycheck.h"
#include "salaryfixture.h"
#include "testmain.h"

using namespace amendara::salary;
using platform::Currency;
namespace ui = platform::ui;

// Lets a Layout travel through the test data tables, which hold their cells by meta type. The
// macro has to stand at global scope, outside the anonymous namespace, so the type is written with
// its full name.
Q_DECLARE_METATYPE(amendara::salary::Layout)

namespace {

// Builds the Context of a return from a code such as "202324": the first four digits give 2023, so
// the year runs from 01/04/2023 to 31/03/2024. The quarter end is 31 March whatever quarter is
// passed, which fits the default Q4 that the calls in these tests use.
Context contextFor(const QString &finYearCode, const QString &quarter = QStringLiteral("Q4"))
{
    Context c;
    c.formNo = QStringLiteral("24Q");
    c.finYearCode = finYearCode;
    const int start = finYearCode.left(4).toInt();
    c.finYear = QStringLiteral("%1-%2").arg(start).arg(start + 1);
    c.quarter = quarter;
    c.finYearStart = QDate(start, 4, 1);
    c.quarterEnd = QDate(start + 1, 3, 31);
    // Today is fixed so that the date rules give the same result on any day the tests run. The
    // 2024-25 cases depend on it: there today falls before the quarter end and becomes the tighter
    // limit.
    c.today = QDate(2024, 6, 15);
    return c;
}

// "name=value" edits over the valid boxes of a layout.
Snapshot edited(Layout layout, const QStringList &edits)
{
    // Starting from a full valid set means a case lists only the boxes it changes, and a refusal
    // can be put down to those edits.
    Snapshot b = salarytest::validBoxes(layout);
    for (const QString &edit : edits) {
        // Only the first '=' splits the edit, so "txtPanRef=" sets an empty text and a value may
        // itself hold '='. Edits are applied in order and a later one for the same box replaces
        // the earlier one; callers rely on this when they join a base list and the edits of a
        // case.
        const qsizetype eq = edit.indexOf(QLatin1Char('='));
        b.insert(edit.left(eq), edit.mid(eq + 1));
    }
    return b;
}

// The record the boxes show, by registry key with the texts as they stand (the regime as its stored letter), as
// an import gives it; the record check reads it through the snapshot it makes.
Snapshot throughRecord(const Snapshot &boxes, Layout layout, const Context &context)
{
    // The texts go in as corrected values without being parsed. That matters for a text such as
    // "-0" or "1.2.3": turned into an amount first, its minus sign or its second point would be
    // lost before the check could see it.
    amendara::CorrectionRecord record(amendara::fields::Table::Salary);
    // Only the fields this layout and year have are carried over, so an edit to a box outside that
    // list does not reach the snapshot that comes back.
    for (const Field &f : fieldsOf(layout, context)) {
        const QString text = boxes.value(f.control);
        // The Latin-1 view passed on the next line only points at these bytes, so they are kept in
        // a named array that outlives the call.
        const QByteArray key = f.column.toLatin1();
        record.setCorrected(QLatin1StringView(key), f.store == Store::Regime ? regimeToStore(text) : text);
    }
    return snapshotFromRecord(record, layout, context);
}

// Compares all four parts of a finding. A failed QCOMPARE returns from this helper alone: the
// failure is recorded, but the calling test carries on with its next statement. The icons are cast
// to int so that a failure prints their numbers.
void compareFindings(const Finding &got, const Finding &expected)
{
    QCOMPARE(got.message, expected.message);
    QCOMPARE(int(got.icon), int(expected.icon));
    QCOMPARE(got.focus, expected.focus);
    QCOMPARE(got.open, expected.open);
}

// Finds the value a save would write for a column, matching the name exactly, case included. A
// column that is missing and one written as Null can both come back as a null QVariant, so the
// caller needs the present flag to tell them apart.
QVariant columnValue(const QList<ColumnValue> &columns, const QString &column, bool *present = nullptr)
{
    for (const ColumnValue &c : columns) {
        if (c.column == column) {
            if (present)
                *present = true;
            return c.value;
        }
    }
    if (present)
        *present = false;
    return QVariant();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with "_data" added fills
// the table for it: the test body then runs once for each row and reads its cells with QFETCH. The
// column names and types in both must agree, or the fetch fails at run time.
class TestSalaryRules : public QObject
{
    Q_OBJECT

private slots:
    void screenForYear_data()
    {
        // The rows sit on both sides of each change of screen: 2012 and 2013, then 2017 and 2018.
        // A start year of 0, which is what an empty year code turns into, falls to the oldest
        // screen.
        QTest::addColumn<int>("startYear");
        QTest::addColumn<QString>("form");
        QTest::newRow("no year") << 0 << "frmSalary";
        QTest::newRow("2009-10") << 2009 << "frmSalary";
        QTest::newRow("2012-13") << 2012 << "frmSalary";
        QTest::newRow("2013-14") << 2013 << "frmSalary1314";
        QTest::newRow("2017-18") << 2017 << "frmSalary1314";
        QTest::newRow("2018-19") << 2018 << "frmSalary1819";
        QTest::newRow("2024-25") << 2024 << "frmSalary1819";
    }
    void screenForYear()
    {
        QFETCH(int, startYear);
        QFETCH(QString, form);
        QCOMPARE(formName(layoutForYear(startYear)), form);
    }

    // One reading for every amount box: empty is 0, a plain number is exact, anything else is no amount.
    void amountReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAmount");
        QTest::addColumn<QString>("shown"); // the amount read, as a box shows it
        QTest::newRow("empty") << "" << true << "0";
        QTest::newRow("blanks") << "  " << true << "0";
        QTest::newRow("whole") << "1500" << true << "1500";
        // The expected text is the shortest form of the amount, so trailing zeros go: 12500.50
        // comes back as 12500.5, and -0 comes back as 0 without its sign.
        QTest::newRow("decimals") << "12500.50" << true << "12500.5";
        QTest::newRow("negative") << "-20" << true << "-20";
        QTest::newRow("minus zero") << "-0" << true << "0";
        QTest::newRow("two points") << "1.2.3" << false << "";
        // A grouping comma makes the whole text no amount; it is neither skipped nor taken as the
        // end of the number. The leading-number reading tested further down differs here, as it
        // stops at the first character that does not fit.
        QTest::newRow("grouping") << "1,000" << false << "";
        QTest::newRow("trailing text") << "12abc" << false << "";
        QTest::newRow("text") << "abc" << false << "";
        // Fifteen nines are well formed as a number but too large to be held exactly, so the
        // result is no amount and not a rounded or wrapped one.
        QTest::newRow("beyond the exact range") << "999999999999999" << false << "";
    }
    void amountReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, isAmount);
        QFETCH(QString, shown);
        const std::optional<Currency> amount = amountOf(text);
        // Whether there is an amount is compared first, and the shown text only when there is one,
        // so the optional is not read while empty.
        QCOMPARE(bool(amount), isAmount);
        if (amount)
            QCOMPARE(amount->shortest(), shown);
    }

    void employeePan_data()
    {
        QTest::addColumn<QString>("pan");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "ABCPE1234F" << true;
        // This rule looks at form only and lets an empty text through. The record check refuses a
        // blank PAN by a rule of its own, with its own message.
        QTest::newRow("empty") << "" << true;
        // The fourth character must come from a fixed set of letters: P and T are in it, D is not.
        // The other positions follow the pattern of five letters, four digits and one letter, in
        // capitals.
        QTest::newRow("fourth letter T") << "ABCTE1234F" << true;
        QTest::newRow("fourth letter outside the set") << "ABCDE1234F" << false;
        QTest::newRow("small letter first") << "aBCPE1234F" << false;
        QTest::newRow("small fourth letter") << "ABCpE1234F" << false;
        QTest::newRow("small last letter") << "ABCPE1234f" << false;
        QTest::newRow("letter among digits") << "ABCPE12X4F" << false;
        QTest::newRow("digit last") << "ABCPE12345" << false;
        QTest::newRow("nine characters") << "ABCPE1234" << false;
        QTest::newRow("eleven characters") << "ABCPE1234FF" << false;
        QTest::newRow("placeholder") << "PANAPPLIED" << true;
        // The placeholder words are matched without regard to case, unlike the letters of a real
        // PAN. The higher-rate rule of the record check is stricter, as its case with "panapplied"
        // shows.
        QTest::newRow("placeholder in small letters") << "panNotAvbl" << true;
        QTest::newRow("invalid placeholder") << "PANINVALID" << true;
    }
    void employeePan()
    {
        QFETCH(QString, pan);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmployeePan(pan), valid);
    }

    // The record check: each case edits a valid record and names the first refusal ("" for none).
    void recordCheck_data()
    {
        // Layout, year and edits describe the record; message, icon and focus describe the
        // refusal. For a case that expects no message the icon and focus cells are fillers that
        // the test body does not compare.
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");

        const auto New = Layout::From1819, Mid = Layout::From1314, Old = Layout::Upto1213;
        const int info = ui::Information, excl = ui::Exclamation, crit = ui::Critical, none = ui::NoIcon;
        // Turns plain literals into the exact column types, since the table refuses a cell whose
        // type differs from its column. It is called both from the loop over the layouts and for
        // the single cases after it.
        auto row = [](const char *name, Layout l, const char *year, const QStringList &edits, const char *message,
                      int icon, const char *focus) {
            QTest::newRow(name) << l << QString::fromLatin1(year) << edits << QString::fromLatin1(message) << icon
                                << QString::fromLatin1(focus);
        };
        // The rules in this loop hold in all three layouts. Each layout is paired with a year that
        // uses it, because the year also decides limits and dates.
        for (Layout l : { Old, Mid, New }) {
            const char *year = l == Old ? "201112" : l == Mid ? "201617" : "202324";
            const QByteArray tag = formName(l).toLatin1();
            // Puts the form name before the case name so that the row names stay different across
            // the three layouts. The result is a temporary QByteArray that lives until the end of
            // the row() statement, which is long enough for the constData() pointer passed there.
            auto name = [&tag](const char *what) { return QByteArray(tag + ": " + what); };
            row(name("valid").constData(), l, year, {}, "", 0, "");
            row(name("blank PAN").constData(), l, year, { "txtEmpPan=" }, "PAN Number Should not be Blank !", info,
                "txtEmpPan");
            row(name("blank name").constData(), l, year, { "txtEmpName=" }, "Employee Name Should not be Blank !", info,
                "txtEmpName");
            // Both boxes are wrong here and the name is reported, which fixes the order: the blank
            // checks run before the form of the PAN is looked at.
            row(name("blank name before invalid PAN").constData(), l, year, { "txtEmpName=", "txtEmpPan=abc" },
                "Employee Name Should not be Blank !", info, "txtEmpName");
            // The name counts as blank only when it is empty; spaces are not trimmed away first.
            row(name("name of blanks").constData(), l, year, { "txtEmpName=   " }, "", 0, "");
            row(name("no category").constData(), l, year, { "cmbCategory=" }, "Category Should not be Blank !", info,
                "cmbCategory");
            row(name("no from date").constData(), l, year, { "mskFromDate=" }, "Please Enter the Date !", info,
                "mskFromDate");
            row(name("no to date").constData(), l, year, { "mskToDate=" }, "Please Enter the Date !", info,
                "mskToDate");
            row(name("invalid PAN").constData(), l, year, { "txtEmpPan=ABCDE1234F" }, "Invalid PAN", excl, "txtEmpPan");
            row(name("PAN reference of 11").constData(), l, year, { "txtPanRef=12345678901" },
                "Pan. Ref. No. should be 10 Letters", excl, "txtPanRef");
            // Only the upper length is a limit: 11 characters are refused, while 9 pass.
            row(name("PAN reference of 9").constData(), l, year, { "txtPanRef=123456789" }, "", 0, "");
            row(name("amount with two points").constData(), l, year, { "txtIncomeTax=1.2.3" }, "Invalid Amount", excl,
                "txtIncomeTax");
            // The valid taxable income is 697500, so 697510 and 697490 lie exactly 10 away and
            // pass. At 697510.5 the distance is 10.5 and the record is refused, with a message
            // that carries no icon.
            row(name("taxable 10 above").constData(), l, year, { "txtTotTaxIncome=697510" }, "", 0, "");
            row(name("taxable 10 below").constData(), l, year, { "txtTotTaxIncome=697490" }, "", 0, "");
            row(name("taxable 10.5 above").constData(), l, year, { "txtTotTaxIncome=697510.5" },
                "Invalid Total Tax Income. It can be +/- 10 only ", none, "txtTotTaxIncome");
        }
        // Dates: within the financial year, up to the quarter end and today.
        row("from date on the year start", New, "202324", { "mskFromDate=01/04/2023" }, "", 0, "");
        row("to date on the quarter end", New, "202324", { "mskToDate=31/03/2024" }, "", 0, "");
        // One day before the start of the year is refused, while the start day itself passes in
        // the case above, so the lower limit is inclusive.
        row("from date before the year", New, "202324", { "mskFromDate=31/03/2023" }, "Invalid Date", excl,
            "mskFromDate");
        row("to date after the quarter", Mid, "201617", { "mskToDate=01/04/2017" }, "Invalid Date", excl, "mskToDate");
        // A date that is not complete, here "31/03/20", counts as invalid and not as empty; an
        // empty box gets the message that asks for a date.
        row("partly typed date", Old, "201112", { "mskToDate=31/03/20" }, "Invalid Date", excl, "mskToDate");
        // Both dates lie within the year, and the record check does not compare them with each
        // other. The superannuation dates do have such an order rule.
        row("to before from is accepted", New, "202324", { "mskFromDate=01/03/2024", "mskToDate=01/04/2023" }, "", 0,
            "");
        // For 2024-25 the quarter end is 31/03/2025 but today is 15/06/2024, so 16/06/2024 is
        // refused as later than today. Any valid case for this year must set the To date itself,
        // since the default of the test body, 31/03/2025, would be refused too.
        row("date after today", New, "202425", { "mskFromDate=01/04/2024", "mskToDate=16/06/2024" }, "Invalid Date",
            excl, "mskToDate");
        row("date of today", New, "202425", { "mskFromDate=01/04/2024", "mskToDate=15/06/2024" }, "", 0, "");
        // The higher-rate flag without a PAN.
        row("placeholder with N", Mid, "201617", { "txtEmpPan=PANAPPLIED" },
            "Flag for Tax Deducted at Higher Rate should be [Y] as valid PAN is not entered", excl, "cmbYNHigerRate");
        // An empty flag is refused like N: the placeholder needs an explicit Y.
        row("placeholder with no flag", New, "202324", { "txtEmpPan=PANNOTAVBL", "cmbYNHigerRate=" },
            "Flag for Tax Deducted at Higher Rate should be [Y] as valid PAN is not entered", excl, "cmbYNHigerRate");
        row("placeholder with Y", New, "202324", { "txtEmpPan=PANINVALID", "cmbYNHigerRate=Y" }, "", 0, "");
        // The flag rule matches the placeholders in capitals only. "panapplied" is a valid PAN
        // text for the form check, yet it does not call for the flag.
        row("small placeholder with N", New, "202324", { "txtEmpPan=panapplied" }, "", 0, "");
        row("oldest layout has no flag", Old, "201112", { "txtEmpPan=PANAPPLIED" }, "", 0, "");
        // Taxable income limit.
        row("taxable 999999999", Mid, "201617",
            { "txtTotTaxIncome=999999999", "txtGrossTotIn=999999999", "txtGrossTotAmt=0" }, "", 0, "");
        // Taxable income and gross total income are raised together and the deductions set to 0,
        // so that 1000000000 - 0 still agrees with the taxable income. Otherwise the rule of 10
        // rupees could refuse the record and hide the limit under test.
        row("taxable above 999999999", New, "202324",
            { "txtTotTaxIncome=1000000000", "txtGrossTotIn=1000000000", "txtGrossTotAmt=0" },
            "Taxable Income should be less than or equal to 999999999", crit, "txtTotTaxIncome");
        row("oldest layout takes any taxable income", Old, "201112",
            { "txtTotTaxIncome=1000000000", "txtGrossTotIn=1000000000", "txtGrossTotAmt=0" }, "", 0, "");
        // The limits of the layout from 2018-19.
        row("80C+80CCC+80CCD(1) of 150000", New, "202324", { "txt80c=100000", "txt80ccc=30000", "txt80cccd1=20000" },
            "", 0, "");
        // The three boxes come to 150000.01, so the sum is compared with its paise and is not
        // rounded to rupees first. No box is named for the focus because the rule concerns a
        // total.
        row("80C+80CCC+80CCD(1) above 150000", New, "202324",
            { "txt80c=100000", "txt80ccc=30000", "txt80cccd1=20000.01" },
            "Total of [80C] +[80CCC]+[80CCD(1)] should not be greater then 150000", crit, "");
        // Here 80C alone stands at its 2016-17 ceiling of 150000 and 100000 more is entered under
        // other deductions. The totals move with it: 597500 + 250000 = 847500, the same gross
        // total income as in the 2013-14 case below, where 747499 + 100001 = 847500.
        row("1314 has no combined 80C rule", Mid, "201617",
            { "txt80c=150000", "txtOtherAmt=100000", "txtGrossTotAmt=250000", "txtTotTaxIncome=597500" }, "", 0, "");
        // The ceiling goes by year within the one layout: 40000 for 2018-19 and 50000 for 2019-20,
        // while the record check accepts 75000 for 2020-21. The dates in these edits repeat the
        // whole year that the test body sets anyway.
        row("standard deduction 2018-19", New, "201819",
            { "txtStdDed=40001", "mskFromDate=01/04/2018", "mskToDate=31/03/2019" },
            "[Standard Deduction] should not be greater then 40000", crit, "");
        row("standard deduction 2019-20", New, "201920",
            { "txtStdDed=50001", "mskFromDate=01/04/2019", "mskToDate=31/03/2020" },
            "[Standard Deduction] should not be greater then 50000", crit, "");
        row("standard deduction 2020-21", New, "202021",
            { "txtStdDed=75000", "mskFromDate=01/04/2020", "mskToDate=31/03/2021" }, "", 0, "");
        row("house property -200000", New, "202324", { "txtOtherSource=-200000" }, "", 0, "");
        // The limit is on a loss: -200000 itself passes, and half a rupee below it is refused.
        row("house property below -200000", New, "202324", { "txtOtherSource=-200000.5" },
            "[Income - House property (352)] should not be less then -200000", crit, "");
        row("80CCG above 25000", New, "202324", { "txt80ccg=25001" }, "[80CCG] should not be greater then 25000", crit,
            "");
        row("rebate 25000 regime Y 2023-24", New, "202324", { "txtRebate=25000", "cmbNewTaxRegime=Y" }, "", 0, "");
        row("rebate above 25000 regime Y", New, "202324", { "txtRebate=25000.01", "cmbNewTaxRegime=Y" },
            "[Rebate under section 87A(369)] should not be greater then 25000", crit, "");
        // An empty regime counts as Y and gets the ceiling of 25000. This also binds the way
        // through a record: were the empty text stored as "Y", it would come back as N, whose
        // ceiling is 12500, and the two findings would differ.
        row("rebate above 25000 regime empty", New, "202324", { "txtRebate=25001", "cmbNewTaxRegime=" },
            "[Rebate under section 87A(369)] should not be greater then 25000", crit, "");
        row("rebate 12500 regime N", New, "202324", { "txtRebate=12500", "cmbNewTaxRegime=N" }, "", 0, "");
        row("rebate above 12500 regime N", New, "202324", { "txtRebate=12501", "cmbNewTaxRegime=N" },
            "[Rebate under section 87A(369)] should not be greater then 12500", crit, "");
        // Any regime text other than Y or empty falls to the lower ceiling of 12500, as N does.
        // Stored and read back it becomes N, so both ways of checking agree.
        row("rebate with another regime text", New, "202324", { "txtRebate=12501", "cmbNewTaxRegime=X" },
            "[Rebate under section 87A(369)] should not be greater then 12500", crit, "");
        // The value here is the box's own name, the text it holds while nobody has chosen a
        // regime. It is not empty, so it gets the ceiling of 12500 and not the 25000 that an empty
        // box gets.
        row("rebate, regime box untouched", New, "202324", { "txtRebate=12501", "cmbNewTaxRegime=cmbNewTaxRegime" },
            "[Rebate under section 87A(369)] should not be greater then 12500", crit, "");
        // The higher ceiling for regime Y does not reach back to 2022-23: there Y too is held to
        // 12500.
        row("rebate 2022-23 regime Y", New, "202223",
            { "txtRebate=12501", "cmbNewTaxRegime=Y", "mskFromDate=01/04/2022", "mskToDate=31/03/2023" },
            "[Rebate under section 87A(369)] should not be greater then 12500", crit, "");
        // The rebate ceiling for 2018-19 is 2500, so 2501 is refused. The standard deduction is
        // set to 0 to keep its own 2018-19 ceiling out of the case.
        row("rebate 2018-19", New, "201819",
            { "txtRebate=2501", "txtStdDed=0", "mskFromDate=01/04/2018", "mskToDate=31/03/2019" },
            "[Rebate under section 87A(369)] should not be greater then 2500", crit, "");
        row("net tax 0", New, "202324", { "txtNetIncome=0" }, "", 0, "");
        row("net tax below 0", New, "202324", { "txtNetIncome=-1" },
            "[Net Inc.Tax (373)=[368+370+371-(369+372)]] should not be less then zero", crit, "");
        // Amounts on a panel are read by the same strict rule as those on the main screen, and the
        // finding names the box on the panel.
        row("panel amount with two points", New, "202324", { "txt80d_Gross=1.2.3" }, "Invalid Amount", excl,
            "txt80d_Gross");
        // The ceilings of the older layouts hold at save as they do while typing.
        row("80C above 100000, oldest layout", Old, "201112",
            { "txt80c=100000.5", "txtGrossTotAmt=150000.5", "txtTotTaxIncome=697500" },
            "[80C, 80CCC and 80CCD] should not be greater then 100000", crit, "txt80c");
        // The older layout that starts with 2013-14 still has the ceiling of 100000 in its first
        // year; 150000 applies from 2014-15. The two totals are edited as well so that only the
        // ceiling can refuse the record.
        row("80C above 100000 in 2013-14", Mid, "201314",
            { "txt80c=100001", "txtGrossTotAmt=100001", "txtTotTaxIncome=747499" },
            "[80C, 80CCC and 80CCD] should not be greater then 100000", crit, "txt80c");
        // In the older layouts the box txt80ccf serves both deductions. The year decides which
        // name the message shows and which ceiling applies: 80CCG with 25000 here, 80CCF with
        // 20000 for 2011-12 in the next case.
        row("80CCG above 25000", Mid, "201617", { "txt80ccf=25001" }, "[80CCG] should not be greater then 25000", crit,
            "txt80ccf");
        row("80CCF above 20000", Old, "201112", { "txt80ccf=20001" }, "[80CCF] should not be greater then 20000", crit,
            "txt80ccf");
        // Only one deduction box is changed and the total box is left alone, so the rule must add
        // up the deductions itself. At 697500 the sum just equals the gross total income and
        // passes; half a rupee more is refused, with the focus on txt80c and not on the edited
        // box.
        row("deductions above gross total income", Mid, "201617", { "txtOtherAmt=697500.5" },
            "[Gross total Under VI A] should not be greater then [Gross Total Income]", crit, "txt80c");
        row("deductions equal to gross total income", Mid, "201617", { "txtOtherAmt=697500" }, "", 0, "");
        // The two amounts are added before the comparison, and one paisa over the salary is enough
        // to refuse.
        row("allowance and tax above salary", Old, "201112", { "txtEntAllowance=897500.01" },
            "[Entertainment Allowance] + [Ptax] should not be greater then [Total Salary]", crit, "txtEntAllowance");
        // The valid taxable income is 697500, so a tax of 697501 is one rupee too high.
        row("tax above taxable income", Mid, "201617", { "txtIncomeTax=697501" },
            "[Income Tax on Total Income] should not be greater then [Total Taxable Income]", crit, "txtIncomeTax");
        row("cess above tax", Old, "201112", { "txtEduCess=30001" },
            "[Edu Cess] should not be greater then [Income Tax on Total Income]", crit, "txtEduCess");
        // The relief is held against the sum of three boxes. In the valid record that sum is
        // 31200: equal passes in the case below, one paisa more does not.
        row("relief above tax, surcharge and cess", Mid, "201617", { "txtRelief=31200.01" },
            "[Relief U/S 89] should not be greater then [Income Tax] + [Surcharge] + [Edu Cess]", crit, "txtRelief");
        row("relief equal to tax, surcharge and cess", Mid, "201617", { "txtRelief=31200" }, "", 0, "");
        // The tax is far above the taxable income, which the older layouts would refuse. The net
        // figure is edited along with it, as 900000 and a further 1200 make 901200.
        row("2018-19 layout has no such ceilings", New, "202324", { "txtIncomeTax=900000", "txtNetIncome=901200" }, "",
            0, "");
    }
    void recordCheck()
    {
        QFETCH(Layout, layout);
        QFETCH(QString, year);
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        // The period of employment is the whole financial year unless the case says otherwise.
        const int start = year.left(4).toInt();
        // The period goes before the edits of the case, so a date in a case replaces the default.
        // Without this the dates of the valid boxes might not lie in the year under test.
        const QStringList period = { QStringLiteral("mskFromDate=01/04/%1").arg(start),
                                     QStringLiteral("mskToDate=31/03/%1").arg(start + 1) };
        const Snapshot boxes = edited(layout, period + edits);
        const Finding f = checkRecord(boxes, layout, contextFor(year));
        QCOMPARE(f.message, message);
        // An accepted record is known by its empty message alone, so icon and focus are compared
        // only for a refusal.
        if (!message.isEmpty()) {
            QCOMPARE(int(f.icon), icon);
            QCOMPARE(f.focus, focus);
        }
        // The same record given without a screen passes or fails the same way.
        compareFindings(checkRecord(throughRecord(boxes, layout, contextFor(year)), layout, contextFor(year)), f);
    }

    // Refused boxes on a panel bring up their panel: the chapter VI-A limit and a panel amount that is no
    // amount.
    void refusalsOpenTheirPanel()
    {
        const Context c = contextFor(QStringLiteral("202324"));
        // The expected value is written as an optional so that "no panel" would fail the
        // comparison instead of being taken for some panel. An 80C amount of 150001 breaks the
        // combined limit by itself, whatever the other two boxes hold.
        QCOMPARE(checkRecord(edited(Layout::From1819, { "txt80c=150001" }), Layout::From1819, c).open,
                 std::optional<Panel>(Panel::ChapterVIA));
        QCOMPARE(checkRecord(edited(Layout::From1819, { "txtHRA=1..0" }), Layout::From1819, c).open,
                 std::optional<Panel>(Panel::Exemptions));
        QCOMPARE(checkRecord(edited(Layout::From1819, { "txtIncomeTax=x" }), Layout::From1819, c).open,
                 std::optional<Panel>(Panel::Details));
    }

    // The fixed ceilings of the older layouts by layout, year and quarter (and the form, for 2012-13 Q4).
    void fixedCeilings_data()
    {
        // The amounts are qint64 columns, which is why the rows below write them with LL: a plain
        // int literal would not match the column type, and the table checks that when a cell is
        // added.
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<qint64>("c80");
        QTest::addColumn<qint64>("ccf");
        QTest::addColumn<QString>("ccfName");
        const auto Mid = Layout::From1314, Old = Layout::Upto1213;
        QTest::newRow("oldest, 2009-10") << Old << "24Q"
                                         << "200910"
                                         << "Q4" << 100000LL << 20000LL << "80CCF";
        QTest::newRow("oldest, 2012-13 Q3") << Old << "24Q"
                                            << "201213"
                                            << "Q3" << 100000LL << 20000LL << "80CCF";
        // The change from 80CCF at 20000 to 80CCG at 25000 falls within a year: Q3 of 2012-13
        // still has the old rule and Q4 has the new one. It holds for form 24Q; the next case
        // shows 26Q keeping the old rule in the same quarter.
        QTest::newRow("oldest, 2012-13 Q4") << Old << "24Q"
                                            << "201213"
                                            << "Q4" << 100000LL << 25000LL << "80CCG";
        QTest::newRow("oldest, 2012-13 Q4 of another form") << Old << "26Q"
                                                            << "201213"
                                                            << "Q4" << 100000LL << 20000LL << "80CCF";
        QTest::newRow("oldest, 2013-14") << Old << "24Q"
                                         << "201314"
                                         << "Q4" << 100000LL << 25000LL << "80CCG";
        QTest::newRow("2013-14 layout, 2013-14") << Mid << "24Q"
                                                 << "201314"
                                                 << "Q1" << 100000LL << 25000LL << "80CCG";
        QTest::newRow("2013-14 layout, 2014-15") << Mid << "24Q"
                                                 << "201415"
                                                 << "Q1" << 150000LL << 25000LL << "80CCG";
        QTest::newRow("2013-14 layout, 2017-18") << Mid << "24Q"
                                                 << "201718"
                                                 << "Q4" << 150000LL << 25000LL << "80CCG";
        // Without a year the earliest limits apply, 100000 and 20000 under the name 80CCF, even on
        // the 2013-14 layout. The layout alone does not settle them.
        QTest::newRow("no year") << Mid << "24Q"
                                 << ""
                                 << "" << 100000LL << 20000LL << "80CCF";
    }
    void fixedCeilings()
    {
        QFETCH(Layout, layout);
        QFETCH(QString, form);
        QFETCH(QString, year);
        QFETCH(QString, quarter);
        QFETCH(qint64, c80);
        QFETCH(qint64, ccf);
        QFETCH(QString, ccfName);
        // The ceiling and name of 80CCF depend on form, year and quarter only; the layout is
        // needed for 80C alone.
        const amendara::StatementKind kind = amendara::StatementKind::fromCodes(form, year, quarter);
        QCOMPARE(ceiling80C(layout, kind), Currency::fromUnits(c80));
        QCOMPARE(ceiling80CCF(kind), Currency::fromUnits(ccf));
        QCOMPARE(name80CCF(kind), ccfName);
    }

    // The computations read the leading number of a box; a number beyond the exact range is no amount, and
    // neither is a sum that leaves it.
    void leadingAmounts_data()
    {
        // This reading is more lenient than the one of the record check: "1.2.3" gives 1.2 and
        // "abc" gives 0, where the strict one finds no amount. Text that starts with no digits
        // therefore reads as 0, and "none" is left for a number that cannot be held.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount"); // "none" when there is none
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("blanks, then text") << "  12.5x"
                                           << "12.5";
        QTest::newRow("second point ends it") << "1.2.3"
                                              << "1.2";
        QTest::newRow("minus") << "-20"
                               << "-20";
        QTest::newRow("plus") << "+3"
                              << "3";
        QTest::newRow("sign alone") << "-"
                                    << "0";
        QTest::newRow("point first") << ".5"
                                     << "0.5";
        QTest::newRow("letters") << "abc"
                                 << "0";
        QTest::newRow("blank inside") << "1 2"
                                      << "1";
        // The size of the value decides and not the count of characters: twenty digits that are
        // mostly leading zeros still read as 1.
        QTest::newRow("leading zeros") << "00000000000000000001"
                                       << "1";
        QTest::newRow("beyond the exact range") << "922337203685477"
                                                << "none";
        QTest::newRow("14 digits and decimals") << "99999999999999.99"
                                                << "99999999999999.99";
    }
    void leadingAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        const std::optional<Currency> value = leadingAmount(text);
        // No amount is turned into the word "none", so that it can share one text column with the
        // amounts and cannot be mistaken for a 0.
        QCOMPARE(value ? value->shortest() : QStringLiteral("none"), amount);
    }
    void sumsLeavingTheRange()
    {
        // This reader gives the same large amount for any box name, so the results depend only on
        // the signs and the count of terms.
        const AmountReader big = [](const QString &) { return Currency::fromUnits(900000000000000); };
        // The flag beside a name tells whether the term is subtracted. One amount of
        // 900000000000000 can be held, but two added cannot, so there is no sum; the next case
        // leaves the range on the negative side, and a minus b gives exactly 0.
        QVERIFY(!sumOf({ { QStringLiteral("a"), false }, { QStringLiteral("b"), false } }, big));
        QVERIFY(!sumOf({ { QStringLiteral("a"), true }, { QStringLiteral("b"), true }, { QStringLiteral("c"), true } },
                       big));
        QCOMPARE(sumOf({ { QStringLiteral("a"), false }, { QStringLiteral("b"), true } }, big), Currency());
    }

    // The superannuation block of the Additional Details panel, rule by rule in its order.
    void superannuation_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A complete block that passes. The cases change one or two entries of it through with(),
        // which puts their edits last so that they replace the values given here.
        const QStringList full = { "txtSuperAnnuation=Staff Fund", "txtPrincipalAndIntfrmSuperAnnuation=50000",
                                   "txtAverageRate=12.5",          "txtAmtTaxDeducted=6250",
                                   "mskFrom=01/04/2010",           "mskTo=31/03/2016" };
        auto with = [&full](const QStringList &edits) { return full + edits; };
        QTest::newRow("nothing given") << QStringList() << ""
                                       << "";
        QTest::newRow("all given") << full << ""
                                   << "";
        // An amount counts as blank by its value, so "0.00" is treated like an empty box.
        QTest::newRow("principal 0.00") << with({ "txtPrincipalAndIntfrmSuperAnnuation=0.00" })
                                        << "[Principal and interest from Superannuation fund] should not be blank"
                                        << "txtPrincipalAndIntfrmSuperAnnuation";
        QTest::newRow("no rate") << with({ "txtAverageRate=" }) << "[Average rate] should not be blank"
                                 << "txtAverageRate";
        QTest::newRow("no tax") << with({ "txtAmtTaxDeducted=0" }) << "[Amount of tax deducted] should not be blank"
                                << "txtAmtTaxDeducted";
        // With both dates missing the From date is named, which fixes the order of the two checks.
        QTest::newRow("no dates, the From date first")
            << with({ "mskFrom=", "mskTo=" }) << "[Contributed From Date] should not be blank"
            << "mskFrom";
        QTest::newRow("no To date") << with({ "mskTo=" }) << "[Contributed To Date] should not be blank"
                                    << "mskTo";
        // A name made of spaces counts as no name. Alone it starts nothing, but with a tax amount,
        // as in the next case, the name becomes required.
        QTest::newRow("name of blanks, no amounts") << QStringList { "txtSuperAnnuation=   " } << ""
                                                    << "";
        QTest::newRow("name of blanks, a tax") << QStringList { "txtSuperAnnuation=   ", "txtAmtTaxDeducted=1" }
                                               << "[Name of the Supper Annuation Fund] can not be blank"
                                               << "txtSuperAnnuation";
        // The From date lies after the To date and is still accepted, because without a fund name
        // the dates are not held against each other.
        QTest::newRow("no name, dates in any order") << QStringList { "mskFrom=01/04/2016", "mskTo=01/04/2010" } << ""
                                                     << "";
        QTest::newRow("rate 100") << with({ "txtAverageRate=100" }) << ""
                                  << "";
        QTest::newRow("rate 100.01") << with({ "txtAverageRate=100.01" })
                                     << "SuperAnnuation [Average rate] should be less than or equal to 100%"
                                     << "txtAverageRate";
        // Equal dates pass and the limit is crossed by a single day: From 01/04/2016 with To
        // 31/03/2016 is refused in the next case.
        QTest::newRow("equal dates") << with({ "mskTo=01/04/2010" }) << ""
                                     << "";
        QTest::newRow("From a day after To")
            << with({ "mskFrom=01/04/2016", "mskTo=31/03/2016" })
            << "[Contributed From Date] should be less than or equal to [Contributed To Date]"
            << "mskFrom";
        QTest::newRow("To date typed in part") << with({ "mskTo=31/03/20" }) << "Invalid Date"
                                               << "mskTo";
    }
    void superannuation()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The panel check works on the boxes alone, without layout or year. Its refusals share one
        // icon and one panel, so these are compared here and are not columns of the table.
        const Finding f = checkAdditionalDetails(edited(Layout::From1314, edits));
        QCOMPARE(f.message, message);
        if (!message.isEmpty()) {
            QCOMPARE(int(f.icon), int(ui::Critical));
            QCOMPARE(f.focus, focus);
            QCOMPARE(f.open, std::optional<Panel>(Panel::Additional));
        }
    }

    void landlordPan_data()
    {
        QTest::addColumn<QString>("pan");
        QTest::addColumn<bool>("valid");
        QTest::newRow("PAN") << "ABCPE1234F" << true;
        QTest::newRow("K fourth") << "ABCKE1234F" << false;
        // A real PAN must be in capitals, while the three accepted words further down are matched
        // in any case.
        QTest::newRow("small letters") << "abcpe1234f" << false;
        QTest::newRow("digit fifth") << "ABCP51234F" << false;
        QTest::newRow("digit tenth") << "ABCPE12345" << false;
        QTest::newRow("nine characters") << "ABCPE1234" << false;
        QTest::newRow("GOVERNMENT") << "GOVERNMENT" << true;
        QTest::newRow("government") << "government" << true;
        QTest::newRow("NonResDent") << "NonResDent" << true;
        QTest::newRow("othervalue") << "othervalue" << true;
        // The accepted word is the ten-letter NonResDent; the full spelling with eleven letters is
        // refused.
        QTest::newRow("NONRESIDENT") << "NONRESIDENT" << false;
        // The text is compared as it stands, so a trailing blank is enough to refuse it.
        QTest::newRow("GOVERNMENT and a blank") << "GOVERNMENT " << false;
        // The two PAN rules have separate lists of words: a placeholder that is valid for an
        // employee is refused for a landlord.
        QTest::newRow("employee placeholder") << "PANAPPLIED" << false;
    }
    void landlordPan()
    {
        QFETCH(QString, pan);
        QFETCH(bool, valid);
        QCOMPARE(isValidLandlordPan(pan), valid);
    }

    // Lender rows first, then landlord rows, each row on its own.
    void landlordsAndLenders_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no rows") << QStringList() << ""
                                 << "";
        // Rows need not be filled from the top, so row 3 passes while rows 1 and 2 are empty.
        QTest::newRow("row 3 alone") << QStringList { "txtLenderPAN3=ABCPE1234F", "txtLenderName3=Bank" } << ""
                                     << "";
        QTest::newRow("same PAN twice") << QStringList { "txtLenderPAN1=ABCPE1234F", "txtLenderName1=Bank",
                                                         "txtLandLordPAN2=ABCPE1234F", "txtLandLordName2=Owner" }
                                        << ""
                                        << "";
        // Spaces in the PAN box count as a PAN that was entered, so the message is about an
        // invalid PAN and not a blank one. A name of spaces is the opposite: it counts as no name,
        // as the next two cases show.
        QTest::newRow("lender PAN of blanks")
            << QStringList { "txtLenderPAN2=   ", "txtLenderName2=Bank" } << "Invalid PAN in [LenderPAN]"
            << "txtLenderPAN2";
        QTest::newRow("lender name of blanks, no PAN") << QStringList { "txtLenderName4=  " } << ""
                                                       << "";
        QTest::newRow("lender name of blanks")
            << QStringList { "txtLenderPAN4=GOVERNMENT", "txtLenderName4=  " } << "LenderName cannot be blank"
            << "txtLenderName4";
        QTest::newRow("lender without PAN") << QStringList { "txtLenderName1=Bank" } << "LenderPAN cannot be blank"
                                            << "txtLenderPAN1";
        // The landlord fault is in row 1 and the lender fault in row 2, yet the lender is
        // reported: all lender rows are checked before any landlord row.
        QTest::newRow("lender before landlord")
            << QStringList { "txtLandLordPAN1=bad", "txtLenderPAN2=bad", "txtLenderName2=Bank" }
            << "Invalid PAN in [LenderPAN]"
            << "txtLenderPAN2";
        QTest::newRow("landlord PAN") << QStringList { "txtLandLordPAN1=bad" } << "Invalid PAN in [LandLordPAN]"
                                      << "txtLandLordPAN1";
        QTest::newRow("landlord name") << QStringList { "txtLandLordPAN3=OTHERVALUE" } << "LandLordName cannot be blank"
                                       << "txtLandLordName3";
        QTest::newRow("landlord without PAN")
            << QStringList { "txtLandLordName2=Owner" } << "LandlordPAN cannot be blank"
            << "txtLandLordPAN2";
        // A fault in the superannuation block is reported before one in the rows.
        QTest::newRow("superannuation first") << QStringList { "txtAmtTaxDeducted=1", "txtLenderName1=Bank" }
                                              << "[Name of the Supper Annuation Fund] can not be blank"
                                              << "txtSuperAnnuation";
    }
    void landlordsAndLenders()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const Finding f = checkAdditionalDetails(edited(Layout::From1819, edits));
        QCOMPARE(f.message, message);
        // The focus is compared for accepted cases as well, so a finding without a message must
        // also name no box.
        QCOMPARE(f.focus, focus);
        // On the layout from 2018-19 the rows come before the chapter VI-A rules; on the 2013-14 layout they
        // are the last rule.
        const Finding record = checkRecord(edited(Layout::From1819, edits + QStringList { "txt80c=150001" }),
                                           Layout::From1819, contextFor(QStringLiteral("202324")));
        QCOMPARE(record.message,
                 message.isEmpty()
                     ? QStringLiteral("Total of [80C] +[80CCC]+[80CCD(1)] should not be greater then 150000")
                     : message);
    }

    // Chapter VI-A deductions left: whole rupees (half to even) against their references.
    void deductions_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("message");
        QTest::newRow("80D above gross") << "txt80d" << QStringList { "txt80d=30000", "txt80d_Gross=25000" }
                                         << "80D Deduction amount should not be greater than the 80D Gross Amount";
        QTest::newRow("80D equal") << "txt80d" << QStringList { "txt80d=25000", "txt80d_Gross=25000" } << "";
        QTest::newRow("100.4 against 100") << "txt80e" << QStringList { "txt80e=100.4", "txt80e_Gross=100" } << "";
        // Half to even takes 100.5 down to 100, which equals the reference and passes. By the same
        // rule 101.5 goes up to 102 and is refused against 101, so the two cases together tell
        // this rounding from plain half up.
        QTest::newRow("100.5 against 100") << "txt80e" << QStringList { "txt80e=100.5", "txt80e_Gross=100" } << "";
        QTest::newRow("100.6 against 100") << "txt80e" << QStringList { "txt80e=100.6", "txt80e_Gross=100" }
                                           << "80E Deduction amount should not be greater than the 80E Gross Amount";
        QTest::newRow("101.5 against 101") << "txt80c" << QStringList { "txt80c=101.5", "txt80C_Gross=101" }
                                           << "80C Deduction amount should not be greater than the 80C Gross Amount";
        // An empty reference counts as 0 and not as "nothing to compare with", so a deduction of 1
        // is refused.
        QTest::newRow("empty gross") << "txtOtherAmt" << QStringList { "txtOtherAmt=1", "txtOther_Gross=" }
                                     << "Other Deduction amount should not be greater than the Other Gross Amount";
        // 12000 is above both references, and the message names the gross amount because it is
        // compared first. Only when the gross amount is large enough, as in the next case, does
        // the qualifying amount decide.
        QTest::newRow("80TTA above gross and qualifying")
            << "txt80tta" << QStringList { "txt80tta=12000", "txt80tta_Gross=10000", "txt80tta_Qualifying=8000" }
            << "80tta Deduction amount should not be greater than the 80tta Gross Amount";
        QTest::newRow("80TTA above qualifying")
            << "txt80tta" << QStringList { "txt80tta=12000", "txt80tta_Gross=15000", "txt80tta_Qualifying=8000" }
            << "80tta Deduction amount should not be greater than the 80tta Qualifying Amount";
        // 900 is above the qualifying 500 but below the gross 1000 and passes: the 80G deduction
        // is not compared with its qualifying amount. That amount is itself held against the gross
        // one in the case below.
        QTest::newRow("80G against its gross only")
            << "txt80g" << QStringList { "txt80g=900", "txt80g_Gross=1000", "txt80g_Qualifying=500" } << "";
        QTest::newRow("80G qualifying") << "txt80g_Qualifying"
                                        << QStringList { "txt80g_Qualifying=1001", "txt80g_Gross=1000" }
                                        << "80G Qualifying amount should not be greater than 80G Gross Amount";
        QTest::newRow("80CCG has no reference") << "txt80ccg" << QStringList { "txt80ccg=999999" } << "";
        // The leading number is too large to be an amount, so there is nothing to compare, and the
        // deduction must still be refused and not let through or read as 0.
        QTest::newRow("deduction beyond the range")
            << "txt80d" << QStringList { "txt80d=999999999999999", "txt80d_Gross=5" }
            << "80D Deduction amount should not be greater than the 80D Gross Amount";
    }
    void deductions()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, amounts);
        QFETCH(QString, message);
        const Snapshot boxes = edited(Layout::From1819, amounts);
        // The reader keeps a reference to the boxes, so they must live as long as it is used. Box
        // names are looked up exactly, case included: the gross box of txt80c is txt80C_Gross.
        const AmountReader read = [&boxes](const QString &b) { return leadingAmount(boxes.value(b)); };
        for (const DeductionTest &test : deductionTests()) {
            if (test.box == box) {
                QCOMPARE(refusedDeduction(test, read), message);
                return;
            }
        }
        // Reached only when the table has no test for the named box. Without it a misspelt box
        // name would end the loop with nothing compared, and the case would pass.
        QFAIL("no test for the box");
    }

    void employeePanKeys()
    {
        // The filter works on one key code at a time: a small letter comes back as its capital,
        // and the listed punctuation comes back as 0. The '#', the blank and code 8, the
        // backspace, pass unchanged, so '#' is left out of the list below.
        QCOMPARE(employeePanKey('a'), int('A'));
        QCOMPARE(employeePanKey('#'), int('#'));
        QCOMPARE(employeePanKey(' '), int(' '));
        QCOMPARE(employeePanKey(8), 8);
        for (const QChar c : QStringLiteral("~!@$%^&*()[]{}\\|_+-=,.<>/?;:`'\""))
            QCOMPARE(employeePanKey(c.unicode()), 0);
    }

    void negativeCheck_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Only the layout from 2018-19 opens a panel for the taxable income refusal; the older
        // layout gives the same message and focus without one.
        QTest::addColumn<bool>("opensChapterVIA");
        QTest::newRow("none") << Layout::From1819 << QStringList() << ""
                              << "" << false;
        // The focus does not go to the box with the negative amount: a negative txtIncomeChargable
        // sends the user to txtTotSal.
        QTest::newRow("income chargeable")
            << Layout::Upto1213 << QStringList { "txtIncomeChargable=-5" } << "Income Chargable should not be -ve"
            << "txtTotSal" << false;
        // The strict reading takes "-0" as plain 0, yet this check refuses it. So the sign must be
        // seen in the text; a comparison of the amount with zero would let it pass.
        QTest::newRow("minus zero") << Layout::From1314 << QStringList { "txtIncomeChargable=-0" }
                                    << "Income Chargable should not be -ve"
                                    << "txtTotSal" << false;
        QTest::newRow("gross total income")
            << Layout::From1314 << QStringList { "txtGrossTotIn=-1" } << "Gross Total Income should not be -ve"
            << "txtOtherSource" << false;
        QTest::newRow("total taxable income, older")
            << Layout::From1314 << QStringList { "txtTotTaxIncome=-1" } << "Total Tax Income should not be -ve"
            << "txt80c" << false;
        QTest::newRow("total taxable income, 2018-19 layout")
            << Layout::From1819 << QStringList { "txtTotTaxIncome=-1" } << "Total Tax Income should not be -ve"
            << "txt80c" << true;
    }
    void negativeCheck()
    {
        QFETCH(Layout, layout);
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, opensChapterVIA);
        const Finding f = checkNegative(edited(layout, edits), layout);
        // The year serves only to choose the fields for the way through a record; the negative
        // check itself takes the layout alone.
        const Context context = contextFor(layout == Layout::Upto1213       ? QStringLiteral("201112")
                                               : layout == Layout::From1314 ? QStringLiteral("201617")
                                                                            : QStringLiteral("202324"));
        compareFindings(checkNegative(throughRecord(edited(layout, edits), layout, context), layout), f);
        QCOMPARE(f.message, message);
        QCOMPARE(f.focus, focus);
        // False covers both no panel at all and some other panel, so these rows prove only that
        // the chapter VI-A panel stays closed.
        QCOMPARE(f.open == std::optional<Panel>(Panel::ChapterVIA), opensChapterVIA);
        if (!message.isEmpty())
            QCOMPARE(f.icon, ui::Critical);
    }

    // The regime letter: the screen shows the inverse of what is stored, and a save stores it back.
    void regimeRoundTrip_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedAgain");
        // Null, empty and N all show as Y and are stored as an empty text, so a stored N does not
        // come back as N after a save. In the same way any other letter shows as N and is stored
        // as Y.
        QTest::newRow("Null") << QVariant() << "Y"
                              << "";
        QTest::newRow("empty") << QVariant(QString("")) << "Y"
                               << "";
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << "Y"
                           << "";
        QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << "N"
                           << "Y";
        QTest::newRow("other letter") << QVariant(QStringLiteral("X")) << "N"
                                      << "Y";
    }
    void regimeRoundTrip()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedAgain);
        QCOMPARE(regimeToScreen(stored), shown);
        QCOMPARE(regimeToStore(shown), storedAgain);
    }

    // Which columns a save writes, by layout and year, and how the boxes become their values.
    void saveMapping_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value"); // invalid: the column is not written
        const auto New = Layout::From1819, Mid = Layout::From1314, Old = Layout::Upto1213;
        const QVariant absent;
        // Three outcomes share one column: an invalid QVariant means the column must be missing
        // from the save, a QVariant holding nullptr means it is written as Null, and anything else
        // is the exact value. A nullptr variant is valid, which keeps the first two apart.
        const QVariant null = QVariant::fromValue(nullptr);
        auto money = [](qint64 rupees) { return QVariant::fromValue(Currency::fromUnits(rupees)); };
        // IncomeCharge has no box of its own in these edits; it is added up from others. From
        // 2018-19 the standard deduction is part of it: 0 + 2500 + 50000 = 52500. The next case
        // has 1000 + 2500 = 3500 on the older layout, where the 50000 is left out.
        QTest::newRow("income charge, 2018-19 layout")
            << New << "202324" << QStringList { "txtEntAllowance=0", "txtPtax=2500", "txtStdDed=50000" }
            << "IncomeCharge" << money(52500);
        QTest::newRow("income charge, older layout")
            << Mid << "201617" << QStringList { "txtEntAllowance=1000", "txtPtax=2500", "txtStdDed=50000" }
            << "IncomeCharge" << money(3500);
        QTest::newRow("empty amount stores 0")
            << Old << "201112" << QStringList { "txtSurcharge=" } << "Surcharge" << money(0);
        QTest::newRow("empty panel amount stores 0")
            << New << "202324" << QStringList { "txt80d=" } << "80D" << money(0);
        // The 80CCG box of the newer layout is saved in the column named 80CCF, the same column
        // the txt80ccf box of the older layouts fills.
        QTest::newRow("80CCG into 80CCF")
            << New << "202324" << QStringList { "txt80ccg=20000" } << "80CCF" << money(20000);
        QTest::newRow("80CCF box, older layout")
            << Old << "201112" << QStringList { "txt80ccf=2000" } << "80CCF" << money(2000);
        QTest::newRow("PAN reference empty") << Mid << "201617" << QStringList { "txtPanRef=" } << "PanRefNo" << null;
        QTest::newRow("PAN reference") << Mid << "201617" << QStringList { "txtPanRef=R1" } << "PanRefNo"
                                       << QVariant(QStringLiteral("R1"));
        // An empty flag is saved as N, although the record check refuses an empty flag when the
        // PAN is a placeholder in capitals.
        QTest::newRow("higher rate empty stores N") << New << "202324" << QStringList { "cmbYNHigerRate=" }
                                                    << "TaxDedHigerRate" << QVariant(QStringLiteral("N"));
        QTest::newRow("higher rate, oldest layout") << Old << "201112" << QStringList() << "TaxDedHigerRate" << absent;
        QTest::newRow("regime N stores Y") << New << "202324" << QStringList { "cmbNewTaxRegime=N" } << "NewTaxRegime"
                                           << QVariant(QStringLiteral("Y"));
        QTest::newRow("regime Y stores empty")
            << New << "202021" << QStringList { "cmbNewTaxRegime=Y" } << "NewTaxRegime" << QVariant(QStringLiteral(""));
        QTest::newRow("regime other text stores Y") << New << "202324" << QStringList { "cmbNewTaxRegime=maybe" }
                                                    << "NewTaxRegime" << QVariant(QStringLiteral("Y"));
        // The regime column exists from 2020-21, so for 2019-20 it must be left out of the save
        // altogether, not written as empty.
        QTest::newRow("no regime column in 2019-20")
            << New << "201920" << QStringList { "cmbNewTaxRegime=N" } << "NewTaxRegime" << absent;
        QTest::newRow("other special allowance 2023-24")
            << New << "202324" << QStringList { "txtOtherSplAllowance=7" } << "OtherSplAllowance" << money(7);
        QTest::newRow("no other special allowance 2022-23")
            << New << "202223" << QStringList { "txtOtherSplAllowance=7" } << "OtherSplAllowance" << absent;
        // Within the 2013-14 layout the landlord columns begin with 2016-17, so the same box is
        // dropped for 2015-16. The 2018-19 layout has these columns from its first year.
        QTest::newRow("landlords, 1314 in 2015-16")
            << Mid << "201516" << QStringList { "txtLandLordPAN1=ABCPE1234F" } << "LandLordPAN1" << absent;
        QTest::newRow("landlords, 1314 in 2016-17") << Mid << "201617" << QStringList { "txtLandLordPAN1=ABCPE1234F" }
                                                    << "LandLordPAN1" << QVariant(QStringLiteral("ABCPE1234F"));
        QTest::newRow("landlords, 2018-19 layout") << New << "201819" << QStringList { "txtLenderName4=Bank" }
                                                   << "LenderName4" << QVariant(QStringLiteral("Bank"));
        QTest::newRow("superannuation, oldest layout")
            << Old << "201112" << QStringList() << "SuperAnnuationName" << absent;
        QTest::newRow("superannuation date") << Mid << "201617" << QStringList { "mskFrom=01/04/2010" }
                                             << "SuperAnnuationContributionFrom" << QVariant(QDate(2010, 4, 1));
        QTest::newRow("superannuation date empty")
            << Mid << "201617" << QStringList { "mskFrom=" } << "SuperAnnuationContributionFrom" << null;
        QTest::newRow("taxable amount, 1314")
            << Mid << "201617" << QStringList { "txtTaxableAmt=5" } << "taxableAmt" << money(5);
        QTest::newRow("taxable amount, oldest layout")
            << Old << "201112" << QStringList { "txtTaxableAmt=5" } << "taxableAmt" << absent;
        QTest::newRow("standard deduction, 1314") << Mid << "201617" << QStringList() << "StdDed" << absent;
        // The expected amount is parsed from text because the money helper above builds whole
        // rupees only.
        QTest::newRow("decimals stay") << Mid << "201617" << QStringList { "txtIncomeTax=100.25" } << "IncomeTax"
                                       << QVariant::fromValue(Currency::parse(u"100.25"));
    }
    void saveMapping()
    {
        QFETCH(Layout, layout);
        QFETCH(QString, year);
        QFETCH(QStringList, edits);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        bool present = false;
        const QVariant written
            = columnValue(columnsFromBoxes(edited(layout, edits), layout, contextFor(year)), column, &present);
        // Whether the column is written at all is settled first; for a column that must be absent
        // the case ends there.
        QCOMPARE(present, value.isValid());
        if (!present)
            return;
        // The type of the expected value picks the comparison: a Null is tested by isNull() and an
        // amount as Currency, while texts and dates are compared as variants.
        if (value.metaType() == QMetaType::fromType<std::nullptr_t>()) {
            QVERIFY2(written.isNull(), qPrintable(written.toString()));
        } else if (value.metaType() == QMetaType::fromType<Currency>()) {
            QCOMPARE(written.value<Currency>(), value.value<Currency>());
        } else {
            QCOMPARE(written, value);
        }
    }

    // The display: a Null amount shows 0, a Null text nothing, an amount its plain form; the other special
    // allowance shows 0 where the year has no such column.
    void boxesFromStoredRow()
    {
        amendara::CorrectionRecord record(amendara::fields::Table::Salary);
        // These values are set as submitted and no corrected value is given, so the snapshot has
        // to show the submitted ones. The check helper at the top of the file fills the corrected
        // side instead.
        record.setSubmitted(QLatin1StringView("TolSalary"), QVariant());
        record.setSubmitted(QLatin1StringView("IncomeTax"),
                            QVariant::fromValue(Currency::parse(QStringLiteral("1500.50"))));
        record.setSubmitted(QLatin1StringView("EmpName"), QVariant());
        record.setSubmitted(QLatin1StringView("EmpFromDate"), QDate(2022, 4, 1));
        record.setSubmitted(QLatin1StringView("TaxDedHigerRate"), QStringLiteral("Y"));
        record.setSubmitted(QLatin1StringView("NewTaxRegime"), QStringLiteral("Y"));
        const Snapshot b = snapshotFromRecord(record, Layout::From1819, contextFor(QStringLiteral("202223")));
        QCOMPARE(b.value(QStringLiteral("txtTotSal")), QStringLiteral("0"));
        QCOMPARE(b.value(QStringLiteral("txtIncomeTax")), QStringLiteral("1500.5"));
        QCOMPARE(b.value(QStringLiteral("txtEmpName")), QString());
        QCOMPARE(b.value(QStringLiteral("mskFromDate")), QStringLiteral("01/04/2022"));
        QCOMPARE(b.value(QStringLiteral("cmbYNHigerRate")), QStringLiteral("Y"));
        // A stored Y is shown as N, the inversion tested above. It is read from a 2022-23 row
        // because that year has the regime column.
        QCOMPARE(b.value(QStringLiteral("cmbNewTaxRegime")), QStringLiteral("N"));
        QCOMPARE(b.value(QStringLiteral("txtOtherSplAllowance")), QStringLiteral("0"));
        // The record still holds a regime, but 2019-20 has no such field, so the box must be
        // missing from the snapshot and not just empty. The other special allowance is treated
        // differently: its box stays and shows 0.
        QVERIFY(!snapshotFromRecord(record, Layout::From1819, contextFor(QStringLiteral("201920")))
                     .contains(QStringLiteral("cmbNewTaxRegime")));
    }
};

// The moc output is included after the class because the Q_OBJECT class is declared in this source
// file and not in a header; without that include its meta-object code would be missing at link
// time.
AMENDARA_TEST(TestSalaryRules)
#include "tst_salaryrules.moc"
