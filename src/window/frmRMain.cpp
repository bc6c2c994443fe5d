#include "frmRMain.h"
#include "programforms.h"

#include "challan/frmChallanDetails.h"
#include "challan/frmChallanDetailsFVU3.h"
#include "deductee/pan/frmPan.h"
#include "deductee/screen/frmTrans.h"
#include "deductee/screen/frmTransFVU3.h"
#include "deductor/frmDeductor.h"
#include "main/appversion.h"
#include "main/createchecks.h"
#include "main/routines.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "main/statementstore.h"
#include "main/versioncheck.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "salary/frmImportSalaryDetails.h"
#include "salary/frmSalary.h"
#include "salary/frmSalary1314.h"
#include "salary/frmSalary1819.h"
#include "ui_frmRMain.h"
#include "writer/frmCreateFile.h"
#include "writer/frmCreateFileFVU3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace amendara {
namespace {

using platform::ui::msgBox;

// The receipt number that a right click on Help enters, for trying the program out.
const QString kHelpReceiptNo = QStringLiteral("123456789012345");

} // namespace

frmRMain::frmRMain(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::frmRMain>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    // Load.
    ui->lblVersion->setText(QStringLiteral("Version: ") + currentVersionText() + u' '
                            + QLatin1String(kVersionComments));
    ui->mskDate->setDate(platform::clock::today());
    CenterForm(this);
    mHasCorrections = false;
    mAskBeforeReset = true;
    ui->chkDownloadedFVU->setChecked(true);
    ui->chkDownloadedFVU->setVisible(false);
    ui->mskCorrectionDate->setReadOnly(true);
    QPalette grey = ui->mskCorrectionDate->palette();
    grey.setColor(QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    ui->mskCorrectionDate->setPalette(grey);

    // What the window shows before a statement is loaded.
    ui->cmdDelete->setVisible(false);
    ui->lblFVUVersion->setVisible(false);
    ui->pb1->setVisible(false);
    ui->chkCancel->setVisible(false);
    ui->fmMain->setVisible(false);
    ui->cmdBlog->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    ui->Label5->setCursor(Qt::PointingHandCursor);

    platform::ui::installKeyRule(ui->txtRRRNo, numericKeyRule(false));
    platform::ui::installKeyRule(ui->txtPrevRRRNo, numericKeyRule(false));
    ui->cmdHelp->installEventFilter(this);
    ui->Label5->installEventFilter(this);
    // Esc presses the blog button, as the window's cancel button.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, ui->cmdBlog, &QPushButton::click);

    connect(ui->txtFormNo, &QLineEdit::textChanged, this, &frmRMain::txtFormNo_Change);
    connect(ui->txtFYear, &QLineEdit::textChanged, this, &frmRMain::txtFYear_Change);
    connect(ui->txtQuarter, &QLineEdit::textChanged, this, &frmRMain::txtQuarter_Change);
    connect(ui->CmdOrg, &QPushButton::clicked, this, &frmRMain::CmdOrg_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmRMain::cmdDelete_Click);
    connect(ui->cmdCreate, &QPushButton::clicked, this, &frmRMain::cmdCreate_Click);
    connect(ui->cmdDeductor, &QPushButton::clicked, this, &frmRMain::cmdDeductor_Click);
    connect(ui->cmdChallan, &QPushButton::clicked, this, &frmRMain::cmdChallan_Click);
    connect(ui->cmdDeductee, &QPushButton::clicked, this, &frmRMain::cmdDeductee_Click);
    connect(ui->cmdPan, &QPushButton::clicked, this, &frmRMain::cmdPan_Click);
    connect(ui->cmdPanSalary, &QPushButton::clicked, this, &frmRMain::cmdPanSalary_Click);
    connect(ui->cmdSalaryDetails, &QPushButton::clicked, this, &frmRMain::cmdSalaryDetails_Click);
    connect(ui->chkCancel, &QCheckBox::clicked, this, &frmRMain::chkCancel_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &frmRMain::cmdHelp_Click);
    connect(ui->cmdBlog, &QPushButton::clicked, this, &frmRMain::cmdBlog_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmRMain::cmdExit_Click);
    // A salary screen's "Import Salary Details" closes the screen and asks for the import window, which opens
    // once the screen's click has ended.
    salary::setImportScreenOpener([this] { QTimer::singleShot(0, this, &frmRMain::openSalaryImport); });
    setDamagedStatementHandler(this, [this] { closeDamagedStatement(); });
}

frmRMain::~frmRMain()
{
    // The screens go with the window; their closing is no return to it.
    m_closing = true;
    salary::setImportScreenOpener({});
    for (const QPointer<QWidget> &screen : std::as_const(m_forms))
        delete screen.data();
}

// --- Refresh ----------------------------------------------------------------------------------------------

void frmRMain::Activate()
{
    if (m_closing || m_busy)
        return;
    RefreshChangeCounters();
    CheckVersion();
}

void frmRMain::CheckVersion()
{
    // The answer arrives later; the window stays usable meanwhile, and loading is blocked only by a page that
    // names a newer version. One check at a time: returns while it waits make no further request.
    auto *check = findChild<LatestVersionCheck *>(QString(), Qt::FindDirectChildrenOnly);
    if (!check) {
        check = new LatestVersionCheck(
            [this](const VersionCheckResult &result) {
                if (result.text.isEmpty()) {
                    ui->lblUpgradeDetails->setVisible(false);
                    return;
                }
                ui->lblUpgradeDetails->setText(
                    QString(result.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                ui->lblUpgradeDetails->adjustSize();
                ui->lblUpgradeDetails->setVisible(true);
                if (result.outcome != VersionCheckResult::OutOfDate)
                    return;
                msgBox(QStringLiteral("Your are using old version! Upgrade the version before creating zEza "
                                      "correction statement"),
                       platform::ui::OkOnly, platform::ui::Critical, QString(), this);
                // For the rest of the run: a later check that finds the program up to date does not undo it.
                m_outOfDate = true;
                ui->CmdOrg->setEnabled(false);
            },
            this);
    }
    check->start(versionPageAddress(), currentVersionText());
}

void frmRMain::RefreshChangeCounters()
{
    if (gDb.isOpen()) {
        QString category;
        try {
            category = StatementStore(gDb, statementKind()).deductorCategoryInForce();
        } catch (...) {
            ShowError();
        }
        // An old category must be replaced before anything else; the deductor screen asks for it.
        if (category == QLatin1String("O") || category == QLatin1String("C")) {
            msgBox(QStringLiteral("Please select new deductor type before proceeding"), platform::ui::OkOnly,
                   platform::ui::NoIcon, QString(), this);
            gTan = ui->txtTan->text();
            form<frmDeductor>()->exec();
        }
    }

    clearChangeCounters();
    if (!gDb.isOpen())
        return;

    // The counters only inform: a table that cannot be read ends the counting, and the labels of what was not
    // counted stay empty.
    const ChangeCounts n = StatementStore(gDb, statementKind()).changeCounts();
    if (n.deductorModified)
        ui->lblDeductor->setText(QStringLiteral("Modified"));
    const struct
    {
        QLabel *label;
        qint64 count;
        const char *caption;
    } shown[] = {
        { ui->lblChlnMOd, n.challansModified, "Modified: " }, { ui->lblChlnAdded, n.challansAdded, "Added: " },
        { ui->lblDedAdd, n.deducteesAdded, "Added: " },       { ui->lblDedMod, n.deducteesModified, "Modified: " },
        { ui->lblDedDel, n.deducteesDeleted, "Deleted: " },   { ui->LblDedReasonMod, n.reasonsModified, "Modified: " },
        { ui->lblPanMod, n.pansModified, "Modified: " },      { ui->lblPanSal, n.salaryPansModified, "Modified: " },
        { ui->LblSalAdd, n.salaryAdded, "Added: " },          { ui->LblSalDel, n.salaryDeleted, "Deleted: " },
    };
    for (const auto &c : shown) {
        if (c.count != 0)
            c.label->setText(QLatin1String(c.caption) + QString::number(c.count));
    }
    if (n.anyCorrection())
        mHasCorrections = true;
}

void frmRMain::clearChangeCounters()
{
    for (QLabel *label :
         { ui->lblDeductor, ui->lblChlnMOd, ui->lblChlnAdded, ui->lblDedAdd, ui->lblDedMod, ui->lblDedDel,
           ui->LblDedReasonMod, ui->lblPanMod, ui->lblPanSal, ui->LblSalAdd, ui->LblSalDel })
        label->clear();
}

const StatementKind &frmRMain::statementKind()
{
    if (!m_kind)
        m_kind = StatementKind::fromSettings();
    return *m_kind;
}

// --- Boxes ------------------------------------------------------------------------------------------------

void frmRMain::txtFormNo_Change()
{
    gFormNo = ui->txtFormNo->text();
    m_kind.reset();
}

void frmRMain::txtFYear_Change()
{
    deriveFinancialYear(ui->txtFYear->text(), ui->txtQuarter->text());
    m_kind.reset();
}

void frmRMain::txtQuarter_Change()
{
    deriveQuarter(ui->txtQuarter->text(), ui->txtFYear->text());
    m_kind.reset();
}

// --- Commands owned by the load, reset and create work ----------------------------------------------------

void frmRMain::CmdOrg_Click()
{
    RunLoadCommand(*this);
    closeIfAsked();
}

void frmRMain::cmdDelete_Click()
{
    ResetAllChanges(*this);
    closeIfAsked();
}

void frmRMain::closeIfAsked()
{
    if (m_damagedDuringLoad)
        closeDamagedStatement();
    if (!m_closeAfterLoad)
        return;
    m_closeAfterLoad = false;
    close();
}

void frmRMain::closeDamagedStatement()
{
    m_damagedDuringLoad = m_busy;
    if (m_busy)
        return;
    // The statement database is closed already; a screen left editing is closed without its questions.
    for (const QPointer<QWidget> &screen : std::as_const(m_forms)) {
        if (!screen || !screen->isVisible())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(screen.data()))
            dialog->done(QDialog::Rejected);
        else
            screen->close();
    }
    // The window as before any load.
    clearIdentity();
    ui->txtRRRNo->setEnabled(true);
    ui->txtPrevRRRNo->setEnabled(true);
    ui->txtOrgFVU->clear();
    ui->lblFVUVersion->setVisible(false);
    setResetVisible(false);
    setCommandsVisible(false);
    setHelpVisible(true);
    setCorrectionDate(QDate());
    mFileAccepted = false;
    mFileDate.clear();
    mHasCorrections = false;
    resetStatementSettings();
    m_kind.reset();
    RefreshChangeCounters();
}

// --- What the loader, the load command and the reset touch -------------------------------------------------

QString frmRMain::pathText() const
{
    return ui->txtOrgFVU->text();
}

void frmRMain::clearPath()
{
    ui->txtOrgFVU->clear();
    focusOnceFree(ui->txtOrgFVU);
}

bool frmRMain::downloadedFileTicked() const
{
    return ui->chkDownloadedFVU->isChecked();
}

void frmRMain::setFvuVersionCaption(const QString &caption)
{
    ui->lblFVUVersion->setText(caption);
}

void frmRMain::showIdentity(const loader::StatementIdentity &identity)
{
    ui->txtFormNo->setText(identity.formNo);
    ui->txtTan->setText(identity.tan);
    ui->txtFYear->setText(identity.finYear);
    ui->txtQuarter->setText(identity.quarter);
    ui->txtCoName->setPlainText(identity.coName);
    ui->txtRRRNo->setText(identity.prn);
    ui->txtPrevRRRNo->setText(identity.prevPrn);
    ui->txtRRRNo->setEnabled(false);
    ui->txtPrevRRRNo->setEnabled(false);
}

void frmRMain::clearIdentity()
{
    ui->txtTan->clear();
    ui->txtFYear->clear();
    ui->txtFormNo->clear();
    ui->txtQuarter->clear();
    ui->txtCoName->clear();
    ui->txtRRRNo->clear();
    ui->txtPrevRRRNo->clear();
}

loader::StatementIdentity frmRMain::shownIdentity() const
{
    loader::StatementIdentity id;
    id.formNo = ui->txtFormNo->text();
    id.tan = ui->txtTan->text();
    id.finYear = ui->txtFYear->text();
    id.quarter = ui->txtQuarter->text();
    id.coName = ui->txtCoName->toPlainText();
    id.prn = ui->txtRRRNo->text();
    id.prevPrn = ui->txtPrevRRRNo->text();
    return id;
}

// Visibility asks whether the control is hidden itself, so it holds before the window is first shown.
bool frmRMain::resetVisible() const
{
    return !ui->cmdDelete->isHidden();
}

void frmRMain::setResetVisible(bool visible)
{
    ui->cmdDelete->setVisible(visible);
}

bool frmRMain::commandsVisible() const
{
    return !ui->fmMain->isHidden();
}

void frmRMain::setCommandsVisible(bool visible)
{
    ui->fmMain->setVisible(visible);
}

void frmRMain::setHelpVisible(bool visible)
{
    ui->fmHelp->setVisible(visible);
}

void frmRMain::setBusy(bool busy)
{
    m_busy = busy;
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    if (busy) {
        // Nothing may reach a statement while a load runs: the window's boxes and commands and every other
        // window of the program refuse the user; Exit and the close box ask before they stop the load.
        QList<QWidget *> blocked { ui->CmdOrg,  ui->cmdDelete, ui->txtOrgFVU, ui->txtRRRNo, ui->txtPrevRRRNo,
                                   ui->mskDate, ui->fmMain,    ui->cmdHelp,   ui->cmdBlog,  ui->Label5 };
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible())
                blocked << window;
        for (QWidget *widget : std::as_const(blocked)) {
            if (!widget->isEnabled())
                continue;
            widget->setEnabled(false);
            m_blocked << widget;
        }
        return;
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_blocked))
        if (widget)
            widget->setEnabled(true);
    m_blocked.clear();
    if (m_outOfDate)
        ui->CmdOrg->setEnabled(false);
    if (m_focusAfterBusy)
        m_focusAfterBusy->setFocus();
    m_focusAfterBusy = nullptr;
}

