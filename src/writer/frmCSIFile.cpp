/*
 * Runs the file validation utility from a modal dialog, first asking for a CSI file when
 * gCsiRequired is set. run() prepares the window through Form_Load(), which starts the utility at
 * once if no file is needed; otherwise the Validate button does. After a start the window shows a
 * waiting frame and closes itself when Timer1 fires, unless the utility ends earlier with a
 * failure, which brings the entry controls back. The outcome leaves through the globals
 * gCsiFilePath and gCsiCancelled, the latter derived from m_started.
 */
#include "writer/frmCSIFile.h"

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "ui_frmCSIFile.h"
#include "writer/validationrun.h"
#include "writer/validationwatch.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace amendara {

namespace ui = platform::ui;

frmCSIFile::frmCSIFile(QWidget *parent, QObject *processOwner)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmCSIFile>())
    , m_processOwner(processOwner)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Milliseconds: the window waits 15 seconds after a start, whether or not the utility has
    // ended by then.
    Timer1->setInterval(15000);
    connect(Timer1, &QTimer::timeout, this, &frmCSIFile::Timer1_Timer);

    const QString notes = validation::releaseNotesUrl();
    ui->lblNsdlSite->setText(notes);
    ui->lblNsdlSite->setToolTip(notes);
    // The link labels act on a click anywhere on them, as the classic labels did.
    for (QWidget *label : { static_cast<QWidget *>(ui->lblNsdlSite), static_cast<QWidget *>(ui->lblDownloadCSI) })
        label->installEventFilter(this);

    connect(ui->cmdBrowes, &QPushButton::clicked, this, &frmCSIFile::cmdBrowes_Click);
    connect(ui->cmdCSIFile, &QPushButton::clicked, this, &frmCSIFile::cmdCSIFile_Click);
    connect(ui->cmdValidate, &QPushButton::clicked, this, &frmCSIFile::cmdValidate_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmCSIFile::cmdExit_Click);
}

// Defined here because destroying the unique_ptr needs the complete Ui::frmCSIFile, which
// ui_frmCSIFile.h supplies.
frmCSIFile::~frmCSIFile() = default;

// Acts on the release of any mouse button and still passes the event on, so the labels keep their
// normal handling.
bool frmCSIFile::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->lblNsdlSite)
            lblNsdlSite_Click();
        else if (watched == ui->lblDownloadCSI)
            lblDownloadCSI_Click();
    }
    return QDialog::eventFilter(watched, event);
}

// Form_Load() may already have started the utility and the timer; both report through the event
// loop that exec() then runs. The result of exec() is ignored: closing the window from its title
// bar during the wait leaves m_started true and does not count as cancelled.
void frmCSIFile::run()
{
    Form_Load();
    if (!gCsiRequired && !m_started)
        return; // the utility could not be started; the reason has been shown
    exec();
    gCsiCancelled = !m_started;
}

void frmCSIFile::Form_Load()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the free desktop area, then shifts it: a 600 x 400 window in a
        // 1920 x 1040 area at 0,0 goes to 667,337.
        move(area.x() + (area.width() - width()) / 2 + 7, area.y() + (area.height() - height()) / 2 + 17);
    }
    // Cleared before the branch, so a run that needs no CSI file does not keep the path of an
    // earlier one.
    gCsiFilePath.clear();
    ui->FraCSI->setVisible(true);
    if (gCsiRequired)
        return;
    ui->fraWait->setVisible(true);
    ui->FraCSI->setVisible(false);
    cmdValidate_Click();
}

void frmCSIFile::cmdBrowes_Click()
{
    // `ui::` means the namespace alias and `ui->` the member of the same name; a name before :: is
    // never looked up as a variable.
    const QString file = ui::getOpenFileName(this, QString(), QString(), QStringLiteral("CSI File (*.csi)"));
    if (!file.isEmpty())
        ui->txtBrowes->setText(file);
    else
        ui->txtBrowes->setFocus();
}

void frmCSIFile::cmdCSIFile_Click()
{
    if (m_downloadRunning)
        return;
    const QString program = validation::csiDownloadProgram();
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        ui::msgBox(QLatin1String(validation::CsiProgramMissingText), ui::OkOnly, ui::Information,
                   QStringLiteral("Amendara"), this);
        return;
    }
    const auto argument = validation::csiDownloadArgument(gStatementTan, gStatementFinYear, platform::clock::today());
    if (!argument) {
        ui::msgBox(QStringLiteral("The statement's TAN or financial year is not valid. The CSI file cannot be "
                                  "downloaded."),
                   ui::OkOnly, ui::Exclamation, QStringLiteral("Amendara"), this);
        return;
    }
    // The download program runs on its own; the window stays usable and offers the download again once the
    // program has ended.
    QString error;
    // The program can outlast this window. The guarded pointer turns null when the window is
    // destroyed, and the callback then does nothing.
    QPointer<frmCSIFile> self(this);
    QProcess *process = platform::shell::startProgram(
        program, { *argument }, platform::ProgramFolder::path(),
        [self](int) {
            if (self) {
                self->m_downloadRunning = false;
                self->ui->cmdCSIFile->setEnabled(true);
            }
        },
        nullptr, &error);
    if (!process) {
        ui::msgBox(QStringLiteral("The CSI download program could not be started. ") + error, ui::OkOnly, ui::Critical,
                   QStringLiteral("Amendara"), this);
        return;
    }
    // Set only after a successful start, so the early returns above leave the button usable for
    // another try.
    m_downloadRunning = true;
    ui->cmdCSIFile->setEnabled(false);
}

