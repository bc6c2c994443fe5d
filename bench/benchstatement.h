#pragma once
// The statement of a benchmark: a consolidated statement file loaded into a new statement database of the
// program folder, as the load command does, with every message box answered OK.

#include "main/loader.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QTemporaryDir>
#include <cstdio>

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

} // namespace amendara::bench
