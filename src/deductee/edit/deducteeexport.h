#pragma once
// The export of a challan's submitted deductee rows into a new workbook, for the user to prepare their
// modifications outside the program: one row per submitted row of the challan (the stub rows of deductees added
// in the correction left out) with the values as submitted, headings in row 1. Identifiers (serials, PAN, PAN
// reference, section, reason, certificate) are written as text, so a spreadsheet program keeps their leading
// zeros; amounts as numbers, an empty one as 0; the total tax as the sum of TDS, surcharge and cess. The file is
// readable by the user alone and takes its place only when complete.

#include <QString>

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// Writes the rows of challan `period` of `db` to `path`. Returns the number of rows written, or -1 with the
// reason in `error` when the file cannot be written.
int exportChallanRows(platform::db::Database &db, const QString &period, const QString &path, QString *error);

} // namespace amendara::deductee
