#pragma once
// The columns of a deductee's revised row (RTran) as a save writes them from the edit frame of the deductee
// screen. A correction of a submitted row holds corrected values only: an empty box writes Null, so that the
// submitted value stands. An added deductee has no submitted values: every box is written, an empty one as an
// empty text or 0. Which columns a statement has follows the field registry (form, year, quarter); the box of
// each column is the registry's correction box.

#include "main/correction.h"
#include "main/statementkind.h"

#include <QHash>
#include <QString>

namespace amendara::deductee {

// What a save reads of the edit frame.
struct SavedBoxes
{
    QHash<QString, QString> texts; // by object name; a date box "" or dd/MM/yyyy, a list its chosen text
    bool bookEntryEnabled = true; // the corrected book entry list's own flag
    bool grossingUpShown = false; // the corrected grossing-up list is shown (Form 27Q)
    QString natureCode; // the code kept for the chosen corrected nature of remittance
    QString countryCode; // the code kept for the chosen corrected country

    QString text(const char *name) const { return name ? texts.value(QLatin1String(name)) : QString(); }
};

// Sets the value columns of `record` (a Deductee record) from the boxes; the keys (Glcd, Period, DocNo,
// DDSrNo) and the mode are the caller's. A column a rule leaves out is not given a value, so a save keeps what
// the row held.
void setSavedColumns(CorrectionRecord &record, const SavedBoxes &boxes, const StatementKind &kind, bool adding);

} // namespace amendara::deductee
