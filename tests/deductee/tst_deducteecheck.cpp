// The record check that Save runs on the deductee screen: each step's refusal (message, icon, title, focus),
// the questions, the date bounds against the clock, the tolerances, the PAN structure, the facts read from
// the statement database and the one call the screen makes; and the older check of statements up to 2009-10.

#include "deductee/check/checkfacts.h"
#include "deductee/check/deducteecheck.h"
#include "deductee/check/recordsnapshot.h"
#include "deductee/check/validatedeductee.h"
#include "deducteefixture.h"
#include "main/fieldregistry.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/ui/widgets.h"
#include "queryplans.h"
#include "seams.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <type_traits>

using namespace amendara;
using namespace amendara::deductee;
using platform::Currency;
using platform::ui::MsgIcon;

namespace {

// A statement and a row: the form, the year its financial year starts, the quarter, adding or modifying, and
// what differs from the row that passes every step. Keys of `set`: a box's object name sets its text; "!name"
// disables the box; the other keys set the selection or a fact (see apply()).
struct Case
{
    QString form = QStringLiteral("26Q");
    // The calendar year in which the financial year begins on 1 April. It also decides which rules
    // apply: the book entry box, for one, is closed from 2013 on.
    int year = 2023;
    // Counts from 1 to 4; snapshotOf() turns it into dates by adding 3 * (quarter - 1) months to 1
    // April.
    int quarter = 2;
    bool adding = false;
    // Holds just the differences from the passing row. They are laid over the defaults last, so
    // whatever stands here wins.
    QVariantMap set;
};

// What a check gives, by its steps: those of the newer check (CheckStep) or of the older one (OlderCheckStep).
template<typename Step> struct ExpectOf
{
    // A default-constructed expectation means "passes", which is all that `passes` and
    // `olderPasses` need.
    Step step = Step::Passed;
    QString text;
    MsgIcon icon = platform::ui::NoIcon;
    QString title;
    // The object name of the box that takes the focus; empty where the refusal points at no box.
    QString focus;
};
using Expect = ExpectOf<CheckStep>;
using OlderExpect = ExpectOf<OlderCheckStep>;

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the anonymous namespace
// is closed here and opened again below. Without it addColumn() and QFETCH could not carry these
// types.
Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(OlderExpect)

namespace {

Currency money(const QString &text)
{
    return Currency::parse(text);
}

// Tries the "!" prefix and the names of the facts first; a key that matches none of them is taken
// as a box name and sets that box's text. A new fact therefore needs its own branch before the
// last else, or its value would end up as the text of a box.
void apply(DeducteeSnapshot &s, const QVariantMap &set)
{
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        const QString &key = it.key();
        // Boxes and amounts work from this text, while the yes/no facts go back to the variant
        // itself. "reported26A" packs two values around a bar: "ABCPK1234L|1000" gives that PAN
        // and a total tax of 1000.
        const QString value = it.value().toString();
        DeducteeFacts &f = s.facts;
        if (key.startsWith(u'!'))
            s.setEnabled(key.mid(1), false);
        else if (key == QLatin1String("challanSection"))
            s.challanSection = value;
        else if (key == QLatin1String("prevTax"))
            s.prevTaxDeposited = money(value);
        else if (key == QLatin1String("addedRowFound"))
            f.addedRowFound = it.value().toBool();
        else if (key == QLatin1String("currentDeposit"))
            f.currentDeposit = money(value);
        else if (key == QLatin1String("deducteeTotal"))
            f.deducteeTotal = money(value);
        else if (key == QLatin1String("allocatable"))
            f.allocatable = money(value);
        else if (key == QLatin1String("panValid"))
            f.panValid = it.value().toBool();
        else if (key == QLatin1String("challanHasAddedRows"))
            f.challanHasAddedRows = it.value().toBool();
        else if (key == QLatin1String("category"))
            f.deductorCategory = value;
        else if (key == QLatin1String("submittedNatureListed"))
            f.submittedNatureListed = it.value().toBool();
        else if (key == QLatin1String("correctedNatureListed"))
            f.correctedNatureListed = it.value().toBool();
        else if (key == QLatin1String("nilChallan"))
            f.nilChallan = it.value().toBool();
        else if (key == QLatin1String("reported26A"))
            f.reported26A = DeducteeFacts::Locked26A { value.section(u'|', 0, 0), money(value.section(u'|', 1)) };
        else if (key == QLatin1String("today"))
            s.today = QDate::fromString(value, Qt::ISODate);
        else
            s.setText(key, value);
    }
}

// A row that passes every step: modifying a submitted row with no correction typed, or adding a complete
// one. The quarter's dates follow the year and quarter; today is a fortnight after the quarter's end, and the
// row was paid and deducted ten days into the quarter.
DeducteeSnapshot snapshotOf(const Case &c)
{
    DeducteeSnapshot s;
    s.kind = StatementKind::fromCodes(c.form, QString::number(c.year), QStringLiteral("Q%1").arg(c.quarter));
    s.finYearStart = QDate(c.year, 4, 1);
    // For quarter 2 this is 1 April plus three months, 1 July. The end is then the day before the
    // next quarter, 30 September, found by stepping a day back from 1 October so that the length
    // of the month need not be known.
    s.quarterStart = s.finYearStart.addMonths(3 * (c.quarter - 1));
    s.quarterEnd = s.quarterStart.addMonths(3).addDays(-1);
    // For quarter 2 this is 15 October. With today past the quarter's end, the quarter itself
    // limits the payment date; cases where today is the limit set "today" themselves.
    s.today = s.quarterEnd.addDays(15);
    s.adding = c.adding;
    s.period = QStringLiteral("1");
    s.challanSection = QStringLiteral("94C");
    const QString paid = platform::toDayFirst(s.quarterStart.addDays(10));
    // The figures agree with each other: 10% of 10000 is 1000, and 1000 is both deducted and
    // deposited. A case that changes one of them often has to move the others along, or a
    // different step refuses first.
    s.setText(box::txtTot, QStringLiteral("1000"));
    // The challan holds 5000 with 3000 used. An added row of 1000 brings that to 4000; a modified
    // row gives back its own 1000 before its new deposit counts.
    s.setText(box::txtTotAmt, QStringLiteral("5000"));
    s.setText(box::txtTotDed, QStringLiteral("3000"));
    s.setText(box::txtAllocateAmt, QStringLiteral("5000"));
    // The same figures as in the boxes above, but as facts from the database. The deposit step
    // reads the boxes and the balance step the facts, so a case can push one over its limit while
    // the other still passes.
    s.facts.deducteeTotal = Currency::fromUnits(3000);
    s.facts.allocatable = Currency::fromUnits(5000);
    // The screen closes the corrected book entry from 2013-14.
    s.setEnabled(box::cmbRBookEntry, c.year < 2013);
    s.setText(box::cmbRBookEntry, QStringLiteral("N"));
    const bool is27Q = c.form == QLatin1String("27Q");
    if (c.adding) {
        // Adding fills the corrected boxes (the names with R) and leaves the submitted ones empty,
        // since an added row has no submitted values.
        s.setText(box::txtRPan, QStringLiteral("ABCPK1234L"));
        s.setText(box::cmbRCode, QStringLiteral("1"));
        s.setText(box::txtRCoName, QStringLiteral("Party"));
        s.setText(box::mskRPayDate, paid);
        s.setText(box::mskRDEDDate, paid);
        s.setText(box::txtRGross, QStringLiteral("10000"));
        s.setText(box::txtRTds, QStringLiteral("1000"));
        s.setText(box::txtRPaid, QStringLiteral("1000"));
        s.setText(box::txtRRate, QStringLiteral("10"));
        s.setText(box::cmbTdsCode1, QStringLiteral("94C"));
        if (is27Q) {
            s.setText(box::cmbrNatureOfRemit, QStringLiteral("DIVIDEND"));
            s.setText(box::cmbrCountryOfRemit, QStringLiteral("FRANCE"));
        }
    } else {
        s.ddSrNo = QStringLiteral("1");
        s.docNo = QStringLiteral("11");
        // Two sources for the row's earlier deposit of 1000: the balance step gives back
        // prevTaxDeposited, the deposit step gives back currentDeposit. They are kept equal here
        // so that the plain row passes both.
        s.prevTaxDeposited = Currency::fromUnits(1000);
        s.facts.currentDeposit = Currency::fromUnits(1000);
        // Modifying fills just the submitted boxes. An empty corrected box means "as submitted",
        // so a case that sets a corrected box is testing a typed correction.
        s.setText(box::txtPan, QStringLiteral("ABCPK1234L"));
        s.setText(box::mskPaidDate, paid);
        s.setText(box::txtGross, QStringLiteral("10000"));
        s.setText(box::txtTax, QStringLiteral("1000"));
        s.setText(box::txtPaid, QStringLiteral("1000"));
        s.setText(box::txtRate, QStringLiteral("10"));
        s.setText(box::cmbTdsCode0, QStringLiteral("94C"));
        if (is27Q) {
            s.setText(box::cmbNatureOfRemit, QStringLiteral("DIVIDEND"));
            s.setText(box::cmbCountryOfRemit, QStringLiteral("FRANCE"));
        }
    }
    // Last, so that a case can override whatever was set above, including today and the state of a
    // box.
    apply(s, c.set);
    return s;
}

Case modify(const char *form, const QVariantMap &set = {}, int year = 2023, int quarter = 2)
{
    // Not adding, so snapshotOf() fills the submitted boxes and the case's values are the
    // corrections typed over them.
    return Case { QLatin1String(form), year, quarter, false, set };
}

Case add(const char *form, const QVariantMap &set = {}, int year = 2023, int quarter = 2)
{
    // Adding, so the row stands in the corrected boxes, and a case takes a value away by setting
    // its box to an empty text.
    return Case { QLatin1String(form), year, quarter, true, set };
}

// Rows of a statement of 2009-10 (the older check), of the third quarter unless said.
Case older(const char *form, const QVariantMap &set = {}, int quarter = 3)
{
    // 2009 is the last starting year the older check covers. Its third quarter runs from 1 October
    // to 31 December, which puts today on 15 January and the payment on 11 October.
    return modify(form, set, 2009, quarter);
}

Case olderAdd(const char *form, const QVariantMap &set = {})
{
    return add(form, set, 2009, 3);
}

// Step is deduced from the enumerator passed in, so the same helper builds the expectation of
// either check. Title and focus default to empty, which is compared too: a refusal that
// unexpectedly names a box fails the test.
template<typename Step>
ExpectOf<Step> refused(Step step, const QString &text, MsgIcon icon, const char *title = "", const QString &focus = {})
{
    return ExpectOf<Step> { step, text, icon, QLatin1String(title), focus };
}

// Missing compulsory boxes share one wording, icon and title; just the caption and the box differ.
// The caption is compared letter by letter with the message of the check, so the two have to
// change together.
template<typename Step> ExpectOf<Step> blankBox(Step step, const QString &caption, const QString &name)
{
    return ExpectOf<Step> { step, caption + QLatin1String(" Can not Be Empty"), platform::ui::Exclamation,
                            QStringLiteral("zEza"), name };
}

const Expect passes;
const OlderExpect olderPasses;

// The check a statement's screen runs from `from` on: the older one for statements up to 2009-10.
template<typename Step> StepResult<Step> runCheck(const DeducteeSnapshot &s, Step from)
{
    // Chosen at compile time, as each check takes its own step type and the branch not taken would
    // not compile.
    if constexpr (std::is_same_v<Step, OlderCheckStep>)
        return checkOlderDeductee(s, from);
    else
        return checkDeductee(s, from);
}

// A box's text as a record's value: typed by the field where it reads back as the same text (as a workbook
// row of numbers and dates gives it), else the text itself; Null for an empty box.
QVariant recordValue(fields::Type type, const QString &text)
{
    // A null value, not an empty text: the record then says that nothing was given for the field,
    // as an untouched box does.
    if (text.isEmpty())
        return QVariant();
    QVariant typed;
    switch (type) {
    case fields::Type::Currency: {
        bool ok = false;
        // The parse status decides whether the amount is used. A text too long for an amount stays
        // text, so the check sees what was typed and can refuse it.
        const Currency amount = Currency::parse(text, &ok);
        if (ok)
            typed = QVariant::fromValue(amount);
        break;
    }
    case fields::Type::Date:
        typed = platform::parseDayFirst(text);
        break;
    case fields::Type::Rate:
        typed = text.toDouble();
        break;
    case fields::Type::Integer:
        typed = text.toLongLong();
        break;
    case fields::Type::Text:
        break;
    }
    // The typed value is used when showing it gives back exactly what was typed. An impossible day
    // such as 31/09 does not survive that round trip and goes in as text, so the record reaches
    // the same refusal as the box.
    return typed.isValid() && displayText(typed) == text ? typed : QVariant(text);
}

// The same row given as a correction record (its keys from the field registry, the nature and the country as
// codes with their wordings shown beside them) checks as it does from the boxes.
template<typename Step = CheckStep>
void verifySameFromRecord(const DeducteeSnapshot &form, Step from = Step::AmountAgainstTotal)
{
    // Rebuilds the snapshot by the other road: the boxes go into a record, snapshotFromRecord()
    // makes a snapshot of it, and both snapshots run through the same check. Outcome, step,
    // message, notices and rewritten boxes must agree.
    CorrectionRecord record(fields::Table::Deductee);
    // Carries what a record has no place for: the challan panel's figures and the wordings of
    // nature and country, whose codes alone stand in the record.
    ShownFacts shown;
    shown.deposited = form.text(box::txtTotAmt);
    shown.usedByDeductees = form.text(box::txtTotDed);
    shown.allocatable = form.text(box::txtAllocateAmt);
    shown.balance = form.text(box::txtBal);
    shown.submittedNature = form.text(box::cmbNatureOfRemit);
    shown.correctedNature = form.text(box::cmbrNatureOfRemit);
    shown.submittedCountry = form.text(box::cmbCountryOfRemit);
    shown.correctedCountry = form.text(box::cmbrCountryOfRemit);
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, form.kind)) {
        const QLatin1StringView key(field->key);
        const bool coded = key == QLatin1String("NatureOfRemit") || key == QLatin1String("CountryOfRemit");
        const auto value = [&](const char *name) {
            const QString text = form.text(QLatin1String(name));
            // Any wording that is not empty gets the same code, because the wording itself is
            // handed over in `shown`. An empty wording must give an empty code, or the steps that
            // ask for a nature or a country would not refuse.
            return coded && !text.isEmpty() ? QVariant(QStringLiteral("016")) : recordValue(field->type, text);
        };
        // An added row gets no submitted side, as it has none on the screen either.
        if (field->submittedControl && !form.adding)
            record.setSubmitted(key, value(field->submittedControl));
        if (field->correctedControl)
            record.setCorrected(key, value(field->correctedControl));
    }
    // The total in txtTot counts as corrected when one of its parts is: tax, surcharge or cess.
    // With all three empty on a modified row, this step puts no corrected total into the record.
    const bool taxCorrected = !form.text(box::txtRTds).isEmpty()
        || !form.text(QStringLiteral("txtRSurcharge")).isEmpty() || !form.text(QStringLiteral("txtREduCess")).isEmpty();
    if (form.adding || taxCorrected)
        record.setCorrected(QLatin1StringView("TdsAmt"), recordValue(fields::Type::Currency, form.text(box::txtTot)));
    const DeducteeCheckInput input { form.kind,   form.adding, form.prevTaxDeposited, form.period, form.challanSection,
                                     form.ddSrNo, form.docNo };
    // The record and the input carry no dates, so the year, the quarter and today reach
    // snapshotFromRecord() through these globals and the clock. They must be set before the call.
    // The three globals keep their values afterwards; just the clock is reset.
    gFinYearStart = form.finYearStart;
    gQuarterStart = form.quarterStart;
    gQuarterEnd = form.quarterEnd;
    platform::clock::setNow(QDateTime(form.today, QTime(12, 0)));
    DeducteeSnapshot fromRecord = snapshotFromRecord(record, input, shown);
    platform::clock::reset();
    // Both snapshots get the same facts, so a difference in the results can only come from the way
    // the row was handed over, not from the database.
    fromRecord.facts = form.facts;

    const StepResult<Step> expected = runCheck(form, from);
    const StepResult<Step> r = runCheck(fromRecord, from);
    // A failed comparison in this helper returns from the helper alone. The calling test goes on,
    // but Qt Test has already marked it as failed.
    QCOMPARE(int(r.outcome), int(expected.outcome));
    QCOMPARE(int(r.step), int(expected.step));
    QCOMPARE(r.message, expected.message);
    QCOMPARE(r.notices, expected.notices);
    QCOMPARE(r.rewritten, expected.rewritten);
    // A record has no screen to close a box: the focus follows the box's own state.
    if (form.enabled(box::cmbrNatureOfRemit))
        QCOMPARE(r.focus, expected.focus);
}

} // namespace

