#include "startup.h"

#include "frmSplash.h"
#include "main/routines.h"
#include "wizard/frmWelcome.h"

#include <QApplication>

namespace amendara {

void connectWizardEntry()
{
    setWizardIconSource(&wizard::startScreenIcon);
}

int runStartup(QApplication &app)
{
    connectWizardEntry();
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
