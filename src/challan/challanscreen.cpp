/*
 * Drives the dialog that lists a statement's challans and lets the user add, modify, delete or
 * import corrections to them. attachControls binds the form's widgets and must run before the
 * dialog is shown, because every showing runs Form_Load, which refills the list and shows its
 * first challan. The widgets hold the working values: snapshot() copies them into a Boxes value,
 * the challan rules change that copy, and showBoxes() recomputes the totals and writes it back,
 * with m_showing keeping the resulting signals from starting another round. Add and Modify double
 * as Save and Cancel, and the caption of Modify is the record of the mode. Saving validates the
 * boxes first, then stores them through ChallanEdit and reloads the list.
 */
#include "challanscreen.h"

#include "challanedit.h"
#include "challanstore.h"
#include "frmImport.h"
#include "main/correction.h"
#include "main/routines.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QUrl>

namespace amendara {

using namespace challan;
using platform::Currency;
using platform::ui::msgBox;
namespace ui = platform::ui;

namespace {

// The property of a text box that holds the most characters a user may type into it (its designed length).
constexpr char kTypingLength[] = "typingLength";

const QColor kAddedColour(255, 0, 255);
const QColor kCorrectedColour(0, 0, 255);

// A widget's own enabled flag: a box inside a disabled frame keeps it.
bool ownEnabled(const QWidget *w)
{
    // isEnabled() would also be false for a box whose frame is disabled. snapshot() would then
    // record the box as closed, showBoxes() would disable the box itself, and it would stay closed
    // after the frame opens again.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// The amount boxes: digits only, and no key once the number they hold is longer than 13 characters.
const QStringList &amountBoxes()
{
    static const QStringList names { box::txtRTdsAmt, box::txtRSurcharge, box::txtREduCess,     box::txtRInterest,
                                     box::txtROthers, box::txtRFees,      box::txtRIntAsPerDed, box::txtROthAsPerDed };
    return names;
}

} // namespace

ChallanScreen::ChallanScreen(Generation generation, QWidget *parent)
    : QDialog(parent)
    , m_generation(generation)
{
}

// Searches all descendants, not only direct children, and gives null when no widget has both this
// object name and the type T.
template<typename T> T *ChallanScreen::control(const char *name) const
{
    return findChild<T *>(QLatin1String(name));
}

void ChallanScreen::attachControls()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Freezes the size the dialog has at this moment, so the form must already be laid out when
    // this runs.
    setFixedSize(size());

    lstChallan = control<QTreeWidget>("lstChallan");
    fmTotals = control<QGroupBox>("fmTotals");
    fmEdit = control<QGroupBox>("fmEdit");
    cmdAdd = control<QPushButton>("cmdAdd");
    cmdModify = control<QPushButton>("cmdModify");
    cmdDelete = control<QPushButton>("cmdDelete");
    cmdExit = control<QPushButton>("cmdExit");
    cmdHelp = control<QPushButton>("cmdHelp");
    cmdImport = control<QPushButton>("cmdImport");
    lblTds = control<QLabel>("lblTds");
    lblNilChallan = control<QLabel>("lblNilChallan");
    lblChallanMatchingIndicatorS = control<QLabel>("lblChallanMatchingIndicatorS");
    cmbNilChln = control<QComboBox>("cmbNilChln");
    cmbTdsCode0 = control<QComboBox>("cmbTdsCode_0");
    cmbTdsCode1 = control<QComboBox>("cmbTdsCode_1");
    // A name with no widget in the form is left out of m_boxes, so m_boxes.value(name) can be null
    // and code using it has to allow for that.
    for (const QString &name : snapshotNames()) {
        if (QWidget *w = findChild<QWidget *>(name)) {
            m_boxes.insert(name, w);
            // The designed length has to be kept now, because showBoxes() later raises maxLength
            // for long values and the original could not be read back.
            if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !qobject_cast<ui::DateBox *>(w))
                edit->setProperty(kTypingLength, edit->maxLength());
        }
    }
    lblNilChallan->hide();
    cmbNilChln->hide();

