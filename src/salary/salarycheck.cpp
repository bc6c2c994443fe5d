#include "salarycheck.h"

#include "platform/text.h"

namespace amendara::salary {

namespace ui = platform::ui;

namespace {

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isPlaceholder(const QString &upperPan)
{
    return upperPan == QLatin1String("PANAPPLIED") || upperPan == QLatin1String("PANNOTAVBL")
        || upperPan == QLatin1String("PANINVALID");
}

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
    if (text.isEmpty())
        return true;
    if (text.size() != 10)
        return false;
    if (isPlaceholder(text.toUpper()))
        return true;
    for (int i = 0; i < 5; ++i) {
        if (i == 3 && !QStringLiteral("ABCFGHJLPT").contains(text.at(i).toUpper()))
            return false;
        if (!isCapital(text.at(i)))
            return false;
    }
    for (int i = 5; i < 9; ++i) {
        if (!isDigit(text.at(i)))
            return false;
    }
    return isCapital(text.at(9));
}

Finding checkAdditionalDetails(const Snapshot &boxes, const Context &context)
{
    Q_UNUSED(boxes);
    Q_UNUSED(context);
    return Finding();
}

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
    for (const char *date : { "mskFromDate", "mskToDate" }) {
        if (b.value(QLatin1String(date)).isEmpty())
            return refuse(QStringLiteral("Please Enter the Date !"), ui::Information, QLatin1String(date));
    }
    if (!isValidEmployeePan(pan))
        return refuse(QStringLiteral("Invalid PAN"), ui::Exclamation, QStringLiteral("txtEmpPan"));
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
    auto amount = [&](const char *control) { return amountOf(b.value(QLatin1String(control))).value_or(Currency()); };

    const Currency taxable = amount("txtTotTaxIncome");
    const Currency difference = taxable - (amount("txtGrossTotIn") - amount("txtGrossTotAmt"));
    if (difference > kReconcileTolerance || -difference > kReconcileTolerance)
        return refuse(QStringLiteral("Invalid Total Tax Income. It can be +/- 10 only "), ui::NoIcon,
                      QStringLiteral("txtTotTaxIncome"));
    if (layout == Layout::Upto1213)
        return Finding();

    const QString higherRate = b.value(QStringLiteral("cmbYNHigerRate"));
    if (isPlaceholder(pan) && (higherRate.isEmpty() || higherRate == QLatin1String("N")))
        return refuse(QStringLiteral("Flag for Tax Deducted at Higher Rate should be [Y] as valid PAN is not entered"),
                      ui::Exclamation, QStringLiteral("cmbYNHigerRate"));
    if (context.formNo == QLatin1String("24Q") && taxable > Currency::fromUnits(999999999))
        return refuse(QStringLiteral("Taxable Income should be less than or equal to 999999999"), ui::Critical,
                      QStringLiteral("txtTotTaxIncome"));
    if (const Finding additional = checkAdditionalDetails(b, context); !additional.passed())
        return additional;
    if (layout == Layout::From1314)
        return Finding();

    if (amount("txt80c") + amount("txt80ccc") + amount("txt80cccd1") > Currency::fromUnits(150000))
        return refuse(QStringLiteral("Total of [80C] +[80CCC]+[80CCD(1)] should not be greater then 150000"),
                      ui::Critical, QString(), Panel::ChapterVIA);
    const Currency stdDed = amount("txtStdDed");
    if (context.finYearCode == QLatin1String("201819") && stdDed > Currency::fromUnits(40000))
        return refuse(QStringLiteral("[Standard Deduction] should not be greater then 40000"), ui::Critical, QString());
    if (context.finYearCode == QLatin1String("201920") && stdDed > Currency::fromUnits(50000))
        return refuse(QStringLiteral("[Standard Deduction] should not be greater then 50000"), ui::Critical, QString());
    if (amount("txtOtherSource") < Currency::fromUnits(-200000))
        return refuse(QStringLiteral("[Income - House property (352)] should not be less then -200000"), ui::Critical,
                      QString());
    if (amount("txt80ccg") > Currency::fromUnits(25000))
        return refuse(QStringLiteral("[80CCG] should not be greater then 25000"), ui::Critical, QString());

    // The rebate under section 87A, by year and, from 2023-24, by regime.
    const Currency rebate = amount("txtRebate");
    const QString regime = b.value(QStringLiteral("cmbNewTaxRegime"));
    const int year = context.yearCode();
    qint64 limit = 0;
    if (year >= 202324) {
        if (regime.isEmpty() || regime == QLatin1String("Y"))
            limit = 25000;
        else if (regime == QLatin1String("N"))
            limit = 12500;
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
        if (layout == Layout::From1819)
            open = Panel::ChapterVIA;
        return refuse(QStringLiteral("Total Tax Income should not be -ve"), ui::Critical, QStringLiteral("txt80c"),
                      open);
    }
    return Finding();
}

} // namespace amendara::salary
