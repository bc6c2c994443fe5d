// The computations of the three salary screens driven through their boxes: each strand of the chain, the
// exemption total that forms itself again, texts written whole, the typing rules of the amount boxes and the
// ceilings of the older layouts judged on the text that typing or pasting would leave.

#include "platform/clock.h"
#include "salary/salarychain.h"
#include "salaryfixture.h"
#include "salaryui.h"
#include "seams.h"
#include "testmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace amendara;
using namespace amendara::test;
using namespace salarytest;
namespace ui = platform::ui;

// Lets a layout travel through QVariant as a column of the data tables and come back through
// QFETCH. It has to stand in the global namespace, before the first use.
Q_DECLARE_METATYPE(amendara::salary::Layout)

namespace {

const QString kYear1819 = QStringLiteral("2023-2024");

// A year that belongs to each layout, used when a test does not care which one. Tests of
// year-dependent ceilings pass their own year to addingScreen.
QString yearOf(salary::Layout layout)
{
    switch (layout) {
    case salary::Layout::Upto1213:
        return QStringLiteral("2011-2012");
    case salary::Layout::From1314:
        return QStringLiteral("2016-2017");
    case salary::Layout::From1819:
        break;
    }
    return kYear1819;
}

// A screen of the layout in the adding state (every amount "0").
std::unique_ptr<SalaryScreen> addingScreen(QTemporaryDir &dir, salary::Layout layout, const QString &year = {},
                                           const QString &quarter = QStringLiteral("Q4"))
{
    openStatement(dir, year.isEmpty() ? yearOf(layout) : year, quarter);
    auto screen = showScreen(layout);
    screen->activateWindow(); // so leaving a box is a focus change
    // A window manager may refuse activation, so this only warns; a test that relies on focus
    // changes would then fail at its own comparison, with this line in the log as the hint.
    if (!QTest::qWaitForWindowActive(screen.get()))
        qWarning("the screen did not become active");
    QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
    return screen;
}

// Types at the end of a box's text (no selection), key by key.
void append(QWidget *form, const QString &name, const QString &keys)
{
    QLineEdit *box = edit(form, name);
    box->setFocus();
    // type() would select the whole text and replace it; here the old text must stay so that the
    // next key is judged together with it.
    box->end(false);
    QTest::keyClicks(box, keys);
}

// Reads back just the boxes named in `expected`, in the same order and the same "box=text" form.
// The two lists can then be compared in one step, and a mismatch shows the name of the box along
// with its text.
QStringList shown(QWidget *form, const QStringList &expected)
{
    QStringList out;
    for (const QString &e : expected) {
        const QString box = e.left(e.indexOf(QLatin1Char('=')));
        out << box + QLatin1Char('=') + edit(form, box)->text();
    }
    return out;
}

} // namespace

// The clock, the reset of message boxes and their check after each data row come from the
// inherited slots. Every case opens its own statement, mostly through addingScreen, so no case
// relies on texts or rows left by another.
class TestSalaryChain : public SalaryScreenTest
{
    Q_OBJECT

private slots:

