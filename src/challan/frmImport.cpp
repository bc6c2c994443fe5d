#include "frmImport.h"

#include "challanimport.h"

#include "import/importdialog.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "ui_frmImport.h"
#include "workbook/workbook.h"

#include <QShowEvent>

namespace amendara {

namespace ui = platform::ui;

namespace {
const QString kTitle = QStringLiteral("Challan Import");
}

frmImport::frmImport(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmImport>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->cmbSheet->setEditable(false);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &frmImport::btnBrowse_Click);
    connect(ui->btnImport, &QPushButton::clicked, this, &frmImport::btnImport_Click);
    connect(ui->btnImportExit, &QPushButton::clicked, this, &frmImport::btnImportExit_Click);
    // The "..." button beside the file name has never done anything; Browse chooses the file.
}

frmImport::~frmImport() = default;

void frmImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Form_Load();
}

void frmImport::Form_Load()
{
    // The statement wizard's icon; reading it loads the wizard's start screen hidden.
    if (const QIcon icon = wizardWindowIcon(); !icon.isNull())
        setWindowIcon(icon);
    CenterForm(this);
    ui->lblWait->hide();
}

void frmImport::btnBrowse_Click()
{
    const QString path = ui::getOpenFileName(this, QString(), QString(), QStringLiteral("Workbooks (*.xls *.xlsx)"));
    ui->txtFileName->setText(path);
    if (path.isEmpty())
        return;
    QString error;
    // The names alone: no cell is read, so a large workbook is listed at once.
    const std::unique_ptr<workbook::Workbook> book
        = workbook::Workbook::open(path, &error, workbook::Limits(), workbook::SheetSelection::namesOnly());
    if (!book) {
        ui::msgBox(error, ui::OkOnly, ui::Critical, kTitle, this);
        return;
    }
    // The first sheet is the one offered; the user chooses it.
    ui->cmbSheet->clear();
    ui->cmbSheet->addItem(QString());
    ui->cmbSheet->addItem(book->sheetCount() > 0 ? book->sheet(0).name() : QString());
    ui->cmbSheet->setCurrentIndex(-1);
}

void frmImport::btnImport_Click()
{
    const QString chosen = ui->cmbSheet->currentText();
    if (chosen.toUpper() != challan::kChallanSheet.toUpper()) {
        ui::msgBox(QStringLiteral("Invalid Sheet Name"), ui::OkOnly, ui::Critical, kTitle, this);
        return;
    }
    ImportChallanRows();
}

void frmImport::ImportChallanRows()
{
    const QString path = ui->txtFileName->text();
    const QString chosen = ui->cmbSheet->currentText();
    const StatementKind kind = StatementKind::fromSettings();
    const challan::Layout layout { challan::Generation::Newer, kind.formNo, kind.year, kind.quarter };
    const qint32 floor = gMinChallanSerial;
    std::optional<challan::Message> failedCheck;
    ui->lblWait->show();
    ui->btnImport->setEnabled(false);
    // The workbook is read and its rows stored on the import's own thread: the rows come from the sheet whose
    // name was checked, whichever sheet the workbook was saved on.
    const imports::ImportResult result = imports::runImportShowingProgress(
        this, windowTitle(), { gDb.path(), platform::ProgramFolder::databasePassword(), kind },
        [&](imports::ImportSession &session) {
            const std::unique_ptr<workbook::Workbook> book = session.openWorkbook(path, { false, false, { chosen } });
            const workbook::Sheet *sheet = challan::challanSheet(*book, chosen);
            if (!sheet)
                session.refuse(QList<int>(), QStringLiteral("The workbook has no sheet \"%1\".").arg(chosen));
            challan::importChallanRows(session, *sheet, layout, floor, &failedCheck);
        });
    ui->lblWait->hide();
    ui->btnImport->setEnabled(true);
    if (result.imported()) {
        ui::msgBox(QString::number(result.storedRows) + QStringLiteral(" - Records has been successfully imported. "),
                   ui::OkOnly, ui::Information, QString(), this);
    } else if (result.outcome == imports::ImportResult::Outcome::Stopped) {
        return; // the user stopped it and saw it stop: nothing was stored
    } else if (failedCheck) {
        ui::msgBox(result.failureText(), ui::OkOnly, failedCheck->icon, failedCheck->title, this);
    } else {
        ui::msgBox(result.failureText(), ui::OkOnly, ui::Critical, kTitle, this);
    }
}

void frmImport::btnImportExit_Click()
{
    close();
}

} // namespace amendara
