// The PAN and reason screen as a user meets it: the three modes, the party list with its marks and search, a
// party's grid with its colours, editing cells through the box laid over them (F3, the valid-to-valid lock,
// the reason rules), Save, Cancel and Esc. Pictures of the screen go to $AMENDARA_PICTURES when it is set.

#include "deductee/pan/frmPan.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

// Challans 1 (194C) and 2 (195). ANIL: four rows of one valid PAN, the second with its two valid-to-valid
// changes made, the fourth with no counter; BINA without a PAN; ESHA with a corrected PAN; DEV, an added
// deductee's stub row (Null PAN); KIRAN reported in Form 26A; SHAH a row of section 195.
const char *kDeductees = R"(
INSERT INTO Parameter (Year, Tan) VALUES ('2023-2024', 'MUMA12345B');
INSERT INTO Challan (Period, TdsCd) VALUES ('1', '194C'), ('2', '195');
INSERT INTO Tran (Period, DDSrNo, DocNo, Glcd, PartyName, Pan, DocAmt, DocDt, IsPanValid, PanChangedCounter,
                  PartyRef, SplSection, UpdMode, Section) VALUES
    ('1', 1, '11', 1, 'ANIL', 'ABCPA1234A', 1000000, '2023-04-10', 1, 0, NULL, NULL, NULL, '94C'),
    ('1', 2, '12', 1, 'ANIL', 'ABCPA1234A', 2000000, '2023-04-11', 1, 2, NULL, 'L', NULL, '94C'),
    ('1', 3, '13', 1, 'ANIL', 'ABCPA1234A', 3000000, '2023-04-12', 1, 1, NULL, 'C', NULL, '94C'),
    ('1', 4, '14', 1, 'ANIL', 'ABCPA1234A', 4000000, '2023-04-13', 1, NULL, NULL, NULL, NULL, '94C'),
    ('1', 5, '21', 1, 'BINA', 'PANNOTAVBL', 5000000, '2023-04-14', 0, 0, NULL, NULL, NULL, '94C'),
    ('1', 6, '31', 1, 'ESHA', 'ABCPE1234E', 6000000, '2023-04-15', 0, 0, 'ABCPE5555E', NULL, NULL, '94C'),
    ('2', 1, '41', 1, 'KIRAN', 'ABCPK1234K', 7000000, '2023-05-01', 1, 0, NULL, NULL, 'F', '195'),
    ('2', 2, '42', NULL, 'DEV', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL),
    ('2', 3, '51', 1, 'SHAH', 'ABCPS1234S', 8000000, '2023-05-02', 1, 0, NULL, NULL, NULL, '195');
INSERT INTO RTran (Period, DDSrNo, DocNo, Mode, PartyName, SplSection, RSection) VALUES
    ('2', 2, '42', 'A', 'DEV', '', '194C');
INSERT INTO Salary (SalRecNo, Mode, EmpName, EmpPan, EmpFromDate, GrossTotIncome, IsPanValid, PanChangedCounter,
                    NewPAN) VALUES
    (1, NULL, 'HARI', 'ABCPH1234H', '2023-04-01', 50000000, 1, 0, NULL),
    (2, NULL, 'KIRAN', 'ABCPK1234K', '2023-04-01', 40000000, 0, 0, NULL),
    (3, 'A', 'INDU', 'ABCPI1234I', NULL, 1, 0, NULL, NULL);
)";

// Looks a control up by its object name and type anywhere below the form. A name that is missing,
// or that belongs to a widget of another type, ends the whole run through qFatal, so callers use
// the pointer without a null check. The default type suits controls whose visibility is all that
// matters.
template<typename T = QWidget> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

QTableView *list(QWidget *form)
{
    return child<QTableView>(form, "lstDeductee");
}
QTableView *grid(QWidget *form)
{
    return child<QTableView>(form, "flxDetails");
}
// One line edit serves all the editable cells. Its place, its length limit and whether it shows
// depend on the cell clicked last, so a test clicks a cell before it reads or types here.
QLineEdit *box(QWidget *form)
{
    return child<QLineEdit>(form, "txtPan");
}

// The parties as "name|PAN". A Null PAN and an empty one both read as nothing after the bar, as in
// "DEV|", so this text cannot tell them apart.
QStringList listed(QWidget *form)
{
    QStringList out;
    QAbstractItemModel *model = list(form)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString() + u'|' + model->index(row, 1).data().toString();
    return out;
}

// The names of the marked parties. A mark here means bold and blue together. A row that gives no
// font yields a default QFont, which is not bold, and so counts as unmarked.
QStringList marked(QWidget *form)
{
    QStringList out;
    QAbstractItemModel *model = list(form)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::FontRole).value<QFont>().bold() && index.data(Qt::ForegroundRole) == QColor(0, 0, 255))
            out << index.data().toString();
    }
    return out;
}

// The marked rows as "row:name|PAN".
QStringList markedRows(QWidget *form)
{
    // The row number is part of the text because several parties can share a name: with three ANIL
    // rows in the list, the name alone would not show which one carries the mark.
    QStringList out;
    QAbstractItemModel *model = list(form)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::FontRole).value<QFont>().bold())
            out << QString::number(row) + u':' + index.data().toString() + u'|'
                    + model->index(row, 1).data().toString();
    }
    return out;
}

QStringList headers(QTableView *view)
{
    QStringList out;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        out << view->model()->headerData(column, Qt::Horizontal).toString();
    return out;
}

