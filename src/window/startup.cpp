#include "startup.h"

#include "frmSplash.h"
#include "main/loadcommand.h"
#include "main/routines.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "wizard/frmWelcome.h"

#include <QApplication>
#include <QDir>

namespace amendara {

void connectWizardEntry()
{
    setWizardIconSource(&wizard::startScreenIcon);
}

void noticeRefusedDatabasePassword()
{
    if (!platform::ProgramFolder::databasePasswordRefused())
        return;
    platform::ui::msgBox(
        QStringLiteral("The database password in amendara.conf is empty or blank. Such a password would leave the "
                       "statement databases unprotected, so it is not used: the template and the statement "
                       "databases keep the password Amendara ships with. Name a password of your own there, or "
                       "remove the line."),
        platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

void noticeUnfinishedBackups()
{
    const UnfinishedBackups found = settleUnfinishedBackups();
    if (found.kept.isEmpty())
        return;
    QString text = QStringLiteral("Backup copies of statement databases that a reset was taking when Amendara was "
                                  "stopped are kept where they are:");
    for (const UnfinishedBackups::Kept &kept : found.kept) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(kept.path);
        switch (kept.why) {
        case UnfinishedBackups::NotNewer:
            text += QStringLiteral(" (the backup beside it is newer)");
            break;
        case UnfinishedBackups::NotChecked:
            text += QStringLiteral(" (it does not open with the database password in force: it opens only with "
                                   "the password it was taken with)");
            break;
        case UnfinishedBackups::NotMoved:
            text += QStringLiteral(" (it could not be renamed or removed)");
            break;
        }
    }
    text += QStringLiteral("\r\nTo put one back, close Amendara and copy it into the program folder under its "
                           "database's own name, ending .data. Remove the copies you do not need.");
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

int runStartup(QApplication &app)
{
    connectWizardEntry();
    noticeRefusedDatabasePassword();
    noticeUnfinishedBackups();
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
