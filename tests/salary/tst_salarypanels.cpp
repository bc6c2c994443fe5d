// The sub-panels of the later salary screens driven as a user would: opening them in each state, their Ok
// totals, Cancel putting back what the panel held, loading them from a shown record, the exemption boxes the
// tax regime closes, the chapter VI-A amounts tested when left, the Additional Details panel by year, its
// checks opening it at save, and the totals formed again at save.

#include "salary/salarychain.h"
#include "salaryfixture.h"
#include "salaryui.h"
#include "testmain.h"
#include "writer/correctionwriter.h"
#include "writer/createfile.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeView>

using namespace amendara;
using namespace amendara::test;
using namespace salarytest;
namespace ui = platform::ui;
using platform::Currency;

namespace {

// Pages are told apart by their object names, so the expected values in the tests are the names
// set on the widgets of the stack. The stack must have a current page, since the pointer is used
// without a check.
QString shownPage(QWidget *screen)
{
    return child<QStackedWidget>(screen, QStringLiteral("stkDetails"))->currentWidget()->objectName();
}

bool enabled(QWidget *screen, const char *name)
{
    // The question is asked relative to the screen: a closed frame anywhere between the box and
    // the screen makes the box count as disabled, while the state of the screen itself is left
    // out.
    return child(screen, QLatin1String(name))->isEnabledTo(screen);
}

// Enabled as far as the widget itself goes, whatever its frame.
bool ownEnabled(QWidget *screen, const char *name)
{
    QWidget *w = child(screen, QLatin1String(name));
    // Stopping at the direct parent leaves out what any frame further up contributes. A group that
    // is open by itself inside a read-only panel therefore still counts as enabled, which
    // enabled() would deny.
    return w->isEnabledTo(w->parentWidget());
}

// The window in the state given, made active so leaving a box is a focus change.
std::unique_ptr<SalaryScreen> activeScreen(salary::Layout layout)
{
    auto screen = showScreen(layout);
    screen->activateWindow();
    // A window that does not become active in time gives a warning and the test goes on. Checks
    // that depend on focus, such as hasFocus() or a box tested when left, may then fail for that
    // reason alone, so look for this warning first.
    if (!QTest::qWaitForWindowActive(screen.get()))
        qWarning("the screen did not become active");
    return screen;
}

void click(QWidget *screen, const char *name)
{
    // The click runs through the button's mouse handling, not a direct call of its slot, so a
    // disabled button does not react to it.
    QTest::mouseClick(button(screen, name), Qt::LeftButton);
}

// The SD records of the correction file the open statement gives, each split into its fields.
QList<QStringList> writtenSalaryRecords()
{
    const writer::StatementContext ctx = writer::statementContextFromSettings();
    QList<QStringList> records;
    // The writer hands its lines to the lambda, which keeps the SD ones. The list is captured by
    // reference and declared before the writer, so it outlives it. The context comes from the
    // settings, so the statement under test must be open when this is called.
    writer::CorrectionWriter w(gDb, ctx, writer::readDeductorRow(gDb, false), [&records](QStringView line) {
        const QStringList fields = platform::splitCaret(line.toString());
        if (platform::field(fields, 2) == QLatin1String("SD"))
            records << fields;
    });
    w.write(writer::planBatches(gDb, ctx));
    return records;
}

Currency amountIn(const QString &text)
{
    // Both sides of a comparison go through this, so the checks compare amounts and not spellings:
    // the screen and the file need not print the same number of decimals.
    return Currency::parse(text);
}

// A stored record of the layout from 2018-19 with every panel filled.
void insertPanelRecord(qint64 salRecNo, const QVariant &mode)
{
    // The parts are chosen to add up: 250000 + 40000.5 + 9999.5 gives the taxable amount 300000,
    // and the reported 50000 makes the salary 350000. The exemptions are 20000 + 1500.25 =
    // 21500.25, and the deductions 120000 + 5000 = 125000. Null columns are there to be shown as
    // 0. Changing a part means changing the sums expected in panelsLoadTheRecord and
    // totalsFormedAtSave.
    insertSalary(salRecNo, salRecNo, mode,
                 { { "taxableAmt", amt("300000") },
                   { "reportedAmt", amt("50000") },
                   { "TolSalary", amt("1") }, // stored apart from its parts: the screen shows the sum
                   { "GrossSalaryA", amt("250000") },
                   { "ValueOfPerquisitesB", amt("40000.5") },
                   { "ProfitsInLieuOfSalaryC", amt("9999.5") },
                   { "80C", amt("120000") },
                   { "80C_Gross", amt("130000") },
                   { "80TTA_Qualifying", QVariant() },
                   { "80CCF", amt("5000") },
                   { "TotalVIA", amt("125000") },
                   { "HRA", amt("20000") },
                   { "Gratuity", amt("1500.25") },
                   { "OtherSplAllowance", QVariant() },
                   { "SuperAnnuationName", QStringLiteral("Staff Fund") },
                   { "SuperAnnuationContributionFrom", QStringLiteral("2010-04-01") },
                   { "PrincipalAndIntfrmSuperAnnuation", amt("50000") },
                   { "SuperAnnuationAverageRate", QVariant() },
                   { "LenderPAN2", QStringLiteral("ABCPE1234F") },
                   { "LenderName2", QStringLiteral("Bank") } });
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row. A failed check leaves the slot at once, so later steps can build on earlier
// ones. The tests open their own statement before filling a screen and do not depend on each
// other's records.
class TestSalaryPanels : public SalaryScreenTest
{
    Q_OBJECT

private slots:
    // Ok of each panel writes its total, and the chain carries it on; gross and qualifying amounts do not
    // count.
    void okTotals()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        auto screen = activeScreen(salary::Layout::From1819);
        // cmdAdd has two uses: here it starts an entry, which makes the Ok buttons of the panels
        // usable, and with an entry or a change under way the same button saves it.
        click(screen.get(), "cmdAdd");
        // The regime has to be N before the exemptions are typed: for 2023-24 an empty regime
        // closes txtHRA and txtTravel, which are filled further down.
        type(screen.get(), QStringLiteral("cmbNewTaxRegime"), QStringLiteral("N"));

        click(screen.get(), "cmdTaxDetails");
        QCOMPARE(shownPage(screen.get()), QStringLiteral("fraTaxDetails"));
        QVERIFY(button(screen.get(), "cmdTaxDet")->isEnabled());
        type(screen.get(), QStringLiteral("txtGrossSalA"), QStringLiteral("200000"));
        type(screen.get(), QStringLiteral("txtPerquisitesB"), QStringLiteral("25000.75"));
        type(screen.get(), QStringLiteral("txtProfitsInLieuC"), QStringLiteral("0"));
        savePicture(screen.get(), QStringLiteral("frmSalary1819-taxable-amount"));
        click(screen.get(), "cmdTaxDet");
        QCOMPARE(shownPage(screen.get()), QStringLiteral("FraSalary"));
        // 200000 + 25000.75 + 0 = 225000.75. No reported amount has been typed, so the total
        // salary is the same figure.
        QCOMPARE(text(screen.get(), "txtTaxableAmt"), QStringLiteral("225000.75"));
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("225000.75"));
        // Closing the panel gives the focus back to the button that opened it, so keyboard entry
        // continues from there.
        QVERIFY(button(screen.get(), "cmdTaxDetails")->hasFocus());

        click(screen.get(), "cmdVIADetails");
        // Only the three plain amounts count: 150000 + 50000 + 25000.50 = 225000.5. The odd values
        // 999 and 7 would show up in the total if a gross or qualifying box were added by mistake.
        // The plain amounts stay within their gross amounts, as a larger one would be set to 0
        // when left.
        typeAll(screen.get(),
                { "txt80C_Gross=150000", "txt80c=150000", "txt80ccd1b_Gross=50000", "txt80ccd1b=50000",
                  "txt80d_Gross=30000", "txt80d=25000.50", "txtOther_Gross=999", "txt80g_Qualifying=7" });
        savePicture(screen.get(), QStringLiteral("frmSalary1819-chapter-VIA"));
        click(screen.get(), "cmdChapterVIAOk");
        QCOMPARE(text(screen.get(), "txtGrossTotAmt"), QStringLiteral("225000.5"));
        // 225000.75 less the deductions 225000.5 leaves 0.25, which shows that the Ok of this
        // panel carries on to the taxable income without any other step.
        QCOMPARE(text(screen.get(), "txtTotTaxIncome"), QStringLiteral("0.25"));

        click(screen.get(), "cmdExamptionDetails");
        typeAll(screen.get(), { "txtHRA=1000", "txtTravel=500", "txtOtherSplAllowance=0.25" });
        savePicture(screen.get(), QStringLiteral("frmSalary1819-exemptions"));
        click(screen.get(), "cmdExemption");
        // 1000 + 500 + 0.25 = 1500.25, so the chargeable income becomes 225000.75 - 1500.25 =
        // 223500.5.
        QCOMPARE(text(screen.get(), "txtTotExamptions"), QStringLiteral("1500.25"));
        QCOMPARE(text(screen.get(), "txtIncomeChargable"), QStringLiteral("223500.5"));
        // 223500.5 - 225000.5 = -1500: deductions above the income give a negative taxable income,
        // which is not raised to 0.
        QCOMPARE(text(screen.get(), "txtTotTaxIncome"), QStringLiteral("-1500"));
    }