void frmCSIFile::cmdValidate_Click()
{
    if (gCsiRequired) {
        if (ui->txtBrowes->text().trimmed().isEmpty()) {
            ui::msgBox(QStringLiteral("Select CSI File to Continue."), ui::OkOnly, ui::Critical, QStringLiteral("zEza"),
                       this);
            ui->cmdBrowes->setFocus();
            return;
        }
        gCsiFilePath = ui->txtBrowes->text();
    }
    // The timer and the waiting frame follow only a successful start; after a failure the user can
    // correct the cause and press Validate again.
    if (!startUtility())
        return;
    Timer1->start();
    showWaiting();
}

bool frmCSIFile::startUtility()
{
    const validation::Start start = validation::startUtility(m_processOwner);
    switch (start.result) {
    case validation::StartResult::Started:
        // Qt drops the connection below when this window is destroyed, so a utility that ends
        // later calls nothing here.
        m_process = start.process;
        m_started = true;
        // A utility that ends while the window waits, without its outputs, gives the window back to the user.
        connect(m_process, &QProcess::finished, this, &frmCSIFile::utilityFinished);
        return true;
    case validation::StartResult::JarMissing:
        ui::msgBox(validation::jarMissingMessage(), ui::OkOnly, ui::Information, QStringLiteral("Formivo"), this);
        break;
    case validation::StartResult::JavaMissing:
        ui::msgBox(QLatin1String(validation::JavaMissingText), ui::OkOnly, ui::Critical, QString(), this);
        break;
    case validation::StartResult::StartFailed:
        ui::msgBox(QStringLiteral("The File Validation Utility could not be started. ") + start.error, ui::OkOnly,
                   ui::Critical, QString(), this);
        break;
    }
    return false;
}

void frmCSIFile::utilityFinished()
{
    // An active timer means the window is still waiting. cmdValidate_Click() starts it right after
    // the connection is made, with no event loop in between, so an early end is not missed.
    if (!Timer1->isActive())
        return;
    const QString failure = runFailure(m_process, OutputFiles::forStatement(gTxtFilePath));
    if (failure.isEmpty())
        return; // the outputs are there: the window ends on its timer as usual
    // Stopped before the message box, whose own event loop would otherwise let the timer close
    // this window underneath it.
    Timer1->stop();
    // Nothing ran for the result window to follow.
    m_started = false;
    m_process = nullptr;
    ui->fraWait->setVisible(false);
    ui->FraCSI->setVisible(true);
    // The same four controls that showWaiting() disables; keep both lists in step. cmdCSIFile is
    // in neither, as its state follows the download.
    for (QWidget *w : { static_cast<QWidget *>(ui->cmdValidate), static_cast<QWidget *>(ui->cmdExit),
                        static_cast<QWidget *>(ui->cmdBrowes), static_cast<QWidget *>(ui->txtBrowes) })
        w->setEnabled(true);
    ui::msgBox(failure, ui::OkOnly, ui::Critical, QString(), this);
    ui->cmdExit->setFocus();
}

void frmCSIFile::showWaiting()
{
    ui->fraWait->setVisible(true);
    ui->fraWait->raise();
    ui->FraCSI->setVisible(false);
    for (QWidget *w : { static_cast<QWidget *>(ui->cmdValidate), static_cast<QWidget *>(ui->cmdExit),
                        static_cast<QWidget *>(ui->cmdBrowes), static_cast<QWidget *>(ui->txtBrowes) })
        w->setEnabled(false);
}

void frmCSIFile::cmdExit_Click()
{
    reject();
}

void frmCSIFile::Timer1_Timer()
{
    // A QTimer repeats unless stopped. Stopping it also makes utilityFinished() ignore a utility
    // that ends from now on.
    Timer1->stop();
    accept();
}

void frmCSIFile::lblDownloadCSI_Click()
{
    const QString url = validation::challanStatusUrl();
    if (!url.isEmpty())
        platform::shell::openUrl(QUrl(url));
}

void frmCSIFile::lblNsdlSite_Click()
{
    const QString url = validation::releaseNotesUrl();
    if (!url.isEmpty())
        platform::shell::openUrl(QUrl(url));
}

} // namespace amendara
