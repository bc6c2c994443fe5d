#pragma once
// The workbook import of the deductee screen of statements up to 2009-10: deductees added to one challan from
// a workbook, each row as a deductee typed into that screen and saved there. A row becomes a correction record
// through the binding its column's header selects, passes the older record check from that record and is
// stored by the deductee edit service as an added deductee, the serials consecutive from the challan's next
// one. The whole workbook is one transaction (imports/importrun.h): a row that is refused stores nothing of the
// workbook, so the corrected workbook can be imported again without adding any row twice.
//
// The workbook: a sheet named exactly "Deductee" gives the column headers in its row 1; the values, cell A1 and
// column O come from the sheet the workbook was saved on (the active sheet), its column k paired with header k.
// Rows start at row 2 and end before the first row whose column A is empty. Before any row, the workbook is
// refused as a whole when column O (rows 2 to the last used row) with what the challan's deductees deposit
// already passes the challan's deposit; then when A1 does not end with the form's code ("(414)" for Forms 26Q
// and 27Q, "(313)" for Form 24Q); then when it has no sheet "Deductee".

#include "import/cellbinding.h"
#include "import/importrun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace amendara::deductee {

// The refusals of a workbook as a whole, in the order they are tested.
inline const QString kOverChallanAmount
    = QStringLiteral("Total Tax Deposited should not be more than the Challan Amount.");
inline const QString kWrongFormSheet = QStringLiteral("Select Correct Excel Sheet");
inline const QString kNoDeducteeSheet = QStringLiteral("Wrong Excel File");

// The entries of the screen's lists that a cell must name: deductee codes, book entries, reasons.
struct OlderImportLists
{
    QStringList deducteeCodes;
    QStringList bookEntries;
    QStringList reasons;
};

// The bindings that the headers of sheet "Deductee" (`headers`, column A first) give on a statement of form
// `formNo`, in column order: for each scanned column (C to R on Form 24Q, C to S on the others) the field its
// header's last five characters name (the code of either form), then the field its name names ("PAN Ref" or
// "PAN Reference", "Gross", or a name beginning "Tds", in any letter case). A later binding of a field wins.
QList<imports::CellBinding> olderBindings(const QStringList &headers, const QString &formNo);

// The import of the workbook at `path` into challan `period` of the run's target statement.
imports::ImportWork olderWorkbookImport(const QString &path, const QString &period, const OlderImportLists &lists);

} // namespace amendara::deductee
