/*
 * Drives the dialog that lists salary records and shows, adds, modifies, deletes and restores
 * them. A chosen row is read from the statement, turned into a snapshot of box texts and written
 * into the controls; a save goes the other way, from totals through two checks to the edit
 * service. One state, viewing, adding or modifying, decides what is enabled and what the Add and
 * Modify buttons mean. Controls are found by name, so one class serves three layouts. Panels
 * stacked over the details frame keep the texts they opened with, so that their Cancel can put
 * them back.
 */
#include "salaryscreen.h"

#include "salarychain.h"
#include "salaryedit.h"
#include "salarylist.h"

#include "main/fieldregistry.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeView>

namespace amendara {

using platform::ui::DateBox;
using platform::ui::msgBox;
using salary::Layout;
namespace ui = platform::ui;

namespace salary {
namespace {
// The opener lives in a function-local static, built at the first call, so it can be set from any
// start-up code without depending on the order in which globals are constructed.
std::function<void()> &importScreenOpener()
{
    static std::function<void()> opener;
    return opener;
}
} // namespace

// Replaces whatever opener was set before. With an empty function, or before the first call, the
// Import button just closes the salary screen.
void setImportScreenOpener(std::function<void()> opener)
{
    importScreenOpener() = std::move(opener);
}
} // namespace salary

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QLatin1String(name);
    return out;
}

// The boxes of superannuation, landlords and lenders. clearedControls() appends them for the two
// later layouts; zeroedBoxes() names none of them, so after clearing they stay empty instead of
// showing "0".
const QStringList &additionalBoxes()
{
    static const QStringList list = names({ "txtSuperAnnuation",
                                            "mskFrom",
                                            "mskTo",
                                            "txtPrincipalAndIntfrmSuperAnnuation",
                                            "txtAverageRate",
                                            "txtAmtTaxDeducted",
                                            "txtLandLordPAN1",
                                            "txtLandLordPAN2",
                                            "txtLandLordPAN3",
                                            "txtLandLordPAN4",
                                            "txtLandLordName1",
                                            "txtLandLordName2",
                                            "txtLandLordName3",
                                            "txtLandLordName4",
                                            "txtLenderPAN1",
                                            "txtLenderPAN2",
                                            "txtLenderPAN3",
                                            "txtLenderPAN4",
                                            "txtLenderName1",
                                            "txtLenderName2",
                                            "txtLenderName3",
                                            "txtLenderName4" });
    return list;
}

// The amount boxes that show "0" after loading and at the start of adding, in the order they are set (the
// computations that follow a box's change rely on it).
QStringList zeroedBoxes(Layout layout)
{
    static const QStringList older
        = names({ "txtTotSal", "txtEntAllowance", "txtPtax", "txtIncomeChargable", "txtOtherSource", "txtGrossTotIn",
                  "txt80c", "txt80ccf", "txtOtherAmt", "txtGrossTotAmt", "txtTotTaxIncome", "txtIncomeTax",
                  "txtSurcharge", "txtEduCess", "txtRelief", "txtNetIncome", "txtTotTaxDed", "txtShorfall" });
    // Built from the list above it, so the older list has to be initialised first; function
    // statics are initialised in the order in which they stand.
    static const QStringList mid
        = older + names({ "txtReportedAmt", "txtReportedTaxSrc", "txtTaxableAmt", "txtDedSource" });
    static const QStringList newest = names({ "txtTotSal",
                                              "txtEntAllowance",
                                              "txtStdDed",
                                              "txtPtax",
                                              "txtIncomeChargable",
                                              "txtOtherSource",
                                              "txtGrossTotIn",
                                              "txt80c",
                                              "txt80ccg",
                                              "txt80ccc",
                                              "txt80cccd1",
                                              "txt80ccd1b",
                                              "txt80ccd2",
                                              "txt80d",
                                              "txt80e",
                                              "txt80g",
                                              "txt80tta",
                                              "txtOtherAmt",
                                              "txtGrossTotAmt",
                                              "txtTotTaxIncome",
                                              "txtIncomeTax",
                                              "txtSurcharge",
                                              "txtEduCess",
                                              "txtRelief",
                                              "txtNetIncome",
                                              "txtTotTaxDed",
                                              "txtShorfall",
                                              "txtReportedAmt",
                                              "txtReportedTaxSrc",
                                              "txtTaxableAmt",
                                              "txtDedSource",
                                              "txtRebate",
                                              "txtOtherThenHPSource",
                                              "txtGrossSalA",
                                              "txtPerquisitesB",
                                              "txtProfitsInLieuC",
                                              "txtTravel",
                                              "txtGratuity",
                                              "txtPension",
                                              "txtLeaveEncash",
                                              "txtHRA",
                                              "txtOtherSec",
                                              "txtOtherSplAllowance",
                                              "txtOther_Gross",
                                              "txtOther_Qual",
                                              "txt80C_Gross",
                                              "txt80CCC_Gross",
                                              "txt80cccd1_Gross",
                                              "txt80ccd1b_Gross",
                                              "txt80ccd2_Gross",
                                              "txt80e_Gross",
                                              "txt80d_Gross",
                                              "txt80g_Gross",
                                              "txt80g_Qualifying",
                                              "txt80tta_Gross",
                                              "txt80tta_Qualifying" });
    // The switch has no default, so a compiler can warn when a layout is added without a list.
    // From1819 leaves it by the break and takes the newest list below.
    switch (layout) {
    case Layout::Upto1213:
        return older;
    case Layout::From1314:
        return mid;
    case Layout::From1819:
        break;
    }
    return newest;
}

