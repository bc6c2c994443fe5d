#include "startup.h"

#include "frmUpgrade.h"
#include "platform/privatefiles.h"

#include <QApplication>

namespace upgrade {

int runUpgrade(QApplication &app)
{
    // A write past the file-size limit fails as one to a full disk would (and is told so) instead of ending the
    // program midway.
    platform::failWritesPastSizeLimit();
    QApplication::setApplicationName(programTitle());
    frmUpgrade window(UpgradeEnvironment::fromSystem());
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}

} // namespace upgrade
