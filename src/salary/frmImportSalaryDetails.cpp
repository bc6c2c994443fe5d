/*
 * Drives the salary import dialog from choosing a workbook to reporting the outcome. Browsing
 * fills the path box and the sheet list, and the import button checks the chosen sheet's name
 * before ImportSalaryRows reads both widgets again and hands the work to the import thread. A
 * non-spontaneous show resets the widgets and the exit flag, so one dialog object can be opened
 * repeatedly.
 */
#include "frmImportSalaryDetails.h"

#include "salaryimport.h"

#include "import/importdialog.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "ui_frmImportSalaryDetails.h"
#include "workbook/workbook.h"

#include <QShowEvent>

namespace amendara {

namespace ui = platform::ui;

frmImportSalaryDetails::frmImportSalaryDetails(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmImportSalaryDetails>())
{
    // The widgets exist only after setupUi, so the connections below must follow it.
    ui->setupUi(this);
    // This replaces the whole flag set, leaving a dialog with a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->btnBrowseSalary, &QPushButton::clicked, this, &frmImportSalaryDetails::btnBrowseSalary_Click);
    connect(ui->btnImportSalary, &QPushButton::clicked, this, &frmImportSalaryDetails::btnImportSalary_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &frmImportSalaryDetails::Command1_Click);
    connect(ui->btnImportExitSalary, &QPushButton::clicked, this, &frmImportSalaryDetails::btnImportExitSalary_Click);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
frmImportSalaryDetails::~frmImportSalaryDetails() = default;

void frmImportSalaryDetails::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance on restoring a minimised
    // window; a reset then would wipe the chosen path and sheet.
    if (!event->spontaneous())
        Form_Load();
}

void frmImportSalaryDetails::Form_Load()
{
    // Every opening starts afresh, as a window loaded anew.
    CenterForm(this);
    // Cleared on each opening so that leftByExit answers for this showing and not an earlier one.
    m_leftByExit = false;
    ui->txtFileNameSalary->clear();
    ui->cmbSheetSalary->clear();
    ui->btnImportSalary->setEnabled(true);
    ui->lblWait->hide(); // shown while an import runs, and only then
}

void frmImportSalaryDetails::btnBrowseSalary_Click()
{
    const QString path = ui::getOpenFileName(this, QString(), QString(), QStringLiteral("Workbooks (*.xls *.xlsx)"));
    ui->txtFileNameSalary->setText(path);
    if (path.isEmpty())
        return;
    QString error;
    // The names alone: no cell is read, so a large workbook is listed at once.
    const std::unique_ptr<workbook::Workbook> book
        = workbook::Workbook::open(path, &error, workbook::Limits(), workbook::SheetSelection::namesOnly());
    if (!book) {
        ui::msgBox(error, ui::OkOnly, ui::Critical, QString(), this);
        return;
    }
    ui->cmbSheetSalary->clear();
    ui->cmbSheetSalary->addItems(salary::offeredSheets(*book));
    // Filling an empty list selects its first entry; undoing that makes the user choose, and with
    // nothing chosen the empty text fails the name check.
    ui->cmbSheetSalary->setCurrentIndex(-1);
}

void frmImportSalaryDetails::btnImportSalary_Click()
{
    // Both sides are upper-cased, so case does not matter here; the sheet is later looked up by
    // the name as listed.
    if (ui->cmbSheetSalary->currentText().toUpper() != salary::kSalarySheet.toUpper()) {
        ui::msgBox(QStringLiteral("Invalid Sheet Name"), ui::OkOnly, ui::Critical, QStringLiteral("Challan Import"),
                   this);
        return;
    }
    ImportSalaryRows();
}

void frmImportSalaryDetails::ImportSalaryRows()
{
    // Path, sheet, context and record count are taken into locals first, because the work below
    // runs on another thread and must not touch the widgets.
    const QString path = ui->txtFileNameSalary->text();
    const QString chosen = ui->cmbSheetSalary->currentText();
    const salary::Context context = salary::statementContext();
    const qint64 floor = gSalaryRecCount;
    // Filled through a pointer during the import and read only after it returns; it stays empty
    // when something other than a row check failed.
    std::optional<salary::Finding> failedCheck;
    ui->lblWait->show();
    ui->btnImportSalary->setEnabled(false);
    // The workbook is read and its rows stored on the import's own thread: the rows come from the sheet whose
    // name was checked, whichever sheet the workbook was saved on.
    const imports::ImportResult result = imports::runImportShowingProgress(
        this, windowTitle(), { gDb.path(), platform::ProgramFolder::databasePassword(), StatementKind::fromSettings() },
        [&](imports::ImportSession &session) {
            const std::unique_ptr<workbook::Workbook> book = session.openWorkbook(path, { false, false, { chosen } });
            const workbook::Sheet *sheet = salary::salarySheet(*book, chosen);
            // A missing sheet has to end the import at this point, because the next statement
            // dereferences the pointer.
            if (!sheet)
                session.refuse(QList<int>(), QStringLiteral("The workbook has no sheet \"%1\".").arg(chosen));
            salary::importSalaryRows(session, *sheet, context, floor, &failedCheck);
        });
    ui->lblWait->hide();
    ui->btnImportSalary->setEnabled(true);
    if (result.imported()) {
        QString text
            = QString::number(result.storedRows) + QStringLiteral(" - Records has been successfully imported. ");
        if (!result.skippedText().isEmpty())
            text += QStringLiteral("\r\n") + result.skippedText();
        ui::msgBox(text, ui::OkOnly, ui::Information, QString(), this);
    } else if (result.outcome != imports::ImportResult::Outcome::Stopped) {
        // A stopped import shows no message at all; other failures use the failed check's icon, or
        // the critical one when no check was recorded.
        ui::msgBox(result.failureText(), ui::OkOnly, failedCheck ? failedCheck->icon : ui::Critical, QString(), this);
    }
}

void frmImportSalaryDetails::Command1_Click()
{
    if (ui::msgBox(QStringLiteral("Do you wish to view the Excel Template "), ui::YesNo, ui::Question, QString(), this)
        != ui::Yes)
        return;
    platform::shell::openPath(platform::ProgramFolder::file(QStringLiteral("SalaryImportDataFinalTemplate.xls")));
}

void frmImportSalaryDetails::btnImportExitSalary_Click()
{
    // Set before the dialog closes, so a caller that asks leftByExit afterwards sees it.
    m_leftByExit = true;
    accept();
}

} // namespace amendara
