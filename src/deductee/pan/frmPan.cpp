/*
 * Lets the user pick a party and correct the PAN or the reason for deduction on its rows, using
 * one line edit laid over the current grid cell. Typed text passes through txtPan_Change into the
 * grid model at once, and the save check and the store read the model's rows. mBoxRow and
 * mBoxColumn tie the box to its cell, and flxDetails_LeaveCell sets them to -1 when the box is put
 * away. Form_Load must run first, on showing, because it fixes the mode and creates the store that
 * the handlers use.
 */
#include "frmPan.h"

#include "main/routines.h"
#include "main/settings.h"
#include "panmodels.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "ui_frmPan.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

namespace amendara {

using platform::ui::msgBox;
using namespace pan;

namespace {

const QString kLimitExceeded
    = QStringLiteral(" Valid to Valid PAN Limit Exceeded New PAN field is locked for editing.");

// Pixels of a column designed `twips` wide, widened where its header or `longest` would not fit.
int fittedWidth(const QTableView *view, int twips, const QString &header, const QString &longest = QString())
{
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel: 2500 twips give 166
    // pixels. A text width gets 16 pixels of spare room, and an omitted longest value measures 0,
    // which leaves the header to decide.
    const QFontMetrics metrics(view->font());
    return qMax(twips / 15, qMax(metrics.horizontalAdvance(header), metrics.horizontalAdvance(longest)) + 16);
}

// A hidden widget normally gives up its place in a layout. Keeping the size stops the neighbours
// from shifting when the help label or the legends come and go.
void keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

frmPan::frmPan(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPan>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Must follow setupUi, which gives the dialog the size that is frozen here.
    setFixedSize(size());

    // The dialog owns both models as their parent. They are set on the views before the
    // connections below, because setModel gives a view a new selection model and a connection to
    // the earlier one would go quiet.
    mParties = new PartyListModel(this);
    mGrid = new PartyGridModel(this);
    ui->lstDeductee->setModel(mParties);
    ui->flxDetails->setModel(mGrid);
    for (QTableView *view : { ui->lstDeductee, ui->flxDetails }) {
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setHighlightSections(false);
        view->horizontalHeader()->setSectionsClickable(false);
    }
    ui->lstDeductee->horizontalHeader()->setSectionResizeMode(PartyListModel::Name, QHeaderView::Stretch);
    ui->flxDetails->horizontalHeader()->setStretchLastSection(true);

    // The edit box lies over a grid cell: a child of the grid's viewport, it scrolls with its cell.
    ui->txtPan->setParent(ui->flxDetails->viewport());
    QPalette cyan = ui->txtPan->palette();
    // The hex value holds its bytes as blue, green, red, so its last byte C0 is the red part, 192.
    cyan.setColor(QPalette::Base, QColor(192, 255, 255)); // &H00FFFFC0
    ui->txtPan->setPalette(cyan);
    ui->txtPan->hide();
    ui->lblHelp->hide();
    for (QWidget *w : std::initializer_list<QWidget *> { ui->lblHelp, ui->Label1, ui->Label10, ui->Label11, ui->Label12,
                                                         ui->Label13 })
        keepPlaceWhenHidden(w);

    // Following the current row rather than clicks makes the arrow keys load a party too. An
    // invalid index loads nothing.
    connect(ui->lstDeductee->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!mSelectingByCode && current.isValid())
                    lstDeductee_ItemClick(current.row());
            });
    // The box leaves its old cell even when the screen itself moves the current cell. Only the
    // entering is held back then, so the code that moved it decides whether the box opens again.
    connect(ui->flxDetails->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        flxDetails_LeaveCell();
        if (!mSelectingByCode)
            flxDetails_EnterCell();
    });
    // A click on the cell that is already current enters it again.
    connect(ui->flxDetails, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // If the click moved the current cell, currentChanged has already entered it. Entering
        // twice would show the limit message twice.
        if (index == mPressedOn)
            flxDetails_EnterCell();
    });
    // Keeps the open box on its cell while the user drags a column edge.
    connect(ui->flxDetails->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (mBoxRow >= 0)
            placeBox();
    });
    connect(ui->txtPan, &QLineEdit::textChanged, this, [this] { txtPan_Change(); });
    connect(ui->cmdSearch, &QPushButton::clicked, this, &frmPan::cmdSearch_Click);
    connect(ui->cmdModify, &QPushButton::clicked, this, &frmPan::cmdModify_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmPan::cmdExit_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &frmPan::cmdHelp_Click);
    ui->txtPan->installEventFilter(this);
    ui->flxDetails->viewport()->installEventFilter(this);
}

