#pragma once
// The statement of a benchmark: a consolidated statement file loaded into a new statement database of the
// program folder, as the load command does, with every message box answered OK; and timed loads with the
// process's processor time and peak memory.

#include "main/loader.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace amendara::bench {

// The program folder of a run: AMENDARA_HOME when it is set, else a temporary folder that goes at the end;
// windows drawn offscreen. Made before the application object.
class BenchHome
{
public:
    BenchHome()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qgetenv("AMENDARA_HOME").isEmpty())
            qputenv("AMENDARA_HOME", m_dir.path().toLocal8Bit());
    }

private:
    QTemporaryDir m_dir;
};

// The command line of a benchmark given a statement file first (the program's name comes before it); ends the
// run with `usage` when the file is not given. Called once the application object is made.
inline QStringList statementArguments(const char *usage)
{
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    }
    return args;
}

// The loader's window, without a screen.
class BenchWindow : public LoaderWindow
{
public:
    QString path;
    QString pathText() const override { return path; }
    void clearPath() override { }
    void showIdentity(const loader::StatementIdentity &) override { }
    void clearIdentity() override { }
    bool resetVisible() const override { return false; }
    void setResetVisible(bool) override { }
    void setBusy(bool) override { }
    void showProgress(int) override { }
    void setProgress(int, const QString &) override { }
    void hideProgress() override { }
};

// Loads `tds` and leaves its statement database open in gDb; false, after saying why, when it cannot.
inline bool loadStatement(const QString &tds)
{
    QString error;
    if (!platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                             platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(error));
        return false;
    }
    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    BenchWindow window;
    window.path = tds;
    window.mAskBeforeReset = false;
    LoadConsolidatedFile(window);
    if (!window.mFileAccepted) {
        std::fprintf(stderr, "the load failed: %s\n", qPrintable(lastLoadFailure()));
        return false;
    }
    return true;
}

inline long peakKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Processor time (user and system) spent so far, in seconds: steadier than the wall clock on a busy machine.
inline double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A timed run: wall clock and processor time.
struct Timing
{
    double seconds = 0;
    double cpu = 0;
};

// Times `run`, a load on `window` (the loader's or the whole load command's), and prints what it said.
template<typename Run> bool timedLoad(LoaderWindow &window, Timing &timing, Run run)
{
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    run();
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    timing.cpu = cpuSeconds(RUSAGE_SELF) - startCpu;
    for (const QString &text : platform::ui::testing::shownTexts())
        std::printf("message: %s\n", qPrintable(text));
    platform::ui::testing::reset();
    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    if (!window.mFileAccepted)
        std::fprintf(stderr, "the load failed: %s\n", qPrintable(lastLoadFailure()));
    return window.mFileAccepted;
}

// Loads the file into a new statement database, as the load command does.
inline bool loadOnce(BenchWindow &window, Timing &timing)
{
    return timedLoad(window, timing, [&window] { LoadConsolidatedFile(window); });
}

// The statement database of the last load goes, so that the next load builds a new one.
inline void removeStatementDatabase()
{
    const QString path = gDb.path();
    gDb.close();
    QFile::remove(path);
}

} // namespace amendara::bench
