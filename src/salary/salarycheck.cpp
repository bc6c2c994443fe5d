/*
 * Judges a salary record from a snapshot of its box texts and returns the first refusal met, with
 * its message, icon, box to focus and panel to open; a default Finding means the record passed.
 * checkRecord goes from required boxes through PAN, dates and amounts to ceilings and yearly
 * limits, handing over to checkAdditionalDetails on the way for layouts other than Upto1213. The
 * order matters: stored amounts are shown to be readable before the arithmetic, because later
 * reads turn unreadable text into zero. checkNegative is a separate entry that looks only at the
 * text of three totals. No state is kept between calls.
 */
#include "salarycheck.h"

#include "platform/text.h"
#include "salarychain.h"

namespace amendara::salary {

namespace ui = platform::ui;

namespace {

// Plain A to Z only; QChar::isUpper would also accept accented capitals and those of other
// scripts.
bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

using platform::isAsciiDigit;

// Besides passing isValidPan, these words make checkRecord ask for the higher-rate flag on layouts
// other than Upto1213.
bool isPlaceholder(const QString &upperPan)
{
    return upperPan == QLatin1String("PANAPPLIED") || upperPan == QLatin1String("PANNOTAVBL")
        || upperPan == QLatin1String("PANINVALID");
}

// A set of its own, used for lenders as well as landlords. An employee word such as "PANAPPLIED"
// is refused in those boxes, because it falls through to the pattern test and has no digits.
bool isLandlordPlaceholder(const QString &upperPan)
{
    return upperPan == QLatin1String("GOVERNMENT") || upperPan == QLatin1String("NONRESDENT")
        || upperPan == QLatin1String("OTHERVALUE");
}

// Ten characters: a placeholder (any letter case), or five capitals (the fourth one of "ABCFGHJLPT"), four
// digits and a capital. The empty text passes: the callers decide whether a PAN is needed.
bool isValidPan(const QString &text, bool (*placeholder)(const QString &))
{
    if (text.isEmpty())
        return true;
    if (text.size() != 10)
        return false;
    // Tested before the pattern, which no placeholder could meet. Each of them is ten characters
    // long, so the length test above lets them through.
    if (placeholder(text.toUpper()))
        return true;
    for (int i = 0; i < 5; ++i) {
        // Index 3 is the fourth character: "ABCPK1234L" passes with P, "ABCDE1234F" is refused for
        // its D. The toUpper widens this lookup only; a lower-case letter is still refused by the
        // next test.
        if (i == 3 && !QStringLiteral("ABCFGHJLPT").contains(text.at(i).toUpper()))
            return false;
        if (!isCapital(text.at(i)))
            return false;
    }
    for (int i = 5; i < 9; ++i) {
        if (!isAsciiDigit(text.at(i)))
            return false;
    }
    return isCapital(text.at(9));
}

// Leaving out `open` gives a refusal that opens no panel, for boxes on the main screen or messages
// without a focus.
Finding refuse(const QString &message, ui::MsgIcon icon, const QString &focus, std::optional<Panel> open = {})
{
    return Finding { message, icon, focus, open };
}

// Date tests of an entered employment date; the empty date was refused before.
bool isValidEmploymentDate(const QString &text, const Context &context)
{
    const QDate date = platform::parseDayFirst(text);
    if (!date.isValid())
        return false;
    // The bounds are inclusive, and the quarter end and year start count only when they are valid
    // dates. With a year start of 1 April, a quarter end of 30 June and today 10 June, 1 April and
    // 10 June pass while 31 March and 11 June are refused.
    if (context.quarterEnd.isValid() && date > context.quarterEnd)
        return false;
    if (date > context.today)
        return false;
    return !(context.finYearStart.isValid() && date < context.finYearStart);
}

const Currency kReconcileTolerance = Currency::fromUnits(10);

} // namespace

bool isValidEmployeePan(const QString &text)
{
    return isValidPan(text, isPlaceholder);
}

bool isValidLandlordPan(const QString &text)
{
    return isValidPan(text, isLandlordPlaceholder);
}

// Tests the superannuation fund first, then the lender and landlord rows, and stops at the first
// refusal. Each refusal names the Additional panel, so the box to focus can be reached. Amounts
// must have been tested for readability by the caller, as checkRecord does.
Finding checkAdditionalDetails(const Snapshot &b)
{
    auto additional = [](const QString &message, const QString &focus) {
        return refuse(message, ui::Critical, focus, Panel::Additional);
    };
    // The amounts were checked to be amounts before.
    auto amount = [&](const char *box) { return amountOf(b.value(QLatin1String(box))).value_or(Currency()); };
    // A name made only of blanks counts as no name, and then the amounts decide whether one is
    // required.
    const bool named = !platform::vbTrimmed(b.value(QStringLiteral("txtSuperAnnuation"))).isEmpty();
    const Currency principal = amount("txtPrincipalAndIntfrmSuperAnnuation");
    const Currency rate = amount("txtAverageRate");
    const Currency tax = amount("txtAmtTaxDeducted");
    const QString from = b.value(QStringLiteral("mskFrom"));
    const QString to = b.value(QStringLiteral("mskTo"));
    if (named) {
        // A zero amount is treated as not entered, so typing 0 does not satisfy the requirement.
        if (principal.isZero())
            return additional(QStringLiteral("[Principal and interest from Superannuation fund] should not be blank"),
                              QStringLiteral("txtPrincipalAndIntfrmSuperAnnuation"));
        if (rate.isZero())
            return additional(QStringLiteral("[Average rate] should not be blank"), QStringLiteral("txtAverageRate"));
        if (tax.isZero())
            return additional(QStringLiteral("[Amount of tax deducted] should not be blank"),
                              QStringLiteral("txtAmtTaxDeducted"));
        if (from.isEmpty())
            return additional(QStringLiteral("[Contributed From Date] should not be blank"), QStringLiteral("mskFrom"));
        if (to.isEmpty())
            return additional(QStringLiteral("[Contributed To Date] should not be blank"), QStringLiteral("mskTo"));
    } else if (principal > Currency() || rate > Currency() || tax > Currency()) {
        return additional(QStringLiteral("[Name of the Supper Annuation Fund] can not be blank"),
                          QStringLiteral("txtSuperAnnuation"));
    }
    // Exactly 100 passes.
    if (rate > Currency::fromUnits(100))
        return additional(QStringLiteral("SuperAnnuation [Average rate] should be less than or equal to 100%"),
                          QStringLiteral("txtAverageRate"));
    if (named) {
        // A date typed only in part is no date: refused rather than compared or stored as nothing.
        const QDate fromDate = platform::parseDayFirst(from);
        const QDate toDate = platform::parseDayFirst(to);
        if (!fromDate.isValid())
            return additional(QStringLiteral("Invalid Date"), QStringLiteral("mskFrom"));
        if (!toDate.isValid())
            return additional(QStringLiteral("Invalid Date"), QStringLiteral("mskTo"));
        // Equal dates pass, so a contribution period of a single day is accepted.
        if (toDate < fromDate)
            return additional(
                QStringLiteral("[Contributed From Date] should be less than or equal to [Contributed To Date]"),
                QStringLiteral("mskFrom"));
    }

    // Lender rows first, then landlord rows; the messages name the kind, the focus shows the row.
    const struct
    {
        const char *pan, *name, *invalid, *noName, *noPan;
    } parties[] = {
        { "txtLenderPAN%1", "txtLenderName%1", "Invalid PAN in [LenderPAN]", "LenderName cannot be blank",
          "LenderPAN cannot be blank" },
        { "txtLandLordPAN%1", "txtLandLordName%1", "Invalid PAN in [LandLordPAN]", "LandLordName cannot be blank",
          "LandlordPAN cannot be blank" },
    };
    // A row left wholly blank is skipped; a row with one half filled is refused with the focus on
    // the missing half. All four lender rows come before the first landlord row, so a fault in
    // lender row 4 is reported ahead of one in landlord row 1.
    for (const auto &party : parties) {
        for (int row = 1; row <= 4; ++row) {
            const QString panBox = QString::fromLatin1(party.pan).arg(row);
            const QString nameBox = QString::fromLatin1(party.name).arg(row);
            const QString pan = b.value(panBox);
            const bool nameBlank = platform::vbTrimmed(b.value(nameBox)).isEmpty();
            if (!pan.isEmpty()) {
                if (!isValidLandlordPan(pan))
                    return additional(QLatin1String(party.invalid), panBox);
                if (nameBlank)
                    return additional(QLatin1String(party.noName), nameBox);
            } else if (!nameBlank) {
                return additional(QLatin1String(party.noPan), panBox);
            }
        }
    }
    return Finding();
}

// The tests come in stages by layout: Upto1213 ends after the ceilings, From1314 after the
// additional details, and any other layout runs to the end. A test added below one of those early
// returns does not reach the layouts that left there.
Finding checkRecord(const Snapshot &b, Layout layout, const Context &context)
{
    const QString pan = b.value(QStringLiteral("txtEmpPan"));
    if (pan.isEmpty())
        return refuse(QStringLiteral("PAN Number Should not be Blank !"), ui::Information, QStringLiteral("txtEmpPan"));
    if (b.value(QStringLiteral("txtEmpName")).isEmpty())
        return refuse(QStringLiteral("Employee Name Should not be Blank !"), ui::Information,
                      QStringLiteral("txtEmpName"));
    if (b.value(QStringLiteral("cmbCategory")).isEmpty())
        return refuse(QStringLiteral("Category Should not be Blank !"), ui::Information, QStringLiteral("cmbCategory"));
    // Kept apart from the validity loop below, so a missing date is reported before a malformed
    // PAN and isValidEmploymentDate never receives an empty text.
    for (const char *date : { "mskFromDate", "mskToDate" }) {
        if (b.value(QLatin1String(date)).isEmpty())
            return refuse(QStringLiteral("Please Enter the Date !"), ui::Information, QLatin1String(date));
    }
    if (!isValidEmployeePan(pan))
        return refuse(QStringLiteral("Invalid PAN"), ui::Exclamation, QStringLiteral("txtEmpPan"));
    // Only the upper length is tested; a shorter or empty reference passes.
    if (b.value(QStringLiteral("txtPanRef")).size() > 10)
        return refuse(QStringLiteral("Pan. Ref. No. should be 10 Letters"), ui::Exclamation,
                      QStringLiteral("txtPanRef"));
    for (const char *date : { "mskFromDate", "mskToDate" }) {
        if (!isValidEmploymentDate(b.value(QLatin1String(date)), context))
            return refuse(QStringLiteral("Invalid Date"), ui::Exclamation, QLatin1String(date));
    }
    // Every amount is read the one way; a box whose text is no amount is refused here rather than stored as
    // some other number or failing in the database.
    for (const Field &f : fieldsOf(layout, context)) {
        if (f.store == Store::Amount && !amountOf(b.value(f.control)))
            return refuse(QStringLiteral("Invalid Amount"), ui::Exclamation, f.control, f.panel);
    }
    // Text that is no amount reads as zero here; for the amount fields of the layout, the loop
    // above has already refused it.
    auto amount = [&](const char *control) { return amountOf(b.value(QLatin1String(control))).value_or(Currency()); };

    const Currency taxable = amount("txtTotTaxIncome");
    // Taxable income is compared with gross income less deductions, in both directions. With
    // 500000 and 150000 the expected figure is 350000, so 349990 to 350010 pass and 350011 is
    // refused.
    const Currency difference = taxable - (amount("txtGrossTotIn") - amount("txtGrossTotAmt"));
    if (difference > kReconcileTolerance || -difference > kReconcileTolerance)
        return refuse(QStringLiteral("Invalid Total Tax Income. It can be +/- 10 only "), ui::NoIcon,
                      QStringLiteral("txtTotTaxIncome"));
    // The ceilings that typing keeps to hold for what is saved too, whatever wrote the amounts.
    const AmountReader read = [&](const QString &box) { return amountOf(b.value(box)); };
    for (const Ceiling &ceiling : ceilingsOf(layout, context.kind())) {
        if (!ceiling.message.isEmpty() && !withinCeiling(ceiling, read))
            return refuse(ceiling.message, ui::Critical, ceiling.sum.first());
    }
    if (layout == Layout::Upto1213)
        return Finding();

    const QString higherRate = b.value(QStringLiteral("cmbYNHigerRate"));
    // Only an empty flag or "N" is refused beside a placeholder PAN.
    if (isPlaceholder(pan) && (higherRate.isEmpty() || higherRate == QLatin1String("N")))
        return refuse(QStringLiteral("Flag for Tax Deducted at Higher Rate should be [Y] as valid PAN is not entered"),
                      ui::Exclamation, QStringLiteral("cmbYNHigerRate"));
    if (context.formNo == QLatin1String("24Q") && taxable > Currency::fromUnits(999999999))
        return refuse(QStringLiteral("Taxable Income should be less than or equal to 999999999"), ui::Critical,
                      QStringLiteral("txtTotTaxIncome"));
    // Returned unchanged, since the finding already carries its own focus and panel.
    if (const Finding additional = checkAdditionalDetails(b); !additional.passed())
        return additional;
    if (layout == Layout::From1314)
        return Finding();

    // The limit is on the sum, not on each box: 100000 + 30000 + 20000 passes, one rupee more is
    // refused. No single box is at fault, so the panel is opened without a focus.
    if (amount("txt80c") + amount("txt80ccc") + amount("txt80cccd1") > Currency::fromUnits(150000))
        return refuse(QStringLiteral("Total of [80C] +[80CCC]+[80CCD(1)] should not be greater then 150000"),
                      ui::Critical, QString(), Panel::ChapterVIA);
    const Currency stdDed = amount("txtStdDed");
    if (context.finYearCode == QLatin1String("201819") && stdDed > Currency::fromUnits(40000))
        return refuse(QStringLiteral("[Standard Deduction] should not be greater then 40000"), ui::Critical, QString());
    if (context.finYearCode == QLatin1String("201920") && stdDed > Currency::fromUnits(50000))
        return refuse(QStringLiteral("[Standard Deduction] should not be greater then 50000"), ui::Critical, QString());
    // A loss is held as a negative amount, so the limit is a floor: -200000 passes, -200001 is
    // refused.
    if (amount("txtOtherSource") < Currency::fromUnits(-200000))
        return refuse(QStringLiteral("[Income - House property (352)] should not be less then -200000"), ui::Critical,
                      QString());
    if (amount("txt80ccg") > Currency::fromUnits(25000))
        return refuse(QStringLiteral("[80CCG] should not be greater then 25000"), ui::Critical, QString());

    // The rebate under section 87A, by year and, from 2023-24, by the regime the record is stored with: the
    // box's "Y" or nothing is the new regime, any other text (an untouched box too) stores the old one.
    const Currency rebate = amount("txtRebate");
    // An empty result from regimeToStore stands for the new regime.
    const bool newRegime = regimeToStore(b.value(QStringLiteral("cmbNewTaxRegime"))).isEmpty();
    const int year = context.yearCode();
    // Zero means no limit is tested. The branches run from the latest year down, so the first
    // match wins: 202324 gives 25000 or 12500 by regime, 202223 gives 12500, 201819 gives 2500,
    // and 201718 stays at zero.
    qint64 limit = 0;
    if (year >= 202324) {
        limit = newRegime ? 25000 : 12500;
    } else if (year >= 201920) {
        limit = 12500;
    } else if (context.finYearCode == QLatin1String("201819")) {
        limit = 2500;
    }
    if (limit > 0 && rebate > Currency::fromUnits(limit))
        return refuse(QStringLiteral("[Rebate under section 87A(369)] should not be greater then %1").arg(limit),
                      ui::Critical, QString());

    if (amount("txtNetIncome") < Currency())
        return refuse(QStringLiteral("[Net Inc.Tax (373)=[368+370+371-(369+372)]] should not be less then zero"),
                      ui::Critical, QString());
    return Finding();
}

// Looks for a minus sign anywhere in the text and does no conversion, so it works on unreadable
// text too and refuses even "-0". The focus goes to a different box from the total that is
// negative.
Finding checkNegative(const Snapshot &b, Layout layout)
{
    const QChar minus = QLatin1Char('-');
    if (b.value(QStringLiteral("txtIncomeChargable")).contains(minus))
        return refuse(QStringLiteral("Income Chargable should not be -ve"), ui::Critical, QStringLiteral("txtTotSal"));
    if (b.value(QStringLiteral("txtGrossTotIn")).contains(minus))
        return refuse(QStringLiteral("Gross Total Income should not be -ve"), ui::Critical,
                      QStringLiteral("txtOtherSource"));
    if (b.value(QStringLiteral("txtTotTaxIncome")).contains(minus)) {
        std::optional<Panel> open;
        // From1819 opens the chapter VI-A panel along with the focus on txt80c; other layouts get
        // the focus alone.
        if (layout == Layout::From1819)
            open = Panel::ChapterVIA;
        return refuse(QStringLiteral("Total Tax Income should not be -ve"), ui::Critical, QStringLiteral("txt80c"),
                      open);
    }
    return Finding();
}

} // namespace amendara::salary