// Works on snapshots in memory, without widgets or a database: the cases build a row with
// snapshotOf() and hand it to checkDeductee(), and the facts the screen would read are set by
// hand.
class TestDeducteeCheck : public QObject
{
    Q_OBJECT

    static void row(const char *name, const Case &c, const Expect &e) { QTest::newRow(name) << c << e; }

private slots:
    // Drops message boxes still expected by a test that ended early, so that they cannot be met by
    // the next one.
    void init() { test::clearExpectedBoxes(); }

    // The check stops at its first refusal, so a case that aims at one step has to pass the steps
    // before it. That is why many cases set more values than their name speaks of.
    void steps_data()
    {
        using namespace platform::ui;
        using S = CheckStep;
        QTest::addColumn<Case>("c");
        QTest::addColumn<Expect>("expect");

        // Shows that the unchanged row passes on all four forms, modified and added. Without this
        // a refusal below might come from the base row and not from the value the case sets.
        for (const char *form : { "24Q", "26Q", "27Q", "27EQ" }) {
            row(qPrintable(QStringLiteral("modify %1 passes").arg(QLatin1String(form))), modify(form), passes);
            row(qPrintable(QStringLiteral("add %1 passes").arg(QLatin1String(form))), add(form), passes);
        }
        row("older year passes", modify("26Q", {}, 2012), passes);
        // The limit counts whole digits: twelve of them pass and the .99 does not matter.
        row("purchase of twelve whole digits passes", modify("27EQ", { { "txtRPurchase", "123456789012.99" } }),
            passes);

        // Amounts, PAN, dates and reasons
        row("submitted amount below the total", modify("26Q", { { "txtTot", "20000" }, { "txtPaid", "20000" } }),
            refused(S::AmountAgainstTotal, "Invalid Tds Amt", Exclamation, "", box::txtRTds));
        // The corrected amount of 500 lies below the total of 1000. The focus tells the two
        // wordings apart: a corrected amount sends the user to its own box, a submitted one, which
        // cannot be retyped, to the tax.
        row("corrected amount below the total", modify("26Q", { { "txtRGross", "500" } }),
            refused(S::AmountAgainstTotal, "Invalid Amount Paid/Credited", Exclamation, "", box::txtRGross));
        row("purchase of thirteen digits", modify("27EQ", { { "txtRPurchase", "1234567890123" } }),
            refused(S::PurchaseValue, "Invalid Purchase Amount", Critical, "", box::txtRPurchase));
        // Twenty digits do not fit a 64-bit amount. The refusal must be the same as for thirteen
        // digits, not a conversion error or an amount that wrapped around.
        row("purchase too long for an amount", modify("27EQ", { { "txtRPurchase", "99999999999999999999" } }),
            refused(S::PurchaseValue, "Invalid Purchase Amount", Critical, "", box::txtRPurchase));
        // 100 itself is refused, so the upper bound is exclusive.
        row("rate of 100", modify("26Q", { { "txtRRate", "100" } }),
            refused(S::RateBelow100, "Rate should be less than 100", NoIcon, "", box::txtRRate));
        // The base PAN has P as its fourth letter; changing just that letter to D is enough to be
        // refused.
        row("PAN of a wrong fourth letter", modify("26Q", { { "txtRPan", "ABCDK1234L" } }),
            refused(S::PanStructure, "Invalid PAN", Exclamation, "", box::txtRPan));
        // No reference number is typed either, yet the refusal is about the submitted C. This
        // fixes the order: the test of the submitted remark comes before the one that asks for a
        // reference.
        row("placeholder on a row submitted with C", modify("26Q", { { "txtRPan", "PANNOTAVBL" }, { "cmbSpl", "C" } }),
            refused(S::PlaceholderWithSubmittedC, "Invalid PAN", Exclamation, "", box::txtRPan));
        row("PAN reference of five", modify("26Q", { { "txtRPanRef", "ABC12" } }),
            refused(S::PanRefLength, "Pan. Ref. No. should be 10 Letters", Exclamation, "", box::txtRPanRef));
        row("26Q placeholder without reference", modify("26Q", { { "txtRPan", "PANAPPLIED" } }),
            refused(S::PanRefRequired, "Pan. Ref. No. should not be empty", Exclamation, "", box::txtRPanRef));
        row("payment after the quarter", modify("26Q", { { "mskRPayDate", "01/10/2023" } }),
            refused(S::PaymentDate, "Invalid Date", Exclamation, "", box::mskRPayDate));
        row("deduction before the quarter", modify("26Q", { { "mskRDEDDate", "30/06/2023" } }),
            refused(S::DeductionDate, "Invalid Date", Exclamation, "", box::mskRDEDDate));
        // A start in 2012 leaves the box open, so empty is refused. The case after next has the
        // same empty box in a year where it is closed, and passes, because a closed box is not
        // asked for.
        row("book entry open and empty", modify("26Q", { { "cmbRBookEntry", "" } }, 2012),
            blankBox(S::BookEntry, "Book Entry", box::cmbRBookEntry));
        row("book entry closed and empty", modify("26Q", { { "cmbRBookEntry", "" } }), passes);
        row("added row without a name", add("26Q", { { "txtRCoName", "" } }),
            blankBox(S::CompulsoryFields, "Name of the Dedctee", box::txtRCoName));
        row("added row without a deductee code", add("26Q", { { "cmbRCode", "" } }),
            blankBox(S::CompulsoryFields, "Deductee Code", box::cmbRCode));
        // The deductee code is asked of an added row on 26Q but not on 24Q, so the same empty box
        // passes here.
        row("24Q added row needs no deductee code", add("24Q", { { "cmbRCode", "" } }), passes);
        // A row found among the added ones is held to the rules of an added row even while
        // modifying. The corrected boxes are empty here, and the PAN is the first one missed.
        row("correction of an added row without a PAN", modify("26Q", { { "addedRowFound", true } }),
            blankBox(S::CompulsoryFields, "PAN", box::txtRPan));
        row("added row without a date of deduction", add("26Q", { { "mskRDEDDate", "" } }),
            blankBox(S::DeductionDateRequired, "Date of Deduction", box::mskRDEDDate));
        // On 24Q the box txtRRate holds the employee serial number instead of a rate, so the same
        // empty box is refused under another caption.
        row("24Q added row without an employee serial", add("24Q", { { "txtRRate", "" } }),
            blankBox(S::RateRequired, "Employee Serial No.", box::txtRRate));
        row("added row without a rate", add("26Q", { { "txtRRate", "" } }),
            blankBox(S::RateRequired, "Rate of Tds", box::txtRRate));
        // One above the cap of 999999999.
        row("24Q amount above the cap", add("24Q", { { "txtRGross", "1000000000" } }),
            refused(S::AmountCap24Q, "Amount Paid/ Credited value should be less then or equal to 999999999 ",
                    Exclamation, "zEza"));
        // The amount of 500 is below the total of 1000, as in the 26Q case near the top, but 24Q
        // has its own step for it, with another wording and no focus.
        row("24Q amount below the total", add("24Q", { { "txtRGross", "500" } }),
            refused(S::AmountAgainstTotal24Q,
                    "Total Tax deducted amount should be less than or equal to value of Amount paid/ credited",
                    Critical));
        row("24Q amount as submitted passes", modify("24Q", { { "txtRGross", "" } }), passes);
        // 4000.01 used by the others plus this row's 1000 makes 5000.01 against a deposit of 5000.
        // The next case, 4000 plus 1000, meets the deposit exactly and passes.
        row("added deposit above the challan", add("26Q", { { "txtTotDed", "4000.01" } }),
            refused(S::DepositWithinChallan, "Total Tax Deposited should not be more than the Challan Amount.",
                    Critical, "", box::txtRPaid));
        row("added deposit up to the challan passes", add("26Q", { { "txtTotDed", "4000" } }), passes);
        // When modifying, the row's stored 1000 comes off first: 5000.01 - 1000 + 1000 is still
        // 0.01 above the 5000 deposited.
        row("corrected deposit above the challan",
            modify("26Q", { { "txtTotDed", "5000.01" }, { "txtRPaid", "1000" } }),
            refused(S::DepositWithinChallan, "Total Tax Deposited should not be more than the Challan Amount.",
                    Critical, "", box::txtRPaid));
        row("nil rate on 94C", modify("26Q", { { "cmbRSpl", "B" } }),
            refused(S::NilRate, "Nil rate is not applicable for 94C", NoIcon));
        // The total deducted is still 1000, so a corrected deposit of 900 no longer matches it.
        row("deposit apart from the tax deducted", modify("26Q", { { "txtRPaid", "900" } }),
            refused(S::DepositMatchesDeducted, "Total tax deposited is not matching with Total tax deducted.",
                    Information, "Amendara", box::txtRPaid));
        // On section 94C remark T is allowed, so the refusal is left to the tax: 5 where it must
        // be zero.
        row("reason T with tax", modify("26Q", { { "cmbRSpl", "T" }, { "cmbTdsCode_1", "94C" }, { "txtRTds", "5" } }),
            refused(S::ReasonT, "Tds Amount must be zero.", Information));
        row("reason T on another section", modify("26Q", { { "cmbSpl", "T" }, { "cmbTdsCode_0", "194" } }),
            refused(S::ReasonT, "Tdscode must be 94C.", Information));
        // In the older year the challan's section decides. The row's own section box still says
        // 94C, yet the case is refused for the challan's 94A.
        row("reason T on another challan, older year",
            modify("26Q", { { "cmbSpl", "T" }, { "challanSection", "94A" } }, 2012),
            refused(S::ReasonT, "Tdscode must be 94C.", Information));
        row("reason C without tax", modify("26Q", { { "cmbSpl", "C" }, { "txtTax", "0" } }),
            refused(S::ReasonC, "Tds Amount must be greater than zero.", Information));
        // Compare the case of " a" further down: the capital letter is caught by this step, the
        // small one with a blank before it by CompulsoryCodes.
        row("reason A without certificate", modify("26Q", { { "cmbRSpl", "A" } }),
            refused(S::CertificateNo, "[Certificate No.by AO] is compulsory if [Reason for Non. Ded.] is 'A'.",
                    Information));
        // The certificate number is well formed here; it is refused because S is not a remark that
        // goes with a certificate.
        row("certificate with reason S", modify("26Q", { { "cmbRSpl", "S" }, { "txtRCertNo", "G123456789" } }),
            refused(S::CertificateNo,
                    "if [Reason for Non. Ded.] is 'A' / 'B' then [Certificate No.by AO] is mandatory. ", Information,
                    "Amendara"));
        row("reason A with nine characters", modify("26Q", { { "cmbRSpl", "A" }, { "txtRCertNo", "G12345678" } }),
            refused(S::CertificateNo, "Certificate No.by AO cannot be less then 10 digits.", Information, "Amendara"));
        row("certificate on an unlisted section",
            modify("26Q", { { "cmbRSpl", "A" }, { "txtRCertNo", "G123456789" }, { "cmbTdsCode_1", "4NF" } }),
            refused(S::CertificateNo, "[Certificate No.by AO] is not allowed for this section code", Information,
                    "Amendara"));
        // The challan's section is set to 194 because remark B on the default 94C would be refused
        // by the nil rate step before the certificate is looked at.
        const QVariantMap reasonB { { "cmbRSpl", "B" }, { "txtRCertNo", "G123456789" }, { "challanSection", "194" } };
        row("26Q reason B certificate in 2014", modify("26Q", reasonB, 2014),
            refused(S::CertificateNo, "if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. ",
                    Information, "Amendara"));
        // Together with the next case this pins the quarter in which 26Q begins to take a
        // certificate with remark B: the second quarter of 2015 is refused, the third passes, with
        // the same row.
        row("26Q reason B certificate in 2015 Q2", modify("26Q", reasonB, 2015, 2),
            refused(S::CertificateNo, "if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. ",
                    Information, "Amendara"));
        row("26Q reason B certificate from 2015 Q3 passes", modify("26Q", reasonB, 2015, 3), passes);
        // Copies of the accepted row with just the certificate number changed, so that its length
        // and its first letter are tested one at a time.
        QVariantMap shortCertificate = reasonB;
        shortCertificate.insert(QStringLiteral("txtRCertNo"), QStringLiteral("G12345"));
        row("26Q reason B certificate of six", modify("26Q", shortCertificate),
            refused(S::CertificateNo, "Certificate No. should be 10 characters", Information, "Amendara"));
        QVariantMap otherLetter = reasonB;
        otherLetter.insert(QStringLiteral("txtRCertNo"), QStringLiteral("X123456789"));
        row("26Q reason B certificate of another letter", modify("26Q", otherLetter),
            refused(S::CertificateNo, "Certificate number should begin with G or H followed by 9 digits", Information,
                    "Amendara"));
        // 10% of 10000 is 1000, and a tenth less is 900, so 899 falls short. The deposit is set to
        // 899 too, or it would no longer match the tax.
        row("tax below the variance", modify("26Q", { { "txtTot", "899" }, { "txtPaid", "899" } }),
            refused(S::TaxVariance, "Invalid tax deducted Amt. Variance in TDS Amt.", NoIcon));

        // PAN status, challan balance and section rules
        row("balance below zero",
            modify("26Q", { { "prevTax", "999.99" }, { "deducteeTotal", "5000" }, { "txtRPaid", "1000" } }),
            refused(S::ChallanBalance, "Increase in [Total Tax Deposited] is greater then [TIN Pending Balance] ",
                    Critical, "Amendara"));
        // The balance is the allocatable amount less the deductees' total, plus the row's earlier
        // deposit, less its new one: 5000 - 5000 + 1000 - 1000 = 0, which passes. With 999.99
        // given back in the case above it is -0.01.
        row("balance of zero passes",
            modify("26Q", { { "prevTax", "1000" }, { "deducteeTotal", "5000" }, { "txtRPaid", "1000" } }), passes);
        // A reference of ten characters is given so that the steps on the reference pass and the
        // missing remark C is what remains.
        row("placeholder without reason C",
            modify("26Q", { { "txtRPan", "PANAPPLIED" }, { "txtRPanRef", "ABCDE12345" } }),
            refused(S::PlaceholderWithoutC,
                    "If [Reason for Non. Ded.] is other than C.\r\n'PANAPPLIED/PANNOTAVBL/PANINVALID' in [PAN of "
                    "Deductee] field is not allowed.",
                    Critical));
        // Section 4LC as submitted lifts the demand for remark C on 27Q. There is no reference
        // number either, which this form does not ask for.
        row("placeholder on submitted 4LC passes",
            modify("27Q", { { "txtRPan", "PANAPPLIED" }, { "cmbTdsCode_0", "4LC" } }), passes);
        // Total and deposit go to zero along with the amount; with the total left at 1000 the
        // comparison of amount and total would refuse first.
        row("zero amount", modify("26Q", { { "txtRGross", "0.00" }, { "txtTot", "0" }, { "txtPaid", "0" } }),
            refused(S::ZeroAmount, "Zero is not allowed in [Amount Paid/Credited].", Critical));
        row("reason S on another section", modify("26Q", { { "cmbRSpl", "S" }, { "cmbTdsCode_1", "94C" } }),
            refused(S::ReasonS, "Tdscode must be 94J.", Exclamation, "zEza"));
        row("reason S on another challan, older 27Q", modify("27Q", { { "cmbSpl", "S" } }, 2012),
            refused(S::ReasonS, "Tdscode must be 195.", Exclamation, "zEza"));
        // Remark S with a corrected tax of 0 leaves no place for a date of deduction. In the next
        // case the tax box is left empty, so the submitted 1000 stands and the same date passes.
        row("reason S without tax, with a date of deduction",
            modify(
                "26Q",
                { { "cmbSpl", "S" }, { "cmbTdsCode_1", "94J" }, { "txtRTds", "0" }, { "mskRDEDDate", "10/07/2023" } }),
            refused(S::ReasonS, "Date of Decuction must be blank.", Exclamation, "zEza"));
        row("reason S with the tax as submitted passes",
            modify("26Q", { { "cmbSpl", "S" }, { "cmbTdsCode_1", "94J" }, { "mskRDEDDate", "10/07/2023" } }), passes);
        // The remark is tied to its section in 2021; the next case has the same row in 2019 and
        // passes, as the rule does not reach back that far.
        row("remark D off 94A", modify("26Q", { { "cmbRSpl", "D" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be 94A", Exclamation, "zEza"));
        row("remark D before 2020 passes", modify("26Q", { { "cmbRSpl", "D" } }, 2019), passes);
        row("26Q remark O on BA3",
            modify("26Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_1", "BA3" }, { "cmbTdsCode_0", "BA3" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be BA1 Or BA2", Exclamation, "zEza"));
        // The same row as on 26Q, where BA3 is refused for remark O; 27Q takes BA3 beside BA1 and
        // BA2.
        row("27Q remark O on BA3 passes",
            modify("27Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_1", "BA3" }, { "cmbTdsCode_0", "BA3" } }, 2021), passes);
        row("27Q remark O on 195", modify("27Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_0", "195" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be BA1 or BA2 or BA3", Exclamation, "zEza"));
        // The rate goes with the amount so that the tax stays at 1000: 0.02% of 5000000. Otherwise
        // the variance step would refuse. The amount lies between twenty lakh (2000000) and a
        // crore (10000000), and the box for that band is empty.
        row("4NF between twenty lakh and a crore",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "5000000" }, { "txtRRate", "0.02" } }),
            refused(S::Section4NFBelow1Crore, "Check the value for 20> and <1cr", Exclamation, "zEza",
                    box::txtLess1CroreR));
        // 0.005% of 20000000 is again 1000. Above a crore the other box is asked for.
        row("4NF above a crore",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "20000000" }, { "txtRRate", "0.005" } }),
            refused(S::Section4NFAbove1Crore, "Check the value for >1cr", Exclamation, "zEza", box::txtMore1CroreR));
        // Exactly a crore belongs to neither band, so no box is asked for; 0.01% of 10000000 keeps
        // the tax at 1000.
        row("4NF of exactly a crore passes",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "10000000" }, { "txtRRate", "0.01" } }), passes);

        // Remittance, nil challan, payment date, Form 26A and collection rules
        row("4LC for a firm", modify("27Q", { { "cmbTdsCode_1", "4LC" }, { "category", "A" } }),
            refused(S::Section4LC, "4LC is applicable for Company  and Branch of company", Exclamation, "zEza"));
        // Category K passes and A is refused. With no category known, as in the next case, the
        // rule does not refuse either.
        row("4LC for a company passes", modify("27Q", { { "cmbTdsCode_1", "4LC" }, { "category", "K" } }), passes);
        row("4LC with no category passes", modify("27Q", { { "cmbTdsCode_1", "4LC" } }), passes);
        const QString natureList = QStringLiteral(
            "Nature of remittance has to be changed as per the new list provided by NSDL. Click on Help to view the "
            "list of corrected [Nature of Remittances].");
        row("submitted nature off the list", modify("27Q", { { "submittedNatureListed", false } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza", box::cmbrNatureOfRemit));
        // A closed box cannot take the focus, so none is expected. For the same reason
        // verifySameFromRecord() leaves the focus uncompared when this box is closed.
        row("submitted nature off the list, nature box closed",
            modify("27Q", { { "submittedNatureListed", false }, { "!cmbrNatureOfRemit", true } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza"));
        // Needs both keys: the typed nature and the fact that it is not on the list. The submitted
        // nature remains a listed one.
        row("corrected nature off the list",
            modify("27Q", { { "cmbrNatureOfRemit", "ROYALTY" }, { "correctedNatureListed", false } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza", box::cmbrNatureOfRemit));
        row("added 27Q without a nature", add("27Q", { { "cmbrNatureOfRemit", "" } }),
            refused(S::NatureNotBlank, "Nature of remittance cannot be blank.", Critical, "Amendara"));
        row("27Q without any nature", modify("27Q", { { "cmbNatureOfRemit", "" } }),
            refused(S::NatureNotBlank, "Nature of remittance cannot be blank.", Critical, "Amendara"));
        row("added row without a section", add("26Q", { { "cmbTdsCode_1", "" } }),
            blankBox(S::CompulsoryCodes, "Section Code", box::cmbTdsCode1));
        // The blank and the small letter slip past the certificate step, which refuses the plain
        // "A". This later step still reads the remark as A and asks for the number.
        row("reason a without certificate", modify("26Q", { { "cmbRSpl", " a" } }),
            blankBox(S::CompulsoryCodes, "Certificate No.", box::txtRCertNo));
        row("added 27Q without a country", add("27Q", { { "cmbrCountryOfRemit", "" } }),
            blankBox(S::CompulsoryCodes, "Country of residence of deductee", box::cmbrCountryOfRemit));
        // NONE is a remark that was given but is not valid; the next case has none at all. The two
        // get different wordings from the same step.
        row("nil challan, remark NONE", modify("26Q", { { "nilChallan", true }, { "cmbRSpl", "NONE" } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction should be valid",
                    Exclamation, "zEza"));
        row("nil challan, no remark", modify("26Q", { { "nilChallan", true } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction is mandatory", Exclamation,
                    "zEza"));
        row("remark C with a real PAN", modify("24Q", { { "cmbRSpl", "C" } }),
            refused(S::ReasonCNeedsPlaceholder, "Flag is C applicable to invalid PAN only.", Critical, "Amendara"));
        // In the first quarter the base row is paid on 11 April, before the section's first day of
        // 1 June. The next case moves the corrected payment to exactly that day and passes.
        row("2AA paid before June 2015", modify("26Q", { { "cmbTdsCode_1", "2AA" } }, 2015, 1),
            refused(S::Section2AA,
                    "Section Code 2AA is applicable where the date of payment to deductee is on or after 01/06/2015.",
                    Critical, "Amendara"));
        row("2AA paid on 1 June 2015 passes",
            modify("26Q", { { "cmbTdsCode_1", "2AA" }, { "mskRPayDate", "01/06/2015" } }, 2015, 1), passes);
        row("24Q 2AA is not tested", modify("24Q", { { "cmbTdsCode_1", "2AA" } }, 2015, 1), passes);
        row("LBC paid before June 2016", modify("27Q", { { "cmbTdsCode_1", "LBC" } }, 2016, 1),
            refused(S::SectionLBC,
                    "Section Code LBC is applicable where the date of payment to deductee is on or after 01/06/2016.",
                    Critical, "Amendara"));
        row("27EQ M paid before June 2016", modify("27EQ", { { "cmbTdsCode_1", "M" } }, 2016, 1),
            refused(S::SectionLMN,
                    "Section Code L / M / N is applicable where the date of payment to deductee is on or after "
                    "01/06/2016.",
                    Critical, "Amendara"));
        // The same section on 27Q is refused just above; on 27EQ the rule looks at other codes, so
        // LBC passes with the same early payment.
        row("27EQ LBC is not tested", modify("27EQ", { { "cmbTdsCode_1", "LBC" } }, 2016, 1), passes);
        row("27Q e-mail without a dot", modify("27Q", { { "txtREmailId", "a@b" } }),
            refused(S::Email27Q, "Invalid  eMail ID", Critical));
        // A text of blanks counts as no address and is not tested for its form.
        row("27Q e-mail of blanks passes", modify("27Q", { { "txtREmailId", "   " } }), passes);
        // The locked values are the PAN and a total of 1000. Here just the PAN is changed.
        row("26A row with another PAN",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "ABCPK9999L" } }),
            refused(S::Form26ALock,
                    "Update in 'PAN of Employee/Deductee/Party' is not allowed as 26A has been submitted for this PAN",
                    Information, "Amendara"));
        // The PAN is the locked one, but the total is 900 instead of 1000. The deposit goes down
        // with it so that tax and deposit still match and the lock is reached.
        row("26A row with another total",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtTot", "900" }, { "txtPaid", "900" } }),
            refused(S::Form26ALock,
                    "Update in 'Total Income Tax Deducted at Source' is not allowed as 26A has been submitted for "
                    "this PAN",
                    Information, "Amendara"));
        // The typed PAN is turned into capitals before it is compared with the locked one.
        row("26A row with the same PAN in small letters passes",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "abcpk1234l" } }), passes);
        row("27Q 26A row is not tested",
            modify("27Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "ABCPK9999L" } }), passes);
        // The submitted payment is the last day before the section applies. No corrected date is
        // typed, so the submitted one is judged.
        row("4IC paid before April 2017",
            modify("26Q", { { "mskPaidDate", "31/03/2017" }, { "cmbTdsCode_1", "4IC" } }, 2017, 1),
            refused(S::Form26QFrom2017,
                    "Section Code 4IC is applicable where the date of payment to deductee is on or after 01/04/2017.",
                    Critical, "Amendara"));
        row("94D remark B paid before April 2017",
            modify("26Q",
                   { { "mskPaidDate", "31/03/2017" },
                     { "cmbTdsCode_1", "94D" },
                     { "cmbRSpl", "B" },
                     { "challanSection", "94D" } },
                   2017, 1),
            refused(S::Form26QFrom2017,
                    "Remark 'B' is applicable where the date of payment to deductee is on or after 01/04/2017.",
                    Critical, "Amendara"));
        // The next cases build on one map: first neither number nor date, then the number alone,
        // then both. Each gets one step further, so the order of the inserts matters.
        const QVariantMap collection { { "cmbTdsCode_1", "6CQ" }, { "txtRLiableToTDS", "Y" } };
        row("6CQ liable without a challan", modify("27EQ", collection, 2021),
            refused(S::CollectionChallan, "Please Enter challan No", Exclamation, "", box::txtRCHLNSrNo));
        QVariantMap withSerial = collection;
        withSerial.insert(QStringLiteral("txtRCHLNSrNo"), QStringLiteral("3"));
        row("6CQ liable without a challan date", modify("27EQ", withSerial, 2021),
            refused(S::CollectionChallan, "Invalid Date", Exclamation, "", box::MskdtRChallanPymtDate));
        withSerial.insert(QStringLiteral("MskdtRChallanPymtDate"), QStringLiteral("05/07/2021"));
        row("6CQ liable with challan and date passes", modify("27EQ", withSerial, 2021), passes);
        // The flag counts as set by a capital Y. With a small one the challan details are not
        // asked for.
        row("6CQ liable in small letters passes",
            modify("27EQ", { { "cmbTdsCode_1", "6CQ" }, { "txtRLiableToTDS", "y" } }, 2021), passes);
    }
    // The record comparison runs first, so each case of steps_data() is also tested as a workbook
    // row would be. A refusal must carry no notices.
    void steps()
    {
        QFETCH(Case, c);
        QFETCH(Expect, expect);
        verifySameFromRecord(snapshotOf(c));
        const CheckResult r = checkDeductee(snapshotOf(c));
        QCOMPARE(int(r.step), int(expect.step));
        if (expect.step == CheckStep::Passed) {
            QCOMPARE(r.outcome, CheckResult::Passed);
            QVERIFY(!r.message);
            return;
        }
        QCOMPARE(r.outcome, CheckResult::Refused);
        QVERIFY(r.message);
        QCOMPARE(r.message->text, expect.text);
        QCOMPARE(int(r.message->icon), int(expect.icon));
        QCOMPARE(r.message->title, expect.title);
        QCOMPARE(r.focus, expect.focus);
        QVERIFY(r.notices.isEmpty());
    }

    // A question stops the steps; Yes goes on from the step after it. (The driver test answers No.)
    void questions_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("question"); // empty: nothing asked
        QTest::addColumn<int>("step");
        const QString lowRate = QStringLiteral("Flag is C and rate is less than 20%. Do you want to continue?");
        const QString lowCollection = QStringLiteral(
            "This transactions has [Reason for Non.] as 'C' and [Rate] is less than 5%. Do you want to continue?");
        // The step is kept as a number because the test also needs the one after it: the check
        // resumes at step + 1.
        const int asked = int(CheckStep::ReasonCLowRate);
        // Total and deposit are set to 19.99% of 10000, which is 1999, so the variance step has
        // nothing to refuse. At 20% the same pattern gives 2000, and the question is no longer
        // asked.
        QTest::newRow("26Q C at 19.99") << modify(
            "26Q", { { "cmbSpl", "C" }, { "txtRRate", "19.99" }, { "txtTot", "1999" }, { "txtPaid", "1999" } })
                                        << lowRate << asked;
        QTest::newRow("26Q C at 20") << modify(
            "26Q", { { "cmbSpl", "C" }, { "txtRRate", "20" }, { "txtTot", "2000" }, { "txtPaid", "2000" } })
                                     << QString() << asked;
        QTest::newRow("27Q C at 10") << modify("27Q", { { "cmbSpl", "C" } }) << lowRate << asked;
        QTest::newRow("24Q never asks") << modify("24Q", { { "cmbSpl", "C" } }) << QString() << asked;
        // Unknown PAN as submitted, with the two flags that the non-resident step demands for such
        // a PAN (Y and N), so that the row gets as far as the question about the rate.
        const QVariantMap unknownPan {
            { "txtPan", "PANNOTAVBL" }, { "cmbSpl", "C" }, { "cmbRTCS_NRI", "Y" }, { "cmbRTCS_NRI_PE", "N" }
        };
        QVariantMap rate1 = unknownPan;
        rate1.insert(QStringLiteral("txtRRate"), QStringLiteral("1"));
        QVariantMap rate5 = unknownPan;
        rate5.insert(QStringLiteral("txtRRate"), QStringLiteral("5"));
        QTest::newRow("27EQ C at 1 on an unknown PAN")
            << modify("27EQ", rate1) << lowCollection << int(CheckStep::CollectionLowRate);
        // 5% itself does not ask; the bound is "less than". The next case has the rate of 1 in an
        // earlier year, where the question does not exist.
        QTest::newRow("27EQ C at 5") << modify("27EQ", rate5) << QString() << int(CheckStep::CollectionLowRate);
        QTest::newRow("27EQ before 2017 never asks")
            << modify("27EQ", rate1, 2016) << QString() << int(CheckStep::CollectionLowRate);
    }
    void questions()
    {
        QFETCH(Case, c);
        QFETCH(QString, question);
        QFETCH(int, step);
        const DeducteeSnapshot snapshot = snapshotOf(c);
        verifySameFromRecord(snapshot);
        // Compares box and record once more from the step after the question, as after a Yes.
        // Otherwise the steps behind the question would go uncompared for these rows.
        verifySameFromRecord(snapshot, CheckStep(step + 1));
        CheckResult r = checkDeductee(snapshot);
        if (question.isEmpty()) {
            QCOMPARE(r.outcome, CheckResult::Passed);
            return;
        }
        QCOMPARE(r.outcome, CheckResult::Question);
        QCOMPARE(int(r.step), step);
        QCOMPARE(r.message->text, question);
        QCOMPARE(r.message->icon, platform::ui::Question);
        QCOMPARE(r.message->buttons, platform::ui::YesNo);
        QVERIFY(r.message->title.isEmpty());
        // Resuming at the question's own step would ask it again without end, so the check has to
        // name the following step. Running on from there must pass.
        QCOMPARE(int(r.resumeAt), step + 1);
        r = checkDeductee(snapshot, r.resumeAt);
        QCOMPARE(r.outcome, CheckResult::Passed);
    }

    // The corrected dates against the statement's year and quarter (2023-24, Q2) and today's date.
    void dateBounds_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("deducted");
        QTest::addColumn<int>("step");
        // Two days for today: after the quarter, where the quarter's end is the limit for a
        // payment, and inside it, where today is the earlier limit.
        const QDate afterQuarter(2023, 10, 15);
        const QDate inQuarter(2023, 8, 20);
        const int pass = int(CheckStep::Passed);
        const int payment = int(CheckStep::PaymentDate);
        const int deduction = int(CheckStep::DeductionDate);
        QTest::newRow("paid on the quarter's end") << afterQuarter << "30/09/2023"
                                                   << "" << pass;
        QTest::newRow("paid after the quarter") << afterQuarter << "01/10/2023"
                                                << "" << payment;
        // A payment may lie before the quarter, as long as it falls in the financial year: 1 April
        // passes for the second quarter and 31 March does not.
        QTest::newRow("paid on the year's first day") << afterQuarter << "01/04/2023"
                                                      << "" << pass;
        QTest::newRow("paid before the year") << afterQuarter << "31/03/2023"
                                              << "" << payment;
        QTest::newRow("paid today") << inQuarter << "20/08/2023"
                                    << "" << pass;
        QTest::newRow("paid tomorrow, inside the quarter") << inQuarter << "21/08/2023"
                                                           << "" << payment;
        QTest::newRow("paid on no real day") << afterQuarter << "31/09/2023"
                                             << "" << payment;
        // A deduction is bounded differently: from the quarter's first day up to today, so 15
        // October passes although the quarter ended on 30 September. The day after today is
        // refused.
        QTest::newRow("deducted after the quarter, not after today") << afterQuarter << ""
                                                                     << "15/10/2023" << pass;
        QTest::newRow("deducted after today") << afterQuarter << ""
                                              << "16/10/2023" << deduction;
        // 1 July is the first day allowed. The case after it, 30 June, is in the year but before
        // the quarter, which a payment date would survive.
        QTest::newRow("deducted on the quarter's first day") << afterQuarter << ""
                                                             << "01/07/2023" << pass;
        QTest::newRow("deducted before the quarter") << afterQuarter << ""
                                                     << "30/06/2023" << deduction;
        QTest::newRow("deducted on no real day") << afterQuarter << ""
                                                 << "00/08/2023" << deduction;
    }
    void dateBounds()
    {
        QFETCH(QDate, today);
        QFETCH(QString, paid);
        QFETCH(QString, deducted);
        QFETCH(int, step);
        DeducteeSnapshot s = snapshotOf(modify("26Q", { { "mskRPayDate", paid }, { "mskRDEDDate", deducted } }));
        // Overrides the day snapshotOf() derived from the quarter's end. It must be set before the
        // record comparison, which copies it into the clock.
        s.today = today;
        verifySameFromRecord(s);
        const CheckResult r = checkDeductee(s);
        QCOMPARE(int(r.step), step);
        if (step != int(CheckStep::Passed))
            QCOMPARE(r.message->text, QStringLiteral("Invalid Date"));
    }

    // Form 24Q, remark C: the total tax deducted may fall short of 20% of the amount by at most Rs 10.
    void penalRate_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<bool>("refused");
        // 20% of 10000 is 2000 and Rs 10 less is 1990, the lowest total that passes. The total,
        // the tax and the deposit get the same value, so the steps that compare them stay quiet.
        const auto penal = [](const char *total, bool adding, bool addedRows) {
            Case c = adding ? add("24Q") : modify("24Q");
            c.set = { { "cmbRSpl", "C" },
                      { "txtRPan", "PANNOTAVBL" },
                      { "txtRGross", "10000" },
                      { "txtTot", total },
                      { "txtRTds", total },
                      { "txtRPaid", total },
                      { "challanHasAddedRows", addedRows } };
            return c;
        };
        QTest::newRow("added, 1990") << penal("1990", true, false) << false;
        QTest::newRow("added, 1989.99") << penal("1989.99", true, false) << true;
        // A total of 100 is far below 1990, yet it passes: a modified row is tested just when its
        // challan has added rows, which the next case turns on.
        QTest::newRow("modified, challan without added rows") << penal("100", false, false) << false;
        QTest::newRow("modified, challan with added rows") << penal("100", false, true) << true;
    }
    void penalRate()
    {
        QFETCH(Case, c);
        QFETCH(bool, refused);
        verifySameFromRecord(snapshotOf(c));
        const CheckResult r = checkDeductee(snapshotOf(c));
        if (!refused) {
            QCOMPARE(r.outcome, CheckResult::Passed);
            return;
        }
        QCOMPARE(r.step, CheckStep::PenalRate24Q);
        QCOMPARE(r.message->text,
                 QStringLiteral("Please verify your TDS calculations as:\r\n"
                                "      >> Transaction without PAN, where \r\n"
                                "             TDS is not at Penal Rate. \r\n"
                                "             Including Tolerance limit of Rs 10(+/-)."));
        QCOMPARE(r.message->icon, platform::ui::Critical);
        QCOMPARE(r.message->title, QStringLiteral("Amendara"));
        QVERIFY(r.focus.isEmpty());
    }

    // Form 27EQ: the non-resident flags against the PAN in force.
    void nonResident_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("correctedPan");
        QTest::addColumn<QString>("submittedPan");
        QTest::addColumn<QString>("nri");
        QTest::addColumn<QString>("pe");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::addColumn<QString>("title");
        // The refusals for a valid PAN carry this title, those for a placeholder PAN an empty one;
        // the title is therefore a column of its own.
        const QString amendara = QStringLiteral("Amendara");
        const QString blankIfValid = QStringLiteral("[Is Non-Resident] should be blank if valid PAN is entered.");
        const QString peBlankIfValid
            = QStringLiteral("[Is Non-Resident having a PE] should be blank if valid PAN is entered.");
        const QString nriBlank = QStringLiteral("[Is Non-Resident] cannot be blank.");
        const QString peBlank = QStringLiteral("[Is Non-Resident having a PE] cannot be blank if the party is NRI.");
        const QString peNotNri = QStringLiteral("[Is Non-Resident having a PE] should be blank if party is not a NRI.");
        QTest::newRow("valid PAN, NRI Y") << 2023 << "ABCPK9999L"
                                          << "ABCPK1234L"
                                          << "Y"
                                          << "" << blankIfValid << amendara;
        QTest::newRow("valid PAN, PE N") << 2023 << "ABCPK9999L"
                                         << "ABCPK1234L"
                                         << ""
                                         << "N" << peBlankIfValid << amendara;
        QTest::newRow("valid PAN, no flags") << 2023 << "ABCPK9999L"
                                             << "ABCPK1234L"
                                             << ""
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("submitted valid PAN, no flags") << 2023 << ""
                                                       << "ABCPK1234L"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "";
        // With the flags filled on a valid PAN this passes, because that PAN is the submitted one.
        // The demand for blank flags concerns a PAN typed as a correction.
        QTest::newRow("submitted valid PAN, NRI Y") << 2023 << ""
                                                    << "ABCPK1234L"
                                                    << "Y"
                                                    << "Y"
                                                    << ""
                                                    << "";
        QTest::newRow("placeholder, no flags") << 2023 << "PANNOTAVBL"
                                               << "ABCPK1234L"
                                               << ""
                                               << "" << nriBlank << "";
        // With no correction typed the submitted PAN is the one in force, so its placeholder calls
        // for the flags just as a corrected one does.
        QTest::newRow("submitted placeholder, no flags") << 2023 << ""
                                                         << "PANAPPLIED"
                                                         << ""
                                                         << "" << nriBlank << "";
        QTest::newRow("placeholder, Y without PE") << 2023 << "PANINVALID"
                                                   << ""
                                                   << "Y"
                                                   << "" << peBlank << "";
        QTest::newRow("placeholder, N with PE") << 2023 << "PANINVALID"
                                                << ""
                                                << "N"
                                                << "Y" << peNotNri << "";
        QTest::newRow("placeholder, Y and N") << 2023 << "PANINVALID"
                                              << ""
                                              << "Y"
                                              << "N"
                                              << ""
                                              << "";
        // The second flag is asked for after a Y alone; an N stands by itself, and giving the
        // second flag with it is refused above.
        QTest::newRow("placeholder, N alone") << 2023 << "PANINVALID"
                                              << ""
                                              << "N"
                                              << ""
                                              << ""
                                              << "";
        // The same flags as in the first case, which is refused; in 2016 the step does not apply.
        QTest::newRow("valid PAN, NRI Y before 2017") << 2016 << "ABCPK9999L"
                                                      << "ABCPK1234L"
                                                      << "Y"
                                                      << ""
                                                      << ""
                                                      << "";
    }
    void nonResident()
    {
        QFETCH(int, year);
        QFETCH(QString, correctedPan);
        QFETCH(QString, submittedPan);
        QFETCH(QString, nri);
        QFETCH(QString, pe);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // Rate and amounts stay at the passing values and no remark C is set, so the flags are all
        // that can be refused here.
        const DeducteeSnapshot s = snapshotOf(modify("27EQ",
                                                     { { "txtRPan", correctedPan },
                                                       { "txtPan", submittedPan },
                                                       { "cmbRTCS_NRI", nri },
                                                       { "cmbRTCS_NRI_PE", pe } },
                                                     year));
        verifySameFromRecord(s);
        const CheckResult r = checkDeductee(s);
        if (message.isEmpty()) {
            QCOMPARE(r.outcome, CheckResult::Passed);
            return;
        }
        QCOMPARE(r.step, CheckStep::NonResidentFlags);
        QCOMPARE(r.message->text, message);
        QCOMPARE(r.message->icon, platform::ui::Critical);
        QCOMPARE(r.message->title, title);
    }

    // The tax deducted may fall below amount x rate by 10%, worked out exactly and rounded halves to even.
    void taxVariance_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<bool>("refused");
        // E in the case names is amount x rate / 100. The total goes into the deposit box as well,
        // so that the two figures agree.
        const auto variance
            = [](const char *form, const char *amount, const char *rate, const char *total, const char *remark = "") {
                  return modify(form,
                                { { "txtRGross", amount },
                                  { "txtRRate", rate },
                                  { "txtTot", total },
                                  { "txtPaid", total },
                                  { "cmbRSpl", remark },
                                  { "challanSection", "194" } });
              };
        QTest::newRow("E 1000, total 899") << variance("26Q", "10000", "10", "899") << true;
        QTest::newRow("E 1000, total 900") << variance("26Q", "10000", "10", "900") << false;
        QTest::newRow("E 5, total 3") << variance("26Q", "50", "10", "3") << true;
        // A tenth below 5 is 4.5, which rounds to the even 4, so a total of 4 passes and 3 does
        // not. Rounding halves up would give 5 and refuse this row.
        QTest::newRow("E 5, total 4 (4.5 to even)") << variance("26Q", "50", "10", "4") << false;
        QTest::newRow("E 1, total 0.5") << variance("26Q", "10", "10", "0.5") << false;
        QTest::newRow("E 0.01, total 0") << variance("26Q", "0.1", "10", "0") << false;
        // 999.995 lies halfway between 999.99 and 1000.00 and goes to the even one. A tenth below
        // 1000 is 900, which 899.99 misses.
        QTest::newRow("E 999.995 rounds to 1000 (half to even)") << variance("26Q", "9999.95", "10", "899.99") << true;
        // Nothing is typed for amount or rate, so the submitted 10000 and 10 are used.
        QTest::newRow("amount and rate as submitted")
            << modify("27Q", { { "txtTot", "899" }, { "txtPaid", "899" } }) << true;
        QTest::newRow("reason B") << variance("26Q", "10000", "10", "0", "B") << false;
        // The remark counts in spite of the blank and the small letter. Remarks B and T excuse a
        // total of zero, and 24Q is not tested at all.
        QTest::newRow("reason t") << variance("26Q", "10000", "10", "0", " t") << false;
        QTest::newRow("24Q") << variance("24Q", "10000", "10", "0") << false;
    }
    void taxVariance()
    {
        QFETCH(Case, c);
        QFETCH(bool, refused);
        verifySameFromRecord(snapshotOf(c), CheckStep::TaxVariance);
        // Starts at the variance step, so totals such as 0 are not refused by an earlier one. The
        // comparison asks just whether this step refused; a later refusal would not matter.
        const CheckResult r = checkDeductee(snapshotOf(c), CheckStep::TaxVariance);
        QCOMPARE(r.step == CheckStep::TaxVariance, refused);
    }

    void validatePan_data()
    {
        QTest::addColumn<QString>("pan");
        QTest::addColumn<bool>("valid");
        QTest::newRow("P fourth") << "APRPK1234L" << true;
        QTest::newRow("T fourth") << "APRTK1234L" << true;
        QTest::newRow("D fourth") << "APRDK1234L" << false;
        // ValidatePan() wants capitals. The record check still lets a PAN in small letters pass,
        // as it puts the text into capitals itself (see rewritesAndNotices()).
        QTest::newRow("small letters") << "aprpk1234l" << false;
        QTest::newRow("small last letter") << "APRPK1234l" << false;
        QTest::newRow("small fourth letter") << "APRpK1234L" << false;
        // The placeholders are recognised in any mix of capitals and small letters, unlike a real
        // PAN.
        QTest::newRow("placeholder in small letters") << "pannotavbl" << true;
        QTest::newRow("placeholder mixed") << "PanApplied" << true;
        // The text is not trimmed: one blank at either end makes the PAN invalid.
        QTest::newRow("leading blank") << " APRPK1234L" << false;
        QTest::newRow("trailing blank") << "APRPK1234L " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("digit last") << "APRPK12345" << false;
        QTest::newRow("digit fifth") << "APRP51234L" << false;
        QTest::newRow("letter sixth") << "APRPKX234L" << false;
    }
    void validatePan()
    {
        QFETCH(QString, pan);
        QFETCH(bool, valid);
        QCOMPARE(ValidatePan(pan), valid);
    }

    // The PAN in small letters is shown in capitals even when a later step refuses; the PAN status warning is
    // a notice that goes on; the balance step rewrites the panel's three figures.
    void rewritesAndNotices()
    {
        // The deposit of 1 does not match the total of 1000, so a step after the PAN steps
        // refuses. The PAN in capitals must be reported all the same, for the screen to show it.
        CheckResult r = checkDeductee(snapshotOf(modify("26Q", { { "txtRPan", "abcpk9999l" }, { "txtRPaid", "1" } })));
        QCOMPARE(r.step, CheckStep::DepositMatchesDeducted);
        QCOMPARE(r.rewritten.value(box::txtRPan), QStringLiteral("ABCPK9999L"));

        r = checkDeductee(snapshotOf(modify("26Q", { { "panValid", false } })));
        QCOMPARE(r.outcome, CheckResult::Passed);
        QCOMPARE(r.notices.size(), 1);
        QCOMPARE(r.notices.at(0).text,
                 QStringLiteral("PAN is invalid. PAN is not present in Income Tax Database, "
                                "Update PAN in PAN Deduction screen"));
        QCOMPARE(r.notices.at(0).icon, platform::ui::Critical);
        QCOMPARE(r.notices.at(0).title, QStringLiteral("Amendara"));
        // The same unknown PAN on an added row gives no notice; the warning belongs to a row being
        // modified.
        r = checkDeductee(snapshotOf(add("26Q", { { "panValid", false } })));
        QVERIFY(r.notices.isEmpty());
        r = checkDeductee(snapshotOf(modify("26Q", { { "panValid", true } })));
        QVERIFY(r.notices.isEmpty());

        // Allocatable 7000.5, the deductees 2500.25, the row's own 1000 back, its new deposit 1000 out.
        r = checkDeductee(snapshotOf(
            modify("26Q", { { "allocatable", "7000.5" }, { "deducteeTotal", "2500.25" }, { "txtRPaid", "1000" } })));
        QCOMPARE(r.outcome, CheckResult::Passed);
        // The row's old 1000 goes out of the total and its new 1000 comes in, so 2500.25 stays.
        // The balance is 7000.5 - 2500.25 + 1000 - 1000 = 4500.25.
        QCOMPARE(r.rewritten.value(box::txtTotDed), QStringLiteral("2500.25"));
        QCOMPARE(r.rewritten.value(box::txtAllocateAmt), QStringLiteral("7000.5"));
        QCOMPARE(r.rewritten.value(box::txtBal), QStringLiteral("4500.25"));
        // A challan without a Challan row keeps the allocatable amount the panel shows.
        DeducteeSnapshot s = snapshotOf(modify("26Q", { { "txtAllocateAmt", "3000" }, { "deducteeTotal", "3000" } }));
        s.facts.allocatable.reset();
        r = checkDeductee(s);
        QVERIFY(!r.rewritten.contains(box::txtAllocateAmt));
        // The panel's own 3000 serves as the allocatable amount: 3000 - 3000 + 1000 given back,
        // with no new deposit typed, leaves 1000.
        QCOMPARE(r.rewritten.value(box::txtBal), QStringLiteral("1000"));
    }
};