// One row of the grid as shown text, from Sr.No. on. A cell without a value reads as an empty
// string, so expected rows use "" for Null dates, amounts and PANs.
QStringList gridRow(QWidget *form, int row)
{
    QStringList out;
    QAbstractItemModel *model = grid(form)->model();
    for (int column = 0; column < model->columnCount(); ++column)
        out << model->index(row, column).data().toString();
    return out;
}

QStringList gridColumn(QWidget *form, int column)
{
    QStringList out;
    QAbstractItemModel *model = grid(form)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toString();
    return out;
}

// A real mouse click on a cell, so the screen reacts through its own signals and focus changes. A
// failed QVERIFY here leaves this helper alone: the failure is recorded, but the calling test runs
// on.
void click(QTableView *view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    QVERIFY(index.isValid());
    // The cell has to be scrolled into view first. visualRect gives viewport coordinates, and for
    // a cell outside the visible part its centre would lie where the viewport gets no click. For
    // the same reason the click goes to the viewport and not to the view.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Picks the first row with this name by clicking it, which is what fills the grid. Where two
// parties share a name, the later one cannot be reached this way.
void chooseParty(QWidget *form, const QString &name)
{
    QAbstractItemModel *model = list(form)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            click(list(form), row, 0);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no party ") + name));
}

// Types into the box over the current cell, replacing its text.
void type(QWidget *form, const QString &text)
{
    // Goes through key events rather than setText, so the screen's checks on each keystroke run.
    // The selection makes the first key replace the old text. An empty text would send no key at
    // all, hence the Delete key, which clears the selection.
    QLineEdit *edit = box(form);
    QVERIFY(edit->isVisible());
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// Clicks the button with the mouse, which also lets it take the focus from the box. cmdModify
// serves as both Modify and Save, and cmdExit as both Exit and Cancel, so the effect depends on
// whether the screen is editing.
void press(QWidget *form, const char *button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

} // namespace

// Each test opens its own screen over a new database and drives it by clicks and keys. Message
// boxes are announced with expectBox before the action that raises them, then checked with
// AMD_VERIFY_BOXES. The database and the form, year, quarter and mode are globals, so the tests
// depend on open() setting them afresh and cannot run side by side.
class TestPanScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A fresh statement of `form`, `finYear` and `quarter` in gDb, changed by `changes`, and the screen shown
    // in `mode`.
    std::unique_ptr<frmPan> open(PartyCorrection mode, const QString &form = QStringLiteral("26Q"),
                                 const QString &finYear = QStringLiteral("2023-2024"),
                                 const QString &quarter = QStringLiteral("Q2"), const char *changes = "")
    {
        // The file name is the same for each call. A test that calls open() twice and assigns to
        // the same pointer still has its first screen alive while the database is made anew; that
        // screen goes when the new one is assigned.
        createSchemaDatabase(gDb, m_dir.filePath(QStringLiteral("pan.data")));
        // The extra statements run after the common rows, so they can update those rows as well as
        // add others.
        gDb.exec(QString::fromLatin1(kDeductees) + QString::fromLatin1(changes));
        // The constructor of frmPan takes no arguments, so the globals have to be set before it is
        // built. Both mode flags are set each time, since one left true by an earlier test would
        // open the wrong screen: deductee PAN is both false, employee PAN sets the first, reason
        // the second.
        gFormNo = form;
        gFinYear = finYear;
        // Joins the first four and the last two characters: "2023-2024" gives "202324".
        gFinYearCode = finYear.left(4) + finYear.right(2);
        gQuarter = quarter;
        gPanForSalary = mode == PartyCorrection::EmployeePan;
        gReasonsMode = mode == PartyCorrection::Reason;
        auto screen = std::make_unique<frmPan>();
        screen->show();
        // Visibility, geometry and clicks mean something once the window is on the screen, so
        // nothing goes on before that. QVERIFY cannot be used here, as it returns without a value
        // and this function has to return a screen.
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qFatal("the PAN screen did not show");
        // This asks for activation but does not wait for it. A test that depends on the box really
        // holding the focus waits for the active window itself.
        screen->activateWindow();
        return screen;
    }

    // A Null comes back as an empty string, which lets tests use isEmpty() for a column that was
    // left unset.
    QString stored(const QString &sql) { return gDb.scalar(sql).toString(); }

    void picture(QWidget *screen, const QString &name) { QVERIFY(test::savePicture(screen, name)); }

private slots:
    // Runs before each test and each data row, so that boxes announced or shown in a test that
    // stopped halfway do not count in the next one.
    void init()
    {
        ui::testing::reset();
        clearExpectedBoxes();
    }
    // Checks the boxes once more after each test, which also covers tests without such a check of
    // their own, such as modes and partyGrid.
    void cleanup() { AMD_VERIFY_BOXES(); }
    // The database is closed while m_dir still exists. The directory is removed with the test
    // object, and on Windows a file that is still open could not be deleted.
    void cleanupTestCase()
    {
        gDb.close();
        resetStatementSettings();
    }

    void modes_data()
    {
        QTest::addColumn<PartyCorrection>("mode");
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("listTitle");
        QTest::addColumn<QStringList>("parties");
        QTest::addColumn<QStringList>("gridHeaders");
        // ANIL's four rows make one party because name and PAN agree. The list is in name order:
        // DEV comes before ESHA although its row is stored later, and its Null PAN does not keep
        // it out.
        const QStringList deductees { "ANIL|ABCPA1234A", "BINA|PANNOTAVBL",  "DEV|",
                                      "ESHA|ABCPE1234E", "KIRAN|ABCPK1234K", "SHAH|ABCPS1234S" };
        QTest::newRow("deductee PAN") << PartyCorrection::DeducteePan << "2023-2024"
                                      << "Update PAN"
                                      << "Deductee PAN Grid" << deductees
                                      << QStringList { "Sr.No.", "Date", "Amount Paid", "PAN", "New PAN" };
        // The employees come from Salary. INDU, the one employee row stored with Mode 'A', must
        // not appear among them.
        QTest::newRow("employee PAN") << PartyCorrection::EmployeePan << "2023-2024"
                                      << "Update PAN"
                                      << "Deductee PAN Grid" << QStringList { "HARI|ABCPH1234H", "KIRAN|ABCPK1234K" }
                                      << QStringList { "Sr.No.", "Date", "Amount Paid", "PAN", "New PAN" };
        QTest::newRow("reason") << PartyCorrection::Reason << "2023-2024"
                                << "Update reason for deduction"
                                << "Deductee Grid" << deductees
                                << QStringList { "Sr.No.",          "Date",       "Amount Paid",
                                                 "Existing Reason", "Correction", "AO CertificateNo" };
        // For 2012-2013 the grid ends at "Correction". The certificate is column 5 where it
        // exists, so tests that click column 5 open a later year.
        QTest::newRow("reason 2012") << PartyCorrection::Reason << "2012-2013"
                                     << "Update reason for deduction"
                                     << "Deductee Grid" << deductees
                                     << QStringList { "Sr.No.", "Date", "Amount Paid", "Existing Reason",
                                                      "Correction" };
    }
    void modes()
    {
        QFETCH(PartyCorrection, mode);
        QFETCH(QString, finYear);
        auto screen = open(mode, mode == PartyCorrection::EmployeePan ? QStringLiteral("24Q") : QStringLiteral("26Q"),
                           finYear, QStringLiteral("Q4"));
        const bool reasons = mode == PartyCorrection::Reason;
        QTEST(screen->windowTitle(), "caption");
        QTEST(child<QLabel>(screen.get(), "Label3")->text(), "listTitle");
        // The PAN controls and the reason controls share the form, and exactly one of the sets
        // shows. isVisible() is true when the parents are shown too, so these checks rely on
        // open() having shown the screen.
        QCOMPARE(child(screen.get(), "Label1")->isVisible(), !reasons);
        QCOMPARE(child(screen.get(), "Frame1")->isVisible(), !reasons);
        QCOMPARE(child(screen.get(), "Frame2")->isVisible(), reasons);
        for (const char *legend : { "Label10", "Label11", "Label12", "Label13" })
            QCOMPARE(child(screen.get(), legend)->isVisible(), !reasons);
        QCOMPARE(headers(list(screen.get())), (QStringList { "Name of the Party", "PAN" }));
        QTEST(listed(screen.get()), "parties");
        QTEST(headers(grid(screen.get())), "gridHeaders");
        // No party is chosen at the start, so the grid has its headers but no rows, and there is
        // no cell for the box to lie over.
        QCOMPARE(grid(screen.get())->model()->rowCount(), 0);
        QVERIFY(!box(screen.get())->isVisible());
        QVERIFY(!child(screen.get(), "lblHelp")->isVisible());
        QCOMPARE(child<QPushButton>(screen.get(), "cmdModify")->text(), QStringLiteral("&Modify"));
        QCOMPARE(child<QPushButton>(screen.get(), "cmdExit")->text(), QStringLiteral("E&xit"));
        // Outside editing, Esc closes the screen. panEditing shows the other case, where it
        // cancels and the screen stays.
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(!screen->isVisible());
    }

    void partiesMarkedAndSearched()
    {
        auto screen = open(PartyCorrection::DeducteePan);
        // ESHA is the one deductee in the common rows with a stored PartyRef. That ABCPA1234A is
        // valid or PANNOTAVBL is not plays no part in the mark.
        QCOMPARE(marked(screen.get()), QStringList { "ESHA" });
        // Only the last character of the text is a wildcard nowhere: a typed % finds nothing here.
        child<QLineEdit>(screen.get(), "txtValue")->setText(QStringLiteral(" a% "));
        // If the percent sign worked as a wildcard, "a%" would match ANIL. The empty result shows
        // that it is taken as an ordinary character.
        press(screen.get(), "cmdSearch");
        QCOMPARE(listed(screen.get()), QStringList());
        // The search ignores case and looks inside the PAN: "pe1" is found in the middle of
        // ABCPE1234E. The corrected PAN ABCPE5555E does not contain it, so the match comes from
        // the original.
        child<QLineEdit>(screen.get(), "txtValue")->setText(QStringLiteral("pe1"));
        press(screen.get(), "cmdSearch");
        QCOMPARE(listed(screen.get()), QStringList { "ESHA|ABCPE1234E" });
        QCOMPARE(marked(screen.get()), QStringList()); // a search result is never marked
        chooseParty(screen.get(), QStringLiteral("ESHA"));
        QCOMPARE(grid(screen.get())->model()->rowCount(), 1);
        // A search cuts the grid back; blanks bring back the whole list, unmarked.
        child<QLineEdit>(screen.get(), "txtValue")->setText(QStringLiteral("   "));
        press(screen.get(), "cmdSearch");
        QCOMPARE(grid(screen.get())->model()->rowCount(), 0);
        // All six parties are back, ESHA with her stored correction among them, yet the next check
        // wants no marks: even a search for blanks counts as a search.
        QCOMPARE(listed(screen.get()).size(), 6);
        QCOMPARE(marked(screen.get()), QStringList());
    }

    // Marks follow the stored texts, a Null apart from an empty text and names beyond ASCII by their bytes, in
    // the deductees' list in name order and in the employees' list in table order alike.
    void marksOfEveryKindOfParty_data()
    {
        QTest::addColumn<PartyCorrection>("mode");
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("marks");
        // In name order, with Null before text, the rows are: 0 no name, 1 ANIL with a Null PAN, 2
        // ANIL with an empty PAN, 3 ANIL with ABCPA1234A, 4 ANILA, 5 BINA, 6 DEV, 7 ESHA, 8 KIRAN,
        // 9 SHAH, 10 ÉMILE. Rows 1 and 2 look alike on screen, but the correction belongs to the
        // empty PAN, so row 2 alone is marked. char(201) is É, whose first byte sorts after S.
        QTest::newRow("deductees")
            << PartyCorrection::DeducteePan
            << QByteArray("INSERT INTO Tran (Period, DDSrNo, DocNo, PartyName, Pan, PartyRef) VALUES "
                          "('1', 7, '61', NULL, 'ABCPN1234N', 'ABCPN5555N'), ('1', 8, '62', 'ANIL', NULL, NULL), "
                          "('1', 9, '63', 'ANIL', '', 'ABCPA5555A'), ('1', 10, '64', 'ANILA', '', NULL), "
                          "('1', 11, '65', char(201) || 'MILE', 'ABCPE9999E', 'ABCPE5555E');"
                          "UPDATE Tran SET PartyRef = 'ABCPD5555D' WHERE DocNo = '42';")
            << QStringList { "0:|ABCPN1234N", "2:ANIL|", "6:DEV|", "7:ESHA|ABCPE1234E",
                             QString::fromUtf8("10:\u00c9MILE|ABCPE9999E") };
        // The order is that of the table: HARI 0, KIRAN 1, the nameless employee 2, ÉMILE with an
        // empty PAN 3, ÉMILE with a Null PAN 4, ANIL 5. INDU takes no row. Rows 3 and 4 look the
        // same, and only the first has a NewPAN, so it alone is marked.
        QTest::newRow("employees")
            << PartyCorrection::EmployeePan
            << QByteArray("INSERT INTO Salary (SalRecNo, Mode, EmpName, EmpPan, NewPAN) VALUES "
                          "(4, NULL, NULL, 'ABCPN1234N', 'ABCPN5555N'), (5, NULL, char(201) || 'MILE', '', "
                          "'ABCPE5555E'), (6, NULL, char(201) || 'MILE', NULL, NULL), (7, NULL, 'ANIL', "
                          "'ABCPA1234A', NULL);")
            << QStringList { "2:|ABCPN1234N", QString::fromUtf8("3:\u00c9MILE|") };
    }
    void marksOfEveryKindOfParty()
    {
        QFETCH(PartyCorrection, mode);
        QFETCH(QByteArray, changes);
        auto screen = open(mode, mode == PartyCorrection::EmployeePan ? QStringLiteral("24Q") : QStringLiteral("26Q"),
                           QStringLiteral("2023-2024"), QStringLiteral("Q4"), changes.constData());
        QTEST(markedRows(screen.get()), "marks");
    }

    void partyGrid()
    {
        auto screen = open(PartyCorrection::DeducteePan);
        chooseParty(screen.get(), QStringLiteral("ANIL"));
        QCOMPARE(child<QLabel>(screen.get(), "lblDeducteeName")->text(), QStringLiteral("ANIL"));
        // Amounts are stored with four implied decimals: 1000000 / 10000 shows as 100. The stored
        // date 2023-04-10 shows with the day first.
        QCOMPARE(gridRow(screen.get(), 0), (QStringList { "11", "10/04/2023", "100", "ABCPA1234A", "" }));
        QCOMPARE(grid(screen.get())->model()->rowCount(), 4);
        // The colour of the PAN cell follows the row's IsPanValid: green for ANIL's 1, pink for
        // BINA's 0.
        QCOMPARE(grid(screen.get())->model()->index(0, 3).data(Qt::BackgroundRole), QVariant(QColor(0, 255, 0)));
        chooseParty(screen.get(), QStringLiteral("BINA"));
        QCOMPARE(grid(screen.get())->model()->index(0, 3).data(Qt::BackgroundRole), QVariant(QColor(255, 192, 255)));
        // A party without a PAN opens its rows.
        chooseParty(screen.get(), QStringLiteral("DEV"));
        // In SQL a comparison with Null is never true, so a plain "Pan = ?" would find no rows for
        // DEV. The row has to open all the same, with its Null date, amount and PAN shown as empty
        // cells.
        QCOMPARE(gridRow(screen.get(), 0), (QStringList { "42", "", "", "", "" }));
        QCOMPARE(child<QLabel>(screen.get(), "lblDeducteeName")->text(), QStringLiteral("DEV"));
        picture(screen.get(), QStringLiteral("frmPan-deductee"));
    }

    void panEditing()
    {
        auto screen = open(PartyCorrection::DeducteePan);
        chooseParty(screen.get(), QStringLiteral("ANIL"));
        // Viewing: no box opens.
        click(grid(screen.get()), 0, 4);
        QVERIFY(!box(screen.get())->isVisible());
        press(screen.get(), "cmdModify");
        QCOMPARE(child<QPushButton>(screen.get(), "cmdModify")->text(), QStringLiteral("&Save"));
        QCOMPARE(child<QPushButton>(screen.get(), "cmdExit")->text(), QStringLiteral("&Cancel"));
        // While editing, another party cannot be picked, so what was typed cannot be lost by
        // changing the party. A test has to save or cancel before it calls chooseParty again.
        QVERIFY(!list(screen.get())->isEnabled());
        click(grid(screen.get()), 0, 4);
        QVERIFY(box(screen.get())->isVisible());
        QVERIFY(child(screen.get(), "lblHelp")->isVisible());
        // visualRect is in the viewport's coordinates. The box matches it exactly when it is
        // placed in those same coordinates and covers the whole cell.
        QCOMPARE(box(screen.get())->geometry(),
                 grid(screen.get())->visualRect(grid(screen.get())->model()->index(0, 4)));
        QCOMPARE(box(screen.get())->maxLength(), 10);
        type(screen.get(), QStringLiteral("abcpa7777a"));
        // The cell follows the box with each keystroke, still in lower case. PANs are put in upper
        // case at Save.
        QCOMPARE(gridColumn(screen.get(), 4), (QStringList { "abcpa7777a", "", "", "" }));
        // F3: rows below whose counter is under 2; no counter counts as none to spare.
        QTest::keyClick(box(screen.get()), Qt::Key_F3);
        // The counters of the four rows are 0, 2, 1 and Null. Copying down from row 0 therefore
        // skips row 1, fills row 2 and skips row 3.
        QCOMPARE(gridColumn(screen.get(), 4), (QStringList { "abcpa7777a", "", "abcpa7777a", "" }));
        picture(screen.get(), QStringLiteral("frmPan-editing"));

        // The row with its changes made: any cell of it shows the lock, and its new PAN opens no box.
        expectBox({ QStringLiteral(" Valid to Valid PAN Limit Exceeded New PAN field is locked for editing."), ui::Ok,
                    ui::Critical, QStringLiteral("Amendara") });
        // The message comes from the click itself, so it was announced beforehand. Nothing else
        // needs to be typed to meet the lock.
        click(grid(screen.get()), 1, 4);
        AMD_VERIFY_BOXES();
        QVERIFY(!box(screen.get())->isVisible());

        // A bad PAN refuses the save and goes to its cell; the others are upper-cased.
        click(grid(screen.get()), 3, 4);
        // Row 3 opens the box although F3 passed it by: the Null counter stops the copy, not
        // editing by hand. ABCDE1234F has the right pattern of letters and digits, but its fourth
        // letter, D, stands for no kind of PAN holder.
        type(screen.get(), QStringLiteral("ABCDE1234F"));
        expectBox({ QStringLiteral("Invalid Pan"), ui::Ok, ui::Exclamation, QString() });
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QCOMPARE(grid(screen.get())->currentIndex(), grid(screen.get())->model()->index(3, 4));
        // The upper-casing stays in the grid even though the save was refused. It covers rows 0
        // and 2, which hold good PANs.
        QCOMPARE(gridColumn(screen.get(), 4), (QStringList { "ABCPA7777A", "", "ABCPA7777A", "ABCDE1234F" }));
        QVERIFY(list(screen.get())->isEnabled());
        QVERIFY(screen->isEditing());
        // The one correction counted is ESHA's from the common rows. The good PANs in rows 0 and 2
        // were not stored ahead of the bad one, so a refused save writes nothing at all.
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Tran WHERE PartyRef IS NOT NULL")), QStringLiteral("1"));

        click(grid(screen.get()), 3, 4);
        // An empty new PAN means no correction, so clearing the cell is enough to let the other
        // rows be saved.
        type(screen.get(), QString());
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QVERIFY(!screen->isEditing());
        // Rows 12 and 14 have no new PAN and must keep a Null PartyRef, not an empty text, or they
        // would show up here. Row 31 is ESHA's correction, untouched by saving ANIL.
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(DocNo || '=' || PartyRef) FROM Tran WHERE PartyRef IS NOT "
                                       "NULL ORDER BY rowid")),
                 QStringLiteral("11=ABCPA7777A,13=ABCPA7777A,31=ABCPE5555E"));
        // The marks are brought up to date by the save, without opening the screen again.
        QCOMPARE(marked(screen.get()), (QStringList { "ANIL", "ESHA" }));

        // Cancel drops what was typed: the grid shows the party as stored.
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("ABCPA8888A"));
        press(screen.get(), "cmdExit");
        QVERIFY(!screen->isEditing());
        QVERIFY(!box(screen.get())->isVisible());
        // These values come from the save above, not from the moment editing began: ABCPA8888A is
        // gone and ABCPA7777A is back.
        QCOMPARE(gridColumn(screen.get(), 4), (QStringList { "ABCPA7777A", "", "ABCPA7777A", "" }));
        // Esc is Cancel while editing, Exit after.
        press(screen.get(), "cmdModify");
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(screen->isVisible());
        QVERIFY(!screen->isEditing());
        // After the Esc the same button means Exit again, so it now closes the screen.
        press(screen.get(), "cmdExit");
        QVERIFY(!screen->isVisible());
    }

    void reportedIn26A()
    {
        auto screen = open(PartyCorrection::DeducteePan);
        chooseParty(screen.get(), QStringLiteral("KIRAN"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        // The new PAN is well formed and KIRAN's counter is 0, so neither the PAN check nor the
        // lock applies. What stops the save is UpdMode 'F' on the row.
        type(screen.get(), QStringLiteral("ABCPK9999K"));
        expectBox({ QStringLiteral("Update in 'PAN of Employee' is not allowed as 26A has been submitted for this PAN"),
                    ui::Ok, ui::Information, QStringLiteral("Amendara") });
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // The count is still ESHA's one correction, so KIRAN's was not stored.
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Tran WHERE PartyRef IS NOT NULL")), QStringLiteral("1"));
    }

    void employeePan()
    {
        auto screen = open(PartyCorrection::EmployeePan, QStringLiteral("24Q"), QStringLiteral("2023-2024"),
                           QStringLiteral("Q4"));
        chooseParty(screen.get(), QStringLiteral("HARI"));
        // For employees, Sr.No. is the SalRecNo, the date is the start of employment and the
        // amount is the total income: 50000000 / 10000 = 5000.
        QCOMPARE(gridRow(screen.get(), 0), (QStringList { "1", "01/04/2023", "5000", "ABCPH1234H", "" }));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        // The fourth letter is H where a person's PAN has P. The rest is well formed, so the
        // refusal rests on that letter.
        type(screen.get(), QStringLiteral("ABCHH1234H")); // an employee's PAN is a person's
        expectBox(QStringLiteral("Invalid Pan"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("ABCPH5678H"));
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QCOMPARE(stored(QStringLiteral("SELECT NewPAN FROM Salary WHERE SalRecNo = 1")), QStringLiteral("ABCPH5678H"));
        QCOMPARE(marked(screen.get()), QStringList { "HARI" });
        picture(screen.get(), QStringLiteral("frmPan-employee"));

        // A Form 26A return covers KIRAN's PAN on a deductee row.
        chooseParty(screen.get(), QStringLiteral("KIRAN"));
        // KIRAN's Salary row itself carries no sign of the return. It is found through the PAN,
        // ABCPK1234K, which he shares with the Tran row of UpdMode 'F'.
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("ABCPK5678K"));
        expectBox(QStringLiteral("Update in 'PAN of Employee' is not allowed as 26A has been submitted for this PAN"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QVERIFY(stored(QStringLiteral("SELECT NewPAN FROM Salary WHERE SalRecNo = 2")).isEmpty());
    }

    // A placeholder stands for no one: a Form 26A return filed for BINA, who has no PAN, does not lock an
    // employee who has none either.
    void placeholderPanLocksNothing()
    {
        // After the change BINA's Tran row has UpdMode 'F' and the PAN text PANNOTAVBL, the same
        // text as MANI's. Matching on the PAN alone, as works for KIRAN in employeePan, would tie
        // the two together and refuse MANI's first real PAN.
        auto screen = open(PartyCorrection::EmployeePan, QStringLiteral("24Q"), QStringLiteral("2023-2024"),
                           QStringLiteral("Q4"),
                           "UPDATE Tran SET UpdMode = 'F' WHERE DocNo = '21';"
                           "INSERT INTO Salary (SalRecNo, EmpName, EmpPan, EmpFromDate, GrossTotIncome, IsPanValid, "
                           "PanChangedCounter) VALUES (4, 'MANI', 'PANNOTAVBL', '2023-04-01', 10000000, 0, 0);");
        chooseParty(screen.get(), QStringLiteral("MANI"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("ABCPM1234M"));
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QCOMPARE(stored(QStringLiteral("SELECT NewPAN FROM Salary WHERE SalRecNo = 4")), QStringLiteral("ABCPM1234M"));
    }

    void reasonEditing()
    {
        auto screen = open(PartyCorrection::Reason, QStringLiteral("26Q"), QStringLiteral("2015-2016"));
        chooseParty(screen.get(), QStringLiteral("ANIL"));
        // A stored "L" shows as no reason; a row taxed at the penal rate opens no box.
        QCOMPARE(gridColumn(screen.get(), 3), (QStringList { "", "", "C", "" }));
        // Row 2 holds the stored "C", so its correction cell stays closed to the box. Column 3
        // shows the existing reason and is never edited, on any row.
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 2, 4);
        QVERIFY(!box(screen.get())->isVisible());
        click(grid(screen.get()), 0, 3);
        QVERIFY(!box(screen.get())->isVisible());

        click(grid(screen.get()), 0, 4);
        QCOMPARE(box(screen.get())->maxLength(), 10);
        type(screen.get(), QStringLiteral("ax"));
        // The refused letter stays in the box while the cell keeps the last text it took, in upper
        // case. Box and cell can therefore differ, which is why the Backspace follows before F3.
        QCOMPARE(gridColumn(screen.get(), 4).first(), QStringLiteral("A")); // AX is not taken, A stays
        QTest::keyClick(box(screen.get()), Qt::Key_Backspace);
        QTest::keyClick(box(screen.get()), Qt::Key_F3);
        // Copying a reason fills all the rows below, row 2 included, although a click opens no box
        // there. This differs from copying a PAN, which skips rows by their counter.
        QCOMPARE(gridColumn(screen.get(), 4), (QStringList { "A", "A", "A", "A" }));
        QTest::keyClick(box(screen.get()), Qt::Key_Tab); // leaving a valid reason says nothing
        // The check on leaving the box is queued, not run at once. Letting the events run here
        // makes a wrong message show now instead of in a later step.
        QCoreApplication::processEvents();

        // "R" is typed into the cell but refused when the box is left before 2018-19.
        click(grid(screen.get()), 1, 4);
        type(screen.get(), QStringLiteral("r"));
        QCOMPARE(gridColumn(screen.get(), 4).at(1), QStringLiteral("R"));
        // Announced before the click on row 3, since moving to another cell is what makes the box
        // lose the focus and brings the check.
        expectBox(QStringLiteral("Not a valid reason"));
        click(grid(screen.get()), 3, 4);
        // The check runs from the event loop after the click, so the test has to wait for it. The
        // refused "R" leaves an empty cell; the "A" copied there by F3 does not come back.
        QTRY_COMPARE(gridColumn(screen.get(), 4).at(1), QString());
        AMD_VERIFY_BOXES();
        // The box goes back over the reason refused.
        QCOMPARE(grid(screen.get())->currentIndex().row(), 1);
        QVERIFY(box(screen.get())->isVisible());

        // Save: reason "A" needs its certificate.
        expectBox(QStringLiteral("Certificate No. cannot be blank!"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // The reasons are now A, none, A, A, and no row has a certificate yet.
        click(grid(screen.get()), 0, 5);
        QCOMPARE(box(screen.get())->maxLength(), 20);
        type(screen.get(), QStringLiteral("g1234"));
        QTest::keyClick(box(screen.get()), Qt::Key_F3);
        // The certificate is put in upper case while typing, unlike a PAN. F3 fills row 1 as well,
        // which no longer has a reason.
        QCOMPARE(gridColumn(screen.get(), 5), (QStringList { "G1234", "G1234", "G1234", "G1234" }));
        click(grid(screen.get()), 1, 5);
        // Row 1 has to lose its certificate before the save, because a certificate without reason
        // "A" is refused, as reasonOfAddedDeductee shows.
        type(screen.get(), QString());
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // The pattern '1_' takes the two-character numbers of ANIL's rows and leaves out DEV's 42.
        // A Null in any of the joined texts would make the whole text Null and group_concat would
        // pass over it, so the three rows listed have all five values set.
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(DocNo || ':' || Mode || ':' || SplSection || ':' || "
                                       "RSection || ':' || RCertNo) FROM RTran WHERE DocNo LIKE '1_' ORDER BY rowid")),
                 QStringLiteral("11:U:A:94C:G1234,13:U:A:94C:G1234,14:U:A:94C:G1234"));
        QCOMPARE(marked(screen.get()), QStringList { "ANIL" });
        picture(screen.get(), QStringLiteral("frmPan-reason"));
    }

    // A save that stores nothing does not say a record was updated: a reason the cell did not take is refused
    // at Save as on leaving the box, and a save with nothing changed leaves editing without a word.
    void saveOfNothingClaimsNothing()
    {
        auto screen = open(PartyCorrection::Reason);
        // The whole database is compared as text before and after, so a write to any table would
        // show, not just one to the reason rows.
        const QString before = test::dumpDatabase(gDb);
        chooseParty(screen.get(), QStringLiteral("ANIL"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("Z")); // not taken: the cell keeps its reason
        QCOMPARE(gridColumn(screen.get(), 4).first(), QString());
        expectBox(QStringLiteral("Not a valid reason"));
        // The box still holds "Z" while the cell is empty. Save has to look at the box as well as
        // the cells, or it would find nothing changed and drop the letter silently.
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QVERIFY(screen->isEditing());

        // The refused letter is gone by now, so this second press finds nothing to store. No box
        // is announced, so a message claiming an update would fail the check.
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QVERIFY(!screen->isEditing());
        QVERIFY(!box(screen.get())->isVisible());
        QCOMPARE(test::dumpDatabase(gDb), before);

        // No party chosen: nothing to store either.
        screen = open(PartyCorrection::DeducteePan);
        // The same button twice: the first press starts editing, the second saves. With no party
        // chosen the grid has no rows.
        press(screen.get(), "cmdModify");
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QVERIFY(!screen->isEditing());
    }

    // A reason for a row reported in Form 26A is refused at Save where the user sees it, with the row's
    // correction cell current, and nothing is stored, whether or not the cell took the letter typed; on an
    // ordinary row a letter the cell did not take is refused too, never dropped without a word.
    void reasonOfRowReportedIn26A_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("cell"); // what the cell shows once typed
        QTest::addColumn<QString>("message");
        const QString reported
            = QStringLiteral("Update in 'PAN of Employee' is not allowed as 26A has been submitted for this PAN");
        QTest::newRow("26A, taken") << "KIRAN"
                                    << "B"
                                    << "B" << reported;
        // KIRAN's PAN is valid, so the cell does not take "C". The message is still the one about
        // Form 26A, which shows that this check comes before the one on the reason.
        QTest::newRow("26A, not taken") << "KIRAN"
                                        << "c"
                                        << "" << reported;
        QTest::newRow("ordinary, not taken") << "SHAH"
                                             << "C"
                                             << ""
                                             << "Not a valid reason";
    }
    void reasonOfRowReportedIn26A()
    {
        QFETCH(QString, party);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        auto screen = open(PartyCorrection::Reason, QStringLiteral("27Q"));
        const QString before = test::dumpDatabase(gDb);
        chooseParty(screen.get(), party);
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), reason);
        QTEST(gridColumn(screen.get(), 4).first(), "cell");
        if (party == QLatin1String("KIRAN"))
            expectBox({ message, ui::Ok, ui::Information, QStringLiteral("Amendara") });
        else
            expectBox({ message, ui::Ok, ui::NoIcon, QString() });
        // The boxes announced above differ in more than their text: the Form 26A message has an
        // information icon and a title, the refused reason has neither.
        press(screen.get(), "cmdModify");
        QCoreApplication::processEvents(); // a check queued by the box losing the focus would show now
        AMD_VERIFY_BOXES();
        QVERIFY(screen->isEditing());
        // The refused row's correction cell is current, so the user lands on the cell the message
        // is about.
        QCOMPARE(grid(screen.get())->currentIndex(), grid(screen.get())->model()->index(0, 4));
        if (party == QLatin1String("KIRAN"))
            picture(screen.get(), QStringLiteral("frmPan-reason-26A"));
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    // A reason refused at Save is said once. The boxes here behave as real ones do: while one is up, its own
    // event loop runs what is queued, such as the check of leaving the box that Save queued by taking the focus.
    void reasonRefusedOnceAtSave_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("not taken") << "C";
        QTest::newRow("taken") << "R"; // 27Q takes "R" while typing; the reason test refuses it
    }
    void reasonRefusedOnceAtSave()
    {
        QFETCH(QString, reason);
        auto screen = open(PartyCorrection::Reason, QStringLiteral("27Q"));
        // Without an active window the box would not really hold the keyboard focus, so Save would
        // not take it away and no check would be queued: the test would pass without meeting its
        // case.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        const QString before = test::dumpDatabase(gDb);
        chooseParty(screen.get(), QStringLiteral("SHAH"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), reason);
        // Runs the queued events at the moment a box shows, when the check queued by the lost
        // focus would raise a second message for the same reason.
        ui::testing::setShownHandler([](const ui::testing::Shown &) { QCoreApplication::processEvents(); });
        // The guard clears the handler however the test ends. QVERIFY and QCOMPARE return early on
        // failure, and a handler left in place would change the boxes of later tests.
        const auto modal = qScopeGuard([] { ui::testing::setShownHandler({}); });
        // Announced once for both data rows, so a repeated message fails the check.
        expectBox(QStringLiteral("Not a valid reason"));
        press(screen.get(), "cmdModify");
        QCoreApplication::processEvents();
        AMD_VERIFY_BOXES();
        QVERIFY(screen->isEditing());
        // The cell is empty in both cases. For "C" it never took the letter; for "R" it did, and
        // the refusal cleared it.
        QCOMPARE(gridColumn(screen.get(), 4), QStringList { "" });
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    void reasonOfAddedDeductee()
    {
        auto screen = open(PartyCorrection::Reason);
        chooseParty(screen.get(), QStringLiteral("DEV"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        // DEV's row has IsPanValid 0 like BINA's, yet it takes "B". The rule that such a row takes
        // "C" only, tested in reasonRules, does not hold for this added row.
        type(screen.get(), QStringLiteral("B"));
        click(grid(screen.get()), 0, 5);
        type(screen.get(), QStringLiteral("X"));
        expectBox(QStringLiteral("Flag A is mandatory for AO certificate No."));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // No click is needed first: after the refusal the box is still over the certificate cell,
        // and type() fails if it is not visible.
        type(screen.get(), QString());
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // The row keeps Mode 'A' and gets reason "B", hence "AB". Changed reasons of the ordinary
        // rows are stored with Mode 'U' instead, as for SHAH in reasonRules.
        QCOMPARE(stored(QStringLiteral("SELECT Mode || SplSection FROM RTran WHERE DocNo = '42'")),
                 QStringLiteral("AB"));
    }

    void reasonRules()
    {
        // Form 27EQ knows no "S": the keystroke is refused with a message and the cell emptied.
        auto screen = open(PartyCorrection::Reason, QStringLiteral("27EQ"));
        chooseParty(screen.get(), QStringLiteral("SHAH"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        // This refusal comes while typing, before Save is pressed or the box is left, so it has to
        // be announced before the key is sent.
        expectBox(QStringLiteral("Not a valid reason"));
        type(screen.get(), QStringLiteral("S"));
        AMD_VERIFY_BOXES();
        QCOMPARE(box(screen.get())->text(), QString());
        QCOMPARE(gridColumn(screen.get(), 4), QStringList { "" });

        // A deductee without a valid PAN takes "C" only.
        press(screen.get(), "cmdExit");
        // The list is disabled during editing, so the Cancel just before is what makes it possible
        // to choose BINA.
        chooseParty(screen.get(), QStringLiteral("BINA"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("c"));
        QCOMPARE(gridColumn(screen.get(), 4), QStringList { "C" });
        expectBox(QStringLiteral("Not a valid reason"));
        type(screen.get(), QStringLiteral("A"));
        AMD_VERIFY_BOXES();
        // The refused "A" empties the cell; the "C" it had taken a moment before is not restored.
        QCOMPARE(gridColumn(screen.get(), 4), QStringList { "" });

        // Reason "S" needs section 195 or 94J: SHAH's row has 195, ANIL's 94C.
        screen = open(PartyCorrection::Reason);
        chooseParty(screen.get(), QStringLiteral("ANIL"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 3, 4);
        type(screen.get(), QStringLiteral("S"));
        // Form 26Q takes "S" while typing and tests the section at Save. The message names the row
        // by its amount: 4000000 / 10000 = 400, ANIL's fourth row.
        expectBox(QStringLiteral("Flag 'S' is not applicable for 400"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        QCOMPARE(grid(screen.get())->currentIndex(), grid(screen.get())->model()->index(3, 4));
        press(screen.get(), "cmdExit");
        chooseParty(screen.get(), QStringLiteral("SHAH"));
        press(screen.get(), "cmdModify");
        click(grid(screen.get()), 0, 4);
        type(screen.get(), QStringLiteral("S"));
        expectBox(QStringLiteral("Record Successfully Updated"));
        press(screen.get(), "cmdModify");
        AMD_VERIFY_BOXES();
        // Mode 'U' and reason 'S' joined. SHAH had no RTran row before, so the save added one.
        QCOMPARE(stored(QStringLiteral("SELECT Mode || SplSection FROM RTran WHERE DocNo = '51'")),
                 QStringLiteral("US"));
    }

    void help()
    {
        auto screen = open(PartyCorrection::DeducteePan);
        // Clears the recorded calls just before the button is pressed, so the count of one below
        // belongs to this press alone. The shell's test seam records the request, and the path is
        // compared with the one built from the program folder.
        platform::shell::testing::reset();
        press(screen.get(), "cmdHelp");
        const auto calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, platform::shell::testing::Call::OpenPath);
        QCOMPARE(calls[0].target, platform::ProgramFolder::file(QStringLiteral("help/RPan.html")));
    }
};

AMENDARA_TEST(TestPanScreen)
#include "tst_panscreen.moc"