    connect(lstChallan, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { lstChallan_ItemClick(current); });
    connect(lstChallan->header(), &QHeaderView::sectionClicked, this, &ChallanScreen::lstChallan_ColumnClick);
    // A choice made by the user and a selection set by code both run the nil-challan rule.
    connect(cmbNilChln, &QComboBox::activated, this, &ChallanScreen::cmbNilChln_Change);
    // activated also fires when the user picks the entry already shown, which currentIndexChanged
    // does not report. A pick that changes the entry fires both, so the rule then runs twice.
    connect(cmbNilChln, &QComboBox::currentIndexChanged, this, &ChallanScreen::cmbNilChln_Change);
    connect(cmdAdd, &QPushButton::clicked, this, &ChallanScreen::cmdAdd_Click);
    connect(cmdModify, &QPushButton::clicked, this, &ChallanScreen::cmdModify_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &ChallanScreen::cmdDelete_Click);
    connect(cmdExit, &QPushButton::clicked, this, &ChallanScreen::cmdExit_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &ChallanScreen::cmdHelp_Click);
    if (cmdImport)
        connect(cmdImport, &QPushButton::clicked, this, &ChallanScreen::cmdImport_Click);
    if (QLabel *link = control<QLabel>("Label7")) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // Comes after the loop that fills m_boxes, since the rules find their widgets there.
    installEntryRules();
}

void ChallanScreen::installEntryRules()
{
    for (const QString &name : { box::txtRSerialNo, box::txtRTVoucher, box::txtRBsrCode, box::txtRChequeNo })
        ui::installKeyRule(m_boxes.value(name), numericKeyRule(false));
    const ui::KeyRule digits = numericKeyRule(false);
    for (const QString &name : amountBoxes()) {
        auto *edit = qobject_cast<QLineEdit *>(m_boxes.value(name));
        if (!edit)
            continue;
        // The rule returns the key to let it through or 0 to swallow it. The digit filter runs
        // first, so a key it turned into 0 leaves by the test for values below 32.
        ui::installKeyRule(edit, [edit, digits](int key) {
            key = digits(key);
            if (key < 32)
                return key; // Backspace and the editing keys work on any amount, however long
            // What stays of the text once the key replaces the selection.
            QString kept = edit->text();
            if (edit->hasSelectedText())
                kept.remove(edit->selectionStart(), edit->selectedText().size());
            // The length is measured before the new key lands: a number of exactly 13 characters
            // still takes one more and ends at 14, and the next key is refused. Because the
            // selected part is taken out first, a long amount that is fully selected can still be
            // typed over.
            if (plainText(numberValue(kept)).size() > 13)
                return 0;
            return key;
        });
    }
    if (QWidget *cheque = m_boxes.value(box::txtRChequeNo)) {
        // Leaving this box while modifying jumps to cmdAdd, which reads Save at that point. While
        // adding, the focus goes on in the normal order.
        ui::onFocusOut(cheque, [this] {
            if (!mAddMode)
                ui::setFocusLater(cmdAdd);
        });
    }
    if (QWidget *minorHead = m_boxes.value(box::txtRminorHead))
        ui::onFocusOut(minorHead, [this] { ui::setFocusLater(cmdAdd); });
    ui::onFocusOut(cmbNilChln, [this] { cmbNilChln_LostFocus(); });
    for (const QString &name :
         { box::txtTds, box::txtSurcharge, box::txtEduCess, box::txtInterest, box::txtOthers, box::txtRTdsAmt,
           box::txtRSurcharge, box::txtREduCess, box::txtRInterest, box::txtROthers, box::txtRFees }) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_boxes.value(name)))
            connect(edit, &QLineEdit::textChanged, this, &ChallanScreen::ComputeChallanTotals);
    }
}

bool ChallanScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A QLabel has no clicked signal, so the release of the left button over Label7 serves as the
    // click. Returning true ends the event here; anything else goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("Label7")
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label7_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Snapshot of the boxes -------------------------------------------------------------------------------

Boxes ChallanScreen::snapshot() const
{
    // The date box is tested before the plain line edit, as a DateBox may also pass the QLineEdit
    // cast and would then lose its locked flag. Only date boxes report that flag; the others keep
    // the default of Box.
    Boxes b;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QWidget *w = it.value();
        Box box;
        box.enabled = ownEnabled(w);
        if (auto *date = qobject_cast<ui::DateBox *>(w)) {
            box.text = date->dateText();
            box.locked = date->isReadOnly();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            box.text = edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            box.text = combo->currentText();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            box.text = label->text();
        }
        b.set(it.key(), box);
    }
    return b;
}