// The controls emptied before a record is shown, at the start of adding, on Cancel and after a delete, in
// their order. Left as they are: the boxes that zeroing fills right after, and the two flag combos.
QStringList clearedControls(Layout layout)
{
    static const QStringList older
        = names({ "txtEmpPan",          "txtPanRef",      "txtRelief",       "txtEmpName",      "cmbCategory",
                  "mskFromDate",        "mskToDate",      "txtTotSal",       "txtEntAllowance", "txtPtax",
                  "txtIncomeChargable", "txtOtherSource", "txtGrossTotIn",   "txt80c",          "txt80ccf",
                  "txtOtherAmt",        "txtGrossTotAmt", "txtTotTaxIncome", "txtIncomeTax",    "txtSurcharge",
                  "txtEduCess",         "txtRelief",      "txtNetIncome",    "txtTotTaxDed",    "txtShorfall" });
    // The middle layout clears the same controls as the oldest and then the additional boxes. A
    // control may stand in a list more than once, so whatever is done per name must bear
    // repeating.
    static const QStringList mid = older + additionalBoxes();
    static const QStringList newest
        = names({ "txtEmpPan",   "txtPanRef",          "txtRelief",       "txtEmpName",      "cmbCategory",
                  "mskFromDate", "mskToDate",          "txtTotSal",       "txtEntAllowance", "txtPtax",
                  "txtStdDed",   "txtIncomeChargable", "txtOtherSource",  "txtGrossTotIn",   "txt80c",
                  "txtOtherAmt", "txtGrossTotAmt",     "txtTotTaxIncome", "txtIncomeTax",    "txtSurcharge",
                  "txtEduCess",  "txtRelief",          "txtNetIncome",    "txtTotTaxDed",    "txtShorfall" })
        + additionalBoxes()
        + names({ "txtGrossSalA",
                  "txtPerquisitesB",
                  "txtProfitsInLieuC",
                  "txt80ccg",
                  "txtOtherAmt",
                  "txt80c",
                  "txt80ccc",
                  "txt80cccd1",
                  "txt80ccd1b",
                  "txt80ccd2",
                  "txt80d",
                  "txt80e",
                  "txt80g",
                  "txt80tta",
                  "txtTravel",
                  "txtGratuity",
                  "txtPension",
                  "txtLeaveEncash",
                  "txtHRA",
                  "txtOtherSec",
                  "txtOtherSplAllowance",
                  "txtOther_Gross",
                  "txtOther_Qual",
                  "txt80C_Gross",
                  "txt80CCC_Gross",
                  "txt80cccd1_Gross",
                  "txt80ccd1b_Gross",
                  "txt80ccd2_Gross",
                  "txt80e_Gross",
                  "txt80d_Gross",
                  "txt80g_Gross",
                  "txt80g_Qualifying",
                  "txt80tta_Gross",
                  "txt80tta_Qualifying" });
    switch (layout) {
    case Layout::Upto1213:
        return older;
    case Layout::From1314:
        return mid;
    case Layout::From1819:
        break;
    }
    return newest;
}

// The two captions of cmdDeleteEntry once a record's mark is known. They are display only: the
// click handler goes by m_undoDelete, so setMarkStates() has to change caption and flag together.
const QString kDeleteEntry = QStringLiteral("&Delete");
const QString kUndoDelete = QStringLiteral("&Undo Delete");

} // namespace

