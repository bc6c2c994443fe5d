#pragma once
// The deductee workbook import: additions, corrections and deletions of deductee rows of a Form 24Q, 26Q or
// 27Q statement prepared in a workbook. Every row becomes a correction record through the form's binding table,
// passes the record check the deductee screen runs on Save (from the record) and is stored by the deductee edit
// service, the whole workbook in one transaction (imports/importrun.h): a row that is refused, or a challan or
// submitted row that does not exist, stores nothing of the workbook.
//
// The workbook: a sheet named exactly "Welcome", when there is one, names the form in the first three
// characters of G3. The rows are read from the sheet the workbook was saved on, from row 2 down to the first
// row whose column A is empty: column A "Add", "Modify" or "Delete" (exactly; a row with another text is read
// but not imported), B the deductee's serial in its challan (Modify, Delete), C the challan's serial, then the
// columns of the form's layout.

#include "import/cellbinding.h"
#include "import/importrun.h"

#include <QString>
#include <span>

namespace amendara::deductee {

// The columns of the form's layout after A to C; empty for a form without a workbook import (27EQ).
std::span<const imports::CellBinding> workbookLayout(const QString &formNo);

// The import of the workbook at `path` into the statement of the run's target.
imports::ImportWork workbookImport(const QString &path);

// The message of an import that stored its rows: how many, and the rows it did not import.
QString importedMessage(const imports::ImportResult &result);

} // namespace amendara::deductee
