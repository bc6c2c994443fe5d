/*
 * Drives the wizard's start screen, a single form made on first use and kept until the application
 * quits. The user picks a workbook or statement files; verifying them fills the shared wizard
 * settings and enables Next, while choosing another file disables it again. The panels are pages
 * of one stack, governed by a flag for each panel, and Next, the deductee buttons and Form_Load
 * change only those flags. Cancel and closing the window take the same path, which ends the wizard
 * once.
 */
#include "wizard/frmWelcome.h"

#include "main/appversion.h"
#include "main/routines.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui/listmodel.h"
#include "platform/ui/messagebox.h"
#include "ui_frmWelcome.h"
#include "wizard/fvufiles.h"
#include "wizard/wizardsettings.h"
#include "wizard/wizardtext.h"
#include "wizard/workbookverify.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace amendara {

using namespace platform::ui;

namespace {

// Holds the one instance for loaded(), exists() and release(). The pointer is empty until loaded()
// is first called and again after release().
std::unique_ptr<frmWelcome> &theForm()
{
    static std::unique_ptr<frmWelcome> form;
    return form;
}

// Column widths of the lists: a width of 0 hides the column; -1 keeps the default.
void setColumns(QTableView *view, const QList<int> &widths)
{
    // With the widths { 90, 80, -1, -1, 0, ... } the challan list shows its first four columns,
    // two of them at default width. Columns hidden by a 0 stay in the model, where
    // FillChallanFields still reads them.
    view->verticalHeader()->hide();
    for (int c = 0; c < widths.size(); ++c) {
        if (widths.at(c) == 0)
            view->setColumnHidden(c, true);
        else if (widths.at(c) > 0)
            view->setColumnWidth(c, widths.at(c));
    }
}

} // namespace

// Builds the lists and connects the signals but fills no choices; loaded() calls Form_Load for
// that. Because the combo boxes are connected here first, filling them later already runs their
// handlers.
frmWelcome::frmWelcome(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmWelcome)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->stkPanels->setCurrentWidget(ui->fmMain);

    m_challans
        = new RowListModel({ QStringLiteral("Challan No"), QStringLiteral("Tds Code"), QStringLiteral("Amt Deposited"),
                             QStringLiteral("Date of Deposit"), QStringLiteral("Challan"), QStringLiteral("Bsr"),
                             QStringLiteral("Tds"), QStringLiteral("Sur"), QStringLiteral("EduCess"),
                             QStringLiteral("int"), QStringLiteral("Other"), QStringLiteral("ChequeNo") },
                           this);
    ui->lstFvuChallan->setModel(m_challans);
    setColumns(ui->lstFvuChallan, { 90, 80, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 });
    m_deductees = new RowListModel({ QStringLiteral("Sr No"), QStringLiteral("PAN"), QStringLiteral("Name"),
                                     QStringLiteral("Gross"), QStringLiteral("Tot.TDS Amt."), QStringLiteral("TDS."),
                                     QStringLiteral("Sur."), QStringLiteral("Edu."), QStringLiteral("DatePaid."),
                                     QStringLiteral("DateDed."), QStringLiteral("Rate"), QStringLiteral("Reason") },
                                   this);
    ui->lstFvuDeductee->setModel(m_deductees);
    setColumns(ui->lstFvuDeductee, { 60, -1, 160, -1, -1, 0, 0, 0, 0, 0, 0, 0 });

    connect(ui->cmdRead, &QPushButton::clicked, this, &frmWelcome::cmdRead_Click);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmWelcome::cmdNext_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmWelcome::cmdCancel_Click);
    connect(ui->cmdHelp1, &QPushButton::clicked, this, &frmWelcome::cmdHelp1_Click);
    connect(ui->cmdSelect, &QPushButton::clicked, this, &frmWelcome::cmdSelect_Click);
    connect(ui->CmdOrg, &QPushButton::clicked, this, &frmWelcome::CmdOrg_Click);
    QPushButton *revised[] = { ui->CmdRev1, ui->CmdRev2, ui->CmdRev3, ui->CmdRev4 };
    // The lambda copies i, so each button keeps its own number; CmdRev_Click counts the boxes from
    // 1 to 4.
    for (int i = 0; i < 4; ++i)
        connect(revised[i], &QPushButton::clicked, this, [this, i] { CmdRev_Click(i + 1); });
    connect(ui->cmdModifyDed, &QPushButton::clicked, this, &frmWelcome::cmdModifyDed_Click);
    connect(ui->Command6, &QPushButton::clicked, this, &frmWelcome::Command6_Click);
    // The clicked signal comes from the user and not from setChecked, so optionClicked can untick
    // the other boxes without being called again for them.
    connect(ui->chkC1, &QCheckBox::clicked, this, [this](bool on) { optionClicked(1, on); });
    connect(ui->ChkC2, &QCheckBox::clicked, this, [this](bool on) { optionClicked(2, on); });
    connect(ui->chkC3, &QCheckBox::clicked, this, [this](bool on) { optionClicked(3, on); });
    connect(ui->cmbTdsCode, &QComboBox::currentIndexChanged, this, &frmWelcome::cmbTdsCode_Click);
    connect(ui->CmbFinYear, &QComboBox::currentIndexChanged, this, &frmWelcome::CmbFinYear_Change);
    ui->Image1->installEventFilter(this);
    ui->Label7->installEventFilter(this);
}