// Takes its own copy because computeTotals changes it. Since the totals are worked out on every
// showing, callers need not refresh them after changing an amount.
void ChallanScreen::showBoxes(Boxes b)
{
    computeTotals(b, m_layout);
    const bool wasShowing = m_showing;
    m_showing = true;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QWidget *w = it.value();
        const Box box = b.at(it.key());
        if (auto *date = qobject_cast<ui::DateBox *>(w)) {
            if (date->dateText() != box.text) {
                if (box.text.isEmpty())
                    date->clear();
                else
                    date->setText(box.text);
            }
            date->setReadOnly(box.locked);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The typing length limits typing only: a stored or computed value is shown whole.
            const int typing = edit->property(kTypingLength).toInt();
            // The limit is raised before the text is set, otherwise QLineEdit would cut the text.
            // With a typing length of 5, a stored text of 8 characters sets the limit to 8, and a
            // later text of 3 brings it back to 5.
            edit->setMaxLength(std::max(typing, int(box.text.size())));
            // Setting an equal text would still move the cursor to the end, which would disturb
            // the user because this also runs after each keystroke in an amount box.
            if (edit->text() != box.text)
                edit->setText(box.text);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // A text the combo does not offer gives index -1 from findText and so selects nothing,
            // just as an empty text does. The entries must therefore be filled before a challan is
            // shown.
            if (combo->currentText() != box.text)
                combo->setCurrentIndex(box.text.isEmpty() ? -1 : combo->findText(box.text));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(box.text);
            // Labels take only their text; skipping the last line of the loop leaves their enabled
            // state as set elsewhere.
            continue;
        }
        w->setEnabled(box.enabled);
    }
    // Puts back the earlier value instead of false, so that a nested call does not lift the guard
    // while the outer one is still writing boxes.
    m_showing = wasShowing;
}

void ChallanScreen::ComputeChallanTotals()
{
    // textChanged fires for setText as well as for typing. Without this test, each amount written
    // by showBoxes() would start a new snapshot of half-written boxes.
    if (m_showing)
        return;
    showBoxes(snapshot());
}

void ChallanScreen::cmbNilChln_Change()
{
    if (m_showing)
        return;
    Boxes b = snapshot();
    applyNilRule(b, m_layout);
    showBoxes(b);
}

void ChallanScreen::cmbNilChln_LostFocus()
{
    // Add may be unable to take the focus (disabled or hidden): then the focus simply stays where it went.
    if (traitsOf(m_generation).nilIndicatorLeavesToAdd)
        ui::setFocusLater(cmdAdd);
}