// Defined here because the header only declares Ui::frmPan, and the unique_ptr needs the complete
// type to delete it.
frmPan::~frmPan() = default;

// --- Load ---------------------------------------------------------------------------------------------------

void frmPan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Loading again then would throw away unsaved corrections.
    if (!event->spontaneous()) {
        // Qt does not support exceptions passing through its event delivery, so a failed load is
        // reported here.
        try {
            Form_Load();
        } catch (...) {
            ShowError();
        }
    }
}

void frmPan::Form_Load()
{
    // Mode, kind and store are set before anything else, since the titles, the grid columns and
    // the party query below depend on them. A later change of the globals reaches this window only
    // at its next showing.
    mMode = modeFromFlags(gPanForSalary, gReasonsMode);
    mKind = StatementKind::fromSettings();
    mStore = std::make_unique<StatementStore>(gDb, mKind);
    const bool reasons = mMode == PartyCorrection::Reason;
    setWindowTitle(reasons ? QStringLiteral("Update reason for deduction") : QStringLiteral("Update PAN"));
    ui->Label1->setText(QStringLiteral("Deductee PAN Detail Screen"));
    ui->Label1->setVisible(!reasons);
    ui->Label3->setText(reasons ? QStringLiteral("Deductee Grid") : QStringLiteral("Deductee PAN Grid"));
    ui->Frame1->setVisible(!reasons);
    ui->Frame2->setVisible(reasons);
    for (QWidget *legend : { ui->Label10, ui->Label11, ui->Label12, ui->Label13 })
        legend->setVisible(!reasons);
    CenterForm(this);

    // Every showing starts afresh: viewing, no party chosen, no search.
    setEditing(false);
    mHasParty = false;
    mParty = PartyKey();
    mSalaryRowId = 0;
    flxDetails_LeaveCell();
    ui->lblDeducteeName->clear();
    ui->txtValue->clear();
    mGrid->setColumns(mMode, hasCertificateColumn(mMode, mKind));
    // Counts as a load, so that a reason check still queued from before is dropped.
    ++mGridLoads;
    setColumnWidths();

    mParties->clear();
    FillPartyList();
    MarkChangedParties();
}

void frmPan::FillPartyList()
{
    platform::db::Statement parties = mStore->parties(mMode);
    mParties->list(parties, mMode == PartyCorrection::EmployeePan);
}

// Needs the list to be filled first. It runs again after a save, so that the marks follow what was
// just stored without the list being filled anew.
void frmPan::MarkChangedParties()
{
    mParties->mark(mStore->correctedParties(mMode));
}

void frmPan::setColumnWidths()
{
    QTableView *list = ui->lstDeductee;
    list->setColumnWidth(PartyListModel::Name, fittedWidth(list, 2500, QStringLiteral("Name of the Party")));
    // The sample has the shape of a PAN, five letters, four digits and a letter, in wide
    // characters, so that real values fit.
    list->setColumnWidth(PartyListModel::Pan,
                         fittedWidth(list, 1000, QStringLiteral("PAN"), QStringLiteral("WWWWW8888W")));
    QTableView *grid = ui->flxDetails;
    for (int column = 0; column < mGrid->columnCount(); ++column)
        grid->setColumnWidth(column,
                             fittedWidth(grid, PartyGridModel::designWidth(column),
                                         mGrid->headerData(column, Qt::Horizontal).toString(),
                                         PartyGridModel::longestValue(column)));
}

// --- Party list ---------------------------------------------------------------------------------------------

void frmPan::cmdSearch_Click()
{
    mGrid->clear();
    // Goes together with the emptied grid: with the flag left on, a later Cancel would load the
    // previous party back into it.
    mHasParty = false;
    flxDetails_LeaveCell();
    const QString value = ui->txtValue->text().trimmed();
    try {
        mParties->clear();
        platform::db::Statement parties = mStore->parties(mMode, value);
        mParties->list(parties, mMode == PartyCorrection::EmployeePan);
    } catch (...) {
        ShowError();
    }
}

void frmPan::lstDeductee_ItemClick(int row)
{
    if (row < 0 || row >= mParties->rowCount())
        return;
    // The party and the record id are kept in members because loadGrid takes no arguments: Save
    // and Cancel call it later to show the same party again.
    mParty = mParties->party(row);
    mSalaryRowId = mParties->salaryRowId(row);
    mHasParty = true;
    try {
        loadGrid();
    } catch (...) {
        ShowError();
    }
}

