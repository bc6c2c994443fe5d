#include "salaryfields.h"

#include "main/settings.h"
#include "platform/clock.h"

#include <stdexcept>

namespace amendara::salary {

namespace {

int leadingNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

enum : unsigned { Old = 1u, Mid = 2u, New = 4u, MidNew = Mid | New, All = Old | Mid | New };

unsigned maskOf(Layout layout)
{
    switch (layout) {
    case Layout::Upto1213:
        return Old;
    case Layout::From1314:
        return Mid;
    case Layout::From1819:
        break;
    }
    return New;
}

struct Entry
{
    const char *control;
    const char *column;
    Store store;
    Panel panel;
    unsigned layouts;
    int fromYear; // first start year whose statement database has the column (0: every year)
};

// In the order the record display fills the boxes.
const Entry kFields[] = {
    { "txtEmpPan", "EmpPan", Store::Text, Panel::Details, All, 0 },
    { "txtPanRef", "PanRefNo", Store::TextOrNull, Panel::Details, All, 0 },
    { "txtEmpName", "EmpName", Store::Text, Panel::Details, All, 0 },
    { "cmbCategory", "EmpCategory", Store::Category, Panel::Details, All, 0 },
    { "mskFromDate", "EmpFromDate", Store::Date, Panel::Details, All, 0 },
    { "mskToDate", "EmpToDate", Store::Date, Panel::Details, All, 0 },
    { "txtTotSal", "TolSalary", Store::Amount, Panel::Details, All, 0 },
    { "txtEntAllowance", "EntnAllowance", Store::Amount, Panel::Details, All, 0 },
    { "txtPtax", "PTax16", Store::Amount, Panel::Details, All, 0 },
    { "txtStdDed", "StdDed", Store::Amount, Panel::Details, New, 0 },
    { "txtRebate", "Rebate87", Store::Amount, Panel::Details, New, 0 },
    { "txtOtherThenHPSource", "OtherIncome", Store::Amount, Panel::Details, New, 0 },
    { "txtIncomeChargable", "IncomeFromSalary", Store::Amount, Panel::Details, All, 0 },
    { "txtOtherSource", "IncomeOther", Store::Amount, Panel::Details, All, 0 },
    { "txtGrossTotIn", "GrossTotIncome", Store::Amount, Panel::Details, All, 0 },
    { "txt80c", "80C", Store::Amount, Panel::Details, Old | Mid, 0 },
    { "txt80ccf", "80CCF", Store::Amount, Panel::Details, Old | Mid, 0 },
    { "txtOtherAmt", "Other80C", Store::Amount, Panel::Details, Old | Mid, 0 },
    { "txtGrossTotAmt", "TotalVIA", Store::Amount, Panel::Details, All, 0 },
    { "txtTotTaxIncome", "TotTaxIncome", Store::Amount, Panel::Details, All, 0 },
    { "txtIncomeTax", "IncomeTax", Store::Amount, Panel::Details, All, 0 },
    { "txtSurcharge", "Surcharge", Store::Amount, Panel::Details, All, 0 },
    { "txtEduCess", "EduCess", Store::Amount, Panel::Details, All, 0 },
    { "txtRelief", "IncomeTaxRel", Store::Amount, Panel::Details, All, 0 },
    { "txtNetIncome", "NetIncome", Store::Amount, Panel::Details, All, 0 },
    { "txtTotTaxDed", "TotAmtOfTax", Store::Amount, Panel::Details, All, 0 },
    { "txtShorfall", "SortfallTax", Store::Amount, Panel::Details, All, 0 },
    { "txtTaxableAmt", "taxableAmt", Store::Amount, Panel::Details, MidNew, 0 },
    { "txtReportedAmt", "reportedAmt", Store::Amount, Panel::Details, MidNew, 0 },
    { "txtDedSource", "TotAmtTaxDed", Store::Amount, Panel::Details, MidNew, 0 },
    { "txtReportedTaxSrc", "RepAmtTaxDed", Store::Amount, Panel::Details, MidNew, 0 },
    { "cmbYNHigerRate", "TaxDedHigerRate", Store::HigherRate, Panel::Details, MidNew, 0 },
    { "cmbNewTaxRegime", "NewTaxRegime", Store::Regime, Panel::Details, New, 2020 },
    // Additional Details panel.
    { "txtSuperAnnuation", "SuperAnnuationName", Store::Text, Panel::Additional, MidNew, 0 },
    { "mskFrom", "SuperAnnuationContributionFrom", Store::Date, Panel::Additional, MidNew, 0 },
    { "mskTo", "SuperAnnuationContributionTo", Store::Date, Panel::Additional, MidNew, 0 },
    { "txtPrincipalAndIntfrmSuperAnnuation", "PrincipalAndIntfrmSuperAnnuation", Store::Amount, Panel::Additional,
      MidNew, 0 },
    { "txtAverageRate", "SuperAnnuationAverageRate", Store::Amount, Panel::Additional, MidNew, 0 },
    { "txtAmtTaxDeducted", "SuperAnnuationAmtTaxDeducted", Store::Amount, Panel::Additional, MidNew, 0 },
    { "txtLandLordPAN1", "LandLordPAN1", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordPAN2", "LandLordPAN2", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordPAN3", "LandLordPAN3", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordPAN4", "LandLordPAN4", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordName1", "LandLordName1", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordName2", "LandLordName2", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordName3", "LandLordName3", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLandLordName4", "LandLordName4", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderPAN1", "LenderPAN1", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderPAN2", "LenderPAN2", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderPAN3", "LenderPAN3", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderPAN4", "LenderPAN4", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderName1", "LenderName1", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderName2", "LenderName2", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderName3", "LenderName3", Store::Text, Panel::Additional, MidNew, 2016 },
    { "txtLenderName4", "LenderName4", Store::Text, Panel::Additional, MidNew, 2016 },
    // Taxable-amount panel.
    { "txtGrossSalA", "GrossSalaryA", Store::Amount, Panel::TaxDetails, New, 0 },
    { "txtPerquisitesB", "ValueOfPerquisitesB", Store::Amount, Panel::TaxDetails, New, 0 },
    { "txtProfitsInLieuC", "ProfitsInLieuOfSalaryC", Store::Amount, Panel::TaxDetails, New, 0 },
    // Chapter VI-A panel.
    { "txt80ccg", "80CCF", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txtOtherAmt", "Other80C", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80c", "80C", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80ccc", "80CCC", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80cccd1", "80CCD1", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80ccd1b", "80CCD1B", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80ccd2", "80CCD2", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80d", "80D", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80e", "80E", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80g", "80G", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80tta", "80TTA", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txtOther_Gross", "Other_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txtOther_Qual", "Other_Qualifying", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80C_Gross", "80C_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80CCC_Gross", "80CCC_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80cccd1_Gross", "80CCD1_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80ccd1b_Gross", "80CCD1B_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80ccd2_Gross", "80CCD2_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80d_Gross", "80D_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80e_Gross", "80E_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80g_Gross", "80G_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80g_Qualifying", "80G_Qualifying", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80tta_Gross", "80TTA_Gross", Store::Amount, Panel::ChapterVIA, New, 0 },
    { "txt80tta_Qualifying", "80TTA_Qualifying", Store::Amount, Panel::ChapterVIA, New, 0 },
    // Exemptions panel.
    { "txtTravel", "TravelConcession", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtGratuity", "Gratuity", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtPension", "CommutedValuePension", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtLeaveEncash", "LeaveEncashment", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtHRA", "HRA", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtOtherSec", "AmtOtherExemption", Store::Amount, Panel::Exemptions, New, 0 },
    { "txtOtherSplAllowance", "OtherSplAllowance", Store::Amount, Panel::Exemptions, New, 2023 },
};

QString amountFromColumn(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("0");
    return value.value<Currency>().shortest();
}

} // namespace

Layout layoutForYear(int startYear)
{
    if (startYear >= 2018)
        return Layout::From1819;
    if (startYear >= 2013)
        return Layout::From1314;
    return Layout::Upto1213;
}

QString formName(Layout layout)
{
    switch (layout) {
    case Layout::Upto1213:
        return QStringLiteral("frmSalary");
    case Layout::From1314:
        return QStringLiteral("frmSalary1314");
    case Layout::From1819:
        break;
    }
    return QStringLiteral("frmSalary1819");
}

int Context::startYear() const
{
    return leadingNumber(QStringView(finYearCode).left(4));
}

int Context::yearCode() const
{
    return leadingNumber(finYearCode);
}

int Context::quarterNumber() const
{
    return quarter.isEmpty() ? 0 : int(platform::vbVal(QStringView(quarter).mid(1, 2)));
}

bool Context::hasRegime() const
{
    return formNo == QLatin1String("24Q") && startYear() >= 2020 && quarterNumber() >= 1;
}

Context statementContext()
{
    Context c;
    c.formNo = gFormNo;
    c.finYear = gFinYear;
    c.finYearCode = gFinYearCode;
    c.quarter = gQuarter;
    c.finYearStart = gFinYearStart;
    c.quarterEnd = gQuarterEnd;
    c.today = platform::clock::today();
    return c;
}

std::optional<Currency> amountOf(const QString &text)
{
    bool ok = false;
    const Currency amount = Currency::parse(text, &ok);
    if (!ok)
        return std::nullopt;
    return amount;
}

QList<Field> fieldsOf(Layout layout, const Context &context)
{
    const unsigned mask = maskOf(layout);
    QList<Field> out;
    for (const Entry &e : kFields) {
        if (!(e.layouts & mask) || context.startYear() < e.fromYear)
            continue;
        if (e.store == Store::Regime && !context.hasRegime())
            continue;
        out << Field { QString::fromLatin1(e.control), QString::fromLatin1(e.column), e.store, e.panel };
    }
    return out;
}

QString controlName(Layout layout, const QString &control)
{
    if (layout == Layout::Upto1213 && control == QLatin1String("txtEmpPan"))
        return QStringLiteral("txtEmpPAN");
    return control;
}

QString regimeToScreen(const QVariant &stored)
{
    const QString letter = stored.isNull() ? QString() : stored.toString();
    return letter.isEmpty() || letter == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
}

QString regimeToStore(const QString &screen)
{
    return screen.isEmpty() || screen == QLatin1String("Y") ? QStringLiteral("") : QStringLiteral("Y");
}

Snapshot boxesFromRecord(const CorrectionRecord &record, Layout layout, const Context &context)
{
    Snapshot boxes;
    for (const Field &f : fieldsOf(layout, context)) {
        // Salary's registry keys are its column names.
        const QByteArray key = f.column.toLatin1();
        const QVariant value = record.submitted(QLatin1StringView(key));
        QString text;
        switch (f.store) {
        case Store::Amount:
            text = amountFromColumn(value);
            break;
        case Store::Date:
            text = platform::toDayFirst(value.toDate());
            break;
        case Store::Regime:
            text = regimeToScreen(value);
            break;
        case Store::Text:
        case Store::TextOrNull:
        case Store::Category:
        case Store::HigherRate:
            text = value.isNull() ? QString() : value.toString();
            break;
        }
        boxes.insert(f.control, text);
    }
    // An amount whose column the statement's year lacks shows 0.
    const unsigned mask = maskOf(layout);
    for (const Entry &e : kFields) {
        if ((e.layouts & mask) && e.store == Store::Amount && context.startYear() < e.fromYear)
            boxes.insert(QString::fromLatin1(e.control), QStringLiteral("0"));
    }
    return boxes;
}

QList<ColumnValue> columnsFromBoxes(const Snapshot &boxes, Layout layout, const Context &context)
{
    auto amount = [&](const QString &control) {
        const std::optional<Currency> value = amountOf(boxes.value(control));
        if (!value)
            throw std::invalid_argument("no amount in " + control.toStdString());
        return *value;
    };
    QList<ColumnValue> out;
    for (const Field &f : fieldsOf(layout, context)) {
        const QString text = boxes.value(f.control);
        QVariant value;
        switch (f.store) {
        case Store::Text:
        case Store::Category:
            value = text.isNull() ? QStringLiteral("") : text;
            break;
        case Store::TextOrNull:
            if (!text.isEmpty())
                value = text;
            break;
        case Store::Amount:
            value = QVariant::fromValue(amount(f.control));
            break;
        case Store::Date: {
            const QDate date = platform::parseDayFirst(text);
            if (date.isValid())
                value = date;
            break;
        }
        case Store::HigherRate:
            value = text.isEmpty() ? QStringLiteral("N") : text;
            break;
        case Store::Regime:
            value = regimeToStore(text);
            break;
        }
        out << ColumnValue { f.column, value };
    }
    Currency incomeCharge = amount(QStringLiteral("txtEntAllowance")) + amount(QStringLiteral("txtPtax"));
    if (layout == Layout::From1819)
        incomeCharge += amount(QStringLiteral("txtStdDed"));
    out << ColumnValue { QStringLiteral("IncomeCharge"), QVariant::fromValue(incomeCharge) };
    return out;
}

} // namespace amendara::salary