void frmRMain::focusOnceFree(QWidget *widget)
{
    // A disabled widget takes no focus: while busy, the focus moves once everything is enabled again.
    if (m_busy)
        m_focusAfterBusy = widget;
    else
        widget->setFocus();
}

void frmRMain::showProgress(int maximum)
{
    ui->pb1->setRange(0, maximum);
    ui->pb1->setValue(0);
    ui->pb1->setVisible(true);
}

void frmRMain::setProgress(int value, const QString &status)
{
    ui->pb1->setValue(value);
    ui->lblStatus->setText(status);
    ui->lblStatus->repaint();
}

void frmRMain::hideProgress()
{
    ui->pb1->setVisible(false);
    ui->lblStatus->clear();
}

void frmRMain::setPathText(const QString &path)
{
    ui->txtOrgFVU->setText(path);
}

void frmRMain::focusPath()
{
    focusOnceFree(ui->txtOrgFVU);
}

void frmRMain::setCorrectionDate(const QDate &date)
{
    ui->mskCorrectionDate->setDate(date);
}

void frmRMain::setSalaryButtons(bool salaryEnabled, const QString &salaryCaption, bool panSalaryEnabled)
{
    ui->cmdSalaryDetails->setEnabled(salaryEnabled);
    if (!salaryCaption.isNull())
        ui->cmdSalaryDetails->setText(salaryCaption);
    ui->cmdPanSalary->setEnabled(panSalaryEnabled);
}