AMENDARA_TEST(TestDeducteeCheck)

namespace {

// Wraps an amount as the Currency value that the rows of these tables take, so the tests can write
// plain figures and need not scale them.
QVariant amount(const char *text)
{
    return QVariant::fromValue(Currency::parse(QString::fromLatin1(text)));
}

// A stand-in for the edit frame: every box of the check under its object name, of the kind the screen uses.
std::unique_ptr<QWidget> editFrame()
{
    auto form = std::make_unique<QWidget>();
    auto *layout = new QFormLayout(form.get());
    // The frame is made from the check's own list of boxes, so a newly checked box appears here by
    // itself, as a line edit unless its name leads to another kind.
    for (const QString &name : checkedBoxes()) {
        QWidget *box = nullptr;
        if (name == box::mskRPayDate || name == box::mskRDEDDate || name == box::MskdtRChallanPymtDate)
            box = new platform::ui::DateBox;
        else if (name.startsWith(QLatin1String("cmb"))) {
            auto *combo = new QComboBox;
            // Editable, because type() puts in free texts that are not in the combo's empty list.
            combo->setEditable(true);
            box = combo;
        } else if (name == box::txtRCoName)
            box = new QPlainTextEdit;
        else
            box = new QLineEdit;
        // The object name is what ties a box to the check and to child(). addRow() makes the box a
        // child of the form, so the caller's unique_ptr frees all of them.
        box->setObjectName(name);
        layout->addRow(name, box);
    }
    return form;
}

void type(QWidget *form, const QString &name, const QString &text)
{
    // Sets the text by the kind of the box. What is neither a combo nor a plain text box is taken
    // to be a QLineEdit, so a further kind of box in editFrame() would need its own branch here.
    QWidget *box = deducteetest::child(form, name);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->setPlainText(text);
    else
        qobject_cast<QLineEdit *>(box)->setText(text);
}

QString textOf(QWidget *form, const QString &name)
{
    // For line edits, which the rewritten boxes read back in save() are.
    return deducteetest::child<QLineEdit>(form, name)->text();
}

} // namespace

