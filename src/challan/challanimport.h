#pragma once
// The challan workbook import: every data row of the sheet "Challan_Addition" becomes a challan added in the
// correction, stored by the challan edit service as a challan added on the screen is (its correction marked "A"
// under the next serial, and its submitted stub row). A row passes the import's own checks first (the book entry,
// the minor head and a book entry's BSR code, transfer voucher and allocations), in their order; then its cells
// are bound to the registry's fields and stored. The whole sheet is one transaction of the import run: a refused
// or failing row leaves the statement as it was.

#include "challanrules.h"

#include "import/cellbinding.h"
#include "main/correction.h"

#include <optional>
#include <span>

namespace workbook {
class Sheet;
class Workbook;
} // namespace workbook

namespace amendara::imports {
class ImportSession;
}

namespace amendara::challan {

inline const QString kChallanSheet = QStringLiteral("Challan_Addition");

// The sheet's columns, A = 1: column A ends the rows; B to P feed the correction (H is not read, Q is read and
// not used).
// Column K is the bank challan's serial number, or the transfer voucher number of a book entry.
std::span<const imports::CellBinding> challanSheetBindings();

// The sheet the import takes: the sheet chosen in the list when its name is "Challan_Addition" in any letter
// case, else none.
const workbook::Sheet *challanSheet(const workbook::Workbook &book, const QString &chosen);

// The last data row: rows run from 2 down to the row before the first whose column A is empty (1: none).
int lastDataRow(const workbook::Sheet &sheet);

// The cells the row checks read, as their texts. The BSR code and the voucher are identifiers: a number cell
// counts with the leading zeros a spreadsheet program drops (510308 is the BSR code "0510308"). Throws
// imports::RowsRefused naming the row and the column for a cell that holds no value to read
// (imports::unreadableCell), the marker in column A and column Q included.
struct ChallanSheetRow
{
    QString bookEntry; // I
    QString bsrCode; // J
    QString voucher; // K
    QString minorHead; // M
    QString interestAllocated; // N
    QString otherAllocated; // O
    QString nilChallan; // P
};
ChallanSheetRow readCheckedCells(const workbook::Sheet &sheet, int row);

// The import's checks of a row, in order; the message of the first that fails, none when the row passes.
std::optional<Message> checkChallanRow(const ChallanSheetRow &row);

// The correction the row gives, by registry key, as the challan screen stores it for the same boxes (`binding`:
// challanSheetBindings() made ready for the statement). Throws imports::RowsRefused naming the row for a cell its
// field cannot take.
CorrectionRecord challanRowCorrection(const workbook::Sheet &sheet, int row, const Layout &layout,
                                      const imports::RowBinding &binding);

// The import's work on the session's statement: each row checked, bound and added through the challan edit
// service under the next serial (on a consolidated statement not below `floor`, the statement's lowest serial for
// an added challan, as on the screen), up to serial 32767: a row that would pass it refuses the import. A failed check
// refuses the row with its message, which `failedCheck` receives with its icon and title.
void importChallanRows(imports::ImportSession &session, const workbook::Sheet &sheet, const Layout &layout,
                       qint32 floor, std::optional<Message> *failedCheck);

} // namespace amendara::challan
