#include "salaryimport.h"

#include "salaryedit.h"

#include "import/importrun.h"
#include "platform/db/database.h"
#include "platform/text.h"
#include "workbook/workbook.h"

namespace amendara::salary {

using imports::CellBinding;
using imports::Take;

namespace {

constexpr int kAction = 1; // A
constexpr int kRecordNumber = 2; // B

// "value" of the classic map is the cell as it is (Unchanged); "text" its text, read by the record check as a
// box's text is (an amount's text by the rule of every amount column); "first character" and "empty gives 0" are
// applied below and by the boxes. An amount takes no negative but where the screen's box may hold one: income from
// house property and the shortfall, whose boxes take a "-", and the amounts the screen works out by subtracting
// (income chargeable, gross total income, total taxable income, net tax), whose negatives its record check
// judges.
constexpr Take V = Take::Unchanged, T = Take::Text;
const CellBinding kBindings[] = {
    { 3, "EmpPan", V },
    { 4, "PanRefNo", V },
    { 5, "EmpName", V },
    { 6, "EmpCategory", T }, // its first character
    { 7, "EmpFromDate", V },
    { 8, "EmpToDate", V },
    { 9, "GrossSalaryA", V },
    { 10, "ValueOfPerquisitesB", V },
    { 11, "ProfitsInLieuOfSalaryC", V },
    { 12, "taxableAmt", V },
    { 13, "reportedAmt", V },
    { 14, "TolSalary", V },
    { 15, "EntnAllowance", V },
    { 16, "PTax16", T },
    { 17, "StdDed", V },
    { 18, "TravelConcession", T },
    { 19, "Gratuity", V },
    { 20, "CommutedValuePension", V },
    { 21, "LeaveEncashment", V },
    { 22, "HRA", V },
    { 23, "AmtOtherExemption", V },
    { 24, "TotAmtOfExemption", V },
    { .column = 25, .key = "IncomeFromSalary", .take = V, .negative = true },
    { .column = 26, .key = "IncomeOther", .take = V, .negative = true },
    { 27, "OtherIncome", V },
    { .column = 28, .key = "GrossTotIncome", .take = V, .negative = true },
    { 30, "SuperAnnuationName", V },
    { 31, "SuperAnnuationContributionFrom", V },
    { 32, "SuperAnnuationContributionTo", V },
    { 33, "PrincipalAndIntfrmSuperAnnuation", V },
    { 34, "SuperAnnuationAverageRate", T }, // empty: 0, as an empty amount box
    { 35, "SuperAnnuationAmtTaxDeducted", V },
    { 39, "Other_Gross", T },
    { 40, "Other_Qualifying", V },
    { 41, "Other80C", V },
    { 42, "80C_Gross", V },
    { 43, "80C", V },
    { 44, "80CCC_Gross", V },
    { 45, "80CCC", V },
    { 46, "80CCD1_Gross", V },
    { 47, "80CCD1", V },
    { 49, "80CCD1B_Gross", V },
    { 50, "80CCD1B", V },
    { 51, "80CCD2_Gross", V },
    { 52, "80CCD2", V },
    { 53, "80D_Gross", V },
    { 54, "80D", V },
    { 55, "80E_Gross", V },
    { 56, "80E", V },
    { 57, "80G_Gross", V },
    { 58, "80G_Qualifying", V },
    { 59, "80G", V },
    { 60, "80TTA_Gross", V },
    { 61, "80TTA_Qualifying", T },
    { 62, "80TTA", V },
    { 63, "TotalVIA", V },
    { .column = 64, .key = "TotTaxIncome", .take = V, .negative = true },
    { 65, "IncomeTax", V },
    { 66, "Surcharge", V },
    { 67, "EduCess", V },
    { 68, "Rebate87", V },
    { 69, "IncomeTaxRel", T },
    { .column = 70, .key = "NetIncome", .take = V, .negative = true },
    { 71, "TotAmtTaxDed", V },
    { 72, "RepAmtTaxDed", T },
    { 73, "TotAmtOfTax", V },
    { .column = 74, .key = "SortfallTax", .take = V, .negative = true },
    { 75, "TaxDedHigerRate", V },
    { 78, "LandLordPAN1", V },
    { 79, "LandLordName1", V },
    { 80, "LandLordPAN2", V },
    { 81, "LandLordName2", V },
    { 82, "LandLordPAN3", V },
    { 83, "LandLordName3", V },
    { 84, "LandLordPAN4", V },
    { 85, "LandLordName4", V },
    { 88, "LenderPAN1", T },
    { 89, "LenderName1", V },
    { 90, "LenderPAN2", V },
    { 91, "LenderName2", V },
    { 92, "LenderPAN3", V },
    { 93, "LenderName3", V },
    { 94, "LenderPAN4", V },
    { 95, "LenderName4", V },
    { 96, "OtherSplAllowance", V },
};

const QLatin1StringView kCategory("EmpCategory");

// A cell that holds something beyond an empty text or a zero amount.
bool holdsValue(const workbook::Cell &cell)
{
    if (cell.isEmpty())
        return false;
    const QString text = platform::vbTrim(cell.valueAsText());
    bool amount = false;
    const platform::Currency value = platform::Currency::parse(text, &amount);
    return !text.isEmpty() && !(amount && value.isZero());
}

// The line and record numbers of the salary records are 32-bit: the import adds records up to these.
constexpr qint64 kLastNumber = 2147483647;

// The record number of a delete row: a whole number in column B.
qint64 recordNumberOf(const workbook::Sheet &sheet, int row)
{
    static const fields::Field number { "SalRecNo", "SalRecNo", "SalRecNo", fields::Type::Integer };
    const workbook::Cell &cell = sheet.cell(row, kRecordNumber);
    const qint64 taken = imports::takeCellAt(sheet, row, kRecordNumber, Take::WholeNumber, number).toLongLong();
    if (cell.isEmpty() || taken < 1)
        throw imports::RowsRefused(
            { row },
            QStringLiteral("column B: \"%1\" is not the record number of a salary record.").arg(cell.asWritten()));
    return taken;
}

} // namespace

QStringList offeredSheets(const workbook::Workbook &book)
{
    QStringList names { QString() };
    for (const QString &name : book.sheetNames()) {
        if (name == kSalarySheet)
            names << name;
    }
    if (book.sheetCount() > 0)
        names << book.sheet(0).name();
    return names;
}

const workbook::Sheet *salarySheet(const workbook::Workbook &book, const QString &chosen)
{
    if (chosen.toUpper() != kSalarySheet.toUpper())
        return nullptr;
    return book.sheet(chosen);
}

std::span<const CellBinding> salarySheetBindings()
{
    return kBindings;
}

Action actionOf(const QString &columnA)
{
    if (columnA == QLatin1String("Add") || columnA == QLatin1String("A"))
        return Action::Add;
    if (columnA == QLatin1String("Delete") || columnA == QLatin1String("D"))
        return Action::Delete;
    if (columnA == QLatin1String("PAN_Update"))
        return Action::PanUpdate;
    return Action::None;
}

AddedRecords::AddedRecords(const Context &context)
    : m_finYear(context.finYear)
    , m_binding(fields::Table::Salary, kBindings, context.kind())
{
    for (const CellBinding &binding : kBindings) {
        if (!fields::findField(fields::Table::Salary, QLatin1StringView(binding.key), context.kind()))
            m_unplaced << binding;
    }
}

CorrectionRecord AddedRecords::ofRow(const workbook::Sheet &sheet, int row) const
{
    // A value for a field the statement's year does not have would be lost: the row is refused instead.
    for (const CellBinding &binding : m_unplaced) {
        if (holdsValue(imports::readableCell(sheet, row, binding.column)))
            throw imports::RowsRefused(
                { row },
                QStringLiteral("column %1 (%2) has no place in a statement of %3.")
                    .arg(imports::columnLetters(binding.column), QLatin1String(binding.key), m_finYear));
    }
    CorrectionRecord record(fields::Table::Salary);
    m_binding.bind(record, sheet, row);
    const QVariant category = record.corrected(kCategory);
    if (!category.isNull())
        record.setCorrected(kCategory, category.toString().left(1));
    return record;
}

CorrectionRecord storedRecord(const CorrectionRecord &record, Layout layout, const Context &context)
{
    CorrectionRecord stored = correctionFromBoxes(snapshotFromRecord(record, layout, context), layout, context);
    const QStringList boxed = stored.correctedKeys();
    for (const QString &key : record.correctedKeys()) {
        if (!boxed.contains(key)) {
            const QByteArray k = key.toLatin1();
            stored.setCorrected(QLatin1StringView(k), record.corrected(QLatin1StringView(k)));
        }
    }
    return stored;
}

void importSalaryRows(imports::ImportSession &session, const workbook::Sheet &sheet, const Context &context,
                      qint64 floor, std::optional<Finding> *failedCheck)
{
    const int last = sheet.lastFilledRow(kAction);
    session.setSheet(sheet.name(), last - 1);
    const Layout layout = layoutForYear(context.startYear());
    SalaryEdit edit(session.store(), layout);
    const AddedRecords added(context);
    // The line numbers of the records the rows add, which follow the highest one as the edit service gives them.
    qint64 lineNo
        = session.database().scalar(QStringLiteral("SELECT COALESCE(MAX(LineNo), 0) FROM Salary")).toLongLong();
    const auto refuse = [&](const Finding &finding) {
        *failedCheck = finding;
        session.refuse(finding.message);
    };
    for (int row = 2; row <= last; ++row) {
        session.beginRow(row);
        switch (actionOf(imports::cellText(sheet, row, kAction))) {
        case Action::Add: {
            const CorrectionRecord record = added.ofRow(sheet, row);
            const Snapshot shown = snapshotFromRecord(record, layout, context);
            if (const Finding finding = checkRecord(shown, layout, context); !finding.passed())
                refuse(finding);
            if (const Finding finding = checkNegative(shown, layout); !finding.passed())
                refuse(finding);
            const qint64 number = edit.add(storedRecord(record, layout, context), floor);
            const bool lineNoPast = ++lineNo > kLastNumber;
            if (lineNoPast || number > kLastNumber)
                session.refuse(QStringLiteral("the salary record would take %1 %2; records are numbered up to %3.")
                                   .arg(lineNoPast ? QStringLiteral("line number") : QStringLiteral("record number"))
                                   .arg(lineNoPast ? lineNo : number)
                                   .arg(kLastNumber));
            session.countStored();
            break;
        }
        case Action::Delete: {
            const qint64 number = recordNumberOf(sheet, row);
            switch (edit.deleteEntry(number)) {
            case Outcome::Done:
                break;
            case Outcome::NoRow:
                session.skip(row); // no such record: nothing to mark
                break;
            case Outcome::Refused:
                session.refuse(QStringLiteral("Salary details cannot be deleted."));
            case Outcome::WrongMark: {
                const std::optional<CorrectionRecord> found = session.store().salary(number);
                const Mark mark = found ? markOf(found->mode) : Mark::Other;
                if (mark == Mark::Deleted)
                    break; // marked already, by an earlier import or on the screen
                if (mark == Mark::Added)
                    session.refuse(QStringLiteral("salary record %1 was added in this correction; it can be removed "
                                                  "on the salary screen, not marked deleted.")
                                       .arg(number));
                session.refuse(QStringLiteral("salary record %1 cannot be marked deleted.").arg(number));
            }
            }
            break;
        }
        case Action::PanUpdate:
        case Action::None:
            session.skip(row);
            break;
        }
    }
}

} // namespace amendara::salary
