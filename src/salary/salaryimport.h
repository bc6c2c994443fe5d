#pragma once
// The salary workbook import: the rows of the sheet "Salary_Corrected" add salary records ("Add" or "A") and mark
// submitted records deleted ("Delete" or "D", the record number in column B); "PAN_Update" and any other action
// change nothing. An added record's columns C to CR are bound to the registry's salary fields, shown to the
// salary screen's record check as the screen would show them, and saved by the salary edit service as the screen
// saves those boxes; a delete is the screen's Delete Entry. The whole sheet is one transaction of the import run:
// a refused or failing row leaves the statement as it was.

#include "salarycheck.h"
#include "salaryfields.h"

#include "import/cellbinding.h"
#include "main/correction.h"

#include <QStringList>
#include <optional>
#include <span>

namespace workbook {
class Sheet;
class Workbook;
} // namespace workbook

namespace amendara::imports {
class ImportSession;
}

namespace amendara::salary {

inline const QString kSalarySheet = QStringLiteral("Salary_Corrected");

// The sheet list Browse offers: an empty entry, every sheet named exactly "Salary_Corrected", then the first
// sheet's name.
QStringList offeredSheets(const workbook::Workbook &book);
// The sheet the import takes: the sheet chosen in the list when its name is "Salary_Corrected" in any letter case,
// else none.
const workbook::Sheet *salarySheet(const workbook::Workbook &book, const QString &chosen);

// The fields of an added record, by column (C = 3 to CR = 96; AC, AJ, AK, AL, AV, BX, BY, CH and CI are not
// read).
std::span<const imports::CellBinding> salarySheetBindings();

enum class Action {
    Add, // "Add" or "A"
    Delete, // "Delete" or "D"
    PanUpdate, // "PAN_Update": recognised, changes nothing
    None, // anything else (letter case counts: "add" is none)
};
Action actionOf(const QString &columnA);

// The records the add rows of a sheet give, the sheet's bindings made ready once for the statement's year.
class AddedRecords
{
public:
    explicit AddedRecords(const Context &context);
    // The record add row `row` gives, by registry key, with its texts as the workbook holds them (the check reads
    // them as the screen's boxes). Throws imports::RowsRefused naming the row for a cell its field cannot take, or
    // for a value in a column whose field this statement's year does not have.
    CorrectionRecord ofRow(const workbook::Sheet &sheet, int row) const;

private:
    QString m_finYear;
    imports::RowBinding m_binding;
    QList<imports::CellBinding> m_unplaced; // the bindings whose field the statement's year does not have
};

// The values a save stores for a record that passed the check: what the screen stores for the boxes that show it,
// and the fields the layout shows in no box.
CorrectionRecord storedRecord(const CorrectionRecord &record, Layout layout, const Context &context);

// The import's work on the session's statement; added records are numbered as the screen numbers them, not below
// `floor` (the statement's salary record count), up to line and record number 2,147,483,647: a row that would
// pass it refuses the import. A record the salary check refuses refuses the row with the check's message, which
// `failedCheck` receives with its icon.
void importSalaryRows(imports::ImportSession &session, const workbook::Sheet &sheet, const Context &context,
                      qint64 floor, std::optional<Finding> *failedCheck);

} // namespace amendara::salary