frmWelcome::~frmWelcome() = default;

// Returns the same form on every call until release(), after which the next call builds a new one.
// The reference must not be kept beyond release().
frmWelcome &frmWelcome::loaded()
{
    std::unique_ptr<frmWelcome> &form = theForm();
    if (!form) {
        form = std::make_unique<frmWelcome>();
        // Hidden for good, it must not hold the program open, nor outlive the application object.
        form->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &frmWelcome::release);
        // The holder is filled before this call, so a call to loaded() made while the form loads
        // would find this form and not build a second.
        form->Form_Load();
    }
    return *form;
}

// Asks without creating the form, which loaded() would do.
bool frmWelcome::exists()
{
    return theForm() != nullptr;
}

// Destroys the form, if there is one; it also runs when the application is about to quit, while
// the application object still exists.
void frmWelcome::release()
{
    theForm().reset();
}

// Builds the start form when none exists yet, so asking for the icon can create a hidden window.
QIcon wizard::startScreenIcon()
{
    return frmWelcome::loaded().windowIcon();
}

// Fills the choices with their starting values and brings the options panel to the front. Anything
// set before the date check holds even when that check returns early.
void frmWelcome::Form_Load()
{
    m_loaded = true;
    ui->lblVersion->setText(QStringLiteral("Version: ") + currentVersionText() + u' '
                            + QLatin1String(kVersionComments));
    ui->cmbStatus->clear();
    ui->cmbStatus->addItems({ QStringLiteral("Others"), QStringLiteral("Govt.") });
    ui->cmbStatus->setCurrentIndex(0);
    ui->cmdRead->hide();
    setPanelShown(Panel::Options, true);
    // Dates are read and written as dd/MM/yyyy by the program whatever the system's format, so today's date in
    // the program's short-date form always passes the check: no system setting is asked for or changed, and the
    // program never ends here.
    const QDate today = platform::clock::today();
    wizard::settings().errorRowsOnly = true;
    if (wizard::checkShortDate(platform::toDayFirst(today), today) != wizard::ShortDateVerdict::Correct)
        return;
    ui->cmbTdsCode->clear();
    ui->cmbTdsCode->addItems({ QStringLiteral("Form 27Q"), QStringLiteral("Form 26Q"), QStringLiteral("Form 24Q"),
                               QStringLiteral("Form 27EQ") });
    // Index 1 is "Form 26Q", the form offered at the start.
    ui->cmbTdsCode->setCurrentIndex(1);
    ui->cmbQtr->clear();
    ui->cmbQtr->addItems({ QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4") });
    switch (today.month()) {
    case 7:
        ui->cmbQtr->setCurrentIndex(0);
        break;
    case 11:
        ui->cmbQtr->setCurrentIndex(1);
        break;
    case 1:
        ui->cmbQtr->setCurrentIndex(2);
        break;
    default:
        // An index of -1 shows no quarter at all; verifyWorkbook then passes an empty quarter on.
        ui->cmbQtr->setCurrentIndex(-1);
    }
    ui->CmbFinYear->clear();
    ui->CmbFinYear->addItem(QStringLiteral("2005-2006"));
    // Adding the year to the empty list has already run CmbFinYear_Change, which sets txtAY to
    // "2006-07" and shows the quarter fields.
    ui->CmbFinYear->setCurrentIndex(0);
    ui->lblDetails_0->setText(QStringLiteral("1. Before you proceed, make sure that you have created ")
                              + QStringLiteral(" an EXCEL workbook EXACTLY as per columns specified in "
                                               "Template-Salary / Template-NonSalary"));
    ui->lblDetails_1->setText(QStringLiteral("2. Values will be read from Row No 2 . There must be no hidden ")
                              + QStringLiteral(" Column. There must be no blank row in between."));
    ui->lblSerialNo->setText(QString());
    CenterForm(this);
}

// Makes the three boxes exclude one another: a click that ticks box 2 unticks boxes 1 and 3.
// Unlike with radio buttons, clicking a ticked box clears it and leaves none chosen, which
// cmdNext_Click has to allow for. The other check boxes of the panel take no part in this.
void frmWelcome::optionClicked(int which, bool checked)
{
    if (!checked)
        return;
    QCheckBox *boxes[] = { ui->chkC1, ui->ChkC2, ui->chkC3 };
    for (int i = 0; i < 3; ++i) {
        if (i != which - 1)
            boxes[i]->setChecked(false);
    }
}

// Shows the quarter fields for 2005-2006 only. The chosen form plays no part in it, which is why
// CmbFinYear_Change can call this too.
void frmWelcome::cmbTdsCode_Click()
{
    ui->CmbFinYear->setEnabled(true);
    const bool year0506 = ui->CmbFinYear->currentText() == QLatin1String("2005-2006");
    ui->lblQtr->setVisible(year0506);
    ui->cmbQtr->setVisible(year0506);
}

void frmWelcome::CmbFinYear_Change()
{
    // For another year the text of txtAY stays as it was.
    if (ui->CmbFinYear->currentText() == QLatin1String("2005-2006"))
        ui->txtAY->setText(QStringLiteral("2006-07"));
    cmbTdsCode_Click();
}

// Records the flag first and then works out the front panel again. Since the other flags are kept,
// hiding one panel uncovers the next one below it: with the challan and deductee panels both
// shown, hiding the deductee panel brings the challan panel back.
void frmWelcome::setPanelShown(Panel panel, bool shown)
{
    m_shown[int(panel)] = shown;
    showTopPanel();
}

// The panels lie over one another; the one in front is the highest of those shown (the closing panel over the
// deductee panel over the challan panel over the options over the screen beneath).
void frmWelcome::showTopPanel()
{
    // The index is the numeric value of Panel, as in m_shown, so this order has to follow the
    // enumeration.
    QWidget *pages[] = { ui->pgBase, ui->fmMain, ui->fmC2, ui->fmC3, ui->fmLast };
    for (int i = 4; i >= 0; --i) {
        // Page 0 needs no flag: it is the fallback that keeps the loop from ending without a page.
        if (m_shown[i] || i == 0) {
            ui->stkPanels->setCurrentWidget(pages[i]);
            return;
        }
    }
}

void frmWelcome::hideLamps()
{
    ui->shapeRed->hide();
    ui->ShapeYellow->hide();
    ui->ShapeGreen->hide();
}

// Tells whether a file was chosen and, if so, puts its path in the box, which must be a QLineEdit
// because the cast does not check it. A cancelled dialog keeps the old path and moves the focus to
// the box.
bool frmWelcome::chooseFile(QWidget *box, bool statementFile)
{
    // Next goes off before the dialog opens and stays off even when it is cancelled; in this class
    // only a successful verification turns it on again.
    ui->cmdNext->setEnabled(false);
    const QString filter = statementFile ? QStringLiteral("FVU File(*.fvu)")
                                         : QStringLiteral("Excel File(*.xls *.xlsx);;All Files(*.*)");
    const QString name = getOpenFileName(this, QString(), QString(), filter);
    auto *edit = static_cast<QLineEdit *>(box);
    if (!name.isEmpty())
        edit->setText(name);
    else
        edit->setFocus();
    return !name.isEmpty();
}

void frmWelcome::cmdSelect_Click()
{
    chooseFile(ui->txtFileName, false);
    // The lamps tell the outcome for the earlier choice, so they go out with it.
    hideLamps();
}

void frmWelcome::CmdRev_Click(int box)
{
    QLineEdit *boxes[] = { ui->txtRevFVU1, ui->txtRevFVU2, ui->txtRevFVU3, ui->txtRevFVU4 };
    // The boxes are numbered from 1 and the array from 0: box 3 is boxes[2], txtRevFVU3.
    chooseFile(boxes[box - 1], true);
    hideLamps();
}

void frmWelcome::CmdOrg_Click()
{
    chooseFile(ui->txtOrgFVU, true);
    // This runs after a cancelled dialog too, and then reads again the file still named in the
    // box.
    ReadRegularFvuFile();
    hideLamps();
}

void frmWelcome::ReadRegularFvuFile()
{
    // The list shows the file chosen last, not what an earlier choice left in it.
    m_challans->clear();
    const QString path = ui->txtOrgFVU->text();
    // A blank path leaves the list empty, without a message.
    if (path.trimmed().isEmpty())
        return;
    // Read once for both its summary and its challan list.
    QString error;
    const std::optional<QStringList> lines = wizard::readFvuLines(path, &error);
    if (!lines) {
        msgBox(path + QStringLiteral("\r\n") + error, OkOnly, Critical);
        return;
    }
    applyRegularSummary(wizard::readRegularFvu(*lines, false));
    m_challans->setRows(wizard::fvuChallanRows(*lines));
    if (m_challans->rowCount() > 0)
        ui->lstFvuChallan->selectRow(0);
}

// Copies the two parts of the summary independently, each only if it was read; the settings of a
// part that was not read keep their values. verifyStatementFiles compares the revised files with
// what is stored here.
void frmWelcome::applyRegularSummary(const wizard::RegularSummary &summary)
{
    wizard::Settings &s = wizard::settings();
    if (summary.headerRead) {
        s.fvuTan = summary.tan;
        s.fvuCurrentTan = summary.tan;
    }
    if (summary.batchRead) {
        s.fvuAssessYear = summary.assessYear;
        s.fvuFinYear = summary.finYear;
        s.fvuFormNo = summary.formNo;
        s.fvuQuarter = summary.quarter;
        s.fvuDeductorName = summary.deductorName;
        ui->lblRegular->setText(summary.caption());
        ui->lblRegular->setToolTip(summary.caption());
        ui->lblRegular->show();
    }
}

// Copies one challan from the list into the entry fields. A row number outside the list, such as
// -1 for no selection, leaves the fields unchanged.
void frmWelcome::FillChallanFields(int row)
{
    if (row < 0 || row >= m_challans->rowCount())
        return;
    const QStringList &item = m_challans->row(row);
    // QStringList::value gives an empty text for a position past the end, so a short row blanks
    // the fields it lacks.
    auto sub = [&item](int k) { return item.value(k); };
    ui->txtChallanNo->setText(sub(4));
    ui->txtBsrCode->setText(sub(5));
    // The date comes from column 3, which the list also shows; the remaining fields come from the
    // hidden columns 4 to 11.
    ui->mskDepo->setText(sub(3));
    ui->txtTds->setText(sub(6));
    ui->txtSurcharge->setText(sub(7));
    ui->txtEduCess->setText(sub(8));
    ui->txtInterest->setText(sub(9));
    ui->txtOthers->setText(sub(10));
    ui->txtchequeNo->setText(sub(11));
}

// Moves on one panel for each click. With chkC1 ticked the closing panel comes at once. With
// ChkC2, chkC3 or chkC5 the first click opens the challan panel and the second lays the closing
// panel over it.
void frmWelcome::cmdNext_Click()
{
    const bool c1 = ui->chkC1->isChecked();
    const bool c2 = ui->ChkC2->isChecked();
    const bool c3 = ui->chkC3->isChecked();
    const bool c5 = ui->chkC5->isChecked();
    if (!c1 && !c2 && !c3 && !c5 && !ui->chkC9->isChecked() && !ui->chkY->isChecked()) {
        msgBox(QStringLiteral("Please select one option and try again"), OkOnly, Exclamation,
               QStringLiteral("Narvelo"));
        return;
    }
    setPanelShown(Panel::Options, false);
    if (c1) {
        setPanelShown(Panel::Closing, true);
        ui->cmdCancel->setText(QStringLiteral("&Create"));
        return;
    }
    if (!c2 && !c3 && !c5)
        return;
    // The flag of the challan panel serves as the step counter: still false at the first click,
    // true at the second.
    if (m_shown[int(Panel::Challan)]) {
        setPanelShown(Panel::Closing, true);
        ui->cmdCancel->setText(QStringLiteral("&Create"));
    } else {
        setPanelShown(Panel::Challan, true);
    }
    // The button that leads to the deductees is offered for chkC3 only.
    ui->cmdModifyDed->setVisible(c3);
}

// Shows the deductees of one challan, read afresh from the regular statement file each time. The
// challan list must hold a row, as its first column supplies the serial to look for.
void frmWelcome::cmdModifyDed_Click()
{
    if (m_challans->rowCount() == 0) {
        msgBox(QStringLiteral("Please select one challan and try again"), OkOnly, NoIcon, QStringLiteral("Narvelo"));
        return;
    }
    setPanelShown(Panel::Deductee, true);
    // With no row chosen, the first challan is the one meant.
    const QModelIndex current = ui->lstFvuChallan->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // The cell holds text, so it is turned into a number first: "12" selects the deductees of
    // challan 12.
    const qint64 serial = qint64(platform::vbVal(m_challans->cell(row, 0)));
    // Cleared before the file is read, so that a file that cannot be read leaves an empty list and
    // not the deductees of another challan.
    m_deductees->clear();
    const std::optional<QStringList> lines = wizard::readFvuLines(ui->txtOrgFVU->text(), nullptr);
    if (!lines)
        return;
    m_deductees->setRows(wizard::fvuDeducteeRows(*lines, serial));
}

void frmWelcome::Command6_Click()
{
    // The challan panel beneath still has its flag set and comes to the front again.
    setPanelShown(Panel::Deductee, false);
}

void frmWelcome::cmdRead_Click()
{
    if (wizard::settings().excelInput)
        verifyWorkbook();
    else
        verifyStatementFiles();
}

// Checks the regular statement file and up to four revised ones in two passes. The first looks at
// the names alone, so a missing regular file or a wrong extension ends the check before a file is
// read or a setting changed. The second reads the regular file, stores its summary and compares
// each revised file with it.
void frmWelcome::verifyStatementFiles()
{
    QLabel *labels[] = { ui->lblRevised1, ui->lblRevised2, ui->lblRevised3, ui->lblRevised4 };
    QLineEdit *boxes[] = { ui->txtRevFVU1, ui->txtRevFVU2, ui->txtRevFVU3, ui->txtRevFVU4 };
    QPushButton *buttons[] = { ui->CmdRev1, ui->CmdRev2, ui->CmdRev3, ui->CmdRev4 };
    // Captions from an earlier run go first, since a return further down would otherwise leave
    // them standing.
    ui->lblRegular->hide();
    for (QLabel *l : labels)
        l->hide();
    const QString title = QStringLiteral("Narvelo");
    const QString regular = ui->txtOrgFVU->text().trimmed();
    if (regular.isEmpty() || !wizard::hasFvuExtension(regular)) {
        msgBox(regular.isEmpty() ? QStringLiteral("Please select Regular Return's FVU File")
                                 : QStringLiteral("Please select only FVU file in Regular FVU file"),
               OkOnly, Information, title);
        ui->CmdOrg->setFocus();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const QString path = boxes[i]->text().trimmed();
        // An empty box is allowed, as revised files are optional.
        if (!path.isEmpty() && !wizard::hasFvuExtension(path)) {
            msgBox(QStringLiteral("Please select only FVU file in Revised FVU file %1").arg(i + 1), OkOnly, Information,
                   title);
            buttons[i]->setFocus();
            return;
        }
    }
    wizard::Settings &s = wizard::settings();
    QString error;
    const std::optional<QStringList> lines = wizard::readFvuLines(ui->txtOrgFVU->text(), &error);
    if (!lines) {
        msgBox(ui->txtOrgFVU->text() + QStringLiteral("\r\n") + error, OkOnly, Critical);
        return;
    }
    const wizard::RegularSummary summary = wizard::readRegularFvu(*lines, true);
    // This has to come before the loop, because checkRevisedFvu gets the year, form, quarter and
    // TAN from the settings filled here.
    applyRegularSummary(summary);
    // Counts the regular file, then one for each filled box: with two revised files the count ends
    // at 3.
    s.fileCount = 1;
    QList<bool> revisedFailed;
    for (int i = 0; i < 4; ++i) {
        const QString path = boxes[i]->text().trimmed();
        if (path.isEmpty()) {
            // An empty box still adds an entry, so that position i in the list remains box i + 1.
            revisedFailed << false;
            continue;
        }
        ++s.fileCount;
        wizard::RevisedCheck check;
        if (const std::optional<QStringList> revised = wizard::readFvuLines(path, nullptr))
            check = wizard::checkRevisedFvu(*revised, s.fvuAssessYear, s.fvuFinYear, s.fvuCurrentTan, s.fvuFormNo,
                                            s.fvuQuarter);
        else
            check.failed = true; // a file that cannot be read is no revised file of the statement
        revisedFailed << check.failed;
        labels[i]->setText(check.caption());
        labels[i]->setToolTip(check.caption());
        // The colour depends on form, year and quarter alone, while the message below goes by
        // check.failed; the two are decided separately.
        const bool differs
            = check.formNo != s.fvuFormNo || check.finYear != s.fvuFinYear || check.quarter != s.fvuQuarter;
        labels[i]->setStyleSheet(differs ? QStringLiteral("background-color: rgb(255, 192, 192);")
                                         : QStringLiteral("background-color: white;"));
        labels[i]->show();
    }
    const QString problem = wizard::fvuProblemMessage(summary.failed, revisedFailed);
    // An empty message means that the files passed. Otherwise the method ends before the path is
    // stored and Next enabled, though the captions and the summary settings remain.
    if (!problem.isEmpty()) {
        msgBox(problem, OkOnly, Information, title);
        return;
    }
    s.fvuFilePath = regular;
    ui->ShapeYellow->hide();
    ui->ShapeGreen->show();
    msgBox(QStringLiteral("Verified OK"));
    ui->cmdNext->setEnabled(true);
    ui->cmdRead->setEnabled(true);
    ui->cmdNext->setFocus();
}

// Verifies the chosen workbook in two stages. takeWorkbookChoice gets the choices first and, if it
// returns a verdict, ends the matter with its messages; otherwise checkWorkbook reads the workbook
// and its verdict decides the lamps and whether Next is enabled.
void frmWelcome::verifyWorkbook()
{
    wizard::WorkbookChoice choice;
    choice.finYear = ui->CmbFinYear->currentText();
    choice.form = ui->cmbTdsCode->currentText();
    choice.quarter = ui->cmbQtr->currentIndex() >= 0 ? ui->cmbQtr->currentText() : QString();
    choice.status = ui->cmbStatus->currentText();
    choice.path = ui->txtFileName->text();
    choice.programFolder = platform::ProgramFolder::path();
    wizard::Settings &s = wizard::settings();
    // An early verdict returns before the lamps, the buttons or the cursor are touched, so nothing
    // has to be restored.
    if (const std::optional<wizard::WorkbookVerdict> early = wizard::takeWorkbookChoice(choice, s)) {
        for (const wizard::VerifyMessage &m : early->messages)
            msgBox(m.text, OkOnly, m.icon);
        if (early->end == wizard::WorkbookVerdict::End::NoFinancialYear)
            ui->CmbFinYear->setFocus();
        return;
    }
    // Busy while the workbook is read.
    ui->shapeRed->hide();
    ui->ShapeYellow->show();
    ui->cmdNext->setEnabled(false);
    ui->cmdRead->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The call runs on the user-interface thread, so the window waits until it returns.
    const wizard::WorkbookVerdict verdict = wizard::checkWorkbook(choice, s);
    // The cursor is restored before the messages, which would otherwise appear under a wait
    // cursor.
    QGuiApplication::restoreOverrideCursor();
    const bool verified = verdict.end == wizard::WorkbookVerdict::End::Verified;
    if (verified) {
        ui->ShapeYellow->hide();
        ui->ShapeGreen->show();
    }
    for (const wizard::VerifyMessage &m : verdict.messages)
        msgBox(m.text, OkOnly, m.icon);
    // After a failure the yellow lamp stays on while the messages are shown and goes out here,
    // leaving no lamp lit and Next disabled.
    ui->ShapeYellow->hide();
    ui->cmdRead->setEnabled(true);
    if (verified) {
        ui->cmdNext->setEnabled(true);
        ui->cmdNext->setFocus();
    }
}

void frmWelcome::cmdCancel_Click()
{
    if (m_ending)
        return;
    // Set before cancelWizard is called: a close event or a second Cancel that arrives meanwhile
    // finds the flag and does not start another ending.
    m_ending = true;
    wizard::cancelWizard();
}

void frmWelcome::cmdHelp1_Click()
{
    platform::shell::openPath(platform::ProgramFolder::file(QStringLiteral("help/verify.html")));
}

// Offers the template that fits the chosen form. "Form 26Q" and "Form 27Q" share the non-salary
// one, which is therefore the default; "Form 24Q" and "Form 27EQ" each have their own.
void frmWelcome::Image1_Click()
{
    const QString form = ui->cmbTdsCode->currentText();
    if (msgBox(QStringLiteral("Do you wish to view the Excel Template for ") + form, YesNo, Question,
               QStringLiteral("Narvelo"))
        == No)
        return;
    QString name = QStringLiteral("Template0506 Non salary.xls");
    if (form == QLatin1String("Form 24Q"))
        name = QStringLiteral("Template0506 salary.xls");
    else if (form == QLatin1String("Form 27EQ"))
        name = QStringLiteral("Template0506 TCS.xls");
    if (!platform::shell::openPath(platform::ProgramFolder::file(name)))
        ShowError(AppError(53, QStringLiteral("File not found")));
}

void frmWelcome::closeEvent(QCloseEvent *event)
{
    // Closing the window is Cancel; closed while the program ends, it just goes.
    if (!m_ending) {
        // The event is refused first, so the window does not close by itself and cancelWizard
        // settles what happens to it.
        event->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(event);
}

// Turns the release of the left button over Image1 or Label7 into Image1_Click and consumes it;
// other events go on to the base class. The event type must be tested before the cast, which is
// valid for mouse events only.
bool frmWelcome::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == ui->Image1 || watched == ui->Label7) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace amendara
