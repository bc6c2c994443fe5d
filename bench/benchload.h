#pragma once
// What the load and write benchmarks share: a window for the loader that shows nothing, timed loads, and the
// process's processor time and peak memory.

#include "main/loader.h"
#include "main/settings.h"
#include "platform/ui/messagebox.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace amendara::bench {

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

// Loads the file into a new statement database, as the load command does.
inline bool loadOnce(BenchWindow &window, Timing &timing)
{
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    LoadConsolidatedFile(window);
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

// The statement database of the last load goes, so that the next load builds a new one.
inline void removeStatementDatabase()
{
    const QString path = gDb.path();
    gDb.close();
    QFile::remove(path);
}

} // namespace amendara::bench
