#pragma once
// The result window "Validated File". It owns the correction file build of the open statement: CreateFile()
// writes the file and leaves the paths the window's buttons and the validation run use.

#include "writer/createfile.h"
#include "writer/form27a.h"
#include "writer/validationwatch.h"

#include <QDialog>
#include <memory>

class QTimer;

namespace Ui {
class frmCreateFileFVU3;
}

namespace amendara {

// What sets the result windows of the two record layouts apart; the build, the validation run, the CSI
// window and the watch of the utility are the same for both.
struct ResultWindowTraits
{
    const char *objectName;
    const char *form27ACaption;
    Form27APage form27APage;
};

class frmCreateFileFVU3 : public QDialog
{
    Q_OBJECT

public:
    explicit frmCreateFileFVU3(QWidget *parent = nullptr);
    ~frmCreateFileFVU3() override;

    // The window's single instance, created on first use.
    static frmCreateFileFVU3 &instance();

    // Writes the correction file of the open statement; gBatchCount tells the caller whether one was written.
    void CreateFile();

    // The state's name for a two-digit state code ("--" for an unknown code).
    QString StateCode(const QString &code) const { return stateName(code); }

    const writer::OutputPaths &paths() const { return m_paths; }
    const writer::Form27ASummary &form27ASummary() const { return m_summary; }

protected:
    frmCreateFileFVU3(const ResultWindowTraits &traits, QWidget *parent);

private slots:
    void Command1_Click();
    void cmdErrorFile_Click();
    void cmdForm27a_Click();
    void cmdLaunch_Click();
    void cmdExit_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void tmrCloseJava_Timer();
    // Builds the CSI download page; the hidden pane never takes the focus, so nothing calls it.
    void ucDownloadCSI1_GotFocus();
    // Fills Form 27A from the template into its own .rtf beside the utility's PDF; nothing calls it.
    void BuildForm27A();

private:
    // The window as a new correction file finds it: the watch timers run and the Error File button waits for
    // a validation run.
    void prepareForNewFile();
    OutputFiles outputFiles() const;
    void openFile(const QString &path);

    std::unique_ptr<Ui::frmCreateFileFVU3> ui;
    writer::OutputPaths m_paths;
    writer::Form27ASummary m_summary;

    QTimer *Timer1 = nullptr; // counts seconds after a validation (acts on nothing it can find)
    QTimer *Timer2 = nullptr; // the output-file poll
    QTimer *tmrCloseJava = nullptr; // ends the utility once its outputs are complete
    qint16 mTickCount = 0;
    qint16 mTickTarget = 0;
    UtilityWatch m_watch;
    bool m_followingRun = false; // a started utility is followed until it has ended
    Form27ABuilder m_form27A;
};

} // namespace amendara
