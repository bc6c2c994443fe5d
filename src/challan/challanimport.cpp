#include "challanimport.h"

#include "challanedit.h"

#include "import/importrun.h"
#include "main/routines.h"
#include "platform/text.h"
#include "workbook/workbook.h"

namespace amendara::challan {

namespace ui = platform::ui;
using imports::CellBinding;
using imports::Take;

namespace {

enum Column {
    Marker = 1, // A
    BookEntry = 9, // I
    BsrCode = 10, // J
    Voucher = 11, // K
    MinorHead = 13, // M
    InterestAllocated = 14, // N
    OtherAllocated = 15, // O
    NilChallan = 16, // P
    Unused = 17, // Q: read as text, not used
};
// Serials are 16-bit: the import adds challans up to this one.
constexpr qint32 kLastSerial = 32767;
constexpr int kBsrDigits = 7;
constexpr int kVoucherDigits = 5;

const CellBinding kBindings[] = {
    { 2, "TdsAmt", Take::Unchanged },
    { 3, "TdsSur", Take::Unchanged },
    { 4, "EduCess", Take::Unchanged },
    { 5, "TdsInt", Take::Unchanged },
    { 6, "Fees", Take::Unchanged },
    { 7, "TdsOth", Take::Unchanged },
    { BookEntry, "PaidBy", Take::Text },
    { BsrCode, "BSRCode", Take::Text },
    { Voucher, "Challan", Take::Text },
    { 12, "ChlnDt", Take::Unchanged },
    { MinorHead, "MinorHead", Take::Text },
    { InterestAllocated, "IntAllot", Take::Unchanged },
    { OtherAllocated, "OthsAllot", Take::Unchanged },
    { NilChallan, "NilChln", Take::Text },
};

const QLatin1StringView kChallanKey("Challan");
const QLatin1StringView kVoucherKey("TVoucher");
const QLatin1StringView kBsrKey("BSRCode");

StatementKind kindOf(const Layout &layout)
{
    return StatementKind { layout.formNo, layout.startYear, layout.quarter };
}

QString trimmed(const QString &text)
{
    return platform::vbTrim(text);
}

Message says(const QString &text, ui::MsgIcon icon = ui::NoIcon, const QString &title = QString())
{
    return Message { text, icon, title };
}

QVariant identifier(const workbook::Cell &cell, int digits)
{
    if (cell.isEmpty())
        return QVariant();
    return cell.identifierText(digits);
}

} // namespace

std::span<const CellBinding> challanSheetBindings()
{
    return kBindings;
}

const workbook::Sheet *challanSheet(const workbook::Workbook &book, const QString &chosen)
{
    if (chosen.toUpper() != kChallanSheet.toUpper())
        return nullptr;
    return book.sheet(chosen);
}

int lastDataRow(const workbook::Sheet &sheet)
{
    return sheet.lastFilledRow(Marker);
}

ChallanSheetRow readCheckedCells(const workbook::Sheet &sheet, int row)
{
    using imports::cellText;
    // The end marker and the unused column Q are read too: a cell that holds no value refuses the row wherever
    // it stands.
    for (const int column : { int(Marker), int(Unused) })
        imports::readableCell(sheet, row, column);
    ChallanSheetRow r;
    r.bookEntry = cellText(sheet, row, BookEntry);
    r.bsrCode = imports::readableTextCell(sheet, row, BsrCode).identifierText(kBsrDigits);
    r.voucher = imports::readableTextCell(sheet, row, Voucher).identifierText(kVoucherDigits);
    r.minorHead = cellText(sheet, row, MinorHead);
    // The allocations are amounts, which the binding reads under any number format; the check asks only whether
    // the sheet shows anything for them.
    r.interestAllocated = imports::readableCell(sheet, row, InterestAllocated).valueAsText();
    r.otherAllocated = imports::readableCell(sheet, row, OtherAllocated).valueAsText();
    r.nilChallan = cellText(sheet, row, NilChallan);
    return r;
}

std::optional<Message> checkChallanRow(const ChallanSheetRow &row)
{
    const QString amendara = QStringLiteral("Amendara");
    const QString yes = QStringLiteral("Y"), no = QStringLiteral("N");
    // 1. The book entry of a challan that is not nil.
    if (row.nilChallan == no && row.bookEntry != yes && row.bookEntry != no)
        return says(QStringLiteral("Book Entry can be Y or N"), ui::Information, amendara);
    // 2. The minor head: 200 or 400 for a challan paid in the bank, else none.
    const QString head = trimmed(row.minorHead);
    if (row.bookEntry == no) {
        if (head != QLatin1String("200") && head != QLatin1String("400"))
            return says(QStringLiteral("Minor Head can be 200 or 400 "), ui::Information, amendara);
    } else if (!head.isEmpty()) {
        return says(QStringLiteral("Minor Head should be blank"), ui::Information, amendara);
    }
    // 3. A book entry names its BSR code and transfer voucher and both allocations.
    if (row.bookEntry == yes) {
        if (trimmed(row.bsrCode).isEmpty())
            return says(QStringLiteral("BSR Code cannot be blank"));
        if (row.bsrCode.size() != kBsrDigits)
            return says(QStringLiteral("BSR Code length is 7"));
        if (trimmed(row.voucher).isEmpty())
            return says(QStringLiteral("Transfer Voucher No cannot be blank"));
        if (row.voucher.size() != kVoucherDigits)
            return says(QStringLiteral("Transfer Voucher No length is 5"));
        const QString zEza = QStringLiteral("zEza");
        if (row.interestAllocated.isEmpty())
            return says(QStringLiteral("Interest Allocated Can not Be Empty"), ui::Exclamation, zEza);
        if (row.otherAllocated.isEmpty())
            return says(QStringLiteral("Other Amt Allocated Can not Be Empty"), ui::Exclamation, zEza);
    }
    return std::nullopt;
}

CorrectionRecord challanRowCorrection(const workbook::Sheet &sheet, int row, const Layout &layout,
                                      const imports::RowBinding &binding)
{
    CorrectionRecord bound(fields::Table::Challan);
    binding.bind(bound, sheet, row);
    // The identifiers as the checks read them, with the zeros a number cell lost. A book entry's number is its
    // transfer voucher, which the screen keeps (and the statement file carries) apart from a bank challan's
    // serial.
    bound.setCorrected(kBsrKey, identifier(sheet.cell(row, BsrCode), kBsrDigits));
    if (bound.corrected(QLatin1StringView("PaidBy")).toString() == QLatin1String("Y")) {
        bound.setCorrected(kVoucherKey, identifier(sheet.cell(row, Voucher), kVoucherDigits));
        bound.setCorrected(kChallanKey, QVariant());
    }
    // Stored as the screen stores the boxes that show this correction.
    try {
        return correctionFromBoxes(snapshotFromRecord(bound, layout, ShownFacts()), layout);
    } catch (const AppError &e) {
        throw imports::RowsRefused({ row }, e.description());
    }
}

void importChallanRows(imports::ImportSession &session, const workbook::Sheet &sheet, const Layout &layout,
                       qint32 floor, std::optional<Message> *failedCheck)
{
    const int last = lastDataRow(sheet);
    session.setSheet(sheet.name(), last - 1);
    const bool consolidated = session.kind().consolidated;
    ChallanEdit edit(session.database(), layout);
    const imports::RowBinding binding(fields::Table::Challan, kBindings, kindOf(layout));
    for (int row = 2; row <= last; ++row) {
        session.beginRow(row);
        if (std::optional<Message> failed = checkChallanRow(readCheckedCells(sheet, row))) {
            *failedCheck = failed;
            session.refuse(failed->text);
        }
        const qint32 serial = edit.add(challanRowCorrection(sheet, row, layout, binding), consolidated, floor);
        if (serial > kLastSerial)
            session.refuse(QStringLiteral("the challan would take serial %1; challans are numbered up to %2.")
                               .arg(serial)
                               .arg(kLastSerial));
        session.countStored();
    }
}

} // namespace amendara::challan
