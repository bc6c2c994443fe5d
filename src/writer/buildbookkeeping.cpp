#include "writer/buildbookkeeping.h"

#include "main/correction.h"
#include "main/invalidpanreport.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"

#include <QDir>

namespace amendara::writer {

namespace {
// The added row of the same DocNo is looked up by DocNo alone ("+" keeps the mode's index out): found through
// the index on the mode, each unknown PAN would walk every added row, and a statement with thousands of added
// deductees would take minutes.
const QString UnknownPanRows
    = QStringLiteral("FROM Tran WHERE PartyRef IS NULL AND IsPanValid = 0"
                     " AND NOT EXISTS (SELECT 1 FROM RTran WHERE RTran.DocNo = Tran.DocNo AND +RTran.Mode = %1)")
          .arg(modeSql(CorrectionMode::Added));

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
    auto rows = db.prepare(QStringLiteral("SELECT PartyName, Pan ") + UnknownPanRows);
    const QString path = invalidPanReportPath();
    if (!writeInvalidPanReport(rows, path)) {
        ui::msgBox(QStringLiteral("The list could not be written to %1.").arg(QDir::toNativeSeparators(path)),
                   ui::OkOnly, ui::Exclamation, QStringLiteral("Amendara"));
        return;
    }
    platform::shell::openPath(path);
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
    if (!db.columnExists(QStringLiteral("Tran"), QStringLiteral("IsPanValid")))
        return 0;
    return db.scalar(QStringLiteral("SELECT COUNT(*) ") + UnknownPanRows).toLongLong();
}

void stampFileCreatedDate(platform::db::Database &db, const QDateTime &when)
{
    platform::db::Transaction transaction(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM VersionInfo")).toLongLong() > 0)
        db.prepare(QStringLiteral("UPDATE VersionInfo SET FileCreatedDate = ?")).run(when);
    else
        db.prepare(QStringLiteral("INSERT INTO VersionInfo (FileCreatedDate) VALUES (?)")).run(when);
    transaction.commit();
}

} // namespace amendara::writer