// Reads the rows before it touches the grid, so if the store throws, the rows shown so far stay.
// An employee is found by record id and gives one row, or an empty grid when there is no such
// record.
void frmPan::loadGrid()
{
    QList<PartyRow> rows;
    if (mMode == PartyCorrection::EmployeePan) {
        if (std::optional<PartyRow> record = mStore->employeeRow(mSalaryRowId))
            rows << *record;
    } else {
        rows = mStore->partyRows(mMode, mParty);
    }
    if (!rows.isEmpty())
        ui->lblDeducteeName->setText(mParty.name);
    flxDetails_LeaveCell();
    // Replacing the rows can change the current cell. Without the flag that would count as
    // entering a cell, and could open the box or bring up the limit message during the load.
    mSelectingByCode = true;
    mGrid->setColumns(mMode, hasCertificateColumn(mMode, mKind));
    mGrid->setRows(gridRows(rows, mMode));
    mSelectingByCode = false;
    ++mGridLoads;
    setColumnWidths();
}

// --- Grid editing -------------------------------------------------------------------------------------------

bool frmPan::partyPanValid() const
{
    return IsValidPan(mParty.pan, mKind, mMode);
}

// Writes nothing back, because txtPan_Change has already passed the text on. The position is
// cleared before the box is hidden: hiding a focused box sends FocusOut, and with the position
// still set the event filter would queue a reason check.
void frmPan::flxDetails_LeaveCell()
{
    mBoxRow = mBoxColumn = -1;
    ui->txtPan->hide();
    ui->lblHelp->hide();
}

void frmPan::flxDetails_EnterCell()
{
    const QModelIndex current = ui->flxDetails->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row(), column = current.column();
    const QString existing = mGrid->cell(row, Existing);
    if (isPanMode(mMode)) {
        const std::optional<qint64> changes = mGrid->rows()[std::size_t(row)].source.panChanges;
        mPanLocked = false;
        // Tested before the column and the editing state, so the message comes on any cell of the
        // row, even while only viewing. A count of 2 locks the row; a count of 1, no count, or an
        // empty existing PAN does not.
        if (!existing.isEmpty() && changes && *changes >= 2) {
            msgBox(kLimitExceeded, platform::ui::OkOnly, platform::ui::Critical, QStringLiteral("Amendara"), this);
            mPanLocked = true;
        }
        if (column != Correction || mPanLocked)
            return;
    }
    // A row deducted at the penal rate keeps its reason.
    if (existing.trimmed().toUpper() == QLatin1String("C") || !mEditing)
        return;
    if (mMode == PartyCorrection::Reason
        && !(column == Correction || (column == Certificate && hasCertificateColumn(mMode, mKind))))
        return;

    // Set before placeBox and txtPan_Change are called, since both return at once while mBoxRow is
    // negative.
    mBoxRow = row;
    mBoxColumn = column;
    placeBox();
    ui->txtPan->show();
    ui->txtPan->raise();
    ui->lblHelp->show();
    ui->txtPan->setMaxLength(column == Certificate ? 20 : 10);
    {
        // The line edit signals only when its text really changes. With the signal blocked, the
        // call below applies the rules to the cell's value in the same way whether or not the box
        // held that text before.
        const QSignalBlocker block(ui->txtPan);
        ui->txtPan->setText(mGrid->cell(row, column));
    }
    // The cell's own value passes the entry rules once.
    txtPan_Change();
    ui->txtPan->setFocus();
}

void frmPan::placeBox()
{
    if (mBoxRow < 0)
        return;
    // visualRect answers in viewport coordinates, and the box is a child of the viewport, so the
    // rectangle fits without conversion.
    ui->txtPan->setGeometry(ui->flxDetails->visualRect(mGrid->index(mBoxRow, mBoxColumn)));
}

// Does not open the box: a caller that wants it calls flxDetails_EnterCell afterwards. If the cell
// is already current no signal comes, and the box stays as it was.
void frmPan::setCurrentCell(int row, int column)
{
    mSelectingByCode = true;
    ui->flxDetails->setCurrentIndex(mGrid->index(row, column));
    mSelectingByCode = false;
}

