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
// columns of the form's layout. From 2013-14 an addition takes its section code from the section column of the
// layout (Form 24Q column H, 26Q column I, 27Q column H), which it must fill with a code of the screen's list;
// before, an addition of Forms 24Q and 26Q takes its challan's section. What the record check asks of an addition
// and no column gives follows the row's own values: the deductee code its PAN (1, a company, for a fourth letter
// C, else 2), the parts of a cash withdrawal under section 4NF its amount paid (above 20 lakh up to 1 crore, and
// above 1 crore); its book entry is "N".

#include "import/cellbinding.h"
#include "import/importrun.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace amendara::deductee {

// From 2013-14 a deductee row has a section code of its own: the refusal of an addition whose section cell
// (column `column`, 1 = A) is empty, or of a section that `sections` (the deductee screen's list) lacks; none
// when the cell passes (an empty cell of a correction leaves the section as it stands).
std::optional<QString> sectionRefusal(const QString &section, bool adding, int column, const QStringList &sections);

// The columns of the form's layout after A to C; empty for a form without a workbook import (27EQ).
std::span<const imports::CellBinding> workbookLayout(const QString &formNo);

// The import of the workbook at `path` into the statement of the run's target.
imports::ImportWork workbookImport(const QString &path);

// The message of an import that stored its rows: how many, and the rows it did not import.
QString importedMessage(const imports::ImportResult &result);

} // namespace amendara::deductee