// The facts read from a statement database, and the check run the way Save runs it.
class TestDeducteeCheckSave : public QObject
{
    Q_OBJECT

    DeducteeSnapshot selection(const QString &period, const QString &ddSrNo, const QString &docNo)
    {
        // Holds no more than the keys by which readCheckFacts() finds its rows. A test that needs
        // a PAN or a nature adds the box texts itself.
        DeducteeSnapshot s;
        s.kind = StatementKind::fromCodes(QStringLiteral("26Q"), u"202324", u"Q2");
        s.period = period;
        s.ddSrNo = ddSrNo;
        s.docNo = docNo;
        return s;
    }

private slots:
    void initTestCase()
    {
        deducteetest::openStatement();
        deducteetest::setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        // The bounds of the statement set above. ValidateDeductee() gets no dates from its caller,
        // so they have to stand in the globals, and they must agree with the form, year and
        // quarter.
        gFinYearStart = QDate(2023, 4, 1);
        gQuarterStart = QDate(2023, 7, 1);
        gQuarterEnd = QDate(2023, 9, 30);
    }
    void init()
    {
        platform::ui::testing::reset();
        test::clearExpectedBoxes();
        deducteetest::clearStatement();
        // facts() writes the deductor's category into these two tables. It is taken back here so
        // that the tests do not depend on the order they run in.
        gDb.exec(QStringLiteral("DELETE FROM RParameter; UPDATE Parameter SET Status = NULL"));
    }
    void cleanupTestCase() { gDb.close(); }