void ChallanScreen::focusBox(const QString &name)
{
    if (name.isEmpty())
        return;
    QWidget *w = m_boxes.value(name);
    // isEnabled() also takes the frame into account, so setEditing(true) has to come before a call
    // that should reach a box in a frame that it opens. A box that is closed, hidden or absent
    // leaves the focus where it is.
    if (w && w->isEnabled() && w->isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

// --- Opening ---------------------------------------------------------------------------------------------

void ChallanScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Reloading then would throw away what the user is typing. Errors are caught here
    // because an exception must not pass out of a Qt event handler.
    if (!event->spontaneous()) {
        try {
            Form_Load();
        } catch (...) {
            ShowError();
        }
    }
}

void ChallanScreen::Form_Load()
{
    CenterForm(this);
    // Set before anything else, because the open boxes, section codes, list columns and stored
    // rows all depend on the layout.
    m_layout = Layout { m_generation, gFormNo, startYearOf(gFinYearCode), quarterOf(gQuarter) };
    // The title bar can close the dialog in the middle of an edit, so the captions may still say
    // Save and Cancel from the last showing.
    setEditing(false);

    // Every showing starts from empty boxes: nothing of another statement stays in sight.
    {
        Boxes empty;
        for (const QString &name : snapshotNames())
            empty.set(name, Box { QString(), correctionBoxOpen(name, m_layout), false });
        showBoxes(empty);
    }
    fmTotals->setTitle(QStringLiteral("For Challan No "));
    {
        // Clearing and refilling the combo changes its index several times. With the signals
        // blocked the nil rule does not run on those passing states; it runs once, by the direct
        // call below.
        const QSignalBlocker block(cmbNilChln);
        cmbNilChln->clear();
        cmbNilChln->addItems({ QStringLiteral("N"), QStringLiteral("Y") });
        cmbNilChln->setCurrentIndex(0);
    }
    cmbNilChln_Change();

    // The codes have to be in the combos before a challan is shown, since showBoxes() selects a
    // code by finding its text.
    FillChallanSectionCodes();
    SetChallanColumns();
    FillChallanList();
    MarkAddedChallans();
    // setEditing(false) judged this button by the list as it was before the refill, so it is
    // judged again now.
    cmdModify->setEnabled(selectedItem() != nullptr);

    lblTds->setText(m_layout.formNo == QLatin1String("27EQ") ? QStringLiteral("TCS  (403)") : QStringLiteral("TDS  "));
    if (QWidget *label = control<QLabel>("lblFees"))
        label->setEnabled(m_layout.hasFee());
    if (QWidget *label = control<QLabel>("lblMinorHead"))
        label->setEnabled(m_layout.hasMinorHead());
    if (QWidget *label = control<QLabel>("Label23_9"))
        label->setEnabled(m_layout.sectionCorrectable());

    // FillChallanList selects the first row with signals blocked, so nothing has filled the boxes
    // for it yet.
    showSelected();
    if (!m_layout.sectionCorrectable()) {
        Boxes b = snapshot();
        b.setText(box::txtRChequeNo, QString());
        showBoxes(b);
    }
}

void ChallanScreen::SetChallanColumns()
{
    const QStringList headers = listHeaders(m_layout);
    lstChallan->clear();
    lstChallan->setColumnCount(int(headers.size()));
    lstChallan->setHeaderLabels(headers);
    QHeaderView *header = lstChallan->header();
    header->setStretchLastSection(false);
    const QFontMetrics metrics(lstChallan->font());
    for (int c = 0; c < headers.size(); ++c) {
        // The hidden columns still carry data: lstChallan_ItemClick reads a challan's amounts and
        // details from the item's texts, up to column 18.
        const bool visible = c < kVisibleListColumns;
        lstChallan->setColumnHidden(c, !visible);
        if (!visible)
            continue;
        // The serial and the code are narrow columns, but never narrower than their headers.
        const int headerWidth = metrics.horizontalAdvance(headers.at(c)) + 16;
        // A header 30 pixels wide gives 46 and so a column of 50 in the first two places. From the
        // third column on, a header of 90 gives 106, which beats the minimum of 100.
        lstChallan->setColumnWidth(c, c < 2 ? std::max(50, headerWidth) : std::max(100, headerWidth));
    }
    lstChallan->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void ChallanScreen::FillChallanSectionCodes()
{
    const QStringList codes = sectionCodes(m_layout);
    for (QComboBox *combo : { cmbTdsCode0, cmbTdsCode1 }) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(codes);
        // Only the second combo gets an empty entry, so the user can return to no code there. Both
        // start with nothing selected.
        if (combo == cmbTdsCode1)
            combo->addItem(QString());
        combo->setCurrentIndex(-1);
    }
}

void ChallanScreen::FillChallanList()
{
    // Read before the list is touched: if the read throws, the old rows are still there.
    const QList<QStringList> rows = readChallanList(gDb, m_layout);
    // From here to the end of the method neither clearing nor selecting reaches
    // lstChallan_ItemClick. A caller that wants the boxes to follow has to show the selected
    // challan itself.
    const QSignalBlocker block(lstChallan);
    lstChallan->setSortingEnabled(false);
    // Must come after setSortingEnabled(false), which also makes the header ignore clicks.
    lstChallan->header()->setSectionsClickable(true); // a click still sorts, by the handler
    lstChallan->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const QStringList &row : rows) {
        auto *item = new QTreeWidgetItem(row);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    lstChallan->addTopLevelItems(items);
    if (!items.isEmpty())
        lstChallan->setCurrentItem(items.first());
}

void ChallanScreen::MarkAddedChallans()
{
    QHash<QString, QTreeWidgetItem *> bySerial;
    // Runs from the last row to the first because insert replaces an earlier entry. If rows 0 and
    // 3 share a serial, row 3 goes in first and row 0 then takes its place.
    for (int i = lstChallan->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = lstChallan->topLevelItem(i);
        bySerial.insert(item->text(0), item); // the first item of a serial wins
    }
    for (const auto &[serial, mode] : readCorrectionMarks(gDb)) {
        // Serials are matched as text, so a mark finds its row only when it is written exactly as
        // in column 0. A mark without a row is passed over.
        QTreeWidgetItem *item = bySerial.value(serial);
        if (!item)
            continue;
        const QColor colour = modeFromStored(mode) == CorrectionMode::Added ? kAddedColour : kCorrectedColour;
        for (int c = 0; c < kVisibleListColumns; ++c) {
            QFont font = item->font(c);
            font.setBold(true);
            item->setFont(c, font);
            item->setForeground(c, colour);
        }
    }
}

QTreeWidgetItem *ChallanScreen::selectedItem() const
{
    return lstChallan->currentItem();
}

void ChallanScreen::showSelected()
{
    if (QTreeWidgetItem *item = selectedItem())
        lstChallan_ItemClick(item);
}

// --- Showing a challan -----------------------------------------------------------------------------------

void ChallanScreen::lstChallan_ItemClick(QTreeWidgetItem *item)
{
    // Clearing the list can report a current item of null, which leaves the boxes as they are.
    if (!item)
        return;
    mChallanMatched = false;
    fmTotals->setTitle(QStringLiteral("For Challan No ") + item->text(0));
    const std::optional<qint32> serial = serialOf(item->text(0));

    Boxes b = snapshot();
    // What a matched challan or an earlier mode closed does not stay closed for this one.
    resetCorrectionColumn(b, m_layout);
    const auto sub = [item](int n) { return item->text(n); };
    // Column 3, the text that goes into mskDepo, decides the case. If it is empty, the submitted
    // boxes are cleared, the challan counts as deletable and the nil indicator is shown in place
    // of the matching one.
    const bool submitted = !sub(3).isEmpty();
    if (submitted) {
        b.setText(box::txtChallanNo, sub(4));
        b.setText(box::txtBsrCode, sub(5));
        b.setText(box::mskDepo, sub(3));
        b.setText(box::txtTds, sub(6));
        b.setText(box::txtSurcharge, sub(7));
        b.setText(box::txtEduCess, sub(8));
        b.setText(box::txtInterest, sub(9));
        b.setText(box::txtOthers, sub(10));
        b.setText(box::txtchequeNo, sub(11));
        b.setText(box::cmbTdsCode0, m_layout.sectionCorrectable() ? sub(1) : QString());
        b.setText(box::cmbNilChln, sub(12).isEmpty() ? QStringLiteral("N") : sub(12));
        b.setText(box::txtBookEntry, sub(13));
        b.setText(box::txtTVoucher, sub(14));
        b.setText(box::txtIntAsPerDed, sub(15));
        b.setText(box::txtOthAsPerDed, sub(16));
        b.setText(box::txtFees, m_layout.hasFee() ? sub(17) : QString());
        b.setText(box::txtMinorHead, m_layout.hasMinorHead() ? sub(18) : QString());
    } else {
        for (const QString &name :
             { box::txtBookEntry, box::txtChallanNo, box::txtTVoucher, box::txtBsrCode, box::mskDepo, box::txtTds,
               box::txtSurcharge, box::txtEduCess, box::txtInterest, box::txtOthers, box::txtchequeNo,
               box::txtIntAsPerDed, box::txtOthAsPerDed, box::txtFees, box::txtMinorHead, box::cmbTdsCode0 })
            b.setText(name, QString());
    }
    mDeletable = !submitted;
    lblNilChallan->setVisible(!submitted);
    cmbNilChln->setVisible(!submitted);
    lblChallanMatchingIndicatorS->setVisible(submitted);

    ShowChallanFields(b);
    // Needs the correction that ShowChallanFields has just loaded, and must precede the balance
    // because AllocatedAmount also fills txtTotDed. With 1000 allocatable and 750 allocated to
    // deductees, txtBal becomes 250.
    b.setText(box::txtTotAmt, plainText(AllocatedAmount(b)));
    b.setText(box::txtBal, plainText(b.value(box::txtTotAmt) - b.value(box::txtTotDed)));

    const Currency deposited = b.value(box::txtTotAmt) + b.value(box::txtRInterest) + b.value(box::txtROthers)
        + b.value(box::txtInterest) + b.value(box::txtOthers);
    const bool nil = deposited.isZero() && b.value(box::txtRTot).isZero() && mAddMode;
    b.setText(box::cmbNilChln, nil ? QStringLiteral("Y") : QStringLiteral("N"));
    applyNilRule(b, m_layout);

    // For a consolidated file, a stored matching indicator overrides the choice made above: its
    // status decides whether the challan can be deleted or modified.
    if (gConsolidatedFile && serial) {
        if (const std::optional<QString> indicator = readMatchingIndicator(gDb, *serial)) {
            const MatchingStatus status = matchingStatus(*indicator, m_layout);
            cmdModify->setEnabled(status.modifyEnabled);
            mDeletable = status.deleteEnabled;
            mChallanMatched = status.matched;
            b.setText(box::lblChallanMatchingIndicator, status.caption);
            b.setText(box::lblChallanMatchingIndicatorS, status.shortCaption);
        }
    }
    // A matched challan can be opened for modifying whatever its status said. cmdModify_Click then
    // passes mChallanMatched to applyStatusLock.
    if (mChallanMatched)
        cmdModify->setEnabled(true);
    if (serial) {
        if (const std::optional<StatementStore::TinAmounts> tin
            = StatementStore(gDb, StatementKind::fromSettings()).challanTinAmounts(QString::number(*serial))) {
            b.setText(box::txtNsdlBal, plainText(tin->pendingBalance));
            b.setText(box::txtDedAnnexAmt, plainText(tin->deducteeAnnexAmount));
        }
    }
    showBoxes(b);
    updateDeleteButton();
}

// Changes only the caller's boxes, not the widgets. The correction column is emptied first, so
// each early return leaves it blank instead of holding the previous challan's values.
void ChallanScreen::ShowChallanFields(Boxes &b)
{
    for (const QString &name :
         { box::cmbTdsCode1, box::txtRTdsAmt, box::txtRSurcharge, box::txtREduCess, box::txtRInterest, box::txtROthers,
           box::mskRPayDate, box::txtRBsrCode, box::txtRChequeNo, box::txtRSerialNo, box::txtRBookEntry,
           box::txtRTVoucher, box::txtRIntAsPerDed, box::txtROthAsPerDed, box::txtRFees, box::txtRminorHead })
        b.setText(name, QString());
    // A challan without a stored correction has no saved corrected total either.
    mSavedCorrectedTotal = Currency();
    QTreeWidgetItem *item = selectedItem();
    const std::optional<qint32> serial = item ? serialOf(item->text(0)) : std::nullopt;
    if (!serial)
        return;
    const auto correction = readCorrection(gDb, *serial, m_layout);
    if (!correction)
        return;
    for (auto it = correction->cbegin(); it != correction->cend(); ++it)
        b.setText(it.key(), it.value());
    // Keeps the corrected total as stored, before the user changes anything, for ValidateChallan
    // to hand to the checks. Amounts of 1000, 100, 30, 20 and 0 give 1150; in the newer generation
    // a fee of 200 makes it 1350.
    mSavedCorrectedTotal = b.value(box::txtRTdsAmt) + b.value(box::txtRSurcharge) + b.value(box::txtREduCess)
        + b.value(box::txtRInterest) + b.value(box::txtROthers);
    if (m_generation == Generation::Newer)
        mSavedCorrectedTotal += b.value(box::txtRFees);
    computeTotals(b, m_layout);
}

// Besides returning the allocatable amount, this writes the sum allocated to deductees into
// txtTotDed. Without a readable serial that sum is zero.
Currency ChallanScreen::AllocatedAmount(Boxes &b)
{
    QTreeWidgetItem *item = selectedItem();
    const std::optional<qint32> serial = item ? serialOf(item->text(0)) : std::nullopt;
    b.setText(box::txtTotDed, plainText(serial ? allocatedPerDeductee(gDb, *serial) : Currency()));
    return allocatableAmount(b, m_layout);
}

void ChallanScreen::lstChallan_ColumnClick(int column)
{
    // By the column's text ("1000" before "200"); the items compare by the header's sort column.
    lstChallan->header()->setSortIndicator(column, Qt::AscendingOrder);
    // The order is fixed, so a second click on the same column does not reverse it.
    lstChallan->sortItems(column, Qt::AscendingOrder);
}

// --- Modes -----------------------------------------------------------------------------------------------

bool ChallanScreen::editing() const
{
    // The caption is the only record of the mode. A changed or translated caption in setEditing
    // must be changed here too, or the screen would take itself to be editing.
    return cmdModify->text() != QLatin1String("&Modify");
}

// The captions change first because updateDeleteButton asks editing(), which reads them. The list
// is closed during an edit so that the selected challan cannot change under it. mAddMode is not
// touched here; the caller sets it.
void ChallanScreen::setEditing(bool on)
{
    cmdAdd->setText(on ? QStringLiteral("&Save") : QStringLiteral("&Add"));
    cmdModify->setText(on ? QStringLiteral("&Cancel") : QStringLiteral("&Modify"));
    // Cancel is always there; Modify only with a challan to modify.
    cmdModify->setEnabled(on || selectedItem() != nullptr);
    fmEdit->setEnabled(on);
    lstChallan->setEnabled(!on);
    updateDeleteButton();
}

void ChallanScreen::updateDeleteButton()
{
    // Delete rebuilds the list: it is offered only in view mode, so no edit is left under another challan.
    cmdDelete->setEnabled(mDeletable && !editing());
}

void ChallanScreen::ClearChallanFields()
{
    Boxes b = snapshot();
    clearChallanFields(b, m_layout);
    showBoxes(b);
}

void ChallanScreen::cmdAdd_Click()
{
    if (!editing()) {
        if (!addingOpen(m_layout, StatementStore(gDb, StatementKind::fromSettings()).deductorCategoryInForce())) {
            msgBox(kAddingClosed, ui::OkOnly, ui::Critical, QString(), this);
            return;
        }
        // Opens the frame before the boxes are filled, because focusBox at the end skips a box
        // whose frame is still disabled.
        setEditing(true);
        mAddMode = true;
        mChallanMatched = false;
        Boxes b = snapshot();
        resetCorrectionColumn(b, m_layout);
        clearChallanFields(b, m_layout);
        b.setText(box::txtTotDed, QString());
        b.setText(box::txtTotAmt, QString());
        lblNilChallan->show();
        cmbNilChln->show();
        lblChallanMatchingIndicatorS->hide();
        b.setEnabled(box::cmbNilChln, true);
        b.setText(box::cmbNilChln, QStringLiteral("N"));
        applyNilRule(b, m_layout);
        // Comes after applyNilRule so that the box is open whatever the rule decided, as the focus
        // goes there next.
        b.setEnabled(box::txtRBookEntry, true);
        showBoxes(b);
        focusBox(box::txtRBookEntry);
        return;
    }
    // Saving is tried only when the checks pass. If either step fails, the screen stays in its
    // mode with the boxes open for another try.
    if (!ValidateChallan() || !SaveChallan())
        return;
    setEditing(false);
    // The refilled list selects its first row, so after a save the boxes show that challan, which
    // need not be the one just saved.
    FillChallanList();
    MarkAddedChallans();
    showSelected();
    msgBox(QStringLiteral("Record Updated Successfully"), ui::OkOnly, ui::Information, QString(), this);
}

void ChallanScreen::cmdModify_Click()
{
    Boxes b;
    QString focus;
    if (!editing()) {
        setEditing(true);
        mAddMode = false;
        b = snapshot();
        focus = enterModify(b, mDeletable, m_layout);
    } else {
        // Cancel empties the boxes, then reloads the selected challan from the list and the stored
        // correction, so typed values are dropped. The totals are then worked out once more from
        // the reloaded boxes.
        ClearChallanFields();
        showSelected();
        setEditing(false);
        b = snapshot();
        b.setText(box::txtTotAmt, plainText(AllocatedAmount(b)));
        b.setText(box::txtBal, plainText(b.value(box::txtTotAmt) - b.value(box::txtTotDed)));
    }
    // Runs for both Modify and Cancel. If the lock names a box of its own for the focus, that one
    // takes precedence over the choice of enterModify.
    const QString statusFocus = applyStatusLock(b, m_layout, mChallanMatched, mAddMode);
    showBoxes(b);
    focusBox(statusFocus.isEmpty() ? focus : statusFocus);
}

void ChallanScreen::cmdDelete_Click()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || editing() || !mDeletable)
        return;
    const std::optional<qint32> serial = serialOf(item->text(0));
    if (!serial)
        return;
    try {
        // Checked before the question is put, so the user is not asked to confirm a deletion that
        // is then turned down.
        if (hasDeducteeRows(gDb, *serial)) {
            msgBox(kHasDeductees, ui::OkOnly, ui::Exclamation, QString(), this);
            return;
        }
        if (msgBox(QStringLiteral("Do you want to delete this challan"), ui::YesNo, ui::Question, QString(), this)
            != ui::Yes)
            return;
        // On a refusal or an error the method returns before the refill, so the list and the boxes
        // stay as they were.
        ChallanEdit(gDb, m_layout).remove(*serial);
    } catch (const EditRefused &refused) {
        msgBox(refused.text(), ui::OkOnly, ui::Exclamation, QString(), this);
        return;
    } catch (...) {
        ShowError();
        return;
    }
    FillChallanList();
    MarkAddedChallans();
    // The frame shows the challan the list now selects, so nothing can be saved onto another one.
    showSelected();
}

