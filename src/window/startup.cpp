#include "startup.h"

#include "frmSplash.h"
#include "main/routines.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "wizard/frmWelcome.h"

#include <QApplication>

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
        QStringLiteral("The database password in amendara.conf is empty. An empty password would leave the "
                       "statement databases unprotected, so it is not used: the template and the statement "
                       "databases keep the password Amendara ships with. Name a password of your own there, or "
                       "remove the line."),
        platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

int runStartup(QApplication &app)
{
    connectWizardEntry();
    noticeRefusedDatabasePassword();
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
