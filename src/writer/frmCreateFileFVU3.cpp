/*
 * Writes the correction file through CreateFile() and then follows its validation. CreateFile()
 * keeps the output paths and the summary, and every button and poll works from those paths, so it
 * has to succeed before they point at anything. Command1_Click() runs the CSI dialog and passes
 * the process started there to m_watch. From then on Timer2 shows what the output files say, while
 * tmrCloseJava drives the check of the process. m_followingRun links the two: it lets the poll
 * stop itself once the process has ended.
 */
#include "writer/frmCreateFileFVU3.h"

#include "main/routines.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "ui_frmCreateFileFVU3.h"
#include "writer/csipage.h"
#include "writer/frmCSIFile.h"
#include "writer/validationrun.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace amendara {

namespace ui = platform::ui;

namespace {
// The timer comes back stopped and belongs to the parent; callers decide when it runs.
QTimer *makeTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    return timer;
}

// Works on a copy of the label's palette so that its other colour roles stay as they are.
void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

frmCreateFileFVU3::frmCreateFileFVU3(QWidget *parent)
    : frmCreateFileFVU3({ "frmCreateFileFVU3", "&Form 27A", Form27APage::Newer }, parent)
{
}

// The shared constructor: only the object name, the button caption and the Form 27A page come from
// the traits. The timers are connected but not started, because there are no paths to poll before
// CreateFile().
frmCreateFileFVU3::frmCreateFileFVU3(const ResultWindowTraits &traits, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmCreateFileFVU3>())
    , m_form27A(traits.form27APage)
{
    ui->setupUi(this);
    setObjectName(QLatin1String(traits.objectName));
    ui->cmdForm27a->setText(QString::fromLatin1(traits.form27ACaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLabelColor(ui->lbleTdsFilePath, QColor(0, 0, 128));
    Timer1 = makeTimer(this, "Timer1", 1000);
    Timer2 = makeTimer(this, "Timer2", 1000);
    tmrCloseJava = makeTimer(this, "tmrCloseJava", 100);
    connect(Timer1, &QTimer::timeout, this, &frmCreateFileFVU3::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmCreateFileFVU3::Timer2_Timer);
    connect(tmrCloseJava, &QTimer::timeout, this, &frmCreateFileFVU3::tmrCloseJava_Timer);
    connect(ui->Command1, &QPushButton::clicked, this, &frmCreateFileFVU3::Command1_Click);
    connect(ui->cmdErrorFile, &QPushButton::clicked, this, &frmCreateFileFVU3::cmdErrorFile_Click);
    connect(ui->cmdForm27a, &QPushButton::clicked, this, &frmCreateFileFVU3::cmdForm27a_Click);
    connect(ui->cmdLaunch, &QPushButton::clicked, this, &frmCreateFileFVU3::cmdLaunch_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmCreateFileFVU3::cmdExit_Click);
    connect(&m_watch, &UtilityWatch::failed, this,
            [this](const QString &message) { ui::msgBox(message, ui::OkOnly, ui::Critical, QString(), this); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
frmCreateFileFVU3::~frmCreateFileFVU3() = default;

// Only the pointer is static. The window is never deleted here, so no widget destructor runs
// during static destruction, after the application object has gone.
frmCreateFileFVU3 &frmCreateFileFVU3::instance()
{
    static frmCreateFileFVU3 *window = new frmCreateFileFVU3;
    return *window;
}

void frmCreateFileFVU3::CreateFile()
{
    // "Please wait. File is creating.." while the records are written; nothing yields to the event loop
    // meanwhile, so the label is painted at once.
    const auto showStatus = [this](bool writing) {
        ui->lblStatus->setVisible(writing);
        if (writing) {
            ui->lblStatus->raise();
            ui->lblStatus->repaint();
        }
    };
    const writer::CreateFileResult result = writer::createCorrectionFile(gDb, writer::statementContextFromSettings(),
                                                                         platform::ProgramFolder::path(), showStatus);
    // With no batch written, the paths, summary and timers of an earlier file stay as they were.
    if (result.batchCount == 0)
        return;
    m_paths = result.paths;
    m_summary = result.summary;
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblForm27APath")))
        label->setText(m_paths.form27APath);
    prepareForNewFile();
}

void frmCreateFileFVU3::prepareForNewFile()
{
    // A window already on screen keeps the place the user gave it.
    if (!isVisible())
        CenterForm(this);
    // Without a followed run Timer2_Timer() does not stop its timer, so the poll goes on until a
    // validation starts.
    m_followingRun = false;
    ui->cmdErrorFile->setEnabled(false);
    Timer1->start();
    Timer2->start();
    tmrCloseJava->start();
    // Polls at once; otherwise the label would show the previous file's state for the first
    // second.
    Timer2_Timer();
}

OutputFiles frmCreateFileFVU3::outputFiles() const
{
    // The values are matched by position, so this order must follow the members of OutputFiles.
    return { m_paths.txtPath,  m_paths.errHtmlPath, m_paths.errPath,
             m_paths.htmlPath, m_paths.fvuPath,     m_paths.form27APath };
}

void frmCreateFileFVU3::openFile(const QString &path)
{
    if (!QFileInfo(path).exists()) {
        ui::msgBox(QStringLiteral("File not found"), ui::OkOnly, ui::Information, QString(), this);
        return;
    }
    if (!platform::shell::openPath(path))
        ui::msgBox(QStringLiteral("%1 could not be opened.").arg(QDir::toNativeSeparators(path)), ui::OkOnly,
                   ui::Exclamation, QString(), this);
}

void frmCreateFileFVU3::Command1_Click()
{
    // Checked before anything is stopped or reset, so a missing jar leaves the timers and a
    // running watch untouched.
    if (!QFileInfo(validation::jarPath()).isFile()) {
        ui::msgBox(validation::jarMissingMessage(), ui::OkOnly, ui::Information, QStringLiteral("Formivo"), this);
        return;
    }
    mTickCount = 0;
    mTickTarget = 1;
    // The CSI dialog is modal and runs its own event loop, in which these timers would go on
    // firing. They stay stopped until the result of the dialog is known.
    Timer1->stop();
    Timer2->stop();
    tmrCloseJava->stop();
    // A utility still busy with an earlier run would write into the same outputs.
    m_watch.endNow();

    // The dialog is a local and ends with this method. The process gets this window as its owner
    // instead, which lets m_watch follow it afterwards.
    frmCSIFile csi(this, this);
    csi.run();
    if (csi.utilityStarted()) {
        m_watch.watch(csi.startedProcess(), outputFiles());
        m_followingRun = true;
    }
    // A required CSI file also enables the button and the check when no utility was started.
    if (csi.utilityStarted() || gCsiRequired) {
        tmrCloseJava->start();
        ui->cmdErrorFile->setEnabled(true);
    }
    // The poll shows the outcome as the utility writes it, until the utility has ended.
    Timer2->start();
    Timer2_Timer();
}

void frmCreateFileFVU3::cmdErrorFile_Click()
{
    // The HTML path is preferred when that file exists; otherwise the error HTML is opened, and
    // openFile() reports it if that is missing too.
    openFile(QFileInfo::exists(m_paths.htmlPath) ? m_paths.htmlPath : m_paths.errHtmlPath);
}

void frmCreateFileFVU3::cmdForm27a_Click()
{
    openFile(m_paths.form27APath);
}

void frmCreateFileFVU3::cmdLaunch_Click()
{
    const QString folder = m_paths.revisedFolder + QLatin1Char('/') + gFormNo;
    // Also when the desktop finds no program to show folders after it started: the user learns where to look.
    const auto notShown = [this, folder] {
        // The folder is captured by value because this can run after the click handler has
        // returned.
        ui::msgBox(QStringLiteral("The folder %1 could not be shown. The zEZA file is in that folder.")
                       .arg(QDir::toNativeSeparators(folder)),
                   ui::OkOnly, ui::Exclamation, QString(), this);
    };
    if (!platform::shell::openPath(folder, this, notShown))
        notShown();
}

void frmCreateFileFVU3::cmdExit_Click()
{
    close();
}

void frmCreateFileFVU3::Timer1_Timer()
{
    // Stops at the largest qint16 value, so a long-open window cannot overflow the counter.
    if (mTickCount < 32767)
        ++mTickCount;
    if (mTickCount != mTickTarget)
        return;
    // The window this tick would bring to the front is never named, so it is never found: the tick only
    // moves its target on, and gives up after 20 tries.
    ++mTickTarget;
    // From count 0 and target 1 each tick matches: the first moves the target to 2, and the
    // nineteenth moves it to 20 and stops the timer.
    if (mTickTarget >= 20)
        Timer1->stop();
}

void frmCreateFileFVU3::Timer2_Timer()
{
    const OutputStatus status = pollOutputs(outputFiles());
    ui->cmdErrorFile->setText(status.errorButtonCaption);
    setLabelColor(ui->lbleTdsFilePath, status.labelColor);
    ui->lbleTdsFilePath->setText(status.labelText);
    // Checked after the labels are updated, so the tick that finds the utility ended still shows
    // the outputs before it stops the poll.
    if (m_followingRun && !m_watch.running()) {
        m_followingRun = false;
        Timer2->stop();
    }
}

void frmCreateFileFVU3::tmrCloseJava_Timer()
{
    m_watch.check();
}

void frmCreateFileFVU3::ucDownloadCSI1_GotFocus()
{
    Timer1->stop();
    Timer2->stop();
    const CsiPageBuild build
        = buildCsiDownloadPage(m_paths.revisedFolder, gStatementTan, gStatementFinYear, platform::clock::today());
    if (!build.written)
        ui::msgBox(build.error, ui::OkOnly, ui::Exclamation, QString(), this);
    ui->ucDownloadCSI1->Refresh();
}

void frmCreateFileFVU3::BuildForm27A()
{
    if (gDb.isOpen())
        m_form27A.build(gDb, m_summary, Form27ABuilder::outputPathFor(m_paths.form27APath), this);
}

} // namespace amendara