// Sets no more than the object name. The controls are looked up in initialise(), which therefore
// has to run after the child widgets exist and before the screen is first shown.
SalaryScreen::SalaryScreen(Layout layout, QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
{
    setObjectName(salary::formName(layout));
}

// Maps the name through controlName() for this layout and searches the children at every depth. A
// control the layout lacks gives null, which callers looping over name lists must allow for.
QWidget *SalaryScreen::control(const QString &name) const
{
    return findChild<QWidget *>(salary::controlName(m_layout, name));
}

// Gives null both for a missing control and for one that is not a line edit, because qobject_cast
// passes a null pointer through.
QLineEdit *SalaryScreen::box(const char *name) const
{
    return qobject_cast<QLineEdit *>(control(QLatin1String(name)));
}

QComboBox *SalaryScreen::combo(const char *name) const
{
    return qobject_cast<QComboBox *>(control(QLatin1String(name)));
}

// Looks the button up by the name as given; unlike control(), it does not go through
// controlName().
QPushButton *SalaryScreen::button(const char *name) const
{
    return findChild<QPushButton *>(QLatin1String(name));
}

// One-time set-up, in an order that matters: window flags, control pointers, list model,
// connections, and last the computation chain. The pointers found here are used unchecked
// throughout the class, so a form must provide them all.
void SalaryScreen::initialise()
{
    if (m_layout == Layout::Upto1213) {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint);
    }
    // Captions of fixed width wrap; each keeps the height its wrapped text needs (and a little to spare), so
    // no line is cut.
    for (QLabel *caption : findChildren<QLabel *>()) {
        // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum width, so only captions of
        // limited width are measured. A text that needs 30 pixels when wrapped gets a minimum
        // height of 32.
        if (caption->wordWrap() && caption->maximumWidth() < QWIDGETSIZE_MAX)
            caption->setMinimumHeight(caption->heightForWidth(caption->maximumWidth()) + 2);
    }
    lstSalary = findChild<QTreeView *>(QStringLiteral("lstSalary"));
    stkDetails = findChild<QStackedWidget *>(QStringLiteral("stkDetails"));
    FraSalary = findChild<QGroupBox *>(QStringLiteral("FraSalary"));
    FraPerEmp = findChild<QGroupBox *>(QStringLiteral("FraPerEmp"));
    cmbCategory = combo("cmbCategory");
    cmdAdd = button("cmdAdd");
    cmdModify = button("cmdModify");
    cmdDelete = button("cmdDelete");
    cmdDeleteEntry = button("cmdDeleteEntry");
    cmdImportSalary = button("cmdImportSalary");
    cmdExit = button("cmdExit");
    fields::limitTextBoxes(this, fields::Table::Salary, StatementKind::fromSettings());

    m_model = new salary::SalaryListModel(this);
    // setModel() gives the view a new selection model, so the connection to selectionChanged below
    // has to come after it.
    lstSalary->setModel(m_model);
    lstSalary->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSalary->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSalary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without sorting, and with no proxy model in between, a row number of the view is also an
    // index into the model's rows; selectedRecord() relies on that.
    lstSalary->setSortingEnabled(false);
    lstSalary->header()->setSectionsMovable(false);
    lstSalary->setColumnWidth(1, 110);
    lstSalary->setColumnWidth(2, 200);

    // The row the user chooses, by a click or by the keys, is shown at once; a click on the row shown reads it
    // again. A press that chose a row has shown it already when its click follows.
    lstSalary->viewport()->installEventFilter(this);
    // A press on another row arrives as: the event filter sets m_pressing, this handler shows the
    // record and sets m_shownByPress, then clicked finds the flag and does nothing. A click on the
    // row already selected changes no selection, so clicked does the reading. With the keys
    // m_pressing is false and the record is shown here alone. m_choosingByCode silences the
    // handler while the program itself moves the selection.
    connect(lstSalary->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_choosingByCode)
            return;
        m_shownByPress = m_pressing;
        lstSalary_Click();
    });
    connect(lstSalary, &QAbstractItemView::clicked, this, [this] {
        // The exchange also resets the flag, so that one press suppresses one click and the next
        // click on the same row reads the record again.
        if (!std::exchange(m_shownByPress, false))
            lstSalary_Click();
    });
    connect(lstSalary, &QAbstractItemView::activated, this, &SalaryScreen::lstSalary_Click);
    // Fires for text set by the program as well as by the user, so showing a record also ends the
    // untouched state. resetRegime() has to raise the flag after emptying the box for the same
    // reason. Layouts without the box skip the connection.
    if (QComboBox *regime = combo("cmbNewTaxRegime"))
        connect(regime, &QComboBox::editTextChanged, this, [this] { m_regimeUntouched = false; });
    connect(cmdAdd, &QPushButton::clicked, this, &SalaryScreen::cmdAdd_Click);
    connect(cmdModify, &QPushButton::clicked, this, &SalaryScreen::cmdModify_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &SalaryScreen::cmdDelete_Click);
    connect(cmdDeleteEntry, &QPushButton::clicked, this, &SalaryScreen::cmdDeleteEntry_Click);
    connect(cmdExit, &QPushButton::clicked, this, &SalaryScreen::cmdExit_Click);
    connect(cmdImportSalary, &QPushButton::clicked, this, &SalaryScreen::cmdImportSalary_Click);

    // The sub-panels lie over the details frame; their buttons bring them up and close them.
    const struct
    {
        const char *button;
        void (SalaryScreen::*slot)();
    } panelButtons[] = {
        { "cmdTaxDetails", &SalaryScreen::cmdTaxDetails_Click },
        { "cmdTaxDet", &SalaryScreen::cmdTaxDet_Click },
        { "cmdTaxDetCancel", &SalaryScreen::cmdTaxDetCancel_Click },
        { "cmdExamptionDetails", &SalaryScreen::cmdExamptionDetails_Click },
        { "cmdExemption", &SalaryScreen::cmdExemption_Click },
        { "cmdExemptionCancel", &SalaryScreen::cmdExemptionCancel_Click },
        { "cmdVIADetails", &SalaryScreen::cmdVIADetails_Click },
        { "cmdChapterVIAOk", &SalaryScreen::cmdChapterVIAOk_Click },
        { "cmdChapterVIACancel", &SalaryScreen::cmdChapterVIACancel_Click },
        { "cmdAdditionalDetails", &SalaryScreen::cmdAdditionalDetails_Click },
        { "cmdOK", &SalaryScreen::cmdOK_Click },
        { "cmdCancel", &SalaryScreen::cmdCancel_Click },
    };
    // Buttons the layout does not have are passed over, so one table serves all three forms.
    for (const auto &b : panelButtons) {
        if (QPushButton *pushButton = button(b.button))
            connect(pushButton, &QPushButton::clicked, this, b.slot);
    }
    // The pages in the order they were raised, the front one last. closePanel() returns to
    // whichever page is then last.
    m_pages = { FraSalary };
    // The chain gets a function instead of a fixed statement kind, because the same screen object
    // can be shown again after another statement has been opened.
    m_chain = new salary::SalaryChain(this, m_layout, [] { return salary::statementContext().kind(); });
}

// --- Loading ---------------------------------------------------------------------------------------------

void SalaryScreen::showEvent(QShowEvent *event)
{
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading then would throw away an edit in progress, so only a show made by the
    // program loads the form. Errors are caught here because exceptions must not travel through
    // Qt's event delivery.
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        try {
            Form_Load();
        } catch (...) {
            ShowError();
        }
    }
}

// Sees the mouse events of the list before the list does, so m_pressing is already set when the
// press changes the selection. It only takes note: the events are passed on and the list handles
// them as usual.
bool SalaryScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstSalary->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressing = true;
            m_shownByPress = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressing = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs at every showing, not just the first, so it must undo anything an earlier showing left