    void facts()
    {
        using deducteetest::insertRow;
        // Challan 1: one term Null on each side of the sum; corrected tax. Challan 2: a nil challan never
        // corrected. Challan 3: a nil challan corrected to a paid one.
        deducteetest::addChallan(QStringLiteral("1"),
                                 { { "TdsAmt", amount("5000") },
                                   { "TdsInt", amount("100") },
                                   { "IntAllot", amount("100") },
                                   { "NilChln", "N" } });
        // Corrects just the amount; interest and interest allotted still come from the submitted
        // challan. This shows that the figures are combined column by column.
        insertRow(QStringLiteral("RChallan"),
                  { { "Period", "1" }, { "TdsAmt", amount("6000.5") }, { "zEzaMode", "M" } });
        deducteetest::addChallan(QStringLiteral("2"), { { "NilChln", "Y" } });
        deducteetest::addChallan(QStringLiteral("3"), { { "NilChln", "Y" } });
        insertRow(QStringLiteral("RChallan"), { { "Period", "3" }, { "NilChln", "N" }, { "zEzaMode", "M" } });
        // Challan 1's rows: 11 as submitted (PAN unknown to the department), 12 reported in Form 26A with no
        // deposit, 13 corrected, 14 added (its stub and its added row).
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "1" },
                    { "DDSrNo", 1 },
                    { "DocNo", "11" },
                    { "Pan", "ABCPK1234L" },
                    { "TaxAllot", amount("1000") },
                    { "IsPanValid", 0 } });
        // Has no TaxAllot at all, so a NULL has to count as 0 both in the row's deposit and in the
        // challan's total.
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "1" },
                    { "DDSrNo", 2 },
                    { "DocNo", "12" },
                    { "Pan", "ABCPK2222L" },
                    { "UpdMode", "F" },
                    { "IsPanValid", 1 } });
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "1" }, { "DDSrNo", 3 }, { "DocNo", "13" }, { "TaxAllot", amount("500") } });
        // The corrected 700 takes the place of the submitted 500 in the total. Adding both would
        // give 2500 instead of 2000.
        insertRow(
            QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 3 }, { "DocNo", "13" }, { "Mode", "U" }, { "TaxAllot", amount("700") } });
        // The stub carries no amount; the added row's 300 is found in RTran.
        insertRow(QStringLiteral("Tran"), { { "Period", "1" }, { "DDSrNo", 4 }, { "DocNo", "14" } });
        insertRow(
            QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 4 }, { "DocNo", "14" }, { "Mode", "A" }, { "TaxAllot", amount("300") } });

        DeducteeSnapshot s = selection(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("11"));
        s.setText(box::txtPan, QStringLiteral("ABCPK1234L"));
        // Taken from the table itself, so the test holds whatever natures the list contains.
        const QString listed = gDb.scalar(QStringLiteral("SELECT Nature FROM RemittNatureNew LIMIT 1")).toString();
        s.setText(box::cmbNatureOfRemit, listed);
        s.setText(box::cmbrNatureOfRemit, QStringLiteral("NOT A NATURE"));
        DeducteeFacts f = readCheckFacts(gDb, s);
        QVERIFY(!f.addedRowFound);
        QCOMPARE(f.currentDeposit, Currency::fromUnits(1000));
        QCOMPARE(f.deducteeTotal, Currency::fromUnits(2000)); // 1000 + 0 + 700 (corrected) + 300 (added)
        QCOMPARE(f.allocatable, std::optional(Currency::parse(u"6000.5"))); // 6000.5 + 100 - 100
        // False means that the PAN was found and is marked invalid. This differs from no value,
        // which a PAN without any entry gives further down.
        QCOMPARE(f.panValid, std::optional(false));
        QVERIFY(f.challanHasAddedRows);
        // init() has set the status to NULL, so there is no category rather than an empty one.
        QVERIFY(!f.deductorCategory);
        QVERIFY(f.submittedNatureListed);
        QVERIFY(!f.correctedNatureListed);
        QVERIFY(!f.nilChallan);
        QVERIFY(!f.reported26A);

        // The row reported in Form 26A, without a deposit or a total; its PAN is known.
        s = selection(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("12"));
        s.setText(box::txtPan, QStringLiteral("ABCPK2222L"));
        f = readCheckFacts(gDb, s);
        QCOMPARE(f.currentDeposit, Currency());
        QCOMPARE(f.panValid, std::optional(true));
        QVERIFY(f.reported26A);
        QCOMPARE(f.reported26A->pan, QStringLiteral("ABCPK2222L"));
        // Locked without a figure: the total is 0, and the lock itself must still be reported.
        QCOMPARE(f.reported26A->totalTax, Currency());

        // The corrected row's deposit; the added row; the PAN asked is the corrected one, in capitals, when
        // the submitted one is unknown.
        QCOMPARE(readCheckFacts(gDb, selection(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("13")))
                     .currentDeposit,
                 Currency::fromUnits(700));
        QVERIFY(readCheckFacts(gDb, selection(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("14")))
                    .addedRowFound);
        s = selection(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("11"));
        s.setText(box::txtPan, QStringLiteral("PANNOTAVBL"));
        s.setText(box::txtRPan, QStringLiteral("abcpk1234l"));
        // The placeholder is not found in any row, so the corrected PAN is asked next. False here,
        // and not "no value", proves that it was turned into capitals first, as the stored PAN is.
        QCOMPARE(readCheckFacts(gDb, s).panValid, std::optional(false));
        s.setText(box::txtRPan, QStringLiteral("ABCPK9999L"));
        QCOMPARE(readCheckFacts(gDb, s).panValid, std::nullopt);

        // While adding nothing of a selected row is read.
        s.adding = true;
        // The selection still names row 11, and its PAN could be looked up; `adding` alone has to
        // keep all of that out.
        f = readCheckFacts(gDb, s);
        QVERIFY(!f.panValid && !f.reported26A && f.currentDeposit.isZero());

        // The nil indicator in force; a challan without rows.
        QVERIFY(readCheckFacts(gDb, selection(QStringLiteral("2"), {}, {})).nilChallan);
        // Submitted as nil and corrected to N: the correction decides.
        QVERIFY(!readCheckFacts(gDb, selection(QStringLiteral("3"), {}, {})).nilChallan);
        // There is no challan 9, so the allocatable amount has no value. Challan 2 exists with
        // NULL amounts, and below it gives 0; the check treats the two differently, keeping the
        // panel's figure in the first case.
        f = readCheckFacts(gDb, selection(QStringLiteral("9"), {}, {}));
        QVERIFY(!f.allocatable);
        QCOMPARE(f.deducteeTotal, Currency());
        QVERIFY(!f.challanHasAddedRows);
        QCOMPARE(readCheckFacts(gDb, selection(QStringLiteral("2"), {}, {})).allocatable, std::optional(Currency()));

        // The deductor category in force: the corrected row as a whole once there is one.
        gDb.exec(QStringLiteral("UPDATE Parameter SET Status = 'A'"));
        QCOMPARE(readCheckFacts(gDb, selection(QStringLiteral("2"), {}, {})).deductorCategory,
                 std::optional(QStringLiteral("A")));
        insertRow(QStringLiteral("RParameter"), { { "Tan", "MUMA12345B" } });
        // The corrected row has no status, and the submitted 'A' must not show through: unlike a
        // challan's figures, this fact does not fall back column by column.
        QVERIFY(!readCheckFacts(gDb, selection(QStringLiteral("2"), {}, {})).deductorCategory);
        gDb.exec(QStringLiteral("UPDATE RParameter SET Status = 'K'"));
        QCOMPARE(readCheckFacts(gDb, selection(QStringLiteral("2"), {}, {})).deductorCategory,
                 std::optional(QStringLiteral("K")));

        // A challan's shared facts kept by the caller (an import) are taken as they are, without reading the
        // challan; whether the challan or the serial has an added row is read from the added rows' own index,
        // not from every correction of the challan.
        ChallanFacts kept;
        // Chosen to differ from the database, where challan 1 totals 2000 and is not nil, so the
        // test can tell that the given facts were used.
        kept.deducteeTotal = Currency::fromUnits(5);
        kept.nilChallan = true;
        test::QueryPlans plans;
        // Has to watch before the call, as the plans are taken from the statements that run after
        // this.
        plans.watch(gDb);
        f = readCheckFacts(gDb, selection(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("14")), &kept);
        QCOMPARE(f.deducteeTotal, Currency::fromUnits(5));
        QVERIFY(f.nilChallan && !f.allocatable && !f.deductorCategory);
        QVERIFY(f.addedRowFound && f.challanHasAddedRows);
        QVERIFY(plans.planOf(QStringLiteral("FROM Challan")).isEmpty());
        const QString added = plans.planOf(QStringLiteral("Mode = 'A'"));
        // Two lookups, one for the serial and one for the challan, and both must go through the
        // index of added rows. One alone would mean that the other reads through the corrections.
        QVERIFY2(added.count(QLatin1String("RTran_Added")) == 2, qPrintable(added));
    }

    // Save's one call: the boxes it shows in order, Yes and No to a question, the boxes it rewrites, the
    // focus after a refusal, and a database that cannot answer.
    void save()
    {
        using deducteetest::insertRow;
        // The check takes today from the clock. This day lies after the quarter, so the dates of
        // the row do not depend on when the test runs.
        platform::clock::setNow(QDateTime(QDate(2023, 10, 15), QTime(10, 0)));
        deducteetest::addChallan(QStringLiteral("1"), { { "TdsAmt", amount("5000") } });
        // The PAN is marked invalid, so a run that gets through to the PAN status shows the
        // warning.
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "1" },
                    { "DDSrNo", 1 },
                    { "DocNo", "11" },
                    { "Pan", "ABCPK1234L" },
                    { "TaxAllot", amount("1000") },
                    { "IsPanValid", 0 } });
        std::unique_ptr<QWidget> form = editFrame();
        form->show();
        form->activateWindow();
        // Focus moves only in an active window, and the refusals below are tested by where the
        // focus went.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Remark C with a rate of 10 leads to the question. The panel's total starts at 0, which
        // differs from the database, so the rewriting can be seen.
        const QList<std::pair<QString, QString>> boxes {
            { box::txtPan, "ABCPK1234L" },
            { box::txtGross, "10000" },
            { box::txtTax, "1000" },
            { box::txtTot, "1000" },
            { box::txtPaid, "1000" },
            { box::txtRate, "10" },
            { box::mskPaidDate, "10/07/2023" },
            { box::cmbSpl, "C" },
            { box::cmbTdsCode0, "94C" },
            { box::txtTotAmt, "5000" },
            { box::txtTotDed, "0" },
        };
        for (const auto &[name, text] : boxes)
            type(form.get(), name, text);
        // As the screen has it for this year; left open and empty, the box would be refused.
        deducteetest::child(form.get(), box::cmbRBookEntry)->setEnabled(false);
        DeducteeCheckInput input;
        input.kind = StatementKind::fromCodes(QStringLiteral("26Q"), u"202324", u"Q2");
        input.prevTaxDeposited = Currency::fromUnits(1000);
        input.period = QStringLiteral("1");
        input.challanSection = QStringLiteral("94C");
        input.ddSrNo = QStringLiteral("1");
        input.docNo = QStringLiteral("11");

        const QString warning = QStringLiteral(
            "PAN is invalid. PAN is not present in Income Tax Database, Update PAN in PAN Deduction screen");
        const QString question = QStringLiteral("Flag is C and rate is less than 20%. Do you want to continue?");
        // The boxes are expected in this order: first the warning, which does not stop the save,
        // then the question. The check leaves the question's title empty, and the box then shows
        // the default title.
        test::expectBox({ warning, platform::ui::Ok, platform::ui::Critical, QStringLiteral("Amendara") });
        test::expectBox({ question, platform::ui::Yes, platform::ui::Question, QStringLiteral("Narvelo") });
        QVERIFY(ValidateDeductee(form.get(), input, gDb));
        AMD_VERIFY_BOXES();
        // The panel follows the database: the stored 1000 replaces the typed 0. The balance is
        // 5000 - 1000 + 1000 = 5000, as no new deposit was typed.
        QCOMPARE(textOf(form.get(), box::txtTotDed), QStringLiteral("1000"));
        QCOMPARE(textOf(form.get(), box::txtAllocateAmt), QStringLiteral("5000"));
        QCOMPARE(textOf(form.get(), box::txtBal), QStringLiteral("5000"));

        test::expectBox({ warning, platform::ui::Ok, platform::ui::Critical, QStringLiteral("Amendara") });
        // The same row again; just the answer differs, and No has to end in "do not save".
        test::expectBox({ question, platform::ui::No, platform::ui::Question, QStringLiteral("Narvelo") });
        QVERIFY(!ValidateDeductee(form.get(), input, gDb));
        AMD_VERIFY_BOXES();

        // A refusal: the PAN is shown in capitals and takes the focus.
        type(form.get(), box::txtRPan, QStringLiteral("abcdk1234l"));
        // Puts the focus elsewhere first, so that finding it on the PAN box proves that the
        // refusal moved it.
        deducteetest::child(form.get(), box::txtTot)->setFocus();
        // One box alone: the PAN step refuses before the warning and the question are reached.
        test::expectBox(
            { QStringLiteral("Invalid PAN"), platform::ui::Ok, platform::ui::Exclamation, QStringLiteral("Narvelo") });
        QVERIFY(!ValidateDeductee(form.get(), input, gDb));
        AMD_VERIFY_BOXES();
        QCOMPARE(textOf(form.get(), box::txtRPan), QStringLiteral("ABCDK1234L"));
        // Polls instead of comparing once, because the focus may arrive after the call has
        // returned.
        QTRY_COMPARE(QApplication::focusWidget(), deducteetest::child(form.get(), box::txtRPan));

        // A NULL deposit counts as 0: the challan's amount is 5000, the deductees' 5000 without this row.
        type(form.get(), box::txtRPan, QString());
        type(form.get(), box::cmbSpl, QString());
        type(form.get(), box::txtTotDed, QStringLiteral("5000"));
        type(form.get(), box::txtRPaid, QStringLiteral("1000"));
        // The row now has no deposit to give back, so 5000 + 1000 exceeds the challan's 5000. With
        // the stored 1000 still in place the sum would be 5000 and pass.
        gDb.exec(QStringLiteral("UPDATE Tran SET TaxAllot = NULL"));
        test::expectBox({ QStringLiteral("Total Tax Deposited should not be more than the Challan Amount."),
                          platform::ui::Ok, platform::ui::Critical, QStringLiteral("Narvelo") });
        QVERIFY(!ValidateDeductee(form.get(), input, gDb));
        AMD_VERIFY_BOXES();
        QTRY_COMPARE(QApplication::focusWidget(), deducteetest::child(form.get(), box::txtRPaid));

        // The database cannot answer: the error is reported and nothing may be saved.
        gDb.exec(QStringLiteral("ALTER TABLE RTran RENAME TO RTranAway"));
        // The answer is set directly and the box read afterwards, as its text holds the database's
        // own message, of which the test knows just the table name.
        platform::ui::testing::setNextAnswer(platform::ui::Ok);
        const bool passed = ValidateDeductee(form.get(), input, gDb);
        // Renamed back before anything is verified. A failed check leaves the function at once,
        // and the later tests would then find no RTran.
        gDb.exec(QStringLiteral("ALTER TABLE RTranAway RENAME TO RTran"));
        QVERIFY(!passed);
        const QList<platform::ui::testing::Shown> shown = platform::ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, QStringLiteral("Formivo"));
        QVERIFY2(shown.at(0).text.contains(QLatin1String("RTran")), qPrintable(shown.at(0).text));
    }

    // Every box the check reads is on the deductee screen under that name.
    void screenHasEveryBox()
    {
        deducteetest::addChallan(QStringLiteral("1"));
        const std::unique_ptr<frmTransFVU3> screen = deducteetest::showScreen();
        for (const QString &name : checkedBoxes())
            QVERIFY2(screen->findChild<QWidget *>(name), qPrintable(name));
    }
};