void ChallanScreen::cmdExit_Click()
{
    if (!editing()) {
        // Names the base class on purpose: the reject() of this class calls back into this method,
        // and the two would recurse without end.
        QDialog::reject();
        return;
    }
    // Leaves editing without saving; the boxes keep what they show until the next challan is shown.
    setEditing(false);
}

void ChallanScreen::reject()
{
    // Esc closes the screen in view mode; while a challan is added or modified it is ignored, so what was typed
    // is left only by Exit or Cancel, reached on purpose.
    if (editing())
        return;
    cmdExit_Click();
}

void ChallanScreen::closeEvent(QCloseEvent *event)
{
    // Does not go through reject(), which ignores the request during an edit. Closing by the title
    // bar therefore works in every mode and leaves unsaved input behind.
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void ChallanScreen::cmdHelp_Click()
{
    platform::shell::openPath(platform::ProgramFolder::path() + QStringLiteral("/help/RChallan.html"));
}

void ChallanScreen::cmdImport_Click()
{
    frmImport window(this);
    window.exec();
    // The challans imported meanwhile show in the list, marked as added; the challan at the same place stays
    // shown.
    const int index = lstChallan->indexOfTopLevelItem(selectedItem());
    // The place in the list was taken before this call, which deletes the old items. With no
    // current item the place is -1, which is raised to 0 below; an empty list then gives no item
    // and nothing is shown.
    FillChallanList();
    MarkAddedChallans();
    if (QTreeWidgetItem *item = lstChallan->topLevelItem(qMax(index, 0))) {
        {
            // setCurrentItem signals only when the current item really changes, and row 0 is
            // already current after the refill. Blocking the signal and calling the handler
            // directly shows the challan exactly once in either case.
            const QSignalBlocker block(lstChallan);
            lstChallan->setCurrentItem(item);
        }
        lstChallan_ItemClick(item);
    }
}

void ChallanScreen::Label7_Click()
{
    const QString host = platform::ProgramFolder::setting(QStringLiteral("validation/challanStatusHost")).toString();
    // Without a host in the settings the link does nothing. The setting holds the bare host name,
    // as the scheme and the path are added here.
    if (host.trimmed().isEmpty())
        return;
    platform::shell::openUrl(
        QUrl(QStringLiteral("https://") + host.trimmed() + QStringLiteral("/TIN/JSP/tds/linktoUnAuthorizedInput.jsp")));
}

// --- Save ------------------------------------------------------------------------------------------------

bool ChallanScreen::ValidateChallan()
{
    QTreeWidgetItem *item = selectedItem();
    const std::optional<qint32> serial = item ? serialOf(item->text(0)) : std::nullopt;
    CheckContext context { m_layout,      mAddMode,    mChallanMatched,        gDeductorStatusNew,
                           gFinYearStart, gQuarterEnd, platform::clock::now(), mSavedCorrectedTotal };
    CheckLookups lookups;
    if (serial.has_value()) {
        const qint32 n = serial.value_or(0);
        // While adding, the selected row is not the challan being entered, so its allocated
        // amounts are left out of the check.
        if (!mAddMode)
            lookups.allocatedPerDeductee = allocatedPerDeductee(gDb, n);
        lookups.addedChallan = hasAddedCorrection(gDb, n);
        lookups.hasCorrectionRow = hasCorrection(gDb, n);
    }
    const Verdict verdict = validateChallan(snapshot(), context, lookups);
    // The checks may hand back changed boxes. They have to be shown even when the checks pass,
    // because SaveChallan takes its own snapshot of the widgets and would otherwise store the
    // values from before.
    showBoxes(verdict.boxes);
    // Messages appear whether or not the checks passed, so a mere notice does not stop the save;
    // only passed decides that.
    for (const Message &message : verdict.messages)
        msgBox(message.text, ui::OkOnly, message.icon, message.title, this);
    if (!verdict.passed) {
        focusBox(verdict.focus);
        return false;
    }
    // Asked only once the checks have passed. Any answer but Yes counts as a failed validation, so
    // the edit stays open.
    if (verdict.confirm
        && msgBox(verdict.confirm->text, ui::YesNo, verdict.confirm->icon, verdict.confirm->title, this) != ui::Yes)
        return false;
    return true;
}

bool ChallanScreen::SaveChallan()
{
    try {
        // Built inside the try block, so an error in turning the boxes into a record is reported
        // like a failed write.
        const CorrectionRecord correction = correctionFromBoxes(snapshot(), m_layout);
        ChallanEdit edit(gDb, m_layout);
        if (mAddMode) {
            edit.add(correction, gConsolidatedFile, gMinChallanSerial);
        } else {
            QTreeWidgetItem *item = selectedItem();
            const std::optional<qint32> serial = item ? serialOf(item->text(0)) : std::nullopt;
            if (!serial)
                return false;
            edit.modify(*serial, correction);
        }
    } catch (const EditRefused &refused) {
        msgBox(refused.text(), ui::OkOnly, ui::Critical, QString(), this);
        return false;
    } catch (...) {
        // Nothing was stored; the screen stays in its mode with the values as typed.
        ShowError();
        return false;
    }
    return true;
}

} // namespace amendara
