/*
 * Adds to the shared deductee screen what the older generation has of its own. The constructor
 * builds the form, adjusts its look and hands it to the base class, which connects the common
 * handlers. A right press on Add opens the code panel, and an accepted code reveals the Excel
 * button. The override of cmdOK_Click then imports the chosen workbook into the listed challan,
 * and the kind of result decides whether the screen closes, the import frame stays open or
 * browsing resumes.
 */
#include "frmTrans.h"

#include "deductee/edit/olderdeducteeimport.h"
#include "deducteecodes.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "ui_frmTransFVU3.h"

#include <QMouseEvent>

namespace amendara {

frmTrans::frmTrans(QWidget *parent)
    : DeducteeScreen(deductee::Generation::Older, parent)
    , ui(std::make_unique<Ui::frmTransFVU3>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTrans"));
    setWindowTitle(QStringLiteral("Deductee Details"));
    ui->fmHelp->setStyleSheet(QStringLiteral("QFrame#fmHelp { background-color: rgb(128, 255, 255); }"));
    ui->cmdReadExcel->setText(QStringLiteral("Read From Excel"));
    // The older form has no reason-code help.
    ui->cmdValid69Help->hide();
    ui->txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // The base class keeps a plain pointer to the form this class owns, so setupUi must already
    // have created the controls.
    attachForm(ui.get());
    // QPushButton emits clicked for the left button alone, so the right press has to be caught as
    // an event.
    ui->cmdAdd->installEventFilter(this);
    connect(ui->cmdPassOK, &QPushButton::clicked, this, &frmTrans::cmdPassOK_Click);
    connect(ui->txtPassword, &QLineEdit::returnPressed, this, &frmTrans::cmdPassOK_Click);
}

// Defined here because unique_ptr needs the complete Ui class to delete the form, and the header
// only declares it.
frmTrans::~frmTrans() = default;

const QString &frmTrans::accessCodeSetting()
{
    static const QString key = QStringLiteral("deductee/accessCode");
    return key;
}

bool frmTrans::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cmdAdd && event->type() == QEvent::MouseButtonPress)
        cmdAdd_MouseDown(static_cast<QMouseEvent *>(event)->button());
    // The press is only observed above; whether it is consumed remains the base filter's decision.
    return DeducteeScreen::eventFilter(watched, event);
}

void frmTrans::cmdAdd_MouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return; // the left button's click is Add
    // Above the buttons, the lists giving it room.
    ui->fraPassword->show();
    ui->txtPassword->setFocus();
}

void frmTrans::cmdPassOK_Click()
{
    // Neither the code nor what was typed is logged or shown.
    if (platform::ProgramFolder::secretMatches(accessCodeSetting(), ui->txtPassword->text().trimmed())) {
        ui->txtPassword->clear();
        ui->fraPassword->hide();
        ui->cmdReadExcel->show();
        return;
    }
    platform::ui::msgBox(QStringLiteral("Invalid Password! Please try again!"), platform::ui::OkOnly,
                         platform::ui::NoIcon, QString(), this);
    ui->txtPassword->setFocus();
}

void frmTrans::cmdOK_Click()
{
    using namespace platform::ui;
    if (listedChallan().isEmpty())
        return; // no challan to add to
    const StatementKind &kind = statementKind();
    const deductee::OlderImportLists lists { traits().correctedCodes(kind), deductee::bookEntryCodes(),
                                             traits().correctedRemarks(kind) };
    const std::optional<imports::ImportResult> imported = importChosenWorkbook(
        [&](const QString &path) { return deductee::olderWorkbookImport(path, listedChallan(), lists); });
    if (!imported)
        return;
    const imports::ImportResult &result = *imported;
    using Outcome = imports::ImportResult::Outcome;
    if (result.imported()) {
        ui->fmSelectExcel->hide();
        msgBox(QStringLiteral("Process Completed"), OkOnly, NoIcon, QString(), this);
        // The next showing loads the statement afresh, so the added rows need no refresh here.
        close();
        return;
    }
    if (result.outcome == Outcome::Stopped)
        return; // the frame stays, with its workbook, for another try
    // True when the refusal names no row. With failedRow at 12, for example, it is false and the
    // row handling at the end applies.
    const bool wholeWorkbook = result.refusedRows.isEmpty() && result.failedRow == 0;
    if (wholeWorkbook && result.reason == deductee::kOverChallanAmount) {
        msgBox(result.reason, OkOnly, Critical, QString(), this);
        ui->fmSelectExcel->hide();
        ui->cmdReadExcel->hide();
        // The import is given up, so the commands must be usable again for browsing.
        for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete, ui->cmdExit })
            button->setEnabled(true);
        return;
    }
    if (wholeWorkbook && (result.reason == deductee::kWrongFormSheet || result.reason == deductee::kNoDeducteeSheet)) {
        msgBox(result.reason, OkOnly, NoIcon, QString(), this);
        ui->txtExcelSheet->clear();
        ui->txtExcelSheet->setFocus();
        return;
    }
    msgBox(result.failureText(), OkOnly, Critical, QString(), this);
    if (wholeWorkbook)
        return; // not a workbook to read: the frame stays for another
    // A refused row: nothing of the workbook was stored, and the screen browses the challan as before.
    ui->fmSelectExcel->hide();
    // Selecting the current deductee again restores its values and the state of the commands. With
    // no current row there is nothing to modify or delete, so Add alone is enabled.
    if (ui->lstDeductee->currentIndex().isValid())
        lstDeductee_ItemClick();
    else
        ui->cmdAdd->setEnabled(true);
}

} // namespace amendara
