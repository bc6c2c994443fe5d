#pragma once
// "Challan Input File (CSI File) selection": asks for the CSI file when a challan of the statement needs
// one, can run the CSI download program, and starts the validation utility. Its inputs come from the
// statement settings (gTxtFilePath, gErrHtmlPath, gCsiRequired, ...); the utility it starts is handed to
// the window that opened it, which follows the run.

#include <QDialog>
#include <QPointer>
#include <memory>

#include <QProcess>
class QTimer;

namespace Ui {
class frmCSIFile;
}

namespace amendara {

class frmCSIFile : public QDialog
{
    Q_OBJECT
public:
    // The validation utility's process is owned by `processOwner` (it outlives this window).
    explicit frmCSIFile(QWidget *parent = nullptr, QObject *processOwner = nullptr);
    ~frmCSIFile() override;

    // Loads the window and shows it modally. When no CSI file is needed the utility starts at once; when
    // that start fails the window is not shown at all. Returns once the window is unloaded.
    void run();
    // The utility started by this window (null when it was not started).
    QProcess *startedProcess() const { return m_process; }
    bool utilityStarted() const { return m_started; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cmdBrowes_Click();
    void cmdCSIFile_Click();
    void cmdValidate_Click();
    void cmdExit_Click();
    void Timer1_Timer();
    void lblDownloadCSI_Click();
    void lblNsdlSite_Click();

private:
    void Form_Load();
    bool startUtility();
    void showWaiting();
    void utilityFinished();

    std::unique_ptr<Ui::frmCSIFile> ui;
    QTimer *Timer1 = nullptr;
    QObject *m_processOwner = nullptr;
    QPointer<QProcess> m_process;
    bool m_started = false;
    bool m_downloadRunning = false;
};

} // namespace amendara