void frmRMain::focusCreate()
{
    focusOnceFree(ui->cmdCreate);
}

void frmRMain::cmdCreate_Click()
{
    CreateSnapshot boxes;
    boxes.prnNo = ui->txtRRRNo->text();
    boxes.prevPrnNo = ui->txtPrevRRRNo->text();
    boxes.dateEmpty = ui->mskDate->isEmpty();
    boxes.date = ui->mskDate->date();
    boxes.kind = statementKind();
    boxes.tan = ui->txtTan->text();
    boxes.cancel = ui->chkCancel->isChecked();
    boxes.hasCorrections = mHasCorrections;
    boxes.deductorStatus = gDeductorStatus;
    boxes.deductorStatusNew = gDeductorStatusNew;
    boxes.now = platform::clock::now();

    CreateCheckResult checks;
    try {
        checks = runCreateChecks(boxes, gDb);
    } catch (...) {
        ShowError();
        return;
    }
    applyCreateSettings(checks);
    for (const CreateMessage &m : std::as_const(checks.messages))
        msgBox(m.text, platform::ui::OkOnly, m.icon, m.title, this);
    if (checks.focus == CreateCheckResult::FocusPrnNo)
        ui->txtRRRNo->setFocus();
    else if (checks.focus == CreateCheckResult::FocusDate)
        ui->mskDate->setFocus();
    if (checks.outcome == CreateCheckResult::ChooseDeductor) {
        showModal(form<frmDeductor>()); // the user presses the button again afterwards
        return;
    }
    if (checks.outcome != CreateCheckResult::Write)
        return;

    // The writer tells the user itself when there was nothing to write; its window shows only for a file.
    const auto write = [this](auto *writer) {
        writer->CreateFile();
        if (gBatchCount != 0)
            showModeless(writer);
    };
    try {
        if (checks.writer == CreateCheckResult::OlderWriter)
            write(form<frmCreateFile>());
        else
            write(form<frmCreateFileFVU3>());
    } catch (...) {
        ShowError();
    }
}

