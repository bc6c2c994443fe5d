#include "platform/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

#ifdef AMENDARA_HAS_WINDOW
#include "main/statementdb.h"
#include "window/startup.h"
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Amendara needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set.\n"
                     "Start it from a desktop session (or under Xvfb).\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Amendara"));

    const QString home = platform::ProgramFolder::defaultPath();
    platform::InstanceLock instance(home);
#ifdef AMENDARA_HAS_WINDOW
    // A start that cannot go on says why in a window: the application exists by now.
    if (!amendara::takeProgramFolder(instance, home, platform::ProgramFolder::bundledResourcesPath()))
        return 1;
    // No other instance uses the folder: a statement database half built by one that was killed is rubbish.
    amendara::removeAbandonedBuilds(platform::ProgramFolder::path());
    return amendara::runStartup(app);
#else
    QString error;
    if (!instance.tryLock()
        || !platform::ProgramFolder::initialise(home, platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "Cannot prepare the program folder %s: %s\n", qPrintable(home), qPrintable(error));
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Correction Statement"));
    w.setCentralWidget(new QLabel(QStringLiteral("Amendara")));
    w.resize(640, 480);
    w.show();
    return app.exec();
#endif
}
