#pragma once
// Bookkeeping of the result window that belongs to every successful build of a correction file, whether or
// not the window is already open: the challan-status marks of the previous file are cleared (the challan
// writer sets them again for the new file), the invalid-PAN list is offered and the file's creation is stamped.

#include "platform/db/database.h"

#include <QDateTime>

namespace amendara::writer {

// Never throws: a failure of the statement database is reported and the build stands. The invalid-PAN list
// belongs to statements of the newer layout only.
void runBuildBookkeeping(platform::db::Database &db, bool offerPanReport = true);

// Deductee rows with an unknown PAN (IsPanValid false), no corrected PAN, and not the stub row of an added
// deductee. 0 when the statement database has no IsPanValid column.
qint64 countUnknownPans(platform::db::Database &db);

// Stamps FileCreatedDate of VersionInfo's row, adding the row when the table has none. Throws on failure.
void stampFileCreatedDate(platform::db::Database &db, const QDateTime &when);

} // namespace amendara::writer