    // Cancel puts back what the panel held when it was opened, also what an earlier Ok confirmed; the totals
    // stay.
    void cancelRestores_data()
    {
        QTest::addColumn<salary::Layout>("layout");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("box");
        // An empty total marks a panel whose Ok writes no total; cancelRestores then leaves out
        // the comparison of totals.
        QTest::addColumn<QString>("total");
        const auto New = salary::Layout::From1819, Mid = salary::Layout::From1314;
        QTest::newRow("taxable amount") << New << "cmdTaxDetails"
                                        << "cmdTaxDet"
                                        << "cmdTaxDetCancel"
                                        << "txtGrossSalA"
                                        << "txtTaxableAmt";
        QTest::newRow("exemptions") << New << "cmdExamptionDetails"
                                    << "cmdExemption"
                                    << "cmdExemptionCancel"
                                    << "txtGratuity"
                                    << "txtTotExamptions";
        QTest::newRow("chapter VI-A") << New << "cmdVIADetails"
                                      << "cmdChapterVIAOk"
                                      << "cmdChapterVIACancel"
                                      << "txt80ccg"
                                      << "txtGrossTotAmt";
        QTest::newRow("additional, 2018-19 layout") << New << "cmdAdditionalDetails"
                                                    << "cmdOK"
                                                    << "cmdCancel"
                                                    << "txtLandLordName1"
                                                    << "";
        QTest::newRow("additional, 2013-14 layout") << Mid << "cmdAdditionalDetails"
                                                    << "cmdOK"
                                                    << "cmdCancel"
                                                    << "txtPrincipalAndIntfrmSuperAnnuation"
                                                    << "";
    }
    void cancelRestores()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QString, opener);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, box);
        QFETCH(QString, total);
        // The statement's year has to suit the layout: 2023-24 for the one from 2018-19, 2016-17
        // for the one from 2013-14, where that year also opens the landlord and lender groups.
        openStatement(m_dir,
                      layout == salary::Layout::From1819 ? QStringLiteral("2023-2024") : QStringLiteral("2016-2017"));
        auto screen = activeScreen(layout);
        click(screen.get(), "cmdAdd");
        auto press = [&](const QString &name) { click(screen.get(), qPrintable(name)); };
        press(opener);
        type(screen.get(), box, QStringLiteral("7000"));
        press(ok);
        // The total is read from the screen after Ok and not worked out here, so the one test body
        // serves panels with different sums.
        const QString confirmedTotal = total.isEmpty() ? QString() : edit(screen.get(), total)->text();
        // The second opening takes the state that Cancel must return to. The box then holds 7000,
        // so a Cancel that went back to the start of the entry would leave it empty and fail
        // below.
        press(opener);
        QCOMPARE(edit(screen.get(), box)->text(), QStringLiteral("7000"));
        // The 9 is typed but not confirmed: after Cancel both the box and the total must still be
        // those of the 7000.
        type(screen.get(), box, QStringLiteral("9"));
        press(cancel);
        QCOMPARE(shownPage(screen.get()), QStringLiteral("FraSalary"));
        QCOMPARE(edit(screen.get(), box)->text(), QStringLiteral("7000"));
        if (!total.isEmpty())
            QCOMPARE(edit(screen.get(), total)->text(), confirmedTotal);
    }

    // The record display loads every panel from the row; panels opened while viewing have their Ok disabled
    // and the Additional Details read-only; a panel left open follows the record shown.
    void panelsLoadTheRecord()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertPanelRecord(1, QVariant());
        // The second record differs from the first in one amount and has an empty fund name, so
        // values left over from record 1 can be noticed.
        insertSalary(2, 2, QVariant(), { { "GrossSalaryA", amt("5") }, { "SuperAnnuationName", QString() } });
        auto screen = activeScreen(salary::Layout::From1819);
        clickRow(screen.get(), 1);
        // Formed from the parts, 300000 + 50000, and not taken from the stored 1. The chargeable
        // income below follows from it: 350000 - 21500.25 = 328499.75.
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("350000"));
        QCOMPARE(text(screen.get(), "txtTotExamptions"), QStringLiteral("21500.25"));
        QCOMPARE(text(screen.get(), "txtIncomeChargable"), QStringLiteral("328499.75"));
        QCOMPARE(text(screen.get(), "txtGrossTotAmt"), QStringLiteral("125000")); // as stored
        QCOMPARE(text(screen.get(), "txtProfitsInLieuC"), QStringLiteral("9999.5"));
        // The column 80CCF is shown in the box txt80ccg; the two names differ, so keep the pair
        // together when changing the mapping.
        QCOMPARE(text(screen.get(), "txt80ccg"), QStringLiteral("5000"));
        // This column, like the special allowance and the average rate below, is null in the row;
        // an amount box shows null as 0 and not as empty text.
        QCOMPARE(text(screen.get(), "txt80tta_Qualifying"), QStringLiteral("0"));
        QCOMPARE(text(screen.get(), "txtOtherSplAllowance"), QStringLiteral("0"));
        QCOMPARE(text(screen.get(), "txtSuperAnnuation"), QStringLiteral("Staff Fund"));
        QCOMPARE(text(screen.get(), "txtAverageRate"), QStringLiteral("0"));
        // The row holds the date as 2010-04-01, the box shows day, month and year.
        QCOMPARE(text(screen.get(), "mskFrom"), QStringLiteral("01/04/2010"));
        QCOMPARE(text(screen.get(), "txtLenderName2"), QStringLiteral("Bank"));

        // The columns are the opening button, the Ok button of the panel and the page it shows.
        const char *const openers[][3] = { { "cmdTaxDetails", "cmdTaxDet", "fraTaxDetails" },
                                           { "cmdExamptionDetails", "cmdExemption", "fraExamptions" },
                                           { "cmdVIADetails", "cmdChapterVIAOk", "fraChapterVIA" },
                                           { "cmdAdditionalDetails", "cmdOK", "pgAdditional" } };
        for (const auto &o : openers) {
            click(screen.get(), o[0]);
            QCOMPARE(shownPage(screen.get()), QLatin1String(o[2]));
            // No entry or change has been started, so there is nothing for Ok to confirm, while
            // looking at the amounts remains possible.
            QVERIFY(!button(screen.get(), o[1])->isEnabled());
        }
        QVERIFY(!enabled(screen.get(), "fraAdditionalDetails"));
        // A child of a disabled frame is disabled too, so this also proves that Cancel lies
        // outside fraAdditionalDetails. Inside it, a panel opened for viewing could not be closed.
        QVERIFY(button(screen.get(), "cmdCancel")->isEnabled());
        savePicture(screen.get(), QStringLiteral("frmSalary1819-additional-viewing"));

        // All four stay open over each other while another record is shown; each closes to the one below.
        clickRow(screen.get(), 2);
        // The empty name of record 2 has to replace "Staff Fund" in the open panel; a load that
        // skipped empty values would leave the old name standing.
        QCOMPARE(text(screen.get(), "txtSuperAnnuation"), QString());
        click(screen.get(), "cmdCancel");
        QCOMPARE(shownPage(screen.get()), QStringLiteral("fraChapterVIA"));
        click(screen.get(), "cmdChapterVIACancel");
        QCOMPARE(shownPage(screen.get()), QStringLiteral("fraExamptions"));
        click(screen.get(), "cmdExemptionCancel");
        click(screen.get(), "cmdTaxDetCancel");
        QCOMPARE(shownPage(screen.get()), QStringLiteral("FraSalary"));
        // The panels were opened on record 1 and cancelled on record 2. Cancel must not bring back
        // what was held at opening, which would be 250000 here, but leave the amount of the record
        // now shown.
        QCOMPARE(text(screen.get(), "txtGrossSalA"), QStringLiteral("5"));
        QCOMPARE(text(screen.get(), "txtSuperAnnuation"), QString());
    }

    // The three exemptions the new tax regime closes, by year and by the regime shown.
    void regimeBoxes_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("regime");
        QTest::addColumn<bool>("open");
        // The rows fix the edges of the rule. Before 2020-21 the boxes are open; in 2020-21 a
        // capital Y closes them and a small y does not. For 2023-24 the default turns round, and
        // without a choice they are closed.
        QTest::newRow("2019-20, no regime") << "2019-2020"
                                            << "" << true;
        QTest::newRow("2020-21, N") << "2020-2021"
                                    << "N" << true;
        QTest::newRow("2020-21, Y") << "2020-2021"
                                    << "Y" << false;
        QTest::newRow("2020-21, y") << "2020-2021"
                                    << "y" << true;
        QTest::newRow("2023-24, nothing chosen") << "2023-2024"
                                                 << "" << false;
        // A text equal to the name of the box counts as no choice, so the result is that of the
        // empty text.
        QTest::newRow("2023-24, the box's own name") << "2023-2024"
                                                     << "cmbNewTaxRegime" << false;
    }
    void regimeBoxes()
    {
        QFETCH(QString, year);
        QFETCH(QString, regime);
        QFETCH(bool, open);
        openStatement(m_dir, year, QStringLiteral("Q1"));
        auto screen = activeScreen(salary::Layout::From1819);
        click(screen.get(), "cmdAdd");
        // The text is set directly, not key by key, so that the small y and the long name arrive
        // in the box unchanged.
        child<QComboBox>(screen.get(), QStringLiteral("cmbNewTaxRegime"))->setEditText(regime);
        click(screen.get(), "cmdExamptionDetails");
        for (const char *box : { "txtTravel", "txtHRA", "txtOtherSec" })
            QCOMPARE(enabled(screen.get(), box), open);
        // These four do not depend on the regime, so they are expected to be open in all the rows.
        for (const char *box : { "txtGratuity", "txtPension", "txtLeaveEncash", "txtOtherSplAllowance" })
            QVERIFY(enabled(screen.get(), box));
    }

    // The other special allowance is offered only where the statement keeps it; what the exemption total counts
    // is what is stored, shown again and written, and the incomes formed from it agree everywhere.
    void exemptionsAgreeWithTheFile_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("offered");
        QTest::newRow("2019-20") << "2019-2020" << false;
        QTest::newRow("2022-23") << "2022-2023" << false;
        QTest::newRow("2023-24") << "2023-2024" << true;
    }
    void exemptionsAgreeWithTheFile()
    {
        QFETCH(QString, year);
        QFETCH(bool, offered);
        openStatement(m_dir, year);
        auto screen = activeScreen(salary::Layout::From1819);
        click(screen.get(), "cmdAdd");
        // The first four characters give the starting year, for example 2019 from "2019-2020".
        typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QStringLiteral("NEW"), year.left(4).toInt());
        click(screen.get(), "cmdExamptionDetails");
        type(screen.get(), QStringLiteral("txtGratuity"), QStringLiteral("120000"));
        // A user types the allowance wherever the panel shows it.
        const bool shown = edit(screen.get(), QStringLiteral("txtOtherSplAllowance"))->isVisibleTo(screen.get());
        if (shown)
            type(screen.get(), QStringLiteral("txtOtherSplAllowance"), QStringLiteral("10000"));
        click(screen.get(), "cmdExemption");
        // The expected message is announced before the click that raises it, and AMD_VERIFY_BOXES
        // afterwards checks that it came. The same order is kept wherever a box is expected.
        expectBox(QStringLiteral("Record is Saved Successfully !"));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();

        const char *const totals[] = { "txtTotExamptions", "txtIncomeChargable", "txtTotTaxIncome" };
        QStringList saved;
        // The totals are kept as the screen showed them right after the save. Choosing the row
        // next loads them from the database, so a difference means that entry and display count
        // the exemptions differently.
        for (const char *box : totals)
            saved << text(screen.get(), box);
        clickRow(screen.get(), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(text(screen.get(), totals[i]), saved.at(i));
        QCOMPARE(text(screen.get(), "txtOtherSplAllowance"), offered ? QStringLiteral("10000") : QStringLiteral("0"));
        auto *list = child<QTreeView>(screen.get(), QStringLiteral("lstSalary"));
        // The fourth column of the list, index 3, shows the taxable income as the same text as the
        // box.
        QCOMPARE(list->model()->index(0, 3).data().toString(), text(screen.get(), "txtTotTaxIncome"));

        const QList<QStringList> records = writtenSalaryRecords();
        QCOMPARE(records.size(), 1);
        const QStringList &sd = records.first();
        auto field = [&sd](int n) { return amountIn(platform::field(sd, n)); };
        QCOMPARE(field(76), amountIn(text(screen.get(), "txtTotExamptions")));
        QCOMPARE(field(17), amountIn(text(screen.get(), "txtIncomeChargable")));
        // These sums use the fields of the written record alone, so the record has to be
        // consistent in itself besides agreeing with the screen.
        QCOMPARE(field(13) - field(16) - field(76), field(17)); // salary less section 16 and the exemptions
        QCOMPARE(field(23), amountIn(text(screen.get(), "txtTotTaxIncome")));
        QCOMPARE(field(19) - field(22), field(23));
        // 120000 of gratuity, with the 10000 of allowance added where the year offers it: 130000
        // for 2023-24, 120000 for the two earlier years.
        QCOMPARE(field(76), Currency::fromUnits(offered ? 130000 : 120000));
        QCOMPARE(shown, offered);
    }

    // The screen, shown again for another statement, offers the allowance by that statement's year.
    void allowanceFollowsTheStatement()
    {
        // One screen serves all three statements, so the year has to be looked at each time the
        // screen is shown and not just when it is built. Returning to 2023-24 at the end checks
        // that a hidden box comes back.
        auto screen = makeScreen(salary::Layout::From1819);
        for (const char *year : { "2023-2024", "2021-2022", "2023-2024" }) {
            openStatement(m_dir, QLatin1String(year));
            screen->show();
            const bool offered = QLatin1String(year) == QLatin1String("2023-2024");
            // isHidden() looks at the widget's own flag. The panel is not open here, so
            // isVisible() would be false in all the years and prove nothing.
            QCOMPARE(child(screen.get(), QStringLiteral("txtOtherSplAllowance"))->isHidden(), !offered);
            QCOMPARE(child(screen.get(), QStringLiteral("lblOtherSplAllowance"))->isHidden(), !offered);
            screen->close();
        }
    }

    // A chapter VI-A amount above its reference is set to 0 when left, and the message follows.
    void deductionLeft()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        auto screen = activeScreen(salary::Layout::From1819);
        click(screen.get(), "cmdAdd");
        click(screen.get(), "cmdVIADetails");
        typeAll(screen.get(), { "txt80d_Gross=25000", "txt80d=30000" });
        expectBox({ QStringLiteral("80D Deduction amount should not be greater than the 80D Gross Amount"), ui::Ok,
                    ui::Critical, QStringLiteral("Amendara") });
        // Moving the focus away starts the test of txt80d: 30000 is above the gross amount 25000.
        // The 0 is in the box at once, before the message has been shown.
        edit(screen.get(), QStringLiteral("txt80e"))->setFocus();
        QCOMPARE(text(screen.get(), "txt80d"), QStringLiteral("0"));
        QCoreApplication::processEvents(); // the message waits until the focus has moved
        AMD_VERIFY_BOXES();
        // A deduction emptied by the user becomes 0 on leaving, so the sums do not meet an empty
        // text.
        type(screen.get(), QStringLiteral("txt80ccg"), QString());
        edit(screen.get(), QStringLiteral("txt80e"))->setFocus();
        QCOMPARE(text(screen.get(), "txt80ccg"), QStringLiteral("0"));
    }

    // The Additional Details by year on the 2013-14 layout: landlords and lenders only from 2016-17.
    void additionalByYear()
    {
        openStatement(m_dir, QStringLiteral("2015-2016"));
        insertSalary(1, 1, QVariant(), { { "SuperAnnuationName", QStringLiteral("Fund 15") } });
        {
            // The inner block destroys this screen before the next statement is opened, so it is
            // not left showing a record of a statement no longer in use.
            auto screen = activeScreen(salary::Layout::From1314);
            clickRow(screen.get(), 1);
            click(screen.get(), "cmdAdditionalDetails");
            QCOMPARE(text(screen.get(), "txtSuperAnnuation"), QStringLiteral("Fund 15"));
            // The record is only being viewed, and that can disable a frame further out.
            // ownEnabled() leaves this out and shows what the year alone decides.
            QVERIFY(!ownEnabled(screen.get(), "fraLandlordDetails"));
            QVERIFY(!ownEnabled(screen.get(), "fraLenderDetails"));
            savePicture(screen.get(), QStringLiteral("frmSalary1314-additional-2015"));
        }
        openStatement(m_dir, QStringLiteral("2016-2017"));
        insertSalary(1, 1, QVariant(), { { "LandLordPAN1", QStringLiteral("GOVERNMENT") } });
        auto screen = activeScreen(salary::Layout::From1314);
        clickRow(screen.get(), 1);
        click(screen.get(), "cmdAdditionalDetails");
        QCOMPARE(text(screen.get(), "txtLandLordPAN1"), QStringLiteral("GOVERNMENT"));
        QVERIFY(ownEnabled(screen.get(), "fraLandlordDetails"));
        click(screen.get(), "cmdCancel");
        // The list filled again leaves no current record: opening shows the boxes as they are.
        click(screen.get(), "cmdDeleteEntry");
        // The text is set without saving, so it exists in the box and nowhere else. If opening the
        // panel loaded or cleared the boxes without a current record, it would be lost.
        edit(screen.get(), QStringLiteral("txtLandLordPAN1"))->setText(QStringLiteral("kept"));
        click(screen.get(), "cmdAdditionalDetails");
        QCOMPARE(text(screen.get(), "txtLandLordPAN1"), QStringLiteral("kept"));
    }

    // A refusal of the Additional Details opens the panel for correction, and the corrected record is saved
    // with its superannuation fund and lenders.
    void additionalChecksAtSave()
    {
        openStatement(m_dir, QStringLiteral("2017-2018"));
        auto screen = activeScreen(salary::Layout::From1314);
        click(screen.get(), "cmdAdd");
        typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QStringLiteral("NEW"), 2017);
        // Two things are left out on purpose: the principal of the fund, and the PAN belonging to
        // the third lender's name. The save stops at the first refusal, so they are reported one
        // after the other.
        typeAll(screen.get(),
                { "txtSuperAnnuation=Staff Fund", "txtAverageRate=12.5", "txtAmtTaxDeducted=6250", "mskFrom=01/04/2010",
                  "mskTo=31/03/2017", "txtLenderName3=Bank" });
        expectBox({ QStringLiteral("[Principal and interest from Superannuation fund] should not be blank"), ui::Ok,
                    ui::Critical, QStringLiteral("Narvelo") });
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(shownPage(screen.get()), QStringLiteral("pgAdditional"));
        QVERIFY(enabled(screen.get(), "fraAdditionalDetails"));
        // The focus may reach the box only after the event loop has run, so the comparison is
        // repeated until it holds or the time is up.
        QTRY_COMPARE(QApplication::focusWidget(),
                     child(screen.get(), QStringLiteral("txtPrincipalAndIntfrmSuperAnnuation")));
        type(screen.get(), QStringLiteral("txtPrincipalAndIntfrmSuperAnnuation"), QStringLiteral("50000"));
        click(screen.get(), "cmdOK");
        // With the fund now complete, the same save gets as far as the lenders and stops at the
        // third one, which has a name but no PAN.
        expectBox(QStringLiteral("LenderPAN cannot be blank"));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(shownPage(screen.get()), QStringLiteral("pgAdditional"));
        QTRY_COMPARE(QApplication::focusWidget(), child(screen.get(), QStringLiteral("txtLenderPAN3")));
        savePicture(screen.get(), QStringLiteral("frmSalary1314-additional-refused"));
        // This word is accepted in place of a PAN. The panel is not closed with Ok before the next
        // save, so the stored value also shows that an open panel is saved.
        type(screen.get(), QStringLiteral("txtLenderPAN3"), QStringLiteral("NONRESDENT"));
        expectBox(QStringLiteral("Record is Saved Successfully !"));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        // The columns are looked up by lower-case names here, although insertSalary is given them
        // in mixed case.
        const Row row = salaryRow(1);
        QCOMPARE(row.value(QStringLiteral("superannuationname")).toString(), QStringLiteral("Staff Fund"));
        QCOMPARE(row.value(QStringLiteral("principalandintfrmsuperannuation")), amt("50000"));
        QCOMPARE(row.value(QStringLiteral("superannuationaveragerate")), amt("12.5"));
        // Typed as 31/03/2017 and stored with the year first, the reverse of the change made when
        // a record is shown.
        QCOMPARE(row.value(QStringLiteral("superannuationcontributionto")).toString(), QStringLiteral("2017-03-31"));
        QCOMPARE(row.value(QStringLiteral("lenderpan3")).toString(), QStringLiteral("NONRESDENT"));
        QCOMPARE(row.value(QStringLiteral("lendername3")).toString(), QStringLiteral("Bank"));
    }

    // Every amount box shows the longest amount a user may type into it, on every page of the details stack.
    void amountBoxesHoldTheirLongestAmount_data()
    {
        QTest::addColumn<salary::Layout>("layout");
        QTest::newRow("oldest") << salary::Layout::Upto1213;
        QTest::newRow("2013-14") << salary::Layout::From1314;
        QTest::newRow("2018-19") << salary::Layout::From1819;
    }
    void amountBoxesHoldTheirLongestAmount()
    {
        QFETCH(salary::Layout, layout);
        // Only the widths of the boxes are measured, so the oldest layout can be shown over the
        // 2016-17 statement as well.
        openStatement(m_dir,
                      layout == salary::Layout::From1819 ? QStringLiteral("2023-2024") : QStringLiteral("2016-2017"));
        auto screen = activeScreen(layout);
        auto *stack = child<QStackedWidget>(screen.get(), QStringLiteral("stkDetails"));
        QStringList misfits;
        for (int page = 0; page < stack->count(); ++page) {
            // A page gets its final sizes when it is shown and the pending layout events have run;
            // measuring a page still hidden could give widths the user does not see.
            stack->setCurrentIndex(page);
            QCoreApplication::processEvents();
            for (const salary::EntryRule &rule : salary::entryRulesOf(layout)) {
                // The rules cover the boxes of the whole layout, so many are not found on a given
                // page and are passed over there.
                auto *box = stack->widget(page)->findChild<QLineEdit *>(rule.box);
                if (!box)
                    continue;
                const int typed = box->property(salary::kTypingLength).toInt();
                // At least one digit is measured: a box without a typing length gives 0, and an
                // empty text would fit anywhere. A box allowing 12 characters is measured with
                // twelve 8s.
                const QString longest = QString(qMax(typed, 1), QLatin1Char('8'));
                QStyleOptionFrame opt;
                opt.initFrom(box);
                // The style gives the room inside the frame; 4 pixels are taken off for the small
                // margins the line edit keeps beside its text.
                const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).width() - 4;
                if (box->fontMetrics().horizontalAdvance(longest) > room)
                    misfits << QStringLiteral("%1 (%2 characters)").arg(rule.box).arg(typed);
            }
        }
        // The misfits are collected first, so one run names all the boxes that are too narrow
        // instead of stopping at the first.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1String(", "))));
    }

    // A save stores what the boxes add up to: amounts typed into a panel left open count, and a total the
    // user may overtype keeps the typed amount while nothing it is formed from changes.
    void totalsFormedAtSave()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertPanelRecord(5, QStringLiteral("A"));
        auto screen = activeScreen(salary::Layout::From1819);
        clickRow(screen.get(), 5);
        click(screen.get(), "cmdModify");
        // The regime N opens txtTravel for 2023-24. The fund was stored without an average rate or
        // an end date, so its name and principal are cleared before the save, which checks those
        // details.
        typeAll(screen.get(),
                { "cmbNewTaxRegime=N", "mskFromDate=01/04/2023", "mskToDate=31/03/2024",
                  "txtSuperAnnuation=", "txtPrincipalAndIntfrmSuperAnnuation=0" });
        click(screen.get(), "cmdExamptionDetails");
        // Ok of the exemptions panel is not pressed: the 500 has to reach the totals through the
        // save itself.
        type(screen.get(), QStringLiteral("txtTravel"), QStringLiteral("500"));
        expectBox(QStringLiteral("Record is Saved Successfully !"));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        Row row = salaryRow(5);
        QCOMPARE(row.value(QStringLiteral("travelconcession")), amt("500"));
        // 350000 less the exemptions 20000 + 1500.25 + 500, less the chapter VI-A total 125000.
        QCOMPARE(row.value(QStringLiteral("incomefromsalary")), amt("327999.75"));
        QCOMPARE(row.value(QStringLiteral("grosstotincome")), amt("327999.75"));
        QCOMPARE(row.value(QStringLiteral("tottaxincome")), amt("202999.75"));
        // The deductions were not touched and keep their stored total, as does the taxable amount.
        // The total salary, stored as 1, is replaced by the sum of its parts.
        QCOMPARE(row.value(QStringLiteral("totalvia")), amt("125000"));
        QCOMPARE(row.value(QStringLiteral("taxableamt")), amt("300000"));
        QCOMPARE(row.value(QStringLiteral("tolsalary")), amt("350000"));

        clickRow(screen.get(), 5);
        click(screen.get(), "cmdModify");
        // The total formed is 202999.75, so 203010 is 10.25 away and refused, while the 203005
        // typed later is 5.25 away and within the 10 allowed.
        type(screen.get(), QStringLiteral("txtTotTaxIncome"), QStringLiteral("203010"));
        // Opening another panel hides the page with the total, so the refusal has to change the
        // page to show the box at fault.
        click(screen.get(), "cmdTaxDetails");
        expectBox(QStringLiteral("Invalid Total Tax Income. It can be +/- 10 only "));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(shownPage(screen.get()), QStringLiteral("FraSalary")); // the refused box comes to the front
        type(screen.get(), QStringLiteral("txtTotTaxIncome"), QStringLiteral("203005"));
        expectBox(QStringLiteral("Record is Saved Successfully !"));
        click(screen.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        // The typed 203005 is stored, not the 202999.75 formed from the parts, because no part
        // changed after it was typed.
        QCOMPARE(salaryRow(5).value(QStringLiteral("tottaxincome")), amt("203005"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included here, after the class, or linking fails.
AMENDARA_TEST(TestSalaryPanels)
#include "tst_salarypanels.moc"
