#include "twosheetimport.h"

#include "deductee/check/deducteecheck.h"
#include "deductee/check/recordsnapshot.h"
#include "deductee/check/sectioncodes.h"
#include "deducteeedit.h"
#include "deducteeimport.h"
#include "deducteesave.h"
#include "main/statementstore.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <vector>

namespace amendara::deductee {

using imports::CellBinding;
using imports::ImportSession;
using imports::Take;

namespace {

const QString kAdditionSheet = QStringLiteral("Deductee_Addition");
const QString kModificationSheet = QStringLiteral("Deductee_Modification");

const HeaderBox kAdditionBoxes[] = {
    { "(412)", nullptr, HeaderBox::Code },
    { "(413)", "txtRPanRef", HeaderBox::Code },
    { "(414)", "cmbRCode", HeaderBox::Code },
    { "(415)", "txtRPan", HeaderBox::Code },
    { "(416)", "txtRCoName", HeaderBox::Code },
    // The section code, which a deductee row has from 2013-14; before, the column is not read.
    { "(417)", "cmbTdsCode_1", HeaderBox::Code },
    { "(418)", "mskRPayDate", HeaderBox::Code },
    { "(419)", "txtRGross", HeaderBox::Code },
    { "(420)", "txtRPaid", HeaderBox::Code },
    { "(422)", "mskRDEDDate", HeaderBox::Code },
    { "(423)", "txtRRate", HeaderBox::Code },
    { "Reason for Non-deduction", "cmbRSpl", HeaderBox::NameBegins },
    { "Certificate number issued by the Assessing Officer", "txtRCertNo", HeaderBox::NameBegins },
    { "Gross", "txtRPurchase", HeaderBox::NameExact },
    { "Tds", "txtRTds", HeaderBox::NameBegins },
    { "Surcharge", "txtRSurcharge", HeaderBox::NameBegins },
    { "Education Cess", "txtREduCess", HeaderBox::NameBegins },
};

// The boxes of an addition that take an amount or a rate: each takes the number its cell shows, as the amount
// columns of the deductee workbook do.
const char *const kAmountBoxes[]
    = { "txtRGross", "txtRPaid", "txtRRate", "txtRPurchase", "txtRTds", "txtRSurcharge", "txtREduCess" };

bool takesAmount(const char *box)
{
    return std::any_of(std::begin(kAmountBoxes), std::end(kAmountBoxes),
                       [box](const char *amount) { return qstrcmp(box, amount) == 0; });
}

bool takesDate(const char *box)
{
    return qstrcmp(box, "mskRPayDate") == 0 || qstrcmp(box, "mskRDEDDate") == 0;
}

// The text an addition's amount, rate or date box takes from a filled cell, read as the deductee workbook's columns
// read it; throws RowsRefused naming the row and the column for a cell the box cannot take.
QString boxText(const workbook::Sheet &rows, int row, int column, const char *box)
{
    static const fields::Field amount { "Amount", "Amount", "Amount", fields::Type::Text };
    static const fields::Field rate { "Rate", "Rate", "Rate", fields::Type::Rate };
    static const fields::Field date { "Date", "Date", "Date", fields::Type::Date };
    if (takesDate(box)) {
        const QDate day = imports::takeCellAt(rows, row, column, Take::Text, date).toDate();
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    if (qstrcmp(box, "txtRRate") == 0) {
        // The rate in full, as the other imports store it: the box's text reads back as the same number.
        return QString::number(imports::takeCellAt(rows, row, column, Take::Number, rate).toDouble(), 'g',
                               QLocale::FloatingPointShortest);
    }
    return imports::takeCellAt(rows, row, column, Take::Number, amount).toString();
}

constexpr int kSectionColumn = 12; // L, the section code of kModificationColumns
// The corrected columns of a modification row; an empty cell leaves the submitted value in force. The section
// code (between the name and the date of payment, as in the deductee workbook) is bound from 2013-14 only, when
// the row has one of its own.
const CellBinding kModificationColumns[] = {
    { 3, "PanRef", Take::Unchanged },     { 5, "Status", Take::Unchanged },    { 8, "Pan", Take::Unchanged },
    { 10, "PartyName", Take::Unchanged }, { 12, "Section", Take::Unchanged },  { 14, "DocDt", Take::Unchanged },
    { 16, "DocAmt", Take::Unchanged },    { 18, "GrossAmt", Take::Unchanged }, { 20, "SurAmt", Take::Unchanged },
    { 22, "EduCess", Take::Unchanged },   { 24, "TaxAllot", Take::Unchanged }, { 26, "TdsAmt", Take::Unchanged },
    { 28, "DedDt", Take::Unchanged },     { 30, "TdsRate", Take::Unchanged },  { 32, "SplSection", Take::Unchanged },
};
constexpr int kSerialColumn = 1, kChallanColumn = 2, kPanRefColumn = 3, kKindColumn = 6, kPanColumn = 8,
              kPaidDateColumn = 14, kAmountPaidColumn = 16, kTotalDeductedColumn = 26;

QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

bool selects(const HeaderBox &rule, const QString &header)
{
    const QLatin1StringView text(rule.header);
    switch (rule.match) {
    case HeaderBox::Code:
        return header.right(5) == text;
    case HeaderBox::NameBegins:
        return header.startsWith(text, Qt::CaseInsensitive);
    case HeaderBox::NameExact:
        return header.compare(text, Qt::CaseInsensitive) == 0;
    }
    return false;
}

// The text a list box takes from a cell's text: the deductee code 1 or 2, else the list's first entry; a reason the
// list offers, else its blank entry.
QString listText(const char *box, const QString &cellText)
{
    const QString text = cellText.trimmed();
    if (qstrcmp(box, "cmbRCode") == 0)
        return text == QLatin1String("2") ? text : QStringLiteral("1");
    static const QStringList reasons { QStringLiteral("A"), QStringLiteral("B"),   QStringLiteral("C"),
                                       QStringLiteral("S"), QStringLiteral("T"),   QStringLiteral("Y"),
                                       QStringLiteral("Z"), QStringLiteral("NONE") };
    return reasons.contains(text.toUpper()) ? text.toUpper() : QString();
}

double val(const QString &text)
{
    return platform::vbVal(text);
}

// The short check of an imported addition on its boxes; the refusal's text, or nothing.
std::optional<QString> additionRefusal(const SavedBoxes &b, const StatementKind &kind)
{
    const QString gross = b.text("txtRGross"), total = b.text("txtTot"), paid = b.text("txtRPaid");
    const QString pan = b.text("txtRPan"), reason = b.text("cmbRSpl"), cert = b.text("txtRCertNo").trimmed();
    if (gross.isEmpty() && val(b.text("txtGross")) < val(total))
        return QStringLiteral("Invalid Tds Amt");
    if (!gross.isEmpty() && !kind.is24Q() && val(gross) < val(total))
        return QStringLiteral("Invalid Amount Paid/Credited");
    if (kind.is26Q() && isPlaceholderPan(pan) && b.text("txtRPanRef").isEmpty())
        return QStringLiteral("Pan. Ref. No. should not be empty");
    if (val(total) != val(paid))
        return QStringLiteral("Total tax deposited is not matching with Total tax deducted");
    if (kind.from(2013)) {
        if (reason == QLatin1String("A") && cert.isEmpty())
            return QStringLiteral("[Certificate No.by AO] is compulsory if [Reason for Non. Ded.] is 'A'.");
        if (reason != QLatin1String("A") && !cert.isEmpty())
            return QStringLiteral("if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. ");
        if (reason == QLatin1String("A") && cert.size() != 10)
            return QStringLiteral("Certificate No.by AO cannot be less then 10 digits.");
    }
    if (!kind.is27EQ() && reason == QLatin1String("C") && !isPlaceholderPan(pan))
        return QStringLiteral("Flag is C applicable to invalid PAN only.");
    return std::nullopt;
}

QDate quarterEnd(const StatementKind &kind)
{
    return kind.quarter == 4 ? QDate(kind.year + 1, 3, 31)
                             : QDate(kind.year, 3 + 3 * kind.quarter, 1).addMonths(1).addDays(-1);
}

class TwoSheetImport
{
public:
    TwoSheetImport(ImportSession &session, const workbook::Sheet &rows)
        : m_session(session)
        , m_store(session.store())
        , m_kind(session.kind())
        , m_edit(m_store)
        , m_rows(rows)
        , m_modification(fields::Table::Deductee, kModificationColumns, m_kind)
    {
        if (fields::findField(fields::Table::Deductee, k("Section"), m_kind))
            m_sections = sectionCodes(m_kind.formNo, m_kind.year, m_kind.quarter);
    }

    void addRows(const workbook::Sheet &headerSheet, const QString &period, int lastRow)
    {
        const std::optional<CorrectionRecord> challan = m_store.challan(period);
        if (!challan)
            m_session.refuse(QList<int>(), QStringLiteral("Select the challan the deductees are added to."));
        // The box each column fills, told by the header sheet's headers once for every row.
        struct Filled
        {
            int column;
            const char *box; // none: the sheet's serial of the row
        };
        QList<Filled> filled;
        const int scanned = m_kind.is24Q() ? 18 : 19;
        // From 2013-14 an addition names its own section; before, it takes the challan's.
        const bool ownSection = m_sections.has_value();
        int sectionColumn = 0;
        for (int column = 1; column <= scanned; ++column) {
            const QString header = headerSheet.text(1, column);
            for (const HeaderBox &rule : kAdditionBoxes) {
                if (!selects(rule, header))
                    continue;
                if (rule.box && qstrcmp(rule.box, "cmbTdsCode_1") == 0) {
                    if (!ownSection)
                        continue;
                    sectionColumn = column;
                }
                filled.append({ column, rule.box });
            }
        }
        if (ownSection && sectionColumn == 0)
            m_session.refuse(QList<int>(),
                             QStringLiteral("No header of the sheet \"%1\" ends with \"(417)\": the column of the "
                                            "section code, which an added deductee needs.")
                                 .arg(kAdditionSheet));
        qint64 serial = m_edit.nextSerial(period, m_kind.consolidated);
        for (int row = 2; row <= lastRow; ++row, ++serial) {
            m_session.beginRow(row);
            SavedBoxes boxes;
            QString sheetSerial;
            for (const Filled &f : std::as_const(filled)) {
                const workbook::Cell &cell = imports::readableCell(m_rows, row, f.column);
                if (!f.box)
                    sheetSerial = cell.valueAsText();
                else if ((takesAmount(f.box) || takesDate(f.box)) && !cell.isEmpty())
                    boxes.texts.insert(QLatin1String(f.box), boxText(m_rows, row, f.column, f.box));
                else if (const QString text = imports::cellText(m_rows, row, f.column); f.column == sectionColumn)
                    boxes.texts.insert(QLatin1String(f.box), text.trimmed());
                else if (f.box[0] == 'c')
                    boxes.texts.insert(QLatin1String(f.box), listText(f.box, text));
                else
                    boxes.texts.insert(QLatin1String(f.box), text);
            }
            const TaxBoxes tax { boxes.text("txtRTds"),
                                 boxes.text("txtRSurcharge"),
                                 boxes.text("txtREduCess"),
                                 QString(),
                                 QString(),
                                 QString() };
            boxes.texts.insert(QStringLiteral("txtTot"), displayText(QVariant::fromValue(calcTotalTax(tax))));
            boxes.texts.insert(QStringLiteral("cmbRBookEntry"), QStringLiteral("N"));
            if (ownSection) {
                if (const std::optional<QString> refusal
                    = sectionRefusal(boxes.text("cmbTdsCode_1"), true, sectionColumn, *m_sections))
                    m_session.refuse(*refusal);
            } else {
                boxes.texts.insert(QStringLiteral("cmbTdsCode_1"), challan->submittedText(k("TdsCd")));
            }
            if (const std::optional<QString> refusal = additionRefusal(boxes, m_kind))
                m_session.refuse(QStringLiteral("deductee Serial No. '%1': %2").arg(sheetSerial, *refusal));
            CorrectionRecord addition(fields::Table::Deductee);
            setSavedColumns(addition, boxes, m_kind, true);
            m_edit.add(period, serial, addition);
            m_session.countStored();
        }
    }

    void modifyRows(int lastRow)
    {
        // The serials of the sheet name the deductees as they stood before the import: a deleted addition closes
        // up the serials after it at once, so every row's deductee is found before the first change.
        static const fields::Field serialField { "DDSrNo", "DDSrNo", "DDSrNo", fields::Type::Integer };
        struct Target
        {
            qint64 serial;
            QString period;
            qint64 tranRow;
        };
        std::vector<Target> targets;
        targets.reserve(size_t(std::max(lastRow - 1, 0)));
        for (int row = 2; row <= lastRow; ++row) {
            const qint64 serial
                = imports::takeCellAt(m_rows, row, kSerialColumn, Take::WholeNumber, serialField).toLongLong();
            const QString period = imports::cellText(m_rows, row, kChallanColumn);
            const std::optional<qint64> tranRow = m_store.deducteeRowId(period, serial);
            if (!tranRow)
                m_session.refuse({ row },
                                 QStringLiteral("the statement has no deductee of serial %1 in challan %2.")
                                     .arg(serial)
                                     .arg(period));
            targets.push_back({ serial, period, *tranRow });
        }
        QHash<qint64, int> removedBy; // the sheet row that deleted an added deductee, by its Tran row
        for (int row = 2; row <= lastRow; ++row) {
            m_session.beginRow(row);
            const Target &target = targets[size_t(row - 2)];
            const QString kind = imports::cellText(m_rows, row, kKindColumn).toUpper();
            const std::optional<CorrectionRecord> current = m_store.deductee(target.tranRow);
            if (!current) {
                // An added deductee an earlier row of the sheet deleted: deleted it stays.
                if (kind == QLatin1String("MODIFY"))
                    m_session.refuse(
                        QStringLiteral("the added deductee of serial %1 in challan %2 is deleted by row %3.")
                            .arg(target.serial)
                            .arg(target.period)
                            .arg(removedBy.value(target.tranRow)));
                if (kind == QLatin1String("DELETE"))
                    m_session.countStored();
                else
                    m_session.skip(row);
                continue;
            }
            checkRow(row, *current);
            if (kind == QLatin1String("MODIFY")) {
                CorrectionRecord correction(fields::Table::Deductee);
                m_modification.bind(correction, m_rows, row);
                if (m_sections) {
                    if (const std::optional<QString> refusal
                        = sectionRefusal(correction.correctedText(k("Section")), false, kSectionColumn, *m_sections))
                        m_session.refuse(*refusal);
                }
                if (current->mode == CorrectionMode::Deleted)
                    m_edit.undelete(target.tranRow);
                m_edit.modify(target.tranRow, correction);
            } else if (kind == QLatin1String("DELETE")) {
                if (current->mode != CorrectionMode::Deleted
                    && m_edit.remove(target.tranRow, keptOnDelete(*current)) == DeducteeEdit::Removed::Removed)
                    removedBy.insert(target.tranRow, row);
            } else {
                m_session.skip(row);
                continue;
            }
            m_session.countStored();
        }
    }

private:
    // A row check's reason after its message: the column, its cell as written and why.
    QString named(int row, int column, const QString &why) const
    {
        return QStringLiteral("column %1: \"%2\" %3.")
            .arg(imports::columnLetters(column), m_rows.cell(row, column).asWritten(), why);
    }
    static QString panFault(const QString &pan)
    {
        if (pan.size() != 10)
            return QStringLiteral("holds %1 characters; a PAN has 10").arg(pan.size());
        if (ValidatePan(pan.toUpper()))
            return QStringLiteral("is in small letters; a PAN is written in capitals");
        return QStringLiteral("is not a PAN: five capitals (the fourth one of A, B, C, F, G, H, J, L, P and T), four "
                              "digits and a capital");
    }

    // The row checks of a modification row, on its cells and the deductee's values in force.
    void checkRow(int row, const CorrectionRecord &current)
    {
        const QString pan = imports::cellText(m_rows, row, kPanColumn),
                      panRef = imports::cellText(m_rows, row, kPanRefColumn);
        if (!pan.isEmpty()) {
            if (!ValidatePan(pan))
                m_session.refuse(QStringLiteral("Invalid PAN: %1").arg(named(row, kPanColumn, panFault(pan))));
            if (!panRef.isEmpty() && panRef.size() != 10)
                m_session.refuse(QStringLiteral("Pan. Ref. No. should be 10 Letters"));
        }
        // The amounts read as their columns take them, by the rule of every amount column: a cell they cannot take
        // is refused, naming it, before any check.
        const auto taken = [&](int column, const char *key) {
            const fields::Field *field = fields::findField(fields::Table::Deductee, k(key), m_kind);
            return imports::takeCellAt(m_rows, row, column, Take::Unchanged, *field);
        };
        const QVariant paidCell = taken(kAmountPaidColumn, "DocAmt");
        const QVariant totalCell = taken(kTotalDeductedColumn, "TdsAmt");
        // A deductee marked deleted is undeleted by its correction: its submitted values are the ones in force.
        const bool deleted = current.mode == CorrectionMode::Deleted;
        const auto inForce = [&current, deleted](const char *key) {
            return val(displayText(deleted ? current.submitted(k(key)) : current.inForce(k(key))));
        };
        const auto amount = [](const QVariant &value) { return val(displayText(value)); };
        const double total = totalCell.isNull() ? inForce("TdsAmt") : amount(totalCell);
        const QString totalText = totalCell.isNull()
            ? QStringLiteral("the total tax deducted in force, %1").arg(total, 0, 'f', 2)
            : QStringLiteral("the total tax deducted in column %1, %2")
                  .arg(imports::columnLetters(kTotalDeductedColumn))
                  .arg(total, 0, 'f', 2);
        if (paidCell.isNull()) {
            if (inForce("DocAmt") < total)
                m_session.refuse(QStringLiteral("Invalid Tds Amt: the amount paid in force, %1, is below %2.")
                                     .arg(inForce("DocAmt"), 0, 'f', 2)
                                     .arg(totalText));
        } else if (!m_kind.is24Q() && amount(paidCell) < total) {
            m_session.refuse(QStringLiteral("Invalid Amount Paid/Credited: %1")
                                 .arg(named(row, kAmountPaidColumn, QStringLiteral("is below ") + totalText)));
        }
        // The date of payment, a date cell or a text dd/mm/yyyy, within the statement's year up to its quarter's end
        // and today; any other cell (a number shown as a number too) is no date, refused naming the column and the
        // cell as every column's.
        const QDate paid = imports::takeCellAt(m_rows, row, kPaidDateColumn, Take::Unchanged,
                                               *fields::findField(fields::Table::Deductee, k("DocDt"), m_kind))
                               .toDate();
        const auto day = [](const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
        const QString late = !paid.isValid() ? QString()
            : paid < QDate(m_kind.year, 4, 1)
            ? QStringLiteral("is before the statement's year, which begins on ") + day(QDate(m_kind.year, 4, 1))
            : paid > quarterEnd(m_kind)
            ? QStringLiteral("is after the statement's quarter, which ends on ") + day(quarterEnd(m_kind))
            : paid > platform::clock::today() ? QStringLiteral("is after today, ") + day(platform::clock::today())
                                              : QString();
        if (!late.isEmpty())
            m_session.refuse(QStringLiteral("Invalid Date: %1").arg(named(row, kPaidDateColumn, late)));
        if (!paidCell.isNull() && amount(paidCell) == 0)
            m_session.refuse(QStringLiteral("Zero is not allowed in [Amount Paid/Credited]."));
    }

    ImportSession &m_session;
    StatementStore &m_store;
    const StatementKind &m_kind;
    DeducteeEdit m_edit;
    const workbook::Sheet &m_rows;
    const imports::RowBinding m_modification; // the columns of a modification row
    std::optional<QStringList> m_sections; // from 2013-14: the section codes the screen's list offers
};

} // namespace

std::span<const HeaderBox> additionBoxes()
{
    return kAdditionBoxes;
}

std::span<const CellBinding> modificationColumns()
{
    return kModificationColumns;
}

imports::ImportWork twoSheetImport(const QString &path, const QString &period)
{
    return [path, period](ImportSession &session) {
        const std::unique_ptr<workbook::Workbook> book = session.openWorkbook(path, { false, true, {} });
        const workbook::Sheet *found = nullptr;
        for (int i = 0; i < book->sheetCount() && !found; ++i) {
            const QString name = book->sheet(i).name();
            if (name == kAdditionSheet || name == kModificationSheet)
                found = &book->sheet(i);
        }
        const workbook::Sheet &rows = book->sheet(book->activeSheetIndex());
        const StatementKind &kind = session.kind();
        const QString code = rows.text(1, 1).right(5);
        if ((kind.is24Q() && code != QLatin1String("(313)"))
            || ((kind.is26Q() || kind.is27Q()) && code != QLatin1String("(412)")))
            session.refuse(QList<int>(), QStringLiteral("Select Correct Excel Sheet"));
        if (!found)
            session.refuse(QList<int>(), QStringLiteral("Wrong Excel File"));
        const int lastRow = rows.lastFilledRow(1);
        session.setSheet(rows.name(), lastRow - 1);
        TwoSheetImport import(session, rows);
        if (found->name() == kAdditionSheet)
            import.addRows(*found, period, lastRow);
        else
            import.modifyRows(lastRow);
    };
}

} // namespace amendara::deductee
