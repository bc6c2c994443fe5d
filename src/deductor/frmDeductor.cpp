/*
 * Shows the deductor header, lets the user edit it and stores the result as a correction. Each
 * opening runs Form_Load, which fills the combos with their signals blocked and then loads the
 * header, letting the change handlers run. Modify unlocks the boxes and becomes Save, which
 * validates a snapshot before storing one. gDeductorStatusNew holds the category in force and
 * reaches the checks and the save through context(), so it has to follow cmbStatus;
 * gDeductorStatus keeps the submitted letter until a save replaces an old one.
 */
#include "frmDeductor.h"

#include "deductorstore.h"
#include "main/fieldregistry.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "ui_frmDeductor.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace amendara {

using deductor::Boxes;
using deductor::Finding;
using platform::ui::msgBox;

namespace {

bool isOldCategory(const QString &letter)
{
    return letter == QLatin1String("O") || letter == QLatin1String("C");
}

// Selects an entry from code without running the combo's handlers.
void selectQuietly(QComboBox *combo, int index)
{
    // The blocker lasts until the function returns; without it currentIndexChanged would run the
    // connected handler.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

} // namespace

frmDeductor::frmDeductor(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmDeductor>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    txtAddress = { ui->txtAddress_0, ui->txtAddress_1, ui->txtAddress_2, ui->txtAddress_3, ui->txtAddress_4 };

    // Labels that stay hidden throughout.
    ui->lblOtherMinistry->hide();
    ui->lblOtherMinistryHint->hide();
    ui->lblAINNoHint->hide();

    for (QLineEdit *box :
         { ui->txtPhone, ui->txtPhone1, ui->txtPIN, ui->txtPinEmployee, ui->txtPMobileNo, ui->txtStdCd, ui->txtStdCd1 })
        platform::ui::installKeyRule(box, numericKeyRule(false));
    platform::ui::onFocusOut(ui->txtPan, [this] { ui->txtPan->setText(ui->txtPan->text().toUpper()); });

    // A choice made by the user and a selection set by code both run the change handlers.
    connect(ui->cmbStatus, &QComboBox::activated, this, &frmDeductor::cmbStatus_Change);
    // A new choice by the user emits both signals and runs the handler twice, so the handlers must
    // give the same result when repeated. Choosing the current entry again emits only activated.
    connect(ui->cmbStatus, &QComboBox::currentIndexChanged, this, &frmDeductor::cmbStatus_Change);
    connect(ui->cmbMinistry, &QComboBox::activated, this, &frmDeductor::cmbMinistry_Click);
    connect(ui->cmbMinistry, &QComboBox::currentIndexChanged, this, &frmDeductor::cmbMinistry_Click);
    connect(ui->cmdAdditional, &QPushButton::clicked, this, &frmDeductor::cmdAdditional_Click);
    connect(ui->cmdAltInfo, &QPushButton::clicked, this, &frmDeductor::cmdAltInfo_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &frmDeductor::cmdHelp_Click);
    connect(ui->cmdModify, &QPushButton::clicked, this, &frmDeductor::cmdModify_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmDeductor::cmdExit_Click);
    connect(ui->cmdGovt, &QPushButton::clicked, this, &frmDeductor::cmdGovt_Click);
    connect(ui->cmdOKAlt, &QPushButton::clicked, this, &frmDeductor::cmdOKAlt_Click);
}

frmDeductor::~frmDeductor() = default;

// Only the text is examined; mRow and mCol are left as the caller set them.
bool frmDeductor::ColumnInvalidHash(const QString &mname, int &mRow, int &mCol) const
{
    Q_UNUSED(mRow);
    Q_UNUSED(mCol);
    return deductor::hasInvalidCharacter(mname);
}

// --- Opening ---------------------------------------------------------------------------------------------

void frmDeductor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading again then would wipe what the user has typed.
    if (!event->spontaneous()) {
        try {
            Form_Load();
        } catch (...) {
            // The exception ends here because Qt does not support exceptions leaving an event
            // handler.
            ShowError();
        }
    }
}

void frmDeductor::Form_Load()
{
    CenterForm(this);

    // Every showing starts as a fresh form: view mode, empty boxes, both panels out of sight.
    setEditMode(false);
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->clear();
    ui->fraGovt->hide();
    ui->fraAlternateInfo->hide();
    ui->cmdAdditional->hide();
    ui->txtOtherMinistry->hide();
    fields::limitTextBoxes(this, fields::Table::Deductor, StatementKind::fromSettings());

    {
        const QSignalBlocker block(ui->cmbStatus);
        ui->cmbStatus->clear();
        // Each entry carries its letter as a number, which cmbStatus_Change turns back into text:
        // "A" is kept as 65 and read back as "A".
        for (const deductor::Category &category : deductor::categories())
            ui->cmbStatus->addItem(category.text, int(category.letter.unicode()));
        // Adding to an empty combo selects its first entry. Back at -1, loading a category at
        // index 0 counts as a change and runs the handler.
        ui->cmbStatus->setCurrentIndex(-1);
    }
    FillStateLists();
    {
        const QSignalBlocker block(ui->cmbMinistry);
        ui->cmbMinistry->clear();
        FillMinistryList(ui->cmbMinistry);
        ui->cmbMinistry->setCurrentIndex(-1);
    }

    // The lists must be filled by now, since showBoxes selects entries by index.
    LoadDeductor();

    if (isOldCategory(gDeductorStatus)) {
        // While the submitted letter is an old one, the user has to choose a category, even if the
        // header loaded one. The handler is called by hand because the quiet selection blocks its
        // signal; at -1 it keeps the letter in force and only refreshes the button.
        selectQuietly(ui->cmbStatus, -1);
        cmbStatus_Change();
    }
    ui->cmdAltInfo->setVisible(true);
}