void frmPan::txtPan_Change()
{
    // A text change while the box is put away belongs to no cell and must not be written.
    if (mBoxRow < 0)
        return;
    const QString text = ui->txtPan->text();
    if (isPanMode(mMode)) {
        // PANs are copied as typed, half-finished ones included; the grid is checked as a whole by
        // checkSave.
        mGrid->setCell(mBoxRow, Correction, text);
        return;
    }
    const CellEntry entry = reasonCellEntry(text, mBoxColumn, partyPanValid(), mKind);
    switch (entry.outcome) {
    case CellEntry::Copy:
        mGrid->setCell(mBoxRow, mBoxColumn, entry.cellText);
        break;
    case CellEntry::Refuse:
        msgBox(entry.message, platform::ui::OkOnly, platform::ui::NoIcon, QString(), this);
        ui->txtPan->setText(QString()); // runs the rules again and empties the cell
        break;
    // The cell keeps its earlier value while the box shows something else, which is why
    // txtPan_Validate compares the two.
    case CellEntry::Ignore:
        break;
    }
}

bool frmPan::txtPan_Validate(int row)
{
    // One refusal, one message: a check that comes while the message of another is up (the check that Save
    // queued by taking the focus from the box, run by the message box's own event loop) has had its answer.
    if (mRefusingReason)
        return false;
    // What the box shows over the reason is what the user typed. A letter the cell did not take (a "C" for a
    // party with a valid PAN, say) is refused as well: it would otherwise be dropped without a word.
    const bool boxOver = mBoxRow == row && mBoxColumn == Correction;
    const QString reason = boxOver ? typedReason() : mGrid->cell(row, Correction);
    if (IsValidReason(reason, mKind) && reason == mGrid->cell(row, Correction))
        return true;
    {
        // The flag covers just the time the message is up and falls at the closing brace, even on
        // an exception, so that a later check can speak again.
        const QScopedValueRollback<bool> refusing(mRefusingReason, true);
        msgBox(QStringLiteral("Not a valid reason"), platform::ui::OkOnly, platform::ui::NoIcon, QString(), this);
    }
    mGrid->setCell(row, Correction, QString());
    // The focus stays with the reason: the box, empty, goes back over its cell.
    if (mBoxRow != row || mBoxColumn != Correction) {
        // The user may have moved on before the queued check ran, so the current cell is brought
        // back first, and the box is then opened explicitly because a move by code does not do it.
        setCurrentCell(row, Correction);
        flxDetails_EnterCell();
    } else {
        ui->txtPan->setText(QString());
        ui->txtPan->setFocus();
    }
    return false;
}

void frmPan::txtPan_KeyDown_F3()
{
    const int from = mBoxRow, column = mBoxColumn;
    if (from < 0)
        return;
    std::vector<GridRow> &rows = mGrid->rows();
    if (mMode == PartyCorrection::Reason) {
        // An invalid reason is not spread, and it also stops F3 in the certificate column of that
        // row.
        if (!IsValidReason(mGrid->cell(from, Correction), mKind))
            return;
        if (column != Correction && column != Certificate)
            return;
        const QString value = mGrid->cell(from, column);
        for (int row = from + 1; row < int(rows.size()); ++row)
            mGrid->setCell(row, column, value);
        return;
    }
    // A row that has had its valid-to-valid changes keeps its PAN.
    const QString value = mGrid->cell(from, Correction);
    for (int row = from + 1; row < int(rows.size()); ++row) {
        const std::optional<qint64> changes = rows[std::size_t(row)].source.panChanges;
        // Rows with a count of 0 or 1 take the value; a row with 2 or more, or without a count, is
        // passed over.
        if (changes && *changes < 2)
            mGrid->setCell(row, Correction, value);
    }
}