// --- Screen choice ----------------------------------------------------------------------------------------

template<typename T> T *frmRMain::form()
{
    static_assert(ProgramForms::contains<T>, "a screen is opened only when it is listed in ProgramForms");
    QPointer<QWidget> &slot = m_forms[&T::staticMetaObject];
    if (!slot)
        slot = new T(this);
    return static_cast<T *>(slot.data());
}

void frmRMain::showModal(QDialog *screen)
{
    screen->exec();
    Activate();
}

void frmRMain::showModeless(QWidget *screen)
{
    screen->removeEventFilter(this);
    screen->installEventFilter(this);
    screen->show();
    screen->raise();
    screen->activateWindow();
}

void frmRMain::cmdDeductor_Click()
{
    gTan = ui->txtTan->text();
    showModal(form<frmDeductor>());
}

void frmRMain::cmdChallan_Click()
{
    if (statementKind().olderScreens())
        showModal(form<frmChallanDetails>());
    else
        showModal(form<frmChallanDetailsFVU3>());
}

void frmRMain::cmdDeductee_Click()
{
    if (statementKind().olderScreens())
        showModal(form<frmTrans>());
    else
        showModal(form<frmTransFVU3>());
}

void frmRMain::cmdPan_Click()
{
    gReasonsMode = false;
    gPanForSalary = false;
    showModal(form<frmPan>());
}