void frmDeductor::FillStateLists()
{
    for (QComboBox *combo : { ui->cmbState, ui->cmbState2, ui->cmbStateGovt }) {
        const QSignalBlocker block(combo);
        combo->clear();
        // This extra entry shifts the states by one, so here the index is the state code itself,
        // with 0 for none.
        if (combo == ui->cmbStateGovt)
            combo->addItem(QStringLiteral(""));
        combo->addItems(deductor::stateNames());
        combo->setCurrentIndex(combo == ui->cmbStateGovt ? -1 : deductor::kMaharashtraIndex);
    }
}

void frmDeductor::LoadDeductor()
{
    const std::optional<CorrectionRecord> header = deductor::readHeader(gDb, context());
    // With no header the boxes stay empty, the combos keep their defaults and the category in
    // force is not changed.
    if (!header) {
        msgBox(QStringLiteral("No data found in the database\r\nPlease re-import the data"));
        return;
    }
    showBoxes(deductor::boxesFromHeader(*header, context()));
    // Set after showBoxes, whose category change may write this variable too. The stored text
    // therefore wins, including a letter that has no list entry, and the button is refreshed from
    // it.
    gDeductorStatusNew = header->inForceText(QLatin1StringView("Status"));
    updateAdditionalButton();
}

// --- Boxes -----------------------------------------------------------------------------------------------

deductor::Context frmDeductor::context() const
{
    // The values are matched by position, so their order must follow the members of Context.
    return deductor::Context { gDeductorStatusNew, gNewFvuFormat, gFinYearCode, gFormNo };
}

Boxes frmDeductor::snapshot() const
{
    Boxes b;
    // The text boxes by the field registry: each deductor field names its box.
    for (const fields::Field &f : fields::tableInfo(fields::Table::Deductor).fields) {
        QString *text = b.text(QLatin1StringView(f.key));
        if (text && f.correctedControl)
            *text = box(f.correctedControl)->text();
    }
    b.state = ui->cmbState->currentIndex();
    b.status = ui->cmbStatus->currentIndex();
    b.pstate = ui->cmbState2->currentIndex();
    b.stateGovt = ui->cmbStateGovt->currentIndex();
    b.ministry = ui->cmbMinistry->currentIndex();
    return b;
}

void frmDeductor::showBoxes(const Boxes &b)
{
    ui->cmbState->setCurrentIndex(b.state);
    ui->cmbStatus->setCurrentIndex(b.status); // runs the category change
    ui->cmbMinistry->setCurrentIndex(b.ministry); // empties the other-ministry box, so it comes before the boxes
    ui->cmbState2->setCurrentIndex(b.pstate);
    ui->cmbStateGovt->setCurrentIndex(b.stateGovt);
    for (const fields::Field &f : fields::tableInfo(fields::Table::Deductor).fields) {
        const QString *text = b.text(QLatin1StringView(f.key));
        if (text && f.correctedControl)
            box(f.correctedControl)->setText(*text);
    }
}

// The name must belong to a QLineEdit of this form, because callers use the result without testing
// it.
QLineEdit *frmDeductor::box(const char *objectName) const
{
    auto *edit = findChild<QLineEdit *>(QLatin1String(objectName));
    Q_ASSERT(edit);
    return edit;
}

// --- Category, ministry and panels -----------------------------------------------------------------------

void frmDeductor::cmbStatus_Change()
{
    const int index = ui->cmbStatus->currentIndex();
    // Without a selection the previous letter stays in force, so clearing the combo does not clear
    // the category.
    if (index >= 0)
        gDeductorStatusNew = QString(QChar(char16_t(ui->cmbStatus->itemData(index).toInt())));
    updateAdditionalButton();
}

void frmDeductor::updateAdditionalButton()
{
    ui->cmdAdditional->setVisible(deductor::isGovernment(gDeductorStatusNew));
}

void frmDeductor::cmbMinistry_Click()
{
    ui->txtOtherMinistry->setVisible(ui->cmbMinistry->currentText() == QLatin1String("Others"));
    // Emptied on every run, even when "Others" is picked again, so text from an earlier choice is
    // not carried over.
    ui->txtOtherMinistry->clear();
}

void frmDeductor::showPanel(QWidget *panel)
{
    panel->show();
    // Both panels can be open at once; raising puts the requested one above its siblings.
    panel->raise();
}

void frmDeductor::cmdAdditional_Click()
{
    showPanel(ui->fraGovt);
}

