#pragma once
// The challan screens' reading and writing of the statement database: the challan list, the stored correction
// of a challan, its matching status, the amount its deductee rows account for, and the save and the delete,
// each one transaction. The challan row in force and the saved correction go through the statement store; the
// list, the numbering of added challans, their stub rows and the delete with its renumbering are the screen's
// own. Every value is bound; a challan serial is a 32-bit whole number written as its decimal digits.

#include "challanrules.h"

#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace amendara::challan {

using platform::db::Database;

// A serial as the statement stores it ("12"); nothing when the text holds no serial.
std::optional<qint32> serialOf(const QString &text);

// One item of the challan list: the texts of listColumns(layout), amounts as plain decimal text, dates as
// dd/MM/yyyy, Null as the empty text. In the order of the serials' numbers.
QList<QStringList> readChallanList(Database &db, const Layout &layout);

// The corrected challans: serial text -> correction mode letter ("A" added, "M" corrected), in stored order.
QList<std::pair<QString, QString>> readCorrectionMarks(Database &db);

// The stored correction of a challan as the texts of the correction boxes (the corrected section code under
// box::cmbTdsCode1); nothing when the challan has none.
std::optional<QHash<QString, QString>> readCorrection(Database &db, qint32 serial, const Layout &layout);

// The matching indicator of the challan's submitted row (Null as ""); nothing when it has no row.
std::optional<QString> readMatchingIndicator(Database &db, qint32 serial);

// The amount the deductee rows of the challan account for: the deposited tax of its submitted rows without an
// update, less that of the rows marked deleted, plus that of the added rows, plus the updated rows' corrected
// amounts (the submitted one where the correction holds none).
Currency allocatedPerDeductee(Database &db, qint32 serial);

// The challan has a correction row / one of an added challan.
bool hasCorrection(Database &db, qint32 serial);
bool hasAddedCorrection(Database &db, qint32 serial);
// The challan has deductee rows, submitted or corrected.
bool hasDeducteeRows(Database &db, qint32 serial);

// The serial an added challan takes: one above the highest, 1 for a statement without challans; on a
// consolidated statement at least `minSerial`. Throws AppError when it would not fit 32 bits.
qint32 nextSerial(Database &db, bool consolidated, qint32 minSerial);

struct SaveRequest
{
    bool adding = false; // a new challan: it takes the next serial, its correction is marked "A" and it gets
                         // its submitted stub row
    qint32 serial = 0; // the challan corrected (not adding)
    bool consolidated = false; // adding: the statement came from a consolidated file ...
    qint32 minSerial = 0; // ... whose added challans take at least this serial
    Boxes boxes;
    Layout layout;
};
// Writes the correction row of the challan (a new one marked "A" or "M", else the stored one keeps its mark)
// and, for an added challan, the submitted stub row holding only the serial (and, where the generation keeps
// it, the corrected section code): one transaction. A box whose
// text is empty stores Null; the nil-challan indicator is always stored. Returns the serial saved. Throws (and
// rolls back) on failure; an amount box that holds no number is such a failure.
qint32 saveChallan(Database &db, const SaveRequest &request);

// Deletes the challan (its submitted and corrected rows) and moves the serials above it down, closing the gap
// in Challan, RChallan, Tran and RTran: one transaction. Throws (and rolls back) on failure.
void deleteChallan(Database &db, qint32 serial);

} // namespace amendara::challan