void frmRMain::cmdPanSalary_Click()
{
    gReasonsMode = false;
    gPanForSalary = true;
    showModal(form<frmPan>());
}

void frmRMain::cmdSalaryDetails_Click()
{
    // Both flags are set here, so a flag left by an earlier statement can never put the PAN screen in the
    // wrong mode.
    const StatementKind &kind = statementKind();
    gReasonsMode = !kind.salaryButtonOpensSalary();
    gPanForSalary = false;
    if (gReasonsMode) {
        showModal(form<frmPan>());
        return;
    }
    // A year that is not a number counts as 0, like the challan and deductee choice.
    switch (kind.salaryLayout()) {
    case SalaryScreenLayout::From2018:
        showModeless(form<frmSalary1819>());
        break;
    case SalaryScreenLayout::From2013:
        showModeless(form<frmSalary1314>());
        break;
    case SalaryScreenLayout::UpTo2012:
        showModeless(form<frmSalary>());
        break;
    }
}

void frmRMain::openSalaryImport()
{
    frmImportSalaryDetails *window = form<frmImportSalaryDetails>();
    window->exec();
    if (!window->leftByExit()) {
        Activate(); // the close box: back on the main window
        return;
    }
    // "Ex&it" shows the salary screen that opened the import, modally, with its list read afresh.
    if (gSalaryFormName == QLatin1String("frmSalary"))
        showModal(form<frmSalary>());
    else if (gSalaryFormName == QLatin1String("frmSalary1314"))
        showModal(form<frmSalary1314>());
    else if (gSalaryFormName == QLatin1String("frmSalary1819"))
        showModal(form<frmSalary1819>());
    else
        Activate();
}