// behind. The selection is cleared before the list is filled; otherwise procFillList() would look
// for the old record number again, possibly in another statement.
void SalaryScreen::Form_Load()
{
    CenterForm(this);
    const salary::Context context = salary::statementContext();

    // Every loading starts a fresh screen: viewing, no record shown, the panels closed.
    m_state = State::Viewing;
    mModifyMode = false;
    m_undoDelete = false;
    closePanels();
    setState(State::Viewing);
    // The row chosen when the screen was last shown is not chosen again: the details frame starts with no
    // record, and a highlighted row would claim to be the one shown.
    clearListSelection();
    procFillList();
    cmdDeleteEntry->setText(QStringLiteral("&Delete Entry "));
    // procFillList() has just disabled the row commands, as no row is selected. This button is
    // enabled again, but a click without a selection returns before doing anything.
    cmdDeleteEntry->setEnabled(true);
    {
        // Keeps the combo from announcing the index changes that emptying and refilling it causes.
        const QSignalBlocker block(cmbCategory);
        cmbCategory->clear();
        cmbCategory->addItems({ QStringLiteral("W"), QStringLiteral("S"), QStringLiteral("G") });
        // The fourth category is offered by the newest layout in any year and by the other two
        // from year 2011 on.
        if (m_layout == Layout::From1819 || context.kind().year >= 2011)
            cmbCategory->addItem(QStringLiteral("O"));
        // Qt selects the first item when items are added to an empty combo, so without this line a
        // new record would start as "W".
        cmbCategory->setCurrentIndex(-1);
    }
    // Clearing comes before zeroing because the two lists overlap: in the other order the amounts
    // would end up empty instead of "0".
    procClearFields();
    procZeroFields();
    // The flags start unset rather than with a value carried from an earlier record.
    if (QComboBox *higherRate = combo("cmbYNHigerRate"))
        higherRate->setCurrentIndex(-1);
    resetRegime();

    // The button depends on a file in the program folder and is checked at each loading, so adding
    // or removing the file takes effect the next time the screen is shown.
    cmdImportSalary->setVisible(QFile::exists(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"))));

    // An amount the statement has no column for is not offered: the screen would count what the save cannot
    // keep and the correction file cannot carry. Left at the "0" every Add and every record shown put there,
    // it counts nothing.
    const QStringList outside = salary::amountsOutside(m_layout, context);
    // Boxes hidden at the last loading are brought back first and this statement's are hidden
    // afterwards. A box in both lists thus ends hidden, and one that only the earlier statement
    // lacked is visible again.
    for (const QString &name : std::as_const(m_leftOut))
        offerBox(name, true);
    for (const QString &name : outside)
        offerBox(name, false);
    m_leftOut = outside;

    if (m_layout == Layout::From1819) {
        // The year code joins both years as one number: 201920 hides the regime box, 202021 and
        // later show it.
        const bool regime = context.yearCode() >= 202021;
        control(QStringLiteral("cmbNewTaxRegime"))->setVisible(regime);
        findChild<QLabel *>(QStringLiteral("lblNewTaxRegime"))->setVisible(regime);
    } else {
        // Used without a null check, so the forms of both older layouts must contain this box.
        box("txt80ccf")->setEnabled(context.kind().year >= 2010);
        // The deduction is reported as 80CCG where its higher ceiling holds.
        findChild<QLabel *>(QStringLiteral("Label25"))
            ->setText(salary::name80CCF(context.kind()) + QStringLiteral("  (337)"));
        // A comparison of texts, which follows the order of the years because the codes are digits
        // of equal length: "201011" disables the import, "201112" leaves it enabled.
        if (m_layout == Layout::Upto1213)
            cmdImportSalary->setEnabled(!(context.finYearCode < QLatin1String("201112")));
    }
}

// A box and its caption shown or hidden.
void SalaryScreen::offerBox(const QString &name, bool offered)
{
    // The caption is found through the buddy set in the form. A label without a buddy is not
    // touched, so a new box needs one if its caption is to disappear with it.
    QWidget *target = control(name);
    if (!target)
        return;
    target->setVisible(offered);
    for (QLabel *caption : findChildren<QLabel *>()) {
        if (caption->buddy() == target)
            caption->setVisible(offered);
    }
}

void SalaryScreen::procFillList()
{
    // Drops the record behind the boxes but not their texts. Until a row is chosen again, there is
    // no current row for the Additional Details panel to load from.
    m_currentRow.reset();
    const QScopedValueRollback<bool> byCode(m_choosingByCode, true);
    // Taken before setRows(), whose model reset empties the selection. The record number is kept
    // instead of the row, as a refill can move a record to another row.
    const std::optional<qint64> selected = selectedRecord();
    m_model->setRows(gDb.isOpen() ? salary::listRows(gDb) : QList<salary::ListRow>());
    // The commands follow the row that stays selected, with the mark it has now.
    if (selected && m_model->rowOf(*selected) >= 0) {
        selectRecord(*selected);
        // Read again from the statement because the caller may just have changed the mark. After a
        // delete entry, for example, the same row stays selected and its button turns into the
        // undo.
        const std::optional<CorrectionRecord> shown = store().salary(*selected);
        setMarkStates(shown ? std::optional(shown->mode) : std::nullopt);
    } else {
        lstSalary->setCurrentIndex(QModelIndex());
        setMarkStates(std::nullopt);
    }
}

// Makes a new store at each call, so it follows the statement kind of the moment.
StatementStore SalaryScreen::store()
{
    return StatementStore(gDb, salary::statementContext().kind());
}

// The model row is used directly as an index into rows(). Empty when nothing is selected, which
// the command handlers treat as nothing to do.
std::optional<qint64> SalaryScreen::selectedRecord() const
{
    const QModelIndexList selected = lstSalary->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    return m_model->rows().at(selected.first().row()).salRecNo;
}

// Selects without showing: the handler of selectionChanged stays silent, so the boxes keep their
// contents. A record that is not listed leaves the selection as it was.
void SalaryScreen::selectRecord(qint64 salRecNo)
{
    const QScopedValueRollback<bool> byCode(m_choosingByCode, true);
    const int row = m_model->rowOf(salRecNo);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, 0);
    lstSalary->setCurrentIndex(index);
    // selectedRows() counts a row only when all its columns are selected, hence the Rows flag.
    // Setting the current index as well gives the arrow keys their starting point.
    lstSalary->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstSalary->scrollTo(index);
}

void SalaryScreen::clearListSelection()
{
    const QScopedValueRollback<bool> byCode(m_choosingByCode, true);
    m_currentRow.reset();
    // Clears the current index together with the selection. Unlike a model reset it emits
    // selectionChanged, which is why the guard above is needed.
    lstSalary->selectionModel()->clear();
}

// An empty text gives -1, no choice; a listed one its position, so "G" gives 2; any other text
// gives 0, the first item. The comparison is exact, letter case included.
int SalaryScreen::procCategoryIndex(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < cmbCategory->count(); ++i) {
        if (cmbCategory->itemText(i) == text)
            return i;
    }
    return 0;
}

void SalaryScreen::procZeroFields()
{
    // Each setText() can start computations in other boxes, so the order of the list is part of
    // the result. Names without a line edit in this layout are skipped.
    for (const QString &name : zeroedBoxes(m_layout)) {
        if (auto *edit = qobject_cast<QLineEdit *>(control(name)))
            edit->setText(QStringLiteral("0"));
    }
}

void SalaryScreen::procClearFields()
{
    // Done before the first box changes, because the computations set off by the emptying should
    // not meet edits that belong to the previous record.
    m_chain->forgetEdits();
    for (const QString &name : clearedControls(m_layout)) {
        QWidget *widget = control(name);
        // The date box is tested before the plain line edit, so that its own clear() is used even
        // where both casts would succeed. showBox() and snapshot() keep the same order.
        if (auto *date = qobject_cast<DateBox *>(widget))
            date->clear();
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(QString());
        else if (auto *list = qobject_cast<QComboBox *>(widget))
            list->setCurrentIndex(-1);
    }
}

