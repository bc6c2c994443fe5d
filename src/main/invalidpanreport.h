#pragma once
// The invalid-PAN report: the deductee rows whose PAN the tax department did not find, offered after a
// statement database has been built (until the main window has been closed on it once), written as a
// tab-separated text file "InValidPAN.xls" in the program folder and opened with the desktop's handler.

#include "platform/db/database.h"

#include <QString>

class QWidget;

namespace amendara {

// Full path of the report in the program folder.
QString invalidPanReportPath();

// A value as the report writes it into a cell. A spreadsheet runs a cell that begins with "=", "+", "-" or
// "@" (after blanks) as a formula, so such a value is written behind an apostrophe; a TAB, CR or LF inside a value
// would start another cell or line, and NUL and the other control characters are no text: each becomes a blank
// (so control characters before "=" cannot hide a formula either). A null value is an empty cell.
QString invalidPanReportCell(const QString &value);

// "FROM Tran WHERE ..." of the deductee rows whose PAN the department did not find (IsPanValid false),
// leaving out the stub row of a deductee added in this correction, which holds no PAN of the department's.
QString invalidPanRowsSql();

// The number of those rows.
qint64 countInvalidPans(platform::db::Database &db);

// Writes the report of `db` to `path`: the header line "PartyName" TAB "PAN", then one line per row of
// invalidPanRowsSql, in row order; Latin-1, CR LF, readable and writable by the user only. The file is
// written under a temporary name and takes the report's place only when complete, so a report that cannot be
// written leaves an earlier one as it was. Returns false then; throws platform::db::Error when `db` cannot
// be read.
bool writeInvalidPanReport(platform::db::Database &db, const QString &path);
// The same report from the rows of `rows`, a query of two columns: the name and the PAN.
bool writeInvalidPanReport(platform::db::Statement &rows, const QString &path);

// Writes the report from `rows` to its place in the program folder and opens it with the desktop's handler.
// A report that cannot be written, or that no program opens, is told, with where it lies.
void writeAndOpenInvalidPanReport(platform::db::Statement &rows, QWidget *parent = nullptr);

// Offers the report for the statement database open in gDb: nothing when VersionInfo records a date of last
// corrections (or has no row, or gDb lacks the columns), or when no PAN is invalid; otherwise asks, and on Yes
// writes the report and opens it. A failure ends the report quietly; the caller goes on.
void ReportInvalidPans(QWidget *parent = nullptr);

} // namespace amendara
