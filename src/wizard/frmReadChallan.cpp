#include "wizard/frmReadChallan.h"

#include "main/routines.h"
#include "platform/clock.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "ui_frmReadChallan.h"
#include "wizard/challangrid.h"
#include "wizard/challanreader.h"
#include "wizard/frmWelcome.h"
#include "wizard/wizardsettings.h"
#include "wizard/workingdb.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QThread>
#include <algorithm>

namespace amendara {

using namespace platform::ui;

namespace {

// The statement kind the wizard's form code stands for (2005-06).
StatementKind wizardKind(const wizard::Settings &s)
{
    const QString form = s.formNo == QLatin1String("27E") ? QStringLiteral("27EQ") : s.formNo + u'Q';
    return StatementKind::fromCodes(form, s.finYearCode, s.quarter, false, false);
}

constexpr int kGridColumnWidth = 76;

} // namespace

frmReadChallan::frmReadChallan(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmReadChallan)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    m_grid = new wizard::ChallanGridModel(this);
    ui->flxChallan->setModel(m_grid);
    ui->flxChallan->verticalHeader()->hide();
    ui->flxChallan->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
    for (int c = wizard::kChallanSheetColumns; c < wizard::kChallanGridColumns; ++c)
        ui->flxChallan->setColumnHidden(c, true);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmReadChallan::cmdNext_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmReadChallan::cmdCancel_Click);
    connect(ui->cmdHelp1, &QPushButton::clicked, this, &frmReadChallan::cmdHelp1_Click);
    Form_Load();
}

frmReadChallan::~frmReadChallan()
{
    stopReading();
}

int frmReadChallan::gridRows() const
{
    return m_grid->rowCount();
}

void frmReadChallan::Form_Load()
{
    // Nothing assigns the footer's version, serial number and year: they show empty.
    ui->lblVersion->setText(QString());
    ui->lblSerialNo->setText(QString());
    ui->lblFY->setText(QString());
}

void frmReadChallan::Form_Activate()
{
    if (reading())
        return;
    // The heading row and two more: the step ran already.
    if (m_grid->rowCount() + 1 > 2) {
        hide();
        return;
    }
    wizard::Settings &s = wizard::settings();
    ui->cmdNext->setEnabled(false);
    setWindowIcon(wizard::startScreenIcon());
    setElidedText(ui->lblExcelFile, s.excelFilePath);
    ui->lblDetails_0->setText(QStringLiteral(" In this step TDS Challan entries will be read. If any invalid ")
                              + QStringLiteral(" wrong entries found , the same will appear in the table below :"));
    CenterForm(this);
    show();
    m_grid->clear();
    m_errors.clear();
    ui->fmChallan->show();
    ui->prgRead->setValue(0);

    // The working copy of the template; when it cannot be made the existing one is used.
    wizard::ensureWizardTemplate();
    wizard::copyWorkingTemplate();
    s.database.reset();

    wizard::ChallanReadInput input;
    input.workbook = s.workbook;
    input.sheet = s.challanSheet;
    input.asRecords = s.challanViaDao;
    input.errorRowsOnly = s.errorRowsOnly;
    input.statement = { s.formNo, s.govtDeductorType, platform::clock::today() };
    input.kind = wizardKind(s);
    input.databasePath = wizard::workingDatabasePath();
    input.readSerial = m_readSerial;
    input.counts = m_counts;
    input.batchTotal = s.batchChallanTotal;

    ui->flxChallan->setEnabled(false);
    m_stop = std::make_shared<std::atomic_bool>(false);
    auto stop = m_stop;
    auto result = std::make_shared<wizard::ChallanReadResult>();
    // The form waits for the reading before it goes, so the reports can be queued to it.
    m_thread = QThread::create([input, stop, result, this] {
        *result = wizard::readChallanSheet(
            input, *stop, [this](qint64 read, qint64 of, qint64 serial, platform::Currency total) {
                QMetaObject::invokeMethod(
                    this, [=, this] { showProgress(read, of, serial, total); }, Qt::QueuedConnection);
            });
    });
    QThread *thread = m_thread;
    connect(m_thread, &QThread::finished, this, [this, thread, result] {
        if (m_thread != thread)
            return; // stopped and removed already
        m_thread->deleteLater();
        m_thread = nullptr;
        finishReading(*result);
    });
    m_thread->start();
}

void frmReadChallan::showProgress(qint64 rowsRead, qint64 rowsInSheet, qint64 serial, platform::Currency total)
{
    if (!reading())
        return; // a late report of a reading that has ended
    ui->lblSrNo->setText(QString::number(serial));
    ui->lblTdsAmt->setText(total.toString());
    ui->prgRead->setMaximum(int(qMax<qint64>(rowsInSheet, 1)));
    ui->prgRead->setValue(int(qMin(rowsRead, rowsInSheet)));
}

