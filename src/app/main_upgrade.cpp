/*
 * Runs the graphical upgrade, or a window with a plain label when the build lacks the upgrade
 * module.
 */
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

#ifdef AMENDARA_HAS_UPGRADE
#include "upgrade/startup.h"
#endif

int main(int argc, char **argv)
{
    // Tested before QApplication is constructed, because Qt ends the process itself when it cannot
    // reach a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Upgrade needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set.\n");
        return 2;
    }
    QApplication app(argc, argv);
#ifdef AMENDARA_HAS_UPGRADE
    return upgrade::runUpgrade(app);
#else
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Upgrade"));
    w.setCentralWidget(new QLabel(QStringLiteral("Upgrade")));
    w.show();
    return app.exec();
#endif
}
