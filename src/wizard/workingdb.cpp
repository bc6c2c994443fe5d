/*
 * Makes, copies and opens the wizard's two database files in the program folder.
 * ensureWizardTemplate has to come first, since copyWorkingTemplate copies the file it makes, and
 * openWorkingDatabase then opens that copy with its key. Both files are prepared under another
 * name and renamed when complete, so a failure midway leaves no half-written file under the final
 * name.
 */
#include "wizard/workingdb.h"

#include "main/statementdb.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "wizard/workingstore.h"

#include <QFile>
#include <QFileInfo>

namespace amendara::wizard {

using platform::db::Database;

QString wizardTemplatePath()
{
    return platform::ProgramFolder::file(QStringLiteral("Form1.sys"));
}

QString workingDatabasePath()
{
    return platform::ProgramFolder::file(QStringLiteral("Form.sys"));
}

bool ensureWizardTemplate()
{
    const QString target = wizardTemplatePath();
    if (QFileInfo::exists(target))
        return true;
    // The copy keys the statement template first, telling the user why when it cannot be used.
    const QString base = platform::ProgramFolder::file(templateFileName());
    const QString building = copyTemplateForBuild(base, target);
    if (building.isEmpty())
        return false;
    try {
        Database db;
        openKeyed(db, building);
        WorkingStore::addTemplateColumns(db);
        // Closed before the move below, so that no open connection holds the file while it is
        // renamed.
        db.close();
    } catch (const platform::db::Error &) {
        // The Database was destroyed on leaving the try block, so the unfinished file is no longer
        // held and can be deleted.
        QFile::remove(building);
        return false;
    }
    return putBuiltDatabaseInPlace(building, target);
}

bool copyWorkingTemplate()
{
    const QString target = workingDatabasePath();
    const QString building = target + QStringLiteral(".copy");
    // QFile::copy does not overwrite, so a copy left by an interrupted run would make this one
    // fail.
    QFile::remove(building);
    if (!QFile::copy(wizardTemplatePath(), building))
        return false;
    // Access is restricted while the copy still has its temporary name, before it becomes the
    // working database.
    platform::makePrivate(building);
    // QFile::rename refuses an existing target, so the old file has to go first.
    QFile::remove(target);
    if (!QFile::rename(building, target)) {
        QFile::remove(building);
        return false;
    }
    return true;
}

void openWorkingDatabase(Database &db, const QString &path)
{
    openKeyed(db, path);
}

bool setWizardDbPassword(Database &db, const QString &path)
{
    try {
        keyUnkeyedDatabase(path);
    } catch (const platform::db::Error &e) {
        if (platform::db::isBusy(e.code()))
            return false;
    }
    openWorkingDatabase(db, path);
    return true;
}

} // namespace amendara::wizard