// --- Small handlers ---------------------------------------------------------------------------------------

void frmRMain::chkCancel_Click()
{
    if (ui->chkCancel->isChecked()) {
        for (QPushButton *b : { ui->cmdDeductor, ui->cmdDeductee, ui->cmdChallan, ui->cmdPan, ui->cmdPanSalary })
            b->setEnabled(false);
        ui->cmdSalaryDetails->setText(QStringLiteral("Reasons For Deduction"));
        ui->cmdSalaryDetails->setEnabled(false);
        return;
    }
    for (QPushButton *b : { ui->cmdDeductor, ui->cmdDeductee, ui->cmdChallan, ui->cmdPan })
        b->setEnabled(true);
    if (ui->txtFormNo->text() == QLatin1String("24Q") && ui->txtQuarter->text() == QLatin1String("Q4")) {
        ui->cmdSalaryDetails->setText(QStringLiteral("Salary Details"));
        ui->cmdSalaryDetails->setEnabled(true);
        ui->cmdPanSalary->setEnabled(true);
    } else {
        ui->cmdSalaryDetails->setEnabled(true);
    }
}

void frmRMain::cmdHelp_Click()
{
    // Help pages are not shipped: a press without them, or one the desktop cannot show, says so in a window
    // rather than only on the terminal.
    const QString page = platform::ProgramFolder::file(QStringLiteral("help/RConcepts.html"));
    const QString where = QDir::toNativeSeparators(page);
    if (!QFileInfo(page).isFile()) {
        msgBox(QStringLiteral("The help page %1 is not there: help pages are not shipped with Amendara.").arg(where),
               platform::ui::OkOnly, platform::ui::Information, QStringLiteral("Amendara"), this);
        return;
    }
    const auto notShown = [this, where] {
        msgBox(QStringLiteral("The help page %1 could not be shown.").arg(where), platform::ui::OkOnly,
               platform::ui::Exclamation, QStringLiteral("Amendara"), this);
    };
    if (!platform::shell::openPath(page, this, notShown))
        notShown();
}

void frmRMain::cmdHelp_RightButton()
{
    ui->txtRRRNo->setText(kHelpReceiptNo);
}

void frmRMain::cmdBlog_Click()
{
    OpenBlog();
}

void frmRMain::cmdExit_Click()
{
    close();
}

void frmRMain::Label5_Click()
{
    const QString host
        = platform::ProgramFolder::setting(QStringLiteral("links/verificationHost"), QStringLiteral("tin.tin.nsdl.com"))
              .toString();
    platform::shell::openUrl(
        QUrl(QStringLiteral("https://") + host + QStringLiteral("/TIN/JSP/tds/linktoUnAuthorizedInput.jsp")));
}

bool frmRMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cmdHelp && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        cmdHelp_RightButton();
    } else if (watched == ui->Label5 && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label5_Click();
    } else if (!m_closing && event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()
               && static_cast<QWidget *>(watched)->isWindow()) {
        // A modeless screen was closed: the user is back on the main window.
        QTimer::singleShot(0, this, &frmRMain::Activate);
    }
    return QWidget::eventFilter(watched, event);
}

// --- Closing ----------------------------------------------------------------------------------------------

void frmRMain::closeEvent(QCloseEvent *event)
{
    if (LoadBusy::active()) {
        // The load goes on until the user agrees to stop it; the window closes once it has stopped, with the
        // database it was building removed and the statement loaded before left as it was.
        event->ignore();
        if (m_closeAfterLoad)
            return;
        if (msgBox(QStringLiteral("A statement is being loaded. Do you want to stop loading and close Amendara?"),
                   platform::ui::YesNo, platform::ui::Question, QString(), this)
            != platform::ui::Yes)
            return;
        m_closeAfterLoad = true;
        StopLoad();
        return;
    }
    m_closing = true;
    // Screens left open beside the window work on the statement database: they close with it.
    for (const QPointer<QWidget> &screen : std::as_const(m_forms))
        if (screen && screen->isVisible())
            screen->close();
    // Stamps the date of the last corrections and closes the statement database.
    CloseStatementDatabase();
    event->accept();
}

} // namespace amendara