AMENDARA_TEST(TestDeducteeCheckSave)

// The check of statements up to 2009-10: one row per step with its message, icon, title and focus, the row
// that passes them all, the boxes it rewrites and the warning that does not refuse; each row checks from a
// record as from the form.
class TestOlderDeducteeCheck : public QObject
{
    Q_OBJECT

    static void row(const char *name, const Case &c, const OlderExpect &e) { QTest::newRow(name) << c << e; }

private slots:
    // The cases start from the row of the third quarter of 2009. As with the newer check, a case
    // has to get past the earlier steps before its own can refuse.
    void steps_data()
    {
        using namespace platform::ui;
        using S = OlderCheckStep;
        QTest::addColumn<Case>("c");
        QTest::addColumn<OlderExpect>("expect");

        for (const char *form : { "24Q", "26Q", "27Q", "27EQ" }) {
            row(qPrintable(QStringLiteral("modify %1 passes").arg(QLatin1String(form))), older(form), olderPasses);
            row(qPrintable(QStringLiteral("add %1 passes").arg(QLatin1String(form))), olderAdd(form), olderPasses);
        }

        row("submitted amount below the total", older("26Q", { { "txtTot", "20000" } }),
            refused(S::AmountAgainstTotal, "Invalid Tds Amt", Exclamation, "", box::txtRTds));
        row("corrected amount below the total", older("26Q", { { "txtRGross", "500" } }),
            refused(S::AmountAgainstTotal, "Invalid Amount Paid/Credited", Exclamation, "", box::txtRGross));
        // The largest value of twelve whole digits passes with its decimals; the next case, one
        // with twelve zeros, has thirteen digits and is refused.
        row("purchase of twelve whole digits and decimals", older("27EQ", { { "txtRPurchase", "999999999999.99" } }),
            olderPasses);
        row("purchase of thirteen digits", older("27EQ", { { "txtRPurchase", "1000000000000" } }),
            refused(S::PurchaseValue, "Invalid Purchase Amount", Critical, "", box::txtRPurchase));
        row("rate 99.99", older("26Q", { { "txtRRate", "99.99" } }), olderPasses);
        row("rate 100", older("26Q", { { "txtRRate", "100" } }),
            refused(S::RateBelow100, "Rate should be less than 100", NoIcon, "", box::txtRRate));
        // On 24Q the box holds the employee serial number, so the limit of 100 for a rate must not
        // apply.
        row("employee serial 150 on 24Q", older("24Q", { { "txtRRate", "150" } }), olderPasses);
        row("PAN in lower case", older("26Q", { { "txtRPan", "abcpk1234l" } }), olderPasses);
        row("PAN with fourth letter D", older("26Q", { { "txtRPan", "ABCDK1234L" } }),
            refused(S::PanStructure, "Invalid PAN", Exclamation, "", box::txtRPan));
        row("PAN reference of 9", older("26Q", { { "txtRPanRef", "123456789" } }),
            refused(S::PanRefLength, "Pan. Ref. No. should be 10 Letters", Exclamation, "", box::txtRPanRef));
        // 24Q and 26Q ask for a reference number with a placeholder PAN, 27Q and 27EQ in the next
        // loop do not. The small letters show that the placeholder is recognised in any case.
        for (const char *form : { "24Q", "26Q" })
            row(qPrintable(QStringLiteral("placeholder without reference on %1").arg(QLatin1String(form))),
                older(form, { { "txtRPan", "panapplied" } }),
                refused(S::PanRefRequired, "Pan. Ref. No. should not be empty", Exclamation, "", box::txtRPanRef));
        for (const char *form : { "27Q", "27EQ" })
            row(qPrintable(QStringLiteral("placeholder without reference on %1").arg(QLatin1String(form))),
                older(form, { { "txtRPan", "PANNOTAVBL" } }), olderPasses);

        const OlderExpect badPayment = refused(S::PaymentDate, "Invalid Date", Exclamation, "", box::mskRPayDate);
        row("paid on the quarter's last day", older("26Q", { { "mskRPayDate", "31/12/2009" } }), olderPasses);
        row("paid the day after", older("26Q", { { "mskRPayDate", "01/01/2010" } }), badPayment);
        // Paid in May for a quarter that begins in October: allowed, as the lower bound for a
        // payment is the start of the financial year.
        row("paid in an earlier quarter", older("26Q", { { "mskRPayDate", "15/05/2009" } }), olderPasses);
        row("paid before the year", older("26Q", { { "mskRPayDate", "31/03/2009" } }), badPayment);
        row("paid not a date", older("26Q", { { "mskRPayDate", "31/02/2009" } }), badPayment);
        // The payment lies inside the quarter, so moving today to the day before it leaves today
        // as the bound that refuses.
        row("paid after today", older("26Q", { { "mskRPayDate", "20/12/2009" }, { "today", "2009-12-19" } }),
            badPayment);
        const OlderExpect badDeduction = refused(S::DeductionDate, "Invalid Date", Exclamation, "", box::mskRDEDDate);
        // Today is 15 January by default. A deduction on 5 January is past the quarter's end but
        // not past today, and passes.
        row("deducted after the quarter, not after today", older("26Q", { { "mskRDEDDate", "05/01/2010" } }),
            olderPasses);
        row("deducted before the quarter", older("26Q", { { "mskRDEDDate", "30/09/2009" } }), badDeduction);
        row("deducted tomorrow", older("26Q", { { "mskRDEDDate", "15/01/2010" }, { "today", "2010-01-14" } }),
            badDeduction);

        const OlderExpect noBookEntry = blankBox(S::BookEntry, QStringLiteral("Book Entry"), box::cmbRBookEntry);
        row("no book entry, modifying", older("26Q", { { "cmbRBookEntry", "" } }), noBookEntry);
        // Book entry and PAN are both missing and the book entry is named, which fixes the order
        // of the two steps.
        row("no book entry, adding without a PAN", olderAdd("26Q", { { "cmbRBookEntry", "" }, { "txtRPan", "" } }),
            noBookEntry);
        row("no book entry on 24Q", older("24Q", { { "cmbRBookEntry", "" } }), olderPasses);
        row("added on 24Q without a PAN", olderAdd("24Q", { { "txtRPan", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("PAN"), box::txtRPan));
        // PAN and code are filled so that the name is the first box found empty. The mark as an
        // added row makes the corrected boxes compulsory although the row is being modified.
        row("added row modified without a name",
            older("26Q", { { "addedRowFound", true }, { "txtRPan", "ABCPK1234L" }, { "cmbRCode", "1" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Name of the Dedctee"), box::txtRCoName));
        row("added without a code", olderAdd("27Q", { { "cmbRCode", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Deductee Code"), box::cmbRCode));
        row("added without a date of payment", olderAdd("26Q", { { "mskRPayDate", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Date of Payment"), box::mskRPayDate));
        // An empty amount would count as less than the total of 1000, so total and deposit are set
        // to 0 to get past that comparison.
        row("added without an amount", olderAdd("26Q", { { "txtRGross", "" }, { "txtTot", "0" }, { "txtRPaid", "0" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Amount Paid"), box::txtRGross));
        row("27EQ added without a date of collection", olderAdd("27EQ", { { "mskRDEDDate", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Date of Deduction"), box::mskRDEDDate));
        // Remark T lifts the demand for a date of deduction. The tax is 0 because T allows no
        // other.
        row("added under reason T without a date of deduction",
            olderAdd("26Q", { { "mskRDEDDate", "" }, { "cmbRSpl", "T" }, { "txtRTds", "0" } }), olderPasses);
        // Remark B lifts the demand for both date and rate. The challan's section is 194 since a
        // nil rate is refused on 94C.
        row("added under reason B without date or rate",
            olderAdd("26Q",
                     { { "mskRDEDDate", "" }, { "txtRRate", "" }, { "cmbRSpl", "B" }, { "challanSection", "194" } }),
            olderPasses);
        row("added without a rate", olderAdd("26Q", { { "txtRRate", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Rate of Tds"), box::txtRRate));
        row("24Q added without a serial", olderAdd("24Q", { { "txtRRate", "" } }),
            blankBox(S::CompulsoryFields, QStringLiteral("Employee Serial No."), box::txtRRate));

        row("24Q amount of 999999999", older("24Q", { { "txtRGross", "999999999" } }), olderPasses);
        row("24Q amount of 1000000000", older("24Q", { { "txtRGross", "1000000000" } }),
            refused(S::AmountCap24Q, "Amount Paid/ Credited value should be less then or equal to 999999999 ",
                    Exclamation, "zEza"));
        // 999 against a total of 1000; on 24Q this comparison has its own step and sets no focus.
        row("24Q corrected amount below the total", older("24Q", { { "txtRGross", "999" } }),
            refused(S::AmountAgainstTotal24Q,
                    "Total Tax deducted amount should be less than or equal to value of Amount paid/ credited",
                    Critical));

        // 3000 used plus 2000.01 is 0.01 over the deposit of 5000. The next case modifies a row,
        // so its stored 1000 comes off: 3000 - 1000 + 3000 is exactly 5000.
        row("deposit over the challan, adding", olderAdd("26Q", { { "txtRPaid", "2000.01" } }),
            refused(S::DepositWithinChallan, "Total Tax Deposited should not be more than the Challan Amount.",
                    Critical, "", box::txtRPaid));
        row("deposit up to the challan, modifying", older("26Q", { { "txtRPaid", "3000" } }), olderPasses);

        row("nil rate on 94C", older("26Q", { { "cmbRSpl", "B" } }),
            refused(S::NilRate, "Nil rate is not applicable for 94C", NoIcon));
        row("nil rate on 94A", older("26Q", { { "cmbRSpl", "B" }, { "challanSection", "94A" } }), olderPasses);

        row("transporter on 94C without tax", older("26Q", { { "cmbRSpl", "T" }, { "txtRTds", "0" } }), olderPasses);
        row("transporter on 94C with tax", older("26Q", { { "cmbRSpl", "T" }, { "txtRTds", "1" } }),
            refused(S::ReasonT, "Tds Amount must be zero.", Information));
        // The submitted remark counts when none is corrected, also as a small letter, and the
        // section compared is the challan's.
        row("transporter as submitted on 194", older("26Q", { { "cmbSpl", "t" }, { "challanSection", "194" } }),
            refused(S::ReasonT, "Tdscode must be 94C.", Information));
        // A blank is not an empty box: it is taken as a typed PAN and refused for its form, before
        // the remark is looked at.
        row("transporter with a blank PAN", older("26Q", { { "cmbRSpl", "T" }, { "txtRPan", " " } }),
            refused(S::PanStructure, "Invalid PAN", Exclamation, "", box::txtRPan));

        // The deposit box is raised to 9000 so that the deposit step lets the row through to the
        // balance step, which works from the facts: 5000 - 3000 + 1000 - 3000 = 0.
        row("balance of 0", older("26Q", { { "txtTotAmt", "9000" }, { "txtRPaid", "3000" } }), olderPasses);
        // One hundredth more in the deposit brings the balance to -0.01, so zero is the lowest
        // balance that passes.
        row("balance of -0.01", older("26Q", { { "txtTotAmt", "9000" }, { "txtRPaid", "3000.01" } }),
            refused(S::ChallanBalance, "Increase in [Total Tax Deposited] is greater then [TIN Pending Balance] ",
                    Critical, "Amendara"));

        // The total is set to 0 as well; otherwise the amount would be refused for being below it.
        row("corrected amount 0", older("26Q", { { "txtRGross", "0" }, { "txtTot", "0" } }),
            refused(S::ZeroAmount, "Zero is not allowed in [Amount Paid/Credited].", Critical));
        row("submitted amount 0", older("26Q", { { "txtGross", "0" }, { "txtTot", "0" } }),
            refused(S::ZeroAmount, "Zero is not allowed in [Amount Paid/Credited].", Critical));
        row("24Q name only", older("24Q", { { "txtRCoName", "New Name" } }), olderPasses);

        row("nil challan without a remark", older("26Q", { { "nilChallan", true } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction is mandatory", Exclamation,
                    "zEza"));
        row("nil challan with NONE", older("26Q", { { "nilChallan", true }, { "cmbRSpl", "NONE" } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction should be valid",
                    Exclamation, "zEza"));
        // Remark A needs no certificate number in this check, unlike in the newer one, so it
        // satisfies the nil challan by itself.
        row("nil challan with A", older("26Q", { { "nilChallan", true }, { "cmbRSpl", "A" } }), olderPasses);

        const QString locked = QStringLiteral("ABCPK1234L|1000");
        for (const char *form : { "24Q", "26Q", "27EQ" }) {
            row(qPrintable(QStringLiteral("26A lock, other PAN on %1").arg(QLatin1String(form))),
                older(form, { { "reported26A", locked }, { "txtRPan", "ABCPK9999L" } }),
                refused(S::Form26ALock,
                        "Update in 'PAN of Employee/Deductee/Party' is not allowed as 26A has been submitted for this "
                        "PAN",
                        Information, "Amendara"));
        }
        row("26A lock, same PAN in lower case",
            older("26Q", { { "reported26A", locked }, { "txtRPan", "abcpk1234l" } }), olderPasses);
        row("26A lock, same total", older("26Q", { { "reported26A", locked }, { "txtRTds", "1000" } }), olderPasses);
        // Just the total differs from the locked 1000. The submitted deposit can stay at 1000
        // here, as this row reaches the lock without the two agreeing.
        row("26A lock, other total", older("26Q", { { "reported26A", locked }, { "txtTot", "900" } }),
            refused(S::Form26ALock,
                    "Update in 'Total Income Tax Deducted at Source' is not allowed as 26A has been submitted for "
                    "this PAN",
                    Information, "Amendara"));
        row("26A lock on 27Q", older("27Q", { { "reported26A", locked }, { "txtRPan", "ABCPK9999L" } }), olderPasses);
        // The lock belongs to a submitted row, so it does not hold back a row being added,
        // whatever its PAN.
        row("26A lock while adding", olderAdd("26Q", { { "reported26A", locked }, { "txtRPan", "ABCPK9999L" } }),
            olderPasses);
    }
    void steps()
    {
        QFETCH(Case, c);
        QFETCH(OlderExpect, expect);
        // The step argument selects the older check through the template parameter; without it the
        // default would run the newer one.
        verifySameFromRecord(snapshotOf(c), OlderCheckStep::AmountAgainstTotal);
        const OlderCheckResult r = checkOlderDeductee(snapshotOf(c));
        QCOMPARE(int(r.step), int(expect.step));
        if (expect.step == OlderCheckStep::Passed) {
            QCOMPARE(int(r.outcome), int(OlderCheckResult::Passed));
            QVERIFY(!r.message);
            return;
        }
        QCOMPARE(int(r.outcome), int(OlderCheckResult::Refused));
        QVERIFY(r.message);
        QCOMPARE(r.message->text, expect.text);
        QCOMPARE(int(r.message->icon), int(expect.icon));
        QCOMPARE(r.message->title, expect.title);
        // These refusals offer a single button, so there is no answer that could carry on with the
        // save.
        QCOMPARE(int(r.message->buttons), int(platform::ui::OkOnly));
        QCOMPARE(r.focus, expect.focus);
    }

    // The PAN in capitals and the balance panel worked out again stay, also when a later step refuses; the PAN
    // warning is told and the save goes on.
    void rewritesAndWarning()
    {
        // Three conditions in one row: a PAN to put into capitals, a balance to work out, and an
        // amount of 0 that refuses after both. The total is 0 so that the amount is not refused
        // earlier.
        const Case c = older("26Q", { { "txtRPan", "abcpk1234l" }, { "txtRGross", "0" }, { "txtTot", "0" } });
        DeducteeSnapshot s = snapshotOf(c);
        // Set to values that differ from the panel's 3000 and 5000, so that rewritten boxes cannot
        // be mistaken for untouched ones.
        s.facts.deducteeTotal = Currency::parse(QStringLiteral("3100.5"));
        s.facts.allocatable = Currency::fromUnits(4800);
        OlderCheckResult r = checkOlderDeductee(s);
        QCOMPARE(int(r.step), int(OlderCheckStep::ZeroAmount));
        QCOMPARE(r.rewritten.value(box::txtRPan), QStringLiteral("ABCPK1234L"));
        QCOMPARE(r.rewritten.value(box::txtTotDed), QStringLiteral("3100.5"));
        QCOMPARE(r.rewritten.value(box::txtAllocateAmt), QStringLiteral("4800"));
        QCOMPARE(r.rewritten.value(box::txtBal), QStringLiteral("2699.5")); // 4800 - 3100.5 + 1000 - 0

        s = snapshotOf(older("26Q", { { "panValid", false } }));
        r = checkOlderDeductee(s);
        QCOMPARE(int(r.outcome), int(OlderCheckResult::Passed));
        QCOMPARE(r.notices.size(), 1);
        QCOMPARE(r.notices.at(0).text,
                 QStringLiteral("PAN is invalid. PAN is not present in Income Tax Database, "
                                "Update PAN in PAN Deduction screen"));
        QCOMPARE(int(r.notices.at(0).icon), int(platform::ui::Critical));
        QCOMPARE(r.notices.at(0).title, QStringLiteral("Amendara"));
        // An added row with the same unknown PAN gets no warning, as in the newer check.
        QVERIFY(checkOlderDeductee(snapshotOf(olderAdd("26Q", { { "panValid", false } }))).notices.isEmpty());
    }
};

AMENDARA_TEST(TestOlderDeducteeCheck)

#include "tst_deducteecheck.moc"