// --- States ----------------------------------------------------------------------------------------------

void SalaryScreen::setState(State state)
{
    // Modify is enabled here only as Cancel, that is while editing. Back in viewing it ends
    // disabled, so setMarkStates() has to run afterwards for an added record to be modifiable
    // again.
    m_state = state;
    const bool editing = state != State::Viewing;
    mModifyMode = state == State::Modifying;
    // The list is locked during an edit, which keeps the selected row from drifting away from the
    // record being edited.
    lstSalary->setEnabled(!editing);
    FraSalary->setEnabled(editing);
    FraPerEmp->setEnabled(editing);
    cmdAdd->setText(editing ? QStringLiteral("&Save") : QStringLiteral("&Add"));
    cmdModify->setText(editing ? QStringLiteral("&Cancel") : QStringLiteral("&Modify"));
    cmdModify->setEnabled(editing);
}

// Sets the row commands from the mark of the selected record. A submitted record can be marked
// deleted, a deleted one restored, an added one modified or removed outright; any other mark
// allows none of these. Without a mark the commands are disabled, while caption and undo flag keep
// their last values.
void SalaryScreen::setMarkStates(std::optional<CorrectionMode> mode)
{
    if (!mode) {
        cmdModify->setEnabled(false);
        cmdDelete->setEnabled(false);
        cmdDeleteEntry->setEnabled(false);
        return;
    }
    const salary::Mark mark = salary::markOf(*mode);
    if (mark == salary::Mark::Deleted) {
        cmdDeleteEntry->setEnabled(true);
        cmdDeleteEntry->setText(kUndoDelete);
        // This flag makes the next click on the button restore instead of delete.
        m_undoDelete = true;
    } else if (mark == salary::Mark::Submitted) {
        cmdDeleteEntry->setEnabled(true);
        cmdDeleteEntry->setText(kDeleteEntry);
        m_undoDelete = false;
    } else {
        cmdDeleteEntry->setEnabled(false);
    }
    cmdModify->setEnabled(mark == salary::Mark::Added);
    cmdDelete->setEnabled(mark == salary::Mark::Added);
}

// --- Showing a record ------------------------------------------------------------------------------------

void SalaryScreen::lstSalary_Click()
{
    // Selections made while a record is being added or modified are ignored, as showing another
    // one would overwrite the input.
    if (m_state != State::Viewing)
        return;
    try {
        // Emptied before the record is read, so a record that is no longer in the statement leaves
        // empty boxes and not those of the one before.
        procClearFields();
        const std::optional<qint64> record = selectedRecord();
        if (!record)
            return;
        m_currentRow = store().salary(*record);
        if (!m_currentRow)
            return;
        showBoxes(salary::snapshotFromRecord(*m_currentRow, m_layout, salary::statementContext()));
        if (m_layout == Layout::From1819)
            procLoadExemptions();
        // Comes after the last write to the boxes, including the exemption total, so that Cancel
        // in an open panel returns to this record's values.
        refreshPanelSnapshots();
        setMarkStates(m_currentRow->mode);
    } catch (...) {
        ShowError();
    }
}

// The boxes are filled in the order of the field table: each assignment runs the computations that follow
// the box, so a derived amount shows its stored value only when it is written after the amounts it is
// formed from.
void SalaryScreen::showBoxes(const salary::Snapshot &boxes)
{
    // Remembers which controls are filled. A control that several entries of the field table name
    // is written once, at its first place, and the loop at the end adds boxes the table does not
    // name.
    QSet<QString> shown;
    for (const salary::Field &f : salary::fieldsOf(m_layout, salary::statementContext())) {
        const auto it = boxes.constFind(f.control);
        if (it == boxes.cend() || shown.contains(f.control))
            continue;
        showBox(f.control, *it);
        shown.insert(f.control);
    }
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        if (!shown.contains(it.key()))
            showBox(it.key(), it.value());
    }
}

// Writes one text in the way its control needs. The category goes through procCategoryIndex(); an
// editable combo takes the text itself; any other combo looks it up and shows nothing when it is
// not listed, as findText() then gives -1. An unknown control is ignored.
void SalaryScreen::showBox(const QString &name, const QString &text)
{
    QWidget *widget = control(name);
    if (auto *date = qobject_cast<DateBox *>(widget)) {
        date->setDate(platform::parseDayFirst(text));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
    } else if (auto *list = qobject_cast<QComboBox *>(widget)) {
        if (list == cmbCategory)
            list->setCurrentIndex(procCategoryIndex(text));
        else if (list->isEditable())
            list->setEditText(text);
        else
            list->setCurrentIndex(list->findText(text));
    }
}

// The reverse of showBoxes(): reads the screen into texts by control name, the form in which the
// checks and the save take them. A name listed twice is just read twice, and a control the layout
// lacks leaves no entry.
salary::Snapshot SalaryScreen::snapshot() const
{
    salary::Snapshot boxes;
    const salary::Context context = salary::statementContext();
    QStringList wanted = { QStringLiteral("txtEmpPan"), QStringLiteral("cmbNewTaxRegime") };
    for (const salary::Field &f : salary::fieldsOf(m_layout, context))
        wanted << f.control;
    for (const QString &name : wanted) {
        QWidget *widget = control(name);
        if (auto *date = qobject_cast<DateBox *>(widget))
            boxes.insert(name, date->dateText());
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            boxes.insert(name, edit->text());
        else if (auto *list = qobject_cast<QComboBox *>(widget))
            boxes.insert(name, list->isEditable() || list->currentIndex() >= 0 ? list->currentText() : QString());
    }
    // An untouched regime box looks empty but has to report its own text, so the entry is
    // replaced. The test for the entry keeps layouts without the box from gaining one.
    if (m_regimeUntouched && boxes.contains(QStringLiteral("cmbNewTaxRegime")))
        boxes.insert(QStringLiteral("cmbNewTaxRegime"), salary::kRegimeUntouched);
    return boxes;
}