void frmDeductor::cmdAltInfo_Click()
{
    showPanel(ui->fraAlternateInfo);
}

// The panel closes only when its check passes. Otherwise it stays open, the flag records the
// failure and the finding is shown.
void frmDeductor::cmdGovt_Click()
{
    mGovtCheckFailed = false;
    const Finding finding = deductor::checkGovtDetails(snapshot(), gDeductorStatusNew);
    if (finding.passed()) {
        ui->fraGovt->hide();
        return;
    }
    mGovtCheckFailed = true;
    showFinding(finding);
}

void frmDeductor::cmdOKAlt_Click()
{
    mAltCheckFailed = false;
    const Finding finding = deductor::checkAltInfo(snapshot());
    if (finding.passed()) {
        ui->fraAlternateInfo->hide();
        return;
    }
    mAltCheckFailed = true;
    showFinding(finding);
}

void frmDeductor::showFinding(const Finding &finding)
{
    // The message comes first, so the focus is moved only after the user has dismissed it.
    msgBox(finding.message, platform::ui::OkOnly, finding.icon, finding.title, this);
    if (finding.show == deductor::Panel::Govt)
        showPanel(ui->fraGovt);
    else if (finding.show == deductor::Panel::Alt)
        showPanel(ui->fraAlternateInfo);
    if (finding.focus.isEmpty())
        return;
    // A box on a panel that is out of sight cannot take the focus; the user opens the panel with its button.
    QWidget *box = findChild<QWidget *>(finding.focus);
    if (box && box->isVisible())
        box->setFocus();
}

// --- Help, Modify / Save, Exit / Cancel ------------------------------------------------------------------

void frmDeductor::cmdHelp_Click()
{
    platform::shell::openPath(platform::ProgramFolder::path() + QStringLiteral("/help/RDeductor.html"));
}

// The button's caption is the only record of the mode, so a changed caption here or in setEditMode
// must be changed in both.
bool frmDeductor::inEditMode() const
{
    return ui->cmdModify->text() != QLatin1String("&Modify");
}

void frmDeductor::setEditMode(bool editing)
{
    ui->cmdModify->setText(editing ? QStringLiteral("&Save") : QStringLiteral("&Modify"));
    ui->cmdExit->setText(editing ? QStringLiteral("&Cancel") : QStringLiteral("E&xit"));
    ui->fmC1->setEnabled(editing);
}

// One button serves both modes. A failed check or save returns early, leaving edit mode on so the
// user can correct the values and try again.
void frmDeductor::cmdModify_Click()
{
    if (!inEditMode()) {
        setEditMode(true);
        updateAdditionalButton();
        return;
    }
    if (!ValidateDeductor())
        return;
    if (!SaveDeductor())
        return;
    setEditMode(false);
}

bool frmDeductor::ValidateDeductor()
{
    const deductor::Verdict verdict = deductor::validateDeductor(snapshot(), context());
    // A panel check that did not run leaves its panel and flag as they were. Panels that passed
    // are hidden before the finding is shown, since showFinding may open one again.
    if (verdict.govtRan) {
        mGovtCheckFailed = verdict.govtFailed;
        if (!verdict.govtFailed)
            ui->fraGovt->hide();
    }
    if (verdict.altRan) {
        mAltCheckFailed = verdict.altFailed;
        if (!verdict.altFailed)
            ui->fraAlternateInfo->hide();
    }
    if (verdict.passed())
        return true;
    showFinding(verdict.failure);
    return false;
}

bool frmDeductor::SaveDeductor()
{
    const Boxes boxes = snapshot();
    const bool oldCategory = isOldCategory(gDeductorStatus);
    try {
        deductor::saveDeductor(gDb, boxes, deductor::SaveInput { gTan, context(), oldCategory });
    } catch (...) {
        // Nothing was stored; the screen stays in edit mode with the values as typed.
        ShowError();
        return false;
    }
    msgBox(QStringLiteral("Records Updated Successfully"));
    if (oldCategory) {
        // Changed only after the save succeeded. After a failure the old letter remains, so the
        // next attempt updates Parameter again; after a success the next opening no longer clears
        // the category.
        gDeductorStatus = boxes.statusLetter();
        msgBox(QStringLiteral("New Deductor Type Updated Successfully"));
    }
    return true;
}

void frmDeductor::cmdExit_Click()
{
    if (!inEditMode()) {
        // The base class is named because a plain reject() would call the override below, which
        // leads straight back here.
        QDialog::reject();
        return;
    }
    // Cancel: nothing is stored or reloaded; the boxes keep what was typed until the next opening.
    setEditMode(false);
}

// Escape arrives here and acts like the Exit / Cancel button: in edit mode it only leaves that
// mode and the window stays open.
void frmDeductor::reject()
{
    cmdExit_Click();
}

void frmDeductor::closeEvent(QCloseEvent *event)
{
    // The window's close button closes the screen in either mode.
    event->accept();
    // QDialog's own close handling goes through reject(), which in edit mode would merely cancel,
    // so the dialog is ended directly.
    QDialog::done(QDialog::Rejected);
}

} // namespace amendara
