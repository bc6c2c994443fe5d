#pragma once
// The challan screens' reading of the statement database: the challan list, the stored correction of a
// challan, its matching status and the amount its deductee rows account for (changes go through the challan
// edit service, challanedit.h). Every value is bound; a challan serial is a 32-bit whole number written as its
// decimal digits.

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

} // namespace amendara::challan
