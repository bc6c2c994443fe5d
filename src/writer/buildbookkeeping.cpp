/*
 * Resets the shared globals, then runs the optional PAN report and the date stamp in one try
 * block, so an exception from the report also skips the stamp. The count behind the question and
 * the query behind the report use the same row condition.
 */
#include "writer/buildbookkeeping.h"

#include "main/invalidpanreport.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

namespace amendara::writer {

namespace {
// Rows whose PAN the department did not find and that no corrected PAN (PartyRef) has mended yet.
QString unknownPanRows()
{
    // Callers put only a SELECT list in front, so this text has to start at FROM and already hold
    // a WHERE for the AND to extend.
    return invalidPanRowsSql() + QStringLiteral(" AND PartyRef IS NULL");
}

void offerUnknownPanReport(platform::db::Database &db)
{
    namespace ui = platform::ui;
    const qint64 count = countUnknownPans(db);
    if (count <= 0)
        return;
    if (ui::msgBox(QString::number(count)
                       + QStringLiteral(" PAN's not found in Income Tax Database. Do you want to see the list of "
                                        "such records ?"),
                   ui::YesNo, ui::Question, QStringLiteral("Amendara"))
        != ui::Yes)
        return;
    auto rows = db.prepare(QStringLiteral("SELECT PartyName, Pan ") + unknownPanRows());
    writeAndOpenInvalidPanReport(rows);
}
} // namespace

void runBuildBookkeeping(platform::db::Database &db, bool offerPanReport)
{
    gCsiRequired = false;
    gChallanUpdated = false;
    gAppDir = platform::ProgramFolder::path();
    try {
        if (offerPanReport)
            offerUnknownPanReport(db);
        stampFileCreatedDate(db, platform::clock::now());
    } catch (...) {
        ShowError();
    }
}

qint64 countUnknownPans(platform::db::Database &db)
{
    // Without the column the count query would fail; the 0 also ends the offer before its row
    // query runs.
    if (!db.columnExists(QStringLiteral("Tran"), QStringLiteral("IsPanValid")))
        return 0;
    return db.scalar(QStringLiteral("SELECT COUNT(*) ") + unknownPanRows()).toLongLong();
}

void stampFileCreatedDate(platform::db::Database &db, const QDateTime &when)
{
    platform::db::Transaction transaction(db);
    // The UPDATE has no WHERE: with three rows all three get the date, with none one row is
    // inserted.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM VersionInfo")).toLongLong() > 0)
        db.prepare(QStringLiteral("UPDATE VersionInfo SET FileCreatedDate = ?")).run(when);
    else
        db.prepare(QStringLiteral("INSERT INTO VersionInfo (FileCreatedDate) VALUES (?)")).run(when);
    transaction.commit();
}

} // namespace amendara::writer