// --- Adding and modifying --------------------------------------------------------------------------------

void SalaryScreen::cmdAdd_Click()
{
    // One button with two meanings: in viewing it starts a new record, otherwise it saves the
    // record being added or modified.
    try {
        if (m_state == State::Viewing) {
            // Asked before the state changes, so a refusal leaves the record on display untouched.
            if (!salary::addingOpen(m_layout, salary::statementContext().kind())) {
                msgBox(salary::kAddingClosed, ui::OkOnly, ui::Critical, QStringLiteral("Amendara"), this);
                return;
            }
            setState(State::Adding);
            cmdDeleteEntry->setEnabled(false);
            procClearFields();
            procZeroFields();
            // A new record starts without the flags of the record shown before.
            if (QComboBox *higherRate = combo("cmbYNHigerRate"))
                higherRate->setCurrentIndex(-1);
            resetRegime();
            // A panel may still be open from viewing; its Cancel must now return to the blank
            // record.
            refreshPanelSnapshots();
            ui::setFocusLater(control(QStringLiteral("txtEmpPan")));
            return;
        }
        // Save: a refused or failed save keeps the screen editing with the input in place. What is stored is
        // what the boxes add up to, whatever a panel or an earlier display left in the totals.
        if (!procRecomputeTotals() || !procValidate() || !procCheckNegative() || !procSaveSalary())
            return;
        // procSaveSalary() has already selected the saved record. The state has to change before
        // procFillList(), which enables the commands by that record's mark; afterwards setState()
        // would disable Modify again.
        setState(State::Viewing);
        cmdDeleteEntry->setEnabled(true);
        procFillList();
        refreshPanelSnapshots();
    } catch (...) {
        ShowError();
    }
}

void SalaryScreen::cmdModify_Click()
{
    try {
        if (m_state == State::Viewing) {
            const std::optional<qint64> record = selectedRecord();
            if (!record)
                return;
            // The number is fixed at the start, and the save goes to this record. The boxes are
            // not refilled, because the chosen row is already shown in them.
            m_editRecord = *record;
            setState(State::Modifying);
            ui::setFocusLater(control(QStringLiteral("txtEmpPan")));
            return;
        }
        // Cancel: nothing is written and the fields are emptied, so no row stays chosen as if it were shown.
        setState(State::Viewing);
        cmdDeleteEntry->setEnabled(true);
        clearListSelection();
        procClearFields();
        refreshPanelSnapshots();
    } catch (...) {
        ShowError();
    }
}

// True only when the check has run and passed. An exception is reported and counts as a failure,
// so nothing unchecked reaches the save.
bool SalaryScreen::procValidate()
{
    try {
        const salary::Finding finding = salary::checkRecord(snapshot(), m_layout, salary::statementContext());
        if (finding.passed())
            return true;
        showFinding(finding);
    } catch (...) {
        ShowError();
    }
    return false;
}

// The second check, made only after procValidate() has passed; it fails in the same way, with a
// message and the focus on the box concerned.
bool SalaryScreen::procCheckNegative()
{
    try {
        const salary::Finding finding = salary::checkNegative(snapshot(), m_layout);
        if (finding.passed())
            return true;
        showFinding(finding);
    } catch (...) {
        ShowError();
    }
    return false;
}

// Message first, then the panel, then the focus: a box on a page that is not in front cannot take
// the focus, so its page has to be raised before.
void SalaryScreen::showFinding(const salary::Finding &finding)
{
    msgBox(finding.message, ui::OkOnly, finding.icon, QString(), this);
    if (finding.open)
        openPanel(*finding.open);
    if (!finding.focus.isEmpty()) {
        if (QWidget *target = control(finding.focus)) {
            // A box of the details frame comes to the front of any panel left open over it.
            if (FraSalary->isAncestorOf(target))
                raisePage(FraSalary);
            // Deferred, so that the focus moves after the events of the closing message have been
            // handled and is not taken back by them.
            ui::setFocusLater(target);
        }
    }
}

bool SalaryScreen::procRecomputeTotals()
{
    // An empty result means that the totals were written. Otherwise it names the box whose amount
    // could not be used, and the save stops with the focus there.
    const std::optional<QString> failed = m_chain->recomputeTotals();
    if (!failed)
        return true;
    showFinding({ QStringLiteral("Invalid Amount"), ui::Exclamation, *failed, salary::Panel::Details });
    return false;
}

// Returns true only after the record is stored. On false the caller stays in its editing state
// with the boxes unchanged, so the user can correct the input and save again.
bool SalaryScreen::procSaveSalary()
{
    try {
        const CorrectionRecord record = salary::correctionFromBoxes(snapshot(), m_layout, salary::statementContext());
        StatementStore statements = store();
        salary::SalaryEdit edit(statements, m_layout);
        // A modified record keeps its number; for an added one, add() replaces this with the
        // number it gave.
        qint64 saved = m_editRecord;
        if (mModifyMode) {
            if (edit.modify(m_editRecord, record) != salary::Outcome::Done) {
                msgBox(QStringLiteral("This record is no longer an added record; it was not saved."), ui::OkOnly,
                       ui::Exclamation, QString(), this);
                return false;
            }
        } else {
            // The record count is passed as the floor for the new record number.
            saved = edit.add(record, gSalaryRecCount);
        }
        msgBox(QStringLiteral("Record is Saved Successfully !"), ui::OkOnly, ui::Information, QString(), this);
        // The saved record becomes the selected one, so the list shows where it went.
        m_model->setRows(salary::listRows(gDb));
        // Makes the saved record the selection that procFillList() finds and keeps when the caller
        // refills the list.
        selectRecord(saved);
        return true;
    } catch (const EditRefused &refused) {
        // A refusal carries a text meant for the user; other exceptions go to ShowError(). Both
        // end in false.
        msgBox(refused.text(), ui::OkOnly, ui::Critical, QStringLiteral("Amendara"), this);
    } catch (...) {
        ShowError();
    }
    return false;
}

// --- Deleting and restoring ------------------------------------------------------------------------------