void frmReadChallan::finishReading(wizard::ChallanReadResult &result)
{
    wizard::Settings &s = wizard::settings();
    m_readSerial = result.readSerial;
    m_counts = result.counts;
    s.batchChallanTotal = result.batchTotal;
    ui->lblSrNo->setText(QString::number(m_readSerial));
    ui->lblTdsAmt->setText(s.batchChallanTotal.toString());
    ui->prgRead->setValue(ui->prgRead->maximum());
    m_grid->setRows(std::move(result.rows));
    fitGridColumns();
    m_errors = std::move(result.errors);
    showCounts();
    if (m_grid->rowCount() > 0)
        ui->flxChallan->scrollToBottom();
    if (!result.opened) {
        // The working database could not be prepared: the step stops here, Next stays disabled.
        ShowError(AppError(AppError::InternalError, result.failure));
        emit readingFinished();
        return;
    }
    s.database = std::move(result.database);
    if (!result.failure.isEmpty()) {
        // An error stopped the reading: the grid stays disabled, what was read so far stays.
        ShowError(AppError(AppError::InternalError, result.failure));
    } else {
        ui->flxChallan->setEnabled(true);
    }
    // The error listing is made (or emptied) now, beside the workbook.
    QString error;
    if (!platform::writePrivateFile(s.errFilePath, QByteArray(), &error)) {
        ShowError(AppError(AppError::InternalError, error));
        emit readingFinished();
        return;
    }
    if (m_grid->rowCount() == 0) {
        msgBox(QStringLiteral("No Error Found in Challan Sheet"), OkOnly, Information);
        ui->cmdNext->setEnabled(true);
        ui->cmdNext->setFocus();
        ui->lblSrNo->setText(QString::number(m_readSerial));
        if (s.batchChallanTotal.isZero()
            && msgBox(QStringLiteral("Do you want to Create NIL Return"), YesNo, Question) == No) {
            msgBox(QStringLiteral("Please enter Challan Details and try again"));
            ui->cmdNext->setEnabled(false);
        }
    } else {
        ui->fmChallan->hide();
        WriteErrorSheet();
        ui->cmdNext->setEnabled(true);
    }
    emit readingFinished();
}

void frmReadChallan::fitGridColumns()
{
    // Each column of the sheet as wide as its heading and its longest value among the rows the view measures
    // (those in sight and up to a thousand more), never narrower than the grid's own width.
    QAbstractItemView *grid = ui->flxChallan;
    QHeaderView *header = ui->flxChallan->horizontalHeader();
    for (int c = 0; c < wizard::kChallanSheetColumns; ++c)
        ui->flxChallan->setColumnWidth(
            c, std::max({ kGridColumnWidth, grid->sizeHintForColumn(c), header->sectionSizeHint(c) }));
}

void frmReadChallan::showCounts()
{
    using wizard::ErrorKind;
    const std::pair<ErrorKind, QLabel *> labels[] = {
        { ErrorKind::SerialNo, ui->lblChlnSrNo },   { ErrorKind::Section, ui->lblSection },
        { ErrorKind::TdsAmount, ui->lblAmt },       { ErrorKind::TotalTds, ui->lblTotTDS },
        { ErrorKind::WrongAmount, ui->lblOthrAmt }, { ErrorKind::ChequeNo, ui->lblChqno },
        { ErrorKind::ChallanNo, ui->lblChlnNo },    { ErrorKind::BsrCode, ui->lblBSRCode },
        { ErrorKind::Date, ui->lblDate },           { ErrorKind::AmountMismatch, ui->lblAmtMismatch },
        { ErrorKind::NilIndicator, ui->lblNILInd }, { ErrorKind::Mode, ui->lblMode },
    };
    for (const auto &[kind, label] : labels)
        label->setText(QString::number(m_counts[size_t(kind)]));
}

void frmReadChallan::WriteErrorSheet()
{
    const QString path = wizard::settings().errFilePath;
    QByteArray bytes;
    for (const QString &line : wizard::errorListingLines(m_errors))
        bytes += line.toLatin1() + "\r\n";
    QString error;
    if (platform::writePrivateFile(path, bytes, &error))
        return;
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        msgBox(QStringLiteral("Plese close ") + path + QStringLiteral(" and try again"), OkOnly, Critical);
    else
        msgBox(error);
}

void frmReadChallan::cmdNext_Click()
{
    // The wizard's later steps are not part of the program: Next only hides the step.
    hide();
}

void frmReadChallan::stopReading()
{
    if (!m_thread)
        return;
    m_stop->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void frmReadChallan::cmdCancel_Click()
{
    if (m_ending)
        return;
    m_ending = true;
    stopReading(); // nothing of an unfinished reading is kept
    wizard::cancelWizard();
}

void frmReadChallan::cmdHelp1_Click()
{
    platform::shell::openPath(platform::ProgramFolder::file(QStringLiteral("help/Challan.html")));
}

void frmReadChallan::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        event->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace amendara
