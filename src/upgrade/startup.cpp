#include "startup.h"

#include "frmUpgrade.h"

#include <QApplication>

namespace upgrade {

int runUpgrade(QApplication &app)
{
    QApplication::setApplicationName(programTitle());
    frmUpgrade window(UpgradeEnvironment::fromSystem());
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}

} // namespace upgrade