void SalaryScreen::cmdDelete_Click()
{
    try {
        // The question comes before the selection is looked at; any answer but Yes changes
        // nothing.
        if (msgBox(QStringLiteral("Do you want to Delete This record"), ui::YesNo, ui::Question, QString(), this)
            != ui::Yes)
            return;
        const std::optional<qint64> record = selectedRecord();
        if (!record)
            return;
        StatementStore statements = store();
        const salary::Outcome outcome = salary::SalaryEdit(statements, m_layout).remove(*record);
        // Refilled whatever the outcome, so the list shows what the statement now holds. The boxes
        // are emptied only when the record is really gone.
        procFillList();
        if (outcome == salary::Outcome::Done) {
            procClearFields();
            refreshPanelSnapshots();
        }
    } catch (...) {
        ShowError();
    }
}

// Sets or takes back the deletion mark and keeps the row, unlike cmdDelete_Click(), which removes
// the record.
void SalaryScreen::cmdDeleteEntry_Click()
{
    try {
        const std::optional<qint64> record = selectedRecord();
        if (!record)
            return;
        StatementStore statements = store();
        salary::SalaryEdit edit(statements, m_layout);
        if (m_undoDelete) {
            edit.undoDelete(*record);
        } else if (edit.deleteEntry(*record) == salary::Outcome::Refused) {
            msgBox(QStringLiteral("Salary details cannot be deleted."), ui::OkOnly, ui::Exclamation, QString(), this);
        }
        // The row stays selected and its mark is read again, which switches the button: after a
        // submitted record is marked deleted, it offers "&Undo Delete".
        procFillList();
    } catch (...) {
        ShowError();
    }
}

// --- Leaving ---------------------------------------------------------------------------------------------

void SalaryScreen::cmdExit_Click()
{
    // Closes without asking, even during an edit. Nothing typed is written, and the next showing
    // starts again from Form_Load().
    close();
}

void SalaryScreen::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the screen in view mode; while adding or modifying, what was typed is left only by Cancel or
    // Exit, reached on purpose.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_state != State::Viewing) {
        // Accepting the key and returning keeps it from QDialog, which would close the dialog on
        // Esc, and from the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SalaryScreen::cmdImportSalary_Click()
{
    close();
    // Set before the opener runs, so the name of this form is in place when the import screen
    // comes up.
    gSalaryFormName = salary::formName(m_layout);
    if (const std::function<void()> &opener = salary::importScreenOpener())
        opener();
}

// --- Panels ----------------------------------------------------------------------------------------------

QWidget *SalaryScreen::panelWidget(salary::Panel panel) const
{
    // Gives null for a panel that this layout's form does not contain; openPanel() and
    // closePanel() then do nothing.
    switch (panel) {
    case salary::Panel::Details:
        return FraSalary;
    case salary::Panel::TaxDetails:
        return findChild<QWidget *>(QStringLiteral("fraTaxDetails"));
    case salary::Panel::Exemptions:
        return findChild<QWidget *>(QStringLiteral("fraExamptions"));
    case salary::Panel::ChapterVIA:
        return findChild<QWidget *>(QStringLiteral("fraChapterVIA"));
    case salary::Panel::Additional:
        return findChild<QWidget *>(QStringLiteral("pgAdditional"));
    }
    return FraSalary;
}

// Removing before appending keeps each page in the list once. With details and tax details open,
// raising Chapter VI-A puts it last, and closing it brings tax details back to the front.
void SalaryScreen::raisePage(QWidget *page)
{
    m_pages.removeAll(page);
    m_pages.append(page);
    stkDetails->setCurrentWidget(page);
}

// Opening sets the panel's Ok by the state of the screen; a refused save opens the panel of its box the same
// way, so the box can take the focus and be corrected.
void SalaryScreen::openPanel(salary::Panel panel)
{
    QWidget *page = panelWidget(panel);
    if (!page)
        return;
    // setState() enables this frame exactly while editing, so it tells whether the panel may be
    // changed or just looked at.
    const bool editing = FraSalary->isEnabled();
    switch (panel) {
    case salary::Panel::Details:
        raisePage(page);
        return;
    case salary::Panel::TaxDetails:
        button("cmdTaxDet")->setEnabled(editing);
        break;
    case salary::Panel::Exemptions:
        button("cmdExemption")->setEnabled(editing);
        // Set at every opening, as the regime may have been changed since the panel was last open.
        setRegimeBoxes();
        break;
    case salary::Panel::ChapterVIA:
        button("cmdChapterVIAOk")->setEnabled(editing);
        break;
    case salary::Panel::Additional: {
        // While viewing, the panel shows the current row read-only; while editing, what the edit left in it.
        if (!editing)
            procLoadAdditionalDetails();
        findChild<QWidget *>(QStringLiteral("fraAdditionalDetails"))->setEnabled(editing);
        button("cmdOK")->setEnabled(editing);
        // Stays enabled while viewing too, when Ok is disabled; otherwise the panel could not be
        // closed by its own buttons.
        button("cmdCancel")->setEnabled(true);
        // Landlord and lender details can be entered from start year 2016 on; before that both
        // groups stay visible but disabled.
        const bool parties = salary::statementContext().startYear() >= 2016;
        findChild<QWidget *>(QStringLiteral("fraLandlordDetails"))->setEnabled(parties);
        findChild<QWidget *>(QStringLiteral("fraLenderDetails"))->setEnabled(parties);
        break;
    }
    }
    // Taken only when none is held. If a panel that is already open is opened again, perhaps by a
    // refused save, Cancel still returns to the texts of the first opening. It follows the loading
    // above, so Additional Details keeps the values just loaded.
    if (!m_panelTexts.contains(page)) {
        QHash<QLineEdit *, QString> texts;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>())
            texts.insert(edit, edit->text());
        m_panelTexts.insert(page, texts);
    }
    raisePage(page);
}

void SalaryScreen::closePanel(salary::Panel panel, bool restore)
{
    QWidget *page = panelWidget(panel);
    if (!page || page == FraSalary)
        return;
    // take() also removes the held texts, so the next opening starts from new ones. Without
    // restoring they are simply dropped, which is what Ok needs.
    const QHash<QLineEdit *, QString> texts = m_panelTexts.take(page);
    if (restore) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            it.key()->setText(it.value());
            // After setText(), so the box put back no longer counts as edited by the user.
            m_chain->forgetEdit(it.key()->objectName());
        }
    }
    m_pages.removeAll(page);
    stkDetails->setCurrentWidget(m_pages.isEmpty() ? FraSalary : m_pages.last());
}