bool frmPan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->flxDetails->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the grid handles the press, so this is still the cell that was
        // current before the click.
        mPressedOn = ui->flxDetails->currentIndex();
    } else if (watched == ui->txtPan && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            txtPan_KeyDown_F3();
            return true;
        }
    } else if (watched == ui->txtPan && event->type() == QEvent::FocusOut) {
        // Leaving a reason: checked once the focus has moved (a message box of its own does not count).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup such as the context menu is not leaving
        // the cell.
        if (mMode == PartyCorrection::Reason && mEditing && mBoxColumn == Correction && mBoxRow >= 0
            && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Row and load count are captured now, because the box may lie over another cell, or
            // the grid may hold other rows, by the time the check runs.
            const int row = mBoxRow, loads = mGridLoads;
            QTimer::singleShot(0, this, [this, row, loads] {
                if (mEditing && loads == mGridLoads && row < mGrid->rowCount())
                    txtPan_Validate(row);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Commands -----------------------------------------------------------------------------------------------

void frmPan::setEditing(bool editing)
{
    mEditing = editing;
    ui->cmdModify->setText(editing ? QStringLiteral("&Save") : QStringLiteral("&Modify"));
    ui->cmdExit->setText(editing ? QStringLiteral("&Cancel") : QStringLiteral("E&xit"));
    // Picking another party would reload the grid over unsaved corrections, so the list is
    // disabled while editing.
    ui->lstDeductee->setEnabled(!editing);
}

void frmPan::cmdModify_Click()
{
    if (!mEditing) {
        setEditing(true);
        return;
    }
    if (mMode == PartyCorrection::Reason && mBoxRow >= 0 && mBoxColumn == Correction) {
        // A row reported in Form 26A keeps its reason: anything typed over it is refused as such, whether or not
        // the cell took it.
        const GridRow &row = mGrid->rows()[std::size_t(mBoxRow)];
        if (row.source.reportedIn26A && typedReason() != row.loadedCorrection) {
            // Copied because flxDetails_LeaveCell sets mBoxRow to -1 before the refusal is built.
            const int refused = mBoxRow;
            ui->lstDeductee->setEnabled(true);
            flxDetails_LeaveCell(); // the refusal is the answer to what was typed: no second one for leaving it
            refuseSave(reported26ARefusal(refused));
            return;
        }
        // The reason in the box is checked before anything else, as leaving the box would.
        if (!txtPan_Validate(mBoxRow))
            return;
    }
    ui->lstDeductee->setEnabled(true);
    try {
        // For employees the store is asked about the row's PAN; deductee rows carry the answer
        // themselves.
        const std::optional<SaveRefusal> refusal = checkSave(mGrid->rows(), mMode, mKind, [this](const GridRow &row) {
            if (mMode == PartyCorrection::EmployeePan)
                return mStore->panReportedIn26A(displayText(row.source.pan));
            return row.source.reportedIn26A;
        });
        mGrid->rowsChanged(); // the new PANs as upper-cased
        if (refusal) {
            refuseSave(*refusal);
            return;
        }
        if (!saveStoresSomething(mGrid->rows(), mMode, mKind)) {
            // Nothing to store: the screen leaves editing without claiming an update.
            setEditing(false);
            flxDetails_LeaveCell();
            return;
        }
        SavePanChanges();
    } catch (...) {
        // Editing stays on after a failed save, so the corrections remain in the grid for another
        // try.
        ShowError();
        return;
    }
    // The save has succeeded by now. The marks get a try block of their own, so that a failure
    // there is shown without keeping the screen in editing or holding back the success message.
    setEditing(false);
    try {
        MarkChangedParties();
    } catch (...) {
        ShowError();
    }
    msgBox(QStringLiteral("Record Successfully Updated"), platform::ui::OkOnly, platform::ui::NoIcon, QString(), this);
    // The grid shows what is stored now.
    if (mHasParty) {
        try {
            loadGrid();
        } catch (...) {
            ShowError();
        }
    }
}

// The row's correction cell only becomes current here; this does not open the edit box. A refusal
// without toCell leaves the current cell alone.
void frmPan::refuseSave(const SaveRefusal &refusal)
{
    msgBox(refusal.text, platform::ui::OkOnly, platform::ui::MsgIcon(refusal.icon), refusal.title, this);
    if (refusal.toCell) {
        setCurrentCell(refusal.row, Correction);
        ui->flxDetails->setFocus();
    }
}

QString frmPan::typedReason() const
{
    return ui->txtPan->text().trimmed().toUpper();
}

// Every row of the grid is handed over in a single call, unchanged ones included with their
// present values. Correction and certificate are put in capitals on the way.
void frmPan::SavePanChanges()
{
    QList<PartyRowUpdate> updates;
    for (const GridRow &row : mGrid->rows()) {
        PartyRowUpdate update;
        update.rowId = row.source.rowId;
        update.docNo = displayText(row.source.key);
        update.correction = row.correction.toUpper();
        update.certificate = row.certificate.toUpper();
        updates << update;
    }
    mStore->savePartyCorrections(mMode, updates);
}

void frmPan::cmdExit_Click()
{
    if (!mEditing) {
        close();
        return;
    }
    // Cancel: what was typed and not saved goes; the grid shows the party as stored.
    setEditing(false);
    flxDetails_LeaveCell();
    if (mHasParty) {
        try {
            loadGrid();
        } catch (...) {
            ShowError();
        }
    }
}

void frmPan::cmdHelp_Click()
{
    platform::shell::openPath(platform::ProgramFolder::file(QStringLiteral("help/RPan.html")));
}

void frmPan::keyPressEvent(QKeyEvent *event)
{
    // Esc presses Exit (Cancel while editing) instead of closing the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->cmdExit->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace amendara
