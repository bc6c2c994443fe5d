#pragma once
// The two-sheet deductee import of the deductee screen: a workbook that holds a sheet named exactly
// "Deductee_Addition" or "Deductee_Modification" (the first of the two in workbook order decides the kind).
// Nothing in the program starts it.
//
// The rows are read from the sheet the workbook was saved on, from row 2 down to the first row whose column A
// is empty; its cell A1 must end with the form's header code, "(412)" for Forms 26Q and 27Q, "(313)" for Form
// 24Q (Form 27EQ: anything). The whole workbook is one transaction (imports/importrun.h): a refused row stores
// nothing of it.
//
// Addition: each row is one deductee added to the challan chosen on the screen, at the challan's next serials.
// Its columns are told by the headers (row 1) of the sheet "Deductee_Addition": the header code that ends a
// header ("(413)" PAN reference ... "(423)" rate) and the beginning of its name ("Tds", "Surcharge" ...) name
// the correction box the cell goes to (`additionBoxes`). A row starts from empty boxes, is filled, then checked
// (the short check of an imported addition), and stored as the screen's Save stores an addition. From 2013-14 the
// column headed "(417)" gives the row's section code, which must be filled with a code of the screen's list;
// before, that column is not read and an addition takes the challan's section.
//
// Modification: each row names a submitted deductee by its serial (A) and its challan's serial (B); column F
// "Modify" or "Delete" (any case; another text: the row is read, not imported). A Modify stores the corrected
// columns of the row (C, E, H, J, N, P, R, T, V, X, Z, AB, AD, AF; from 2013-14 also L, the section code, a
// code of the screen's list when filled) through the deductee edit service: a deductee marked deleted is
// undeleted first, so its correction is an update. A Delete marks the deductee deleted. Every row passes the
// row checks first (PAN, PAN reference, amounts, date of payment, a zero amount).

#include "import/cellbinding.h"
#include "import/importrun.h"

#include <QString>
#include <span>

namespace amendara::deductee {

// The correction box a header selects: by the header code that ends it, or by how its name begins (letter
// case ignored; `exact`: the whole name).
struct HeaderBox
{
    const char *header; // "(413)", or the beginning of a name
    const char *box; // object name of the correction box; nullptr: the deductee's serial, for messages
    enum Match { Code, NameBegins, NameExact } match;
};
std::span<const HeaderBox> additionBoxes();
// The corrected columns of a modification row.
std::span<const imports::CellBinding> modificationColumns();

// The import of the workbook at `path`; additions go to challan `period` (the challan chosen on the screen).
imports::ImportWork twoSheetImport(const QString &path, const QString &period);

// What a completed import tells before the screen closes.
inline const QString kProcessCompleted = QStringLiteral("Process Completed");

} // namespace amendara::deductee