// Drops the held texts without writing them back. Form_Load() calls it just before it fills the
// boxes anew.
void SalaryScreen::closePanels()
{
    m_panelTexts.clear();
    m_pages = { FraSalary };
    stkDetails->setCurrentWidget(FraSalary);
}

// The screen wrote new values into the boxes (a record shown, an edit started or ended): Cancel of a panel
// left open puts back these, not the ones of the record before.
void SalaryScreen::refreshPanelSnapshots()
{
    // Replaces the held texts in place and keeps the set of boxes. With no panel open there is
    // nothing held and nothing happens.
    for (auto it = m_panelTexts.begin(); it != m_panelTexts.end(); ++it) {
        for (auto text = it->begin(); text != it->end(); ++text)
            text.value() = text.key()->text();
    }
}

void SalaryScreen::cmdTaxDetails_Click()
{
    openPanel(salary::Panel::TaxDetails);
}

void SalaryScreen::cmdTaxDet_Click()
{
    // The total is written before the panel closes, so the details frame comes back with the sum
    // of what was entered.
    m_chain->writeTotal(QStringLiteral("txtTaxableAmt"));
    closePanel(salary::Panel::TaxDetails, false);
    button("cmdTaxDetails")->setFocus(Qt::OtherFocusReason);
}

void SalaryScreen::cmdTaxDetCancel_Click()
{
    // Puts back the texts of the opening. No total is written here, in contrast to Ok.
    closePanel(salary::Panel::TaxDetails, true);
    button("cmdTaxDetails")->setFocus(Qt::OtherFocusReason);
}

void SalaryScreen::cmdExamptionDetails_Click()
{
    openPanel(salary::Panel::Exemptions);
}

void SalaryScreen::cmdExemption_Click()
{
    // As with tax details, Ok carries the panel's sum into the exemption total before the details
    // frame returns.
    m_chain->writeTotal(QStringLiteral("txtTotExamptions"));
    closePanel(salary::Panel::Exemptions, false);
    button("cmdExamptionDetails")->setFocus(Qt::OtherFocusReason);
}

void SalaryScreen::cmdExemptionCancel_Click()
{
    closePanel(salary::Panel::Exemptions, true);
    button("cmdExamptionDetails")->setFocus(Qt::OtherFocusReason);
}

void SalaryScreen::cmdVIADetails_Click()
{
    openPanel(salary::Panel::ChapterVIA);
}

void SalaryScreen::cmdChapterVIAOk_Click()
{
    // Writes the deduction total from the amounts of the panel. Unlike the two panels above, this
    // one does not set the focus afterwards.
    m_chain->writeTotal(QStringLiteral("txtGrossTotAmt"));
    closePanel(salary::Panel::ChapterVIA, false);
}

void SalaryScreen::cmdChapterVIACancel_Click()
{
    closePanel(salary::Panel::ChapterVIA, true);
}

void SalaryScreen::cmdAdditionalDetails_Click()
{
    openPanel(salary::Panel::Additional);
}

void SalaryScreen::cmdOK_Click()
{
    // This panel feeds no total, so Ok merely keeps the texts, which a later save reads through
    // snapshot().
    closePanel(salary::Panel::Additional, false);
}

void SalaryScreen::cmdCancel_Click()
{
    closePanel(salary::Panel::Additional, true);
}

// The Additional Details boxes from the current row; nothing when no row is current. A date the row lacks
// leaves its box as it is.
void SalaryScreen::procLoadAdditionalDetails()
{
    if (!m_currentRow)
        return;
    try {
        const salary::Context context = salary::statementContext();
        const salary::Snapshot boxes = salary::snapshotFromRecord(*m_currentRow, m_layout, context);
        for (const salary::Field &f : salary::fieldsOf(m_layout, context)) {
            // The snapshot covers the whole record, but just the boxes of this panel are written;
            // the others keep what they show.
            if (f.panel != salary::Panel::Additional)
                continue;
            const QString text = boxes.value(f.control);
            if (f.store == salary::Store::Date && text.isEmpty())
                continue;
            showBox(f.control, text);
        }
    } catch (...) {
        ShowError();
    }
}

// After a record is shown: the exemption boxes the tax regime leaves out, and the exemption total of the
// amounts shown (which forms the income chargeable again).
void SalaryScreen::procLoadExemptions()
{
    // The regime box has its value by now, as showBoxes() has run before; the boxes are opened or
    // closed first and the total is formed after.
    setRegimeBoxes();
    m_chain->writeTotal(QStringLiteral("txtTotExamptions"));
}

// The regime box starts empty rather than with the regime of a record shown before, and reports the untouched
// box's text until a record or the user sets it: an employee nobody chose a regime for is stored as the
// untouched box always stored him.
void SalaryScreen::resetRegime()
{
    QComboBox *regime = combo("cmbNewTaxRegime");
    if (!regime)
        return;
    // Emptying the box can fire editTextChanged, whose handler lowers the flag, so the flag must
    // be raised after it.
    regime->setEditText(QString());
    m_regimeUntouched = true;
}

// Travel, house rent and other exemptions are not open to an employee taxed under the new regime: the regime
// box showing "Y", or nothing chosen yet. Before 2020-21 there is no regime and all seven are open.
void SalaryScreen::setRegimeBoxes()
{
    bool open = true;
    if (salary::statementContext().yearCode() >= 202021) {
        // Reached from year code 202021 on only, where the form must have the regime box, as the
        // pointer is not checked.
        const QString regime = combo("cmbNewTaxRegime")->currentText();
        // "N" opens the three boxes; an empty text, "Y" or the untouched text closes them.
        open = !(regime.isEmpty() || regime == QLatin1String("Y") || regime == salary::kRegimeUntouched);
    }
    for (const char *name : { "txtTravel", "txtHRA", "txtOtherSec" })
        box(name)->setEnabled(open);
}

} // namespace amendara
