#include "startup.h"

#include "frmSplash.h"

#include <QApplication>

namespace amendara {

int runStartup(QApplication &app)
{
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
