#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

#ifdef AMENDARA_HAS_WINDOW
#include "main/window/startup.h"
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Amendara needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set.\n"
                             "Start it from a desktop session (or under Xvfb).\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Amendara"));

    QString error;
    if (!platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                             platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "Cannot prepare the program folder: %s\n", qPrintable(error));
        return 1;
    }
#ifdef AMENDARA_HAS_WINDOW
    return amendara::runStartup(app);
#else
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Correction Statement"));
    w.setCentralWidget(new QLabel(QStringLiteral("Amendara")));
    w.resize(640, 480);
    w.show();
    return app.exec();
#endif
}