    // Each strand carries a typed amount down to the end of its chain and leaves the other strands alone.
    void cascadePerStrand_data()
    {
        QTest::addColumn<salary::Layout>("layout");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expected");
        const auto New = salary::Layout::From1819, Mid = salary::Layout::From1314, Old = salary::Layout::Upto1213;
        // A single key is enough to run the whole income strand: 5 goes through total salary,
        // income chargeable and gross total to taxable income, while the tax boxes stay at 0.
        QTest::newRow("2018-19: one digit of reported salary")
            << New << QStringList { "txtReportedAmt=5" }
            << QStringList { "txtTotSal=5",       "txtTotExamptions=0", "txtIncomeChargable=5", "txtGrossTotIn=5",
                             "txtTotTaxIncome=5", "txtNetIncome=0",     "txtTotTaxDed=0",       "txtShorfall=0" };
        // 100000.5 less 2500, 1000 and 50000 is 46500.5; the house property loss of 20000 and the
        // other income of 300.25 make it 26800.75. The fractions show that no step rounds.
        QTest::newRow("2018-19: deductions from salary, loss from house property")
            << New << QStringList { "txtReportedAmt=100000.5", "txtPtax=2500",          "txtEntAllowance=1000",
                                    "txtStdDed=50000",         "txtOtherSource=-20000", "txtOtherThenHPSource=300.25" }
            << QStringList { "txtTotSal=100000.5", "txtIncomeChargable=46500.5", "txtGrossTotIn=26800.75",
                             "txtTotTaxIncome=26800.75", "txtNetIncome=0" };
        // 1000 - 50000 gives -49000, and the negative amount is carried to the end of the strand
        // and not cut off at zero.
        QTest::newRow("2018-19: deductions above the salary")
            << New << QStringList { "txtReportedAmt=1000", "txtStdDed=50000" }
            << QStringList { "txtIncomeChargable=-49000", "txtGrossTotIn=-49000", "txtTotTaxIncome=-49000" };
        // 12000 + 100 + 484 - 500 - 0.5 = 12083.5, and with nothing deducted the shortfall is the
        // same. The tax is accepted although taxable income is 0, which the older layouts do not
        // allow.
        QTest::newRow("2018-19: tax") << New
                                      << QStringList { "txtIncomeTax=12000", "txtSurcharge=100", "txtEduCess=484",
                                                       "txtRebate=500", "txtRelief=0.5" }
                                      << QStringList { "txtNetIncome=12083.5", "txtShorfall=12083.5",
                                                       "txtTotTaxIncome=0", "txtTotTaxDed=0" };
        // The two deducted amounts add up to 500; against a tax of 0 the shortfall is -500, so a
        // negative shortfall means too much was deducted.
        QTest::newRow("2018-19: tax deducted above the tax")
            << New << QStringList { "txtDedSource=300", "txtReportedTaxSrc=200" }
            << QStringList { "txtTotTaxDed=500", "txtShorfall=-500", "txtNetIncome=0", "txtTotSal=0" };
        // In this layout total salary is typed and not computed: 100000 - 5000 - 2500 = 92500, and
        // the loss of 500 leaves 92000.
        QTest::newRow("2013-14 layout: income")
            << Mid << QStringList { "txtTotSal=100000", "txtEntAllowance=5000", "txtPtax=2500", "txtOtherSource=-500" }
            << QStringList { "txtIncomeChargable=92500", "txtGrossTotIn=92000", "txtTotTaxIncome=92000",
                             "txtGrossTotAmt=0", "txtNetIncome=0" };
        // 30000 + 10000 + 0.75 = 40000.75 of deductions, which leaves 100000 - 40000.75 =
        // 59999.25. Income chargeable stays at 100000 because deductions enter the chain below it.
        QTest::newRow("2013-14 layout: deductions")
            << Mid << QStringList { "txtTotSal=100000", "txt80c=30000", "txt80ccf=10000", "txtOtherAmt=0.75" }
            << QStringList { "txtGrossTotAmt=40000.75", "txtTotTaxIncome=59999.25", "txtIncomeChargable=100000" };
        // 30000 + 100 + 1200 - 300 = 31000, and 31000 - 40000 = -9000. The salary is typed first
        // because the income tax may not exceed the taxable income here.
        QTest::newRow("2013-14 layout: tax, no rebate")
            << Mid << QStringList { "txtTotSal=900000", "txtIncomeTax=30000", "txtSurcharge=100",
                                    "txtEduCess=1200",  "txtRelief=300",      "txtTotTaxDed=40000" }
            << QStringList { "txtNetIncome=31000", "txtShorfall=-9000" };
        // In the newest layout the last three of these feed total salary and tax deducted. Here
        // they are plain entries, so the totals must stay at 0.
        QTest::newRow("2013-14 layout: amounts that feed nothing")
            << Mid << QStringList { "txtTaxableAmt=700", "txtReportedAmt=1", "txtDedSource=5", "txtReportedTaxSrc=6" }
            << QStringList { "txtTotSal=0", "txtIncomeChargable=0", "txtTotTaxDed=0", "txtShorfall=0" };
        // 50000 - 2500 = 47500, less 10000 is 37500; 2000 + 60 = 2060, less 1000 deducted is 1060.
        // Salary stands before the deduction and the tax so that neither runs into its ceiling
        // while being typed.
        QTest::newRow("oldest layout: all strands")
            << Old << QStringList { "txtTotSal=50000",   "txtPtax=2500",  "txt80c=10000",
                                    "txtIncomeTax=2000", "txtEduCess=60", "txtTotTaxDed=1000" }
            << QStringList { "txtIncomeChargable=47500", "txtGrossTotIn=47500", "txtGrossTotAmt=10000",
                             "txtTotTaxIncome=37500",    "txtNetIncome=2060",   "txtShorfall=1060" };
    }
    void cascadePerStrand()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        auto screen = addingScreen(m_dir, layout);
        // The boxes are filled in the order of the row, so a row has to name an amount before the
        // amounts that are limited by it.
        typeAll(screen.get(), typed);
        QCOMPARE(shown(screen.get(), expected), expected);
    }

    // An empty box reads 0, and a derived box formed from empty boxes holds "0", not an empty text. Leaving a
    // box of the zero list empty puts "0" in it; the others stay empty.
    void emptyBoxes()
    {
        auto screen = addingScreen(m_dir, salary::Layout::From1819);
        // The last three pairs have no text after the sign, which empties the box. Each one takes
        // the focus from the box before it, so txtRebate has already been left when txtIncomeTax
        // is emptied.
        typeAll(screen.get(), { "txtReportedAmt=700", "txtPtax=", "txtRebate=", "txtIncomeTax=" });
        QCOMPARE(text(screen.get(), "txtIncomeChargable"), QStringLiteral("700"));
        QCOMPARE(text(screen.get(), "txtNetIncome"), QStringLiteral("0"));
        // Moves the focus away so that txtIncomeTax is left too; until then it may stay empty.
        edit(screen.get(), QStringLiteral("txtEmpName"))->setFocus();
        QCOMPARE(text(screen.get(), "txtIncomeTax"), QStringLiteral("0"));
        QCOMPARE(text(screen.get(), "txtRebate"), QString());
        // An Escape that got through to a dialog would close it, hence the check that the screen
        // is still visible.
        QTest::keyClick(edit(screen.get(), QStringLiteral("txtIncomeTax")), Qt::Key_Escape); // swallowed
        QVERIFY(screen->isVisible());
        type(screen.get(), QStringLiteral("txtReportedAmt"), QString());
        // The reported amount is not in the zero list: it stays empty after being left, while the
        // total formed from it shows "0".
        edit(screen.get(), QStringLiteral("txtEmpName"))->setFocus();
        QCOMPARE(text(screen.get(), "txtReportedAmt"), QString());
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("0"));
    }

    // The exemption total forms itself and the income chargeable again on every change of either: one key
    // forms each box once, and a total written with another text ends as the sum of the seven boxes.
    void exemptionTotalEnds()
    {
        auto screen = addingScreen(m_dir, salary::Layout::From1819);
        QLineEdit *total = edit(screen.get(), QStringLiteral("txtTotExamptions"));
        QLineEdit *chargeable = edit(screen.get(), QStringLiteral("txtIncomeChargable"));
        type(screen.get(), QStringLiteral("txtHRA"), QStringLiteral("1000"));
        QCOMPARE(total->text(), QStringLiteral("0")); // the boxes count when the total is next formed
        // The spies start after the allowance is typed, so they count only what the next key
        // causes.
        QSignalSpy totals(total, &QLineEdit::textChanged);
        QSignalSpy chargeables(chargeable, &QLineEdit::textChanged);
        // One digit replaces the selected "0", which is one change of the box. The total goes from
        // 0 to 1000 and income chargeable straight to 5 - 1000 = -995; a second signal on either
        // would mean a value was formed in between or twice.
        type(screen.get(), QStringLiteral("txtReportedAmt"), QStringLiteral("5"));
        QCOMPARE(total->text(), QStringLiteral("1000"));
        QCOMPARE(chargeable->text(), QStringLiteral("-995"));
        QCOMPARE(totals.count(), 1);
        QCOMPARE(chargeables.count(), 1);

        totals.clear();
        chargeables.clear();
        total->setText(QStringLiteral("1000.00")); // another text of the same amount
        QCOMPARE(total->text(), QStringLiteral("1000"));
        // One change is the text set by the test, the other is the total writing "1000" over it.
        // Income chargeable comes out as the same text again, and QLineEdit sends no signal for
        // that, so its count is 0.
        QCOMPARE(totals.count(), 2);
        QCOMPARE(chargeables.count(), 0);
        // This time the amount differs as well. The sum of the boxes is still 1000, so the written
        // 7 must not survive, nor leave a trace in income chargeable.
        total->setText(QStringLiteral("7"));
        QCOMPARE(total->text(), QStringLiteral("1000"));
        QCOMPARE(chargeable->text(), QStringLiteral("-995"));
    }

    // A computed or stored text is written whole, however long the box lets a user type.
    void textsWrittenWhole()
    {
        openStatement(m_dir, QStringLiteral("2016-2017"));
        // The stored amounts have 15 characters as text, more than the 10 that a user can type
        // into total salary, so any cut by the box's length would show.
        insertSalary(1, 1, QStringLiteral("A"),
                     { { "TolSalary", amt("123456789012.25") },
                       { "EntnAllowance", amt("0") },
                       { "PTax16", amt("0") },
                       { "IncomeFromSalary", amt("123456789012.25") },
                       { "GrossTotIncome", amt("123456789012.25") } });
        auto screen = showScreen(salary::Layout::From1314);
        clickRow(screen.get(), 1);
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("123456789012.25"));
        QCOMPARE(text(screen.get(), "txtGrossTotIn"), QStringLiteral("123456789012.25"));
        // Typing keeps to the box's length of 10.
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        // Twelve digits are typed and the last two are dropped, which proves that the limit still
        // holds for keys after a longer text was written by the program.
        type(screen.get(), QStringLiteral("txtTotSal"), QStringLiteral("123456789012"));
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("1234567890"));

        // This opens another statement as gDb, so the first screen is not used from here on.
        auto newest = addingScreen(m_dir, salary::Layout::From1819);
        // With 15 characters this text just fills the box, the longest amount that can be entered
        // by hand.
        type(newest.get(), QStringLiteral("txtReportedAmt"), QStringLiteral("999999999999.99"));
        type(newest.get(), QStringLiteral("txtGrossSalA"), QStringLiteral("999999999999.99"));
        // Carries the gross salary of the panel over to the taxable amount. The total is then
        // twice 999999999999.99, which is 1999999999999.98, one character longer than either typed
        // amount.
        newest->cmdTaxDet_Click();
        QCOMPARE(text(newest.get(), "txtTaxableAmt"), QStringLiteral("999999999999.99"));
        QCOMPARE(text(newest.get(), "txtTotSal"), QStringLiteral("1999999999999.98"));
        QCOMPARE(text(newest.get(), "txtIncomeChargable"), QStringLiteral("1999999999999.98"));
    }

    // The keys each amount box takes, and how many characters.
    void keyRules_data()
    {
        QTest::addColumn<salary::Layout>("layout");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        const auto New = salary::Layout::From1819, Mid = salary::Layout::From1314, Old = salary::Layout::Upto1213;
        // The filter drops single keys and lets the rest through, so the digits around a refused
        // letter join up: 1, 2, the point and 5 make 12.5.
        QTest::newRow("letters and minus dropped") << New << "txtIncomeTax"
                                                   << "1a2-b.5"
                                                   << "12.5";
        // Each key is judged by its kind, not by whether the text is still a number, so the second
        // point gets in.
        QTest::newRow("a second point is taken") << New << "txtReportedAmt"
                                                 << "1.2.3"
                                                 << "1.2.3";
        // The minus is accepted because a loss is entered in this box; letters are still dropped.
        QTest::newRow("house property takes a minus") << New << "txtOtherSource"
                                                      << "-15x00"
                                                      << "-1500";
        QTest::newRow("standard deduction takes any key") << New << "txtStdDed"
                                                          << "50k"
                                                          << "50k";
        // The comma is dropped here, whereas the gross amount in the row below keeps it.
        QTest::newRow("panel amount") << New << "txtHRA"
                                      << "1,000.5"
                                      << "1000.5";
        QTest::newRow("gross amount takes any key") << New << "txt80d_Gross"
                                                    << "25,000"
                                                    << "25,000";
        QTest::newRow("superannuation amount") << Mid << "txtAverageRate"
                                               << "9.5%"
                                               << "9.5";
        // Twelve keys, of which eleven are kept: the length differs from box to box, as the next
        // row with 15 shows.
        QTest::newRow("house property of 11") << Old << "txtOtherSource"
                                              << "123456789012"
                                              << "12345678901";
        QTest::newRow("total salary of 15") << New << "txtReportedAmt"
                                            << "1234567890123456"
                                            << "123456789012345";
        QTest::newRow("PAN in capitals") << New << "txtEmpPan"
                                         << "abcpe1234f"
                                         << "ABCPE1234F";
        // Only the minus and the point are dropped; the # and the space stay. The oldest layout
        // spells this control txtEmpPAN, and findChild compares names case-sensitively, so the
        // name cannot be shared with the row above.
        QTest::newRow("PAN signs") << Old << "txtEmpPAN"
                                   << "ab-c.d# e"
                                   << "ABCD# E";
    }
    void keyRules()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        auto screen = addingScreen(m_dir, layout);
        // The text has to arrive as keys: setText would go past the filter and the length limit
        // that this test is about.
        type(screen.get(), box, keys);
        QCOMPARE(edit(screen.get(), box)->text(), result);
    }

    // The ceilings of the older layouts, by year, quarter and layout: the amount that reaches the ceiling is
    // taken, the key that would pass it is not.
    void ceilingsByKey_data()
    {
        QTest::addColumn<salary::Layout>("layout");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        const auto Mid = salary::Layout::From1314, Old = salary::Layout::Upto1213;
        // A salary this high keeps the limit by gross total income out of the way, so only the
        // fixed ceiling of the box can stop a key.
        const QStringList rich = { "txtTotSal=9000000" };
        // The first six keys make 100000, which is exactly the ceiling and is accepted; the
        // seventh would make 1000001 and is refused.
        QTest::newRow("80C 2013-14") << Mid << "2013-2014"
                                     << "Q4" << rich << "txt80c"
                                     << "1000001"
                                     << "100000";
        // The year alone raises the ceiling to 150000 in the same layout: 150000 is taken and
        // 1500001 is not.
        QTest::newRow("80C 2014-15") << Mid << "2014-2015"
                                     << "Q1" << rich << "txt80c"
                                     << "1500001"
                                     << "150000";
        // Here 15000 is the last text accepted, because the next key would make 150000, above this
        // layout's 100000. The final 1 is refused as well, since 150001 is too much.
        QTest::newRow("80C oldest layout") << Old << "2012-2013"
                                           << "Q4" << rich << "txt80c"
                                           << "1500001"
                                           << "15000";
        QTest::newRow("80CCF 2012-13 Q4") << Old << "2012-2013"
                                          << "Q4" << rich << "txt80ccf"
                                          << "250001"
                                          << "25000";
        // Differs from the row above only in the quarter. 25000 is already too high here, so
        // typing stops at 2500, and the last key would give 25001.
        QTest::newRow("80CCF 2012-13 Q3") << Old << "2012-2013"
                                          << "Q3" << rich << "txt80ccf"
                                          << "250001"
                                          << "2500";
        QTest::newRow("80CCF 2011-12") << Old << "2011-2012"
                                       << "Q4" << rich << "txt80ccf"
                                       << "200001"
                                       << "20000";
        QTest::newRow("80CCF 2013-14 layout") << Mid << "2015-2016"
                                              << "Q2" << rich << "txt80ccf"
                                              << "250001"
                                              << "25000";
        // The ceiling is what the other deductions leave: 50000 - 30000 - 10000 = 10000. The last
        // key would make 100001.
        QTest::newRow("deductions within gross total income")
            << Mid << "2016-2017"
            << "Q4" << QStringList { "txtTotSal=50000", "txt80c=30000", "txt80ccf=10000" } << "txtOtherAmt"
            << "100001"
            << "10000";
        // Professional tax is taken off first, so the room for the allowance is 100000 - 2500 =
        // 97500, and that amount itself is still accepted.
        QTest::newRow("entertainment allowance within salary")
            << Old << "2011-2012"
            << "Q4" << QStringList { "txtTotSal=100000", "txtPtax=2500" } << "txtEntAllowance"
            << "975001"
            << "97500";
        QTest::newRow("tax within taxable income") << Mid << "2016-2017"
                                                   << "Q4" << QStringList { "txtTotSal=30000" } << "txtIncomeTax"
                                                   << "300001"
                                                   << "30000";
        QTest::newRow("surcharge within tax")
            << Mid << "2016-2017"
            << "Q4" << QStringList { "txtTotSal=30000", "txtIncomeTax=300" } << "txtSurcharge"
            << "3001"
            << "300";
        // The cess is held against the income tax of 300: 3 and 30 pass, 301 is one too many.
        QTest::newRow("cess within tax") << Old << "2011-2012"
                                         << "Q4" << QStringList { "txtTotSal=30000", "txtIncomeTax=300" }
                                         << "txtEduCess"
                                         << "301"
                                         << "30";
        // The limit is the sum 300 + 30 + 12 = 342. All three have to be typed before the relief,
        // or the sum would be smaller.
        QTest::newRow("relief within tax, surcharge and cess")
            << Mid << "2016-2017"
            << "Q4" << QStringList { "txtTotSal=30000", "txtIncomeTax=300", "txtSurcharge=30", "txtEduCess=12" }
            << "txtRelief"
            << "3421"
            << "342";
    }
    void ceilingsByKey()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QString, year);
        QFETCH(QString, quarter);
        QFETCH(QStringList, before);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        auto screen = addingScreen(m_dir, layout, year, quarter);
        // The amounts that set the limit go in first; the box under test is then typed over its
        // "0", so the first key replaces that and is not added to it.
        typeAll(screen.get(), before);
        type(screen.get(), box, keys);
        QCOMPARE(edit(screen.get(), box)->text(), result);
    }

    // A key is judged by the text it would leave, wherever the caret stands; an amount above its ceiling can
    // always be lowered; a paste is judged whole.
    void ceilingsJudgeTheResult()
    {
        // For 2013-2014 the ceiling of txt80c is 100000, which the steps below are measured
        // against.
        auto screen = addingScreen(m_dir, salary::Layout::From1314, QStringLiteral("2013-2014"));
        type(screen.get(), QStringLiteral("txtTotSal"), QStringLiteral("9000000"));
        QLineEdit *c80 = edit(screen.get(), QStringLiteral("txt80c"));
        type(screen.get(), QStringLiteral("txt80c"), QStringLiteral("10000.5"));
        // With the caret in front, a key changes the highest digit. A check that simply put the
        // key at the end of the text would let both of these pass.
        c80->setCursorPosition(0);
        QTest::keyClick(c80, Qt::Key_9); // 910000.5
        QCOMPARE(c80->text(), QStringLiteral("10000.5"));
        QTest::keyClick(c80, Qt::Key_5); // 510000.5
        QCOMPARE(c80->text(), QStringLiteral("10000.5"));
        c80->end(false);
        QTest::keyClick(c80, Qt::Key_9); // 10000.59
        QCOMPARE(c80->text(), QStringLiteral("10000.59"));
        c80->setCursorPosition(1);
        QTest::keyClick(c80, Qt::Key_5); // 150000.59 > 100000
        QCOMPARE(c80->text(), QStringLiteral("10000.59"));
        // The five selected characters are replaced by the key, so the text to judge is 7.59 and
        // not the old text with a digit more.
        c80->setSelection(0, 5);
        QTest::keyClick(c80, Qt::Key_7); // 7.59
        QCOMPARE(c80->text(), QStringLiteral("7.59"));

        // Above its ceiling after the salary was lowered: Backspace lowers it, a digit is refused.
        type(screen.get(), QStringLiteral("txtEntAllowance"), QStringLiteral("90000"));
        // Lowering the salary does not rewrite the allowance, which now stands at 90000 against
        // 50000. That is how an amount can be above its ceiling without a refused key.
        type(screen.get(), QStringLiteral("txtTotSal"), QStringLiteral("50000"));
        append(screen.get(), QStringLiteral("txtEntAllowance"), QStringLiteral("1"));
        QCOMPARE(text(screen.get(), "txtEntAllowance"), QStringLiteral("90000"));
        QTest::keyClick(edit(screen.get(), QStringLiteral("txtEntAllowance")), Qt::Key_Backspace);
        QCOMPARE(text(screen.get(), "txtEntAllowance"), QStringLiteral("9000"));

        // Paste: refused whole when the result would pass the ceiling or the length, taken whole otherwise.
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The refused paste must leave both text and selection alone: the second paste relies on
        // the selection to replace 7.59 and not to be inserted beside it.
        c80->selectAll();
        clipboard->setText(QStringLiteral("100001"));
        QTest::keyClick(c80, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c80->text(), QStringLiteral("7.59"));
        // The comma is dropped before the amount is judged, as it is for typed keys, so 39999.5
        // goes in.
        clipboard->setText(QStringLiteral("39,999.5"));
        QTest::keyClick(c80, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c80->text(), QStringLiteral("39999.5"));
        type(screen.get(), QStringLiteral("txtDedSource"), QString());
        // Eleven characters are too long for the box. QLineEdit by itself would cut the paste to
        // fit, which would leave a wrong amount, so the box must stay empty.
        clipboard->setText(QStringLiteral("12345678901"));
        QTest::keyClick(edit(screen.get(), QStringLiteral("txtDedSource")), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(screen.get(), "txtDedSource"), QString());
        // The clipboard is shared by the whole application, so nothing is left in it for later
        // cases.
        clipboard->clear();
    }

    // What typing keeps to is checked again on save, whatever wrote the amounts.
    void ceilingsAtSave()
    {
        auto screen = addingScreen(m_dir, salary::Layout::From1314, QStringLiteral("2016-2017"));
        typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QStringLiteral("NEW"), 2016);
        // The valid record has an income tax of 30000, so this surcharge is too high by 0.5.
        // setText does not pass through the key check, which leaves the check on save as the only
        // one to catch it.
        edit(screen.get(), QStringLiteral("txtSurcharge"))->setText(QStringLiteral("30000.5"));
        // The expected message is registered before the click, because the box appears while the
        // click is being handled.
        expectBox({ QStringLiteral("[Surcharge] should not be greater then [Income Tax on Total Income]"), ui::Ok,
                    ui::Critical, QString() });
        // In the adding state the same button saves the record.
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        // A refused save keeps the screen in the adding state, so the user can correct the
        // entries.
        QCOMPARE(screen->state(), SalaryScreen::State::Adding);
    }
};

// The test class is declared with Q_OBJECT in a source file and not in a header, so the code that
// moc generates for it has to be included here, after the class.
AMENDARA_TEST(TestSalaryChain)
#include "tst_salarychain.moc"
