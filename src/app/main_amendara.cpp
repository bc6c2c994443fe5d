#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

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
    if (!instance.tryLock()) {
        const QString place = QDir::toNativeSeparators(home);
        const QString text = instance.heldElsewhere()
            ? QStringLiteral("Amendara is already running on the program folder [ ") + place
                + QStringLiteral(" ]. Only one Amendara can work on it at a time.")
            : QStringLiteral("Amendara cannot create or write its program folder [ ") + place
                + QStringLiteral(" ]. Please assign full rights to this folder, or name another one in AMENDARA_HOME.");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
        return 1;
    }
    QString error;
    if (!platform::ProgramFolder::initialise(home, platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "Cannot prepare the program folder: %s\n", qPrintable(error));
        return 1;
    }
#ifdef AMENDARA_HAS_WINDOW
    // No other instance uses the folder: a statement database half built by one that was killed is rubbish.
    amendara::removeAbandonedBuilds(platform::ProgramFolder::path());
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
