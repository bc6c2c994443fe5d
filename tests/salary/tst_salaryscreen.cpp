// The three salary screens driven as a user would: the list and its marks, showing a record, the commands a
// mark allows, adding, modifying, saving (also when the save fails), deleting, marking and restoring.
// Pictures of the screens go to $AMENDARA_PICTURES when it is set.

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/ui/widgets.h"
#include "salary/frmSalary.h"
#include "salary/frmSalary1314.h"
#include "salary/frmSalary1819.h"
#include "salaryfixture.h"
#include "salaryui.h"
#include "seams.h"
#include "testmain.h"
#include "writer/correctionwriter.h"
#include "writer/createfile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>

using namespace amendara;
using namespace amendara::test;
using namespace salarytest;
namespace ui = platform::ui;

namespace {

// The command states as one text: "<modify> <delete> <delete entry caption>", each + (enabled) or - .
QString commands(QWidget *form)
{
    // Looks the button up by its object name and turns its enabled state into one character, so a
    // single comparison covers both the state and the caption. The caption follows the third sign
    // without a separator: "- - +&Undo Delete" means modify and delete are off, delete entry is on
    // and reads "&Undo Delete". The blank at the end of "&Delete Entry " belongs to the caption.
    auto on = [&](const char *name) { return QLatin1String(button(form, name)->isEnabled() ? "+" : "-"); };
    return on("cmdModify") + QLatin1Char(' ') + on("cmdDelete") + QLatin1Char(' ') + on("cmdDeleteEntry")
        + button(form, "cmdDeleteEntry")->text();
}

const QString kSaved = QStringLiteral("Record is Saved Successfully !");

// The SD records of the salary batch the correction file would carry for the statement as it stands.
QStringList sdRecords()
{
    QStringList lines;
    // The writer hands over its lines one by one through the callback, which copies each view into
    // a string of its own because a view does not own its text. The list is declared before the
    // writer because the callback holds a reference to it.
    writer::CorrectionWriter w(gDb, writer::statementContextFromSettings(), writer::readDeductorRow(gDb, false),
                               [&lines](QStringView line) { lines << line.toString(); });
    writer::BatchPlan plan;
    // Planning this one batch type keeps the output to the salary batch; the filter below then
    // keeps the lines that contain "^SD^".
    plan.batches = { writer::BatchType::C4 };
    w.write(plan);
    return lines.filter(QStringLiteral("^SD^"));
}

// Every column of the row with this record number, as stored; with `asShown`, a Null and a 0 alike, as a box
// shows both.
QStringList storedRow(qint64 salRecNo, bool asShown = false)
{
    // Builds one "key=value" text per column, so a failed comparison names the column that
    // differs. Without asShown, a Null reads "<null>" and stays distinct from an empty string.
    QStringList out;
    const Row row = salaryRow(salRecNo);
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        QString value = it.value().isNull() ? QStringLiteral("<null>") : it.value().toString();
        // With asShown, a Null, a 0 and an empty text all become an empty value. A record stored
        // with a Null amount and saved again with 0 then compares equal, while a difference in any
        // other value still shows.
        if (asShown && (value == QLatin1String("<null>") || value == QLatin1String("0")))
            value.clear();
        out << it.key() + u'=' + value;
    }
    return out;
}

// An added 2023-24 record whose taxable amount was stored without its break-up (as a workbook import or an
// older program writes it): every total agrees with the amounts it is formed from on the details frame.
void insertRecordWithoutBreakUp(qint64 salRecNo)
{
    // The amounts agree with each other: 2500 + 50000 = 52500 is the charge, 900000 - 52500 =
    // 847500 is the income from salary, 847500 - 150000 = 697500 is the taxable income, and 30000
    // + 1200 = 31200 is the tax. Keep them in step when changing one, because the test that uses
    // this record expects a save to leave every total as it was.
    insertSalary(salRecNo, salRecNo, QStringLiteral("A"),
                 { { "EmpPan", QStringLiteral("ABCPE1234F") },
                   { "EmpFromDate", QStringLiteral("2023-04-01") },
                   { "EmpToDate", QStringLiteral("2024-03-31") },
                   { "taxableAmt", amt("900000") },
                   { "reportedAmt", amt("0") },
                   { "TolSalary", amt("900000") },
                   { "EntnAllowance", amt("0") },
                   { "PTax16", amt("2500") },
                   { "StdDed", amt("50000") },
                   { "IncomeCharge", amt("52500") },
                   { "IncomeFromSalary", amt("847500") },
                   { "IncomeOther", amt("0") },
                   { "GrossTotIncome", amt("847500") },
                   { "80C", amt("150000") },
                   { "TotalVIA", amt("150000") },
                   { "TotTaxIncome", amt("697500") },
                   { "IncomeTax", amt("30000") },
                   { "EduCess", amt("1200") },
                   { "NetIncome", amt("31200") },
                   { "TotAmtOfTax", amt("31200") },
                   { "TaxDedHigerRate", QStringLiteral("N") },
                   { "NewTaxRegime", QStringLiteral("Y") } });
}

} // namespace

// Lets the test table and QFETCH carry a Layout inside a QVariant. The macro has to stand outside
// any namespace and before the first use of the type in the table.
Q_DECLARE_METATYPE(amendara::salary::Layout)

class TestSalaryScreen : public SalaryScreenTest
{
    Q_OBJECT

private slots:

    // The list: rows in numeric record order, coloured and weighted by their mark.
    void listShowsMarks()
    {
        // The rows go in out of order, with record 10 first, and the line numbers run against the
        // record numbers. Sorting by line number, by insertion or by record number as text ("10"
        // before "2") would each give a list different from the one expected below.
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 10, QStringLiteral("A"));
        insertSalary(2, 9, QVariant());
        insertSalary(3, 2, QStringLiteral("D"));
        insertSalary(4, 3, QStringLiteral("F"));
        insertSalary(5, 4, QStringLiteral("P"));
        // An empty mark is stored next to the Null mark of record 9, because the list treats the
        // two differently.
        insertSalary(6, 5, QStringLiteral(""));
        insertSalary(7, 6, QStringLiteral("M"));
        auto screen = showScreen(salary::Layout::From1819);
        auto *list = child<QTreeView>(screen.get(), QStringLiteral("lstSalary"));
        QAbstractItemModel *m = list->model();
        QStringList headers, order, looks;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({ "Sr. No.", "PAN", "Employee Name", "Taxable income", "Tax" }));
        // The colour is read from the name column and the weight from the tax column, so the look
        // must reach cells beyond the first one. A cell without a colour of its own is noted as
        // "own", which differs from an explicit black; a cell without a font yields a default
        // font, which is not bold.
        for (int r = 0; r < m->rowCount(); ++r) {
            order << m->index(r, 0).data().toString();
            const QVariant colour = m->index(r, 2).data(Qt::ForegroundRole);
            const bool bold = m->index(r, 4).data(Qt::FontRole).value<QFont>().bold();
            looks << (colour.isValid() ? colour.value<QColor>().name() : QStringLiteral("own"))
                    + (bold ? QStringLiteral(" bold") : QString());
        }
        QCOMPARE(order, QStringList({ "2", "3", "4", "5", "6", "9", "10" }));
        // In list order the marks are D, F, P, empty, M, Null and A. So D is bold red, M bold blue
        // and A bold magenta, the empty mark gets explicit black, and F, P and Null leave the
        // colour to the view.
        QCOMPARE(looks,
                 QStringList({ "#ff0000 bold", "own", "own", "#000000", "#0000ff bold", "own", "#ff00ff bold" }));
        // Row index 6 is record 10, the last in numeric order. The insert above gave neither a
        // taxable income nor a PAN, so both values are the fixture's defaults, the PAN being
        // formed with the record number: 10 gives ABCPE0010E.
        QCOMPARE(m->index(6, 3).data().toString(), QStringLiteral("500000"));
        QCOMPARE(m->index(6, 1).data().toString(), QStringLiteral("ABCPE0010E"));
        savePicture(screen.get(), QStringLiteral("frmSalary1819-list"));
    }

    // A click shows the record and sets the commands by its mark.
    void commandsFollowTheMark_data()
    {
        // The column names and types must match the QFETCH calls of each test fed by this table.
        // The table also serves addAndSave, so a change here changes both tests.
        QTest::addColumn<salary::Layout>("layout");
        QTest::addColumn<QString>("year");
        // Pairs each layout with a year to open it for. The year stays a plain character pointer
        // in the pair and becomes a QString when the row is added; the row takes the form's name,
        // which then identifies the layout in a failure.
        for (auto [layout, year] :
             { std::pair { salary::Layout::Upto1213, "2011-2012" }, std::pair { salary::Layout::From1314, "2016-2017" },
               std::pair { salary::Layout::From1819, "2023-2024" } })
            QTest::newRow(qPrintable(salary::formName(layout))) << layout << QString::fromLatin1(year);
    }
    void commandsFollowTheMark()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QString, year);
        openStatement(m_dir, year);
        // One record for each of the marks A, Null, D, F and P, with record numbers equal to their
        // order here. The clicks below can therefore name a row by the same number.
        insertSalary(1, 1, QStringLiteral("A"), { { "EmpName", QStringLiteral("ADDED ONE") } });
        // A Null name must come up as an empty box and a Null total as "0"; both are checked after
        // the click on this row.
        insertSalary(2, 2, QVariant(), { { "EmpName", QString() }, { "TolSalary", QVariant() } });
        insertSalary(3, 3, QStringLiteral("D"));
        insertSalary(4, 4, QStringLiteral("F"));
        insertSalary(5, 5, QStringLiteral("P"));
        auto screen = showScreen(layout);
        // Before a row is chosen, modify and delete are off, yet delete entry is on with its first
        // caption, and the details frame is disabled.
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete Entry "));
        QVERIFY(!child(screen.get(), QStringLiteral("FraSalary"))->isEnabled());
        clickRow(screen.get(), 1);
        QCOMPARE(commands(screen.get()), QStringLiteral("+ + -&Delete Entry "));
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("ADDED ONE"));
        QCOMPARE(text(screen.get(), "txtTotTaxIncome"), QStringLiteral("500000"));
        clickRow(screen.get(), 2);
        // A row with a Null mark offers marking and nothing else, and the caption changes to
        // "&Delete".
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete"));
        QCOMPARE(text(screen.get(), "txtEmpName"), QString());
        QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("0"));
        clickRow(screen.get(), 3);
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Undo Delete"));
        clickRow(screen.get(), 4);
        // For F and P the button is disabled and its caption is left alone. The "&Undo Delete"
        // seen here comes from the click on record 3 before it, so the order of the clicks is part
        // of the expected text. In the same way record 1 above still shows the first caption.
        QCOMPARE(commands(screen.get()), QStringLiteral("- - -&Undo Delete"));
        clickRow(screen.get(), 5);
        QCOMPARE(commands(screen.get()), QStringLiteral("- - -&Undo Delete"));
        // Changes stored meanwhile appear when the row is clicked again.
        gDb.exec(QStringLiteral("UPDATE Salary SET EmpName = 'RENAMED' WHERE SalRecNo = 5"));
        // The row is already the current one, so the list reports no change of row. The click
        // itself must load the record again, or the old name would stay in the box.
        clickRow(screen.get(), 5);
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("RENAMED"));
    }

    // What the screen shows at load, by layout and year.
    void loadingByYear()
    {
        // The import button is hidden without this marker file and shown with it. A run that
        // failed part way may have left the file behind, so it is removed before the first check.
        QFile::remove(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
        openStatement(m_dir, QStringLiteral("2019-2020"));
        {
            // The block ends the screen's life before the next statement is opened, so no screen
            // built for one year is still alive under the settings of another.
            auto screen = showScreen(salary::Layout::From1819);
            // isHidden tells what was set on the widget itself, whereas isVisible would also be
            // false when a parent is not showing. The regime box and its label are hidden for
            // 2019-2020, and the box is there for 2020-2021.
            QVERIFY(child(screen.get(), QStringLiteral("cmbNewTaxRegime"))->isHidden());
            QVERIFY(child(screen.get(), QStringLiteral("lblNewTaxRegime"))->isHidden());
            QVERIFY(button(screen.get(), "cmdImportSalary")->isHidden());
            QCOMPARE(child<QComboBox>(screen.get(), QStringLiteral("cmbCategory"))->count(), 4);
            QCOMPARE(text(screen.get(), "txtTotSal"), QStringLiteral("0"));
            QCOMPARE(text(screen.get(), "txt80tta_Qualifying"), QStringLiteral("0"));
        }
        openStatement(m_dir, QStringLiteral("2020-2021"), QStringLiteral("Q1"));
        {
            auto screen = showScreen(salary::Layout::From1819);
            QVERIFY(!child(screen.get(), QStringLiteral("cmbNewTaxRegime"))->isHidden());
            QCOMPARE(child<QComboBox>(screen.get(), QStringLiteral("cmbNewTaxRegime"))->currentText(), QString());
        }
        // Opening and closing creates an empty file. The button appears although the file holds
        // nothing, so its presence is what counts.
        QFile marker(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        openStatement(m_dir, QStringLiteral("2010-2011"));
        {
            auto screen = showScreen(salary::Layout::Upto1213);
            QCOMPARE(child<QComboBox>(screen.get(), QStringLiteral("cmbCategory"))->count(), 3);
            // The details frame is disabled while no record is being edited, which makes isEnabled
            // false for everything in it. isEnabledTo stops at the frame and tells whether the box
            // itself was disabled: it is usable for 2010-2011 and not for 2009-2010.
            QVERIFY(child(screen.get(), QStringLiteral("txt80ccf"))
                        ->isEnabledTo(child(screen.get(), QStringLiteral("FraSalary"))));
            QVERIFY(!button(screen.get(), "cmdImportSalary")->isHidden());
            QVERIFY(!button(screen.get(), "cmdImportSalary")->isEnabled());
            QCOMPARE(child<QLabel>(screen.get(), QStringLiteral("Label25"))->text(), QStringLiteral("80CCF  (337)"));
            // The PAN box carries this name on the oldest layout, while the tests of the newest
            // one read "txtEmpPan". Object names are case sensitive, so a helper that serves all
            // layouts has to allow for both.
            QVERIFY(screen->findChild<QWidget *>(QStringLiteral("txtEmpPAN")));
        }
        openStatement(m_dir, QStringLiteral("2009-2010"));
        {
            auto screen = showScreen(salary::Layout::Upto1213);
            QVERIFY(!child(screen.get(), QStringLiteral("txt80ccf"))
                         ->isEnabledTo(child(screen.get(), QStringLiteral("FraSalary"))));
        }
        openStatement(m_dir, QStringLiteral("2012-2013"), QStringLiteral("Q4"));
        {
            auto screen = showScreen(salary::Layout::Upto1213);
            // The same label names a different section by year: 80CCF for 2010-2011 and 80CCG for
            // 2012-2013.
            QCOMPARE(child<QLabel>(screen.get(), QStringLiteral("Label25"))->text(), QStringLiteral("80CCG  (337)"));
            QVERIFY(button(screen.get(), "cmdImportSalary")->isEnabled());
        }
        // Takes the marker away again so that later tests start without it. A failed check leaves
        // the function before this line, which is why the removal at the start is needed as well.
        QFile::remove(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
    }

    // Add, type, Save on each layout: the row is stored with mark "A" and listed magenta.
    void addAndSave_data() { commandsFollowTheMark_data(); }
    void addAndSave()
    {
        QFETCH(salary::Layout, layout);
        QFETCH(QString, year);
        openStatement(m_dir, year, QStringLiteral("Q4"), 3);
        insertSalary(7, 1, QVariant());
        insertSalary(8, 2, QVariant());
        auto screen = showScreen(layout);
        QPushButton *add = button(screen.get(), "cmdAdd");
        QTest::mouseClick(add, Qt::LeftButton);
        // While editing, the Add button is Save and the Modify button is Cancel. The tests
        // therefore save by clicking cmdAdd and cancel by clicking cmdModify, also when the edit
        // was begun with Modify.
        QCOMPARE(add->text(), QStringLiteral("&Save"));
        QCOMPARE(button(screen.get(), "cmdModify")->text(), QStringLiteral("&Cancel"));
        QVERIFY(!child(screen.get(), QStringLiteral("lstSalary"))->isEnabled());
        typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QStringLiteral("NEW EMPLOYEE"),
                        year.left(4).toInt());
        savePicture(screen.get(), salary::formName(layout) + QStringLiteral("-adding"));
        // The expected box is set up before the click because the screen shows it, and waits for
        // its answer, while the click is still being handled.
        expectBox({ kSaved, ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        QTest::mouseClick(add, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(add->text(), QStringLiteral("&Add"));
        QCOMPARE(screen->state(), SalaryScreen::State::Viewing);
        const salarytest::Row row = salaryRow(3);
        QCOMPARE(row.value(QStringLiteral("mode")).toString(), QStringLiteral("A"));
        QCOMPARE(row.value(QStringLiteral("lineno")).toLongLong(), 9);
        QCOMPARE(row.value(QStringLiteral("empname")).toString(), QStringLiteral("NEW EMPLOYEE"));
        QCOMPARE(row.value(QStringLiteral("emppan")).toString(), QStringLiteral("ABCPN1234N"));
        QCOMPARE(row.value(QStringLiteral("incometax")), amt("30000"));
        // Dates are stored with the year first, whatever the form they are typed in: for 2023-2024
        // the start of the period is stored as "2023-04-01".
        QCOMPARE(row.value(QStringLiteral("empfromdate")).toString(), QStringLiteral("%1-04-01").arg(year.left(4)));
        auto *list = child<QTreeView>(screen.get(), QStringLiteral("lstSalary"));
        QCOMPARE(list->model()->rowCount(), 3);
        // The list is filled again after the save and the new record is made the current row. It
        // has the highest record number, so it stands last, at index 2.
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("3"));
        QCOMPARE(list->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 255));
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("NEW EMPLOYEE")); // the saved values stay
        QCOMPARE(commands(screen.get()), QStringLiteral("+ + -&Delete Entry "));
        savePicture(screen.get(), salary::formName(layout) + QStringLiteral("-saved"));
    }

    // A refused record and a failed save both keep the screen editing with the input in place.
    void refusedOrFailedSaveKeepsEditing()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QVariant());
        auto screen = showScreen(salary::Layout::From1819);
        QPushButton *add = button(screen.get(), "cmdAdd");
        QTest::mouseClick(add, Qt::LeftButton);
        // The record is valid except for the empty name, so the refusal that follows can be put
        // down to the name alone.
        typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QString(), 2023);
        expectBox({ QStringLiteral("Employee Name Should not be Blank !"), ui::Ok, ui::Information, QString() });
        QTest::mouseClick(add, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(add->text(), QStringLiteral("&Save"));
        clickRow(screen.get(), 1); // the list is not taken while editing
        QCOMPARE(text(screen.get(), "txtEmpPan"), QStringLiteral("ABCPN1234N"));

        type(screen.get(), QStringLiteral("txtEmpName"), QStringLiteral("KEPT"));
        // An amount with two points passes the typing but is refused at Save. The screen then
        // turns to the panel that holds the bad box, here the exemptions, so the user sees what to
        // correct.
        type(screen.get(), QStringLiteral("txtHRA"), QStringLiteral("1.2.3"));
        expectBox({ QStringLiteral("Invalid Amount"), ui::Ok, ui::Exclamation, QString() });
        QTest::mouseClick(add, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(child<QStackedWidget>(screen.get(), QStringLiteral("stkDetails"))->currentWidget()->objectName(),
                 QStringLiteral("fraExamptions"));
        // Puts a valid amount back so that the next Save passes the checks and gets as far as the
        // database.
        type(screen.get(), QStringLiteral("txtHRA"), QStringLiteral("0"));

        // The database refuses the row: the screen says so and stays editing; nothing is stored.
        gDb.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Salary BEGIN SELECT RAISE(ABORT, 'disk "
                                "full'); END"));
        // The trigger aborts the insert with its own text, and the screen shows that text
        // unchanged in a box without an icon.
        expectBox({ QStringLiteral("disk full"), ui::Ok, ui::NoIcon, QStringLiteral("Formivo") });
        QTest::mouseClick(add, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(screen->state(), SalaryScreen::State::Adding);
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("KEPT"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Salary")).toInt(), 1);
        // With the trigger gone, the same input is saved by one more click and becomes record 2.
        // Nothing is typed again, so the failed save must have left the input and the Adding state
        // whole.
        gDb.exec(QStringLiteral("DROP TRIGGER refuse"));
        expectBox(kSaved);
        QTest::mouseClick(add, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(value(QStringLiteral("SELECT EmpName FROM Salary WHERE SalRecNo = 2")).toString(),
                 QStringLiteral("KEPT"));
    }

    // Add starts without the flags and the regime of the record shown before; Cancel writes nothing.
    void addResetsFlagsAndCancelWritesNothing()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        // Both flags are set on the stored record, so a value carried over into the new record
        // would be seen after Add.
        insertSalary(1, 1, QVariant(),
                     { { "TaxDedHigerRate", QStringLiteral("Y") }, { "NewTaxRegime", QStringLiteral("Y") } });
        auto screen = showScreen(salary::Layout::From1819);
        clickRow(screen.get(), 1);
        auto *higherRate = child<QComboBox>(screen.get(), QStringLiteral("cmbYNHigerRate"));
        auto *regime = child<QComboBox>(screen.get(), QStringLiteral("cmbNewTaxRegime"));
        QCOMPARE(higherRate->currentText(), QStringLiteral("Y"));
        // The box shows the reverse of the stored letter: a stored "Y" stands for the old regime
        // and comes up as "N". Code that copies the column straight into the box would turn the
        // regime round.
        QCOMPARE(regime->currentText(), QStringLiteral("N"));
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        // Index -1 means that nothing is chosen, which is different from a choice of "N". The
        // amounts start at "0" and the PAN starts empty.
        QCOMPARE(higherRate->currentIndex(), -1);
        QCOMPARE(regime->currentText(), QString());
        QCOMPARE(text(screen.get(), "txt80c"), QStringLiteral("0"));
        QCOMPARE(text(screen.get(), "txtEmpPan"), QString());
        // Joins the record numbers into one text, "1" here. Comparing it after Cancel catches an
        // added row as well as a removed one.
        const QString before = value(QStringLiteral("SELECT group_concat(SalRecNo) FROM Salary")).toString();
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton); // Cancel
        QCOMPARE(screen->state(), SalaryScreen::State::Viewing);
        // After Cancel the amount boxes are empty, not "0" as they are when the screen is first
        // loaded.
        QCOMPARE(text(screen.get(), "txtTotSal"), QString());
        QVERIFY(button(screen.get(), "cmdDeleteEntry")->isEnabled());
        QVERIFY(!button(screen.get(), "cmdModify")->isEnabled());
        QCOMPARE(value(QStringLiteral("SELECT group_concat(SalRecNo) FROM Salary")).toString(), before);
    }

    // Modify writes over the added row and keeps its numbers; a row that stopped being an added row
    // meanwhile is not written.
    void modifyAnAddedRecord()
    {
        openStatement(m_dir, QStringLiteral("2016-2017"));
        insertSalary(4, 7, QStringLiteral("A"),
                     { { "EmpFromDate", QStringLiteral("2016-04-01") },
                       { "EmpToDate", QStringLiteral("2017-03-31") },
                       { "TotTaxIncome", amt("0") },
                       { "IncomeTax", amt("0") },
                       { "TaxDedHigerRate", QStringLiteral("N") } });
        auto screen = showScreen(salary::Layout::From1314);
        clickRow(screen.get(), 7);
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton);
        QCOMPARE(screen->state(), SalaryScreen::State::Modifying);
        type(screen.get(), QStringLiteral("txtEmpName"), QStringLiteral("CHANGED"));
        // Emptying this box must store Null and not an empty text, as the check on panrefno after
        // the save shows.
        type(screen.get(), QStringLiteral("txtPanRef"), QString());
        expectBox(kSaved);
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        const salarytest::Row row = salaryRow(7);
        QCOMPARE(row.value(QStringLiteral("empname")).toString(), QStringLiteral("CHANGED"));
        QCOMPARE(row.value(QStringLiteral("lineno")).toLongLong(), 4);
        QCOMPARE(row.value(QStringLiteral("mode")).toString(), QStringLiteral("A"));
        QVERIFY(row.value(QStringLiteral("panrefno")).isNull());

        // No row is clicked first: the saved record stays shown and chosen, so Modify can start on
        // it at once.
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton);
        // The mark changes after editing has begun, so the check at the start of Modify cannot
        // catch it. The save must test the mark again, report it, leave the row as it was and stay
        // in the Modifying state: the stored name remains "CHANGED", not "AGAIN".
        gDb.exec(QStringLiteral("UPDATE Salary SET Mode = 'P' WHERE SalRecNo = 7"));
        type(screen.get(), QStringLiteral("txtEmpName"), QStringLiteral("AGAIN"));
        expectBox(QStringLiteral("This record is no longer an added record; it was not saved."));
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(screen->state(), SalaryScreen::State::Modifying);
        QCOMPARE(salaryRow(7).value(QStringLiteral("empname")).toString(), QStringLiteral("CHANGED"));
    }

    // Delete removes an added row after the question; Delete Entry and Undo Delete mark and restore a
    // submitted row, the button following the mark at once.
    void deleteMarkAndRestore()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(6, 1, QVariant());
        insertSalary(11, 2, QVariant());
        insertSalary(16, 3, QStringLiteral("A"));
        insertSalary(17, 4, QStringLiteral("A"));
        // This deductee row has the PAN of salary record 2, written in small letters, and the mark
        // F. It is what makes the screen refuse to mark record 2 further down, so the PANs have to
        // be compared without regard to case.
        insertRow(QStringLiteral("Tran"),
                  { { "Pan", QStringLiteral("abcpe0002e") }, { "UpdMode", QStringLiteral("F") } });
        auto screen = showScreen(salary::Layout::From1819);

        clickRow(screen.get(), 3);
        // The first answer is No, and all four rows must still be there. The second answer, Yes,
        // deletes the row.
        expectBox(
            { QStringLiteral("Do you want to Delete This record"), ui::No, ui::Question, QStringLiteral("Narvelo") });
        QTest::mouseClick(button(screen.get(), "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Salary")).toInt(), 4);
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        QTest::mouseClick(button(screen.get(), "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(value(QStringLiteral("SELECT group_concat(LineNo || ':' || SalRecNo, ' ') FROM Salary")).toString(),
                 QStringLiteral("6:1 11:2 16:4"));
        QCOMPARE(text(screen.get(), "txtEmpName"), QString());
        QCOMPARE(child<QTreeView>(screen.get(), QStringLiteral("lstSalary"))->model()->rowCount(), 3);

        clickRow(screen.get(), 1);
        // Marking keeps the row and the values shown; the mark and the button change. A second
        // click on the same button takes the mark back, and the column returns to Null, not to an
        // empty text.
        QTest::mouseClick(button(screen.get(), "cmdDeleteEntry"), Qt::LeftButton);
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(), QStringLiteral("D"));
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Undo Delete"));
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("EMPLOYEE 1")); // still shown
        QTest::mouseClick(button(screen.get(), "cmdDeleteEntry"), Qt::LeftButton);
        QVERIFY(salaryRow(1).value(QStringLiteral("mode")).isNull());
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete"));

        // Record 2 is a submitted row like record 1, but the deductee row inserted above has its
        // PAN. The screen refuses with a message and the mark stays Null.
        clickRow(screen.get(), 2);
        expectBox({ QStringLiteral("Salary details cannot be deleted."), ui::Ok, ui::Exclamation, QString() });
        QTest::mouseClick(button(screen.get(), "cmdDeleteEntry"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(salaryRow(2).value(QStringLiteral("mode")).isNull());
        savePicture(screen.get(), QStringLiteral("frmSalary1819-marked"));
    }

    // The mark is read again when a command runs: a row that changed behind the screen is not touched and
    // the commands follow its new mark.
    void markIsReadAgain()
    {
        openStatement(m_dir, QStringLiteral("2016-2017"));
        insertSalary(1, 1, QVariant());
        insertSalary(2, 2, QStringLiteral("A"));
        auto screen = showScreen(salary::Layout::From1314);
        clickRow(screen.get(), 1);
        // The screen still believes the mark is Null, so its button is enabled. The click must
        // find the new F, leave the row alone and then disable the commands. The caption "&Delete"
        // is the one set when record 1 was clicked.
        gDb.exec(QStringLiteral("UPDATE Salary SET Mode = 'F' WHERE SalRecNo = 1"));
        QTest::mouseClick(button(screen.get(), "cmdDeleteEntry"), Qt::LeftButton);
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(), QStringLiteral("F"));
        QCOMPARE(commands(screen.get()), QStringLiteral("- - -&Delete"));

        clickRow(screen.get(), 2);
        // Record 2 stops being an added row while the screen still offers Delete. The question is
        // asked and answered with Yes, yet both rows must remain, and the commands change to those
        // of a Null mark.
        gDb.exec(QStringLiteral("UPDATE Salary SET Mode = NULL WHERE SalRecNo = 2"));
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        QTest::mouseClick(button(screen.get(), "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Salary")).toInt(), 2);
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete"));
    }

    // The oldest screen marks without looking at the deductee rows, and refuses Add for the fourth quarter
    // of 2013-14.
    void oldestLayoutDifferences()
    {
        openStatement(m_dir, QStringLiteral("2011-2012"));
        insertSalary(1, 1, QVariant());
        // A deductee row of this kind, with the same PAN and the mark F, stops the newest layout
        // from marking the record. Here the mark D must be stored without a message.
        insertRow(QStringLiteral("Tran"),
                  { { "Pan", QStringLiteral("ABCPE0001E") }, { "UpdMode", QStringLiteral("F") } });
        auto screen = showScreen(salary::Layout::Upto1213);
        clickRow(screen.get(), 1);
        QTest::mouseClick(button(screen.get(), "cmdDeleteEntry"), Qt::LeftButton);
        QCOMPARE(salaryRow(1).value(QStringLiteral("mode")).toString(), QStringLiteral("D"));

        openStatement(m_dir, QStringLiteral("2013-2014"), QStringLiteral("Q4"));
        screen = showScreen(salary::Layout::Upto1213);
        // Add stays clickable and the refusal comes as a box, after which the screen is still in
        // the Viewing state. The same year with the third quarter goes into Adding, so the quarter
        // decides.
        expectBox({ QStringLiteral("Salary details cannot be added in this version."), ui::Ok, ui::Critical,
                    QStringLiteral("Amendara") });
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(screen->state(), SalaryScreen::State::Viewing);
        openStatement(m_dir, QStringLiteral("2013-2014"), QStringLiteral("Q3"));
        screen = showScreen(salary::Layout::Upto1213);
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        QCOMPARE(screen->state(), SalaryScreen::State::Adding);
    }

    // The panels open over the details frame and close again; their Ok is usable only while editing.
    void panelsOpenAndClose()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        auto screen = showScreen(salary::Layout::From1819);
        auto *stack = child<QStackedWidget>(screen.get(), QStringLiteral("stkDetails"));
        // Each line names the button that opens a panel, the page that must then be on top, and
        // that page's Ok and Cancel buttons. A further panel can be covered by adding a line here.
        const struct
        {
            const char *opener, *panel, *ok, *cancel;
        } panels[] = { { "cmdTaxDetails", "fraTaxDetails", "cmdTaxDet", "cmdTaxDetCancel" },
                       { "cmdExamptionDetails", "fraExamptions", "cmdExemption", "cmdExemptionCancel" },
                       { "cmdVIADetails", "fraChapterVIA", "cmdChapterVIAOk", "cmdChapterVIACancel" },
                       { "cmdAdditionalDetails", "pgAdditional", "cmdOK", "cmdCancel" } };
        for (const auto &p : panels) {
            QTest::mouseClick(button(screen.get(), p.opener), Qt::LeftButton);
            QCOMPARE(stack->currentWidget()->objectName(), QLatin1String(p.panel));
            // In view mode Ok is disabled, while Cancel has to work, as it is the way back to the
            // details frame in this loop.
            QVERIFY(!button(screen.get(), p.ok)->isEnabled());
            savePicture(screen.get(), QStringLiteral("frmSalary1819-") + QLatin1String(p.panel));
            QTest::mouseClick(button(screen.get(), p.cancel), Qt::LeftButton);
            QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("FraSalary"));
        }
        // Add makes the panel's Ok usable, and using it returns to the details frame as Cancel
        // does.
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        QTest::mouseClick(button(screen.get(), "cmdVIADetails"), Qt::LeftButton);
        QVERIFY(button(screen.get(), "cmdChapterVIAOk")->isEnabled());
        QTest::mouseClick(button(screen.get(), "cmdChapterVIAOk"), Qt::LeftButton);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("FraSalary"));
    }

    // Exit closes the screen; Import leaves the screen's name for the import screen.
    void exitAndImport()
    {
        openStatement(m_dir, QStringLiteral("2016-2017"));
        auto screen = showScreen(salary::Layout::From1314);
        QTest::mouseClick(button(screen.get(), "cmdExit"), Qt::LeftButton);
        QVERIFY(!screen->isVisible());
        // Exit hides the screen without destroying it, so the same object can be shown again.
        screen->show();
        // The import is started in the middle of an add, so the last check shows that the state is
        // reset to Viewing when the screen is shown again, not carried over.
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        int opened = 0;
        salary::setImportScreenOpener([&opened] { ++opened; });
        screen->cmdImportSalary_Click();
        // The opener refers to the local counter. It is replaced before the checks, because a
        // failed check returns at once and would leave behind an opener that points at a variable
        // that is gone.
        salary::setImportScreenOpener({});
        QVERIFY(!screen->isVisible());
        QCOMPARE(gSalaryFormName, QStringLiteral("frmSalary1314"));
        QCOMPARE(opened, 1);
        screen->show(); // shown again after the import: viewing, list filled afresh
        QCOMPARE(screen->state(), SalaryScreen::State::Viewing);
    }

    // An untouched regime box stores what it always stored, the old regime, whatever the record shown before
    // held: the row and its SD record are those of a box set to "N" (the old regime) by the user.
    void untouchedRegimeStoresTheOldRegime()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 1, QVariant(), { { "NewTaxRegime", QString() } }); // shows the new regime, "Y"
        auto screen = showScreen(salary::Layout::From1819);
        // The first pass leaves the regime box alone and adds record 2; the second sets it and
        // adds record 3. Both passes click record 1 first, so the box shows "Y" just before Add
        // and a value carried over would be stored.
        for (const bool untouched : { true, false }) {
            clickRow(screen.get(), 1);
            QCOMPARE(child<QComboBox>(screen.get(), QStringLiteral("cmbNewTaxRegime"))->currentText(),
                     QStringLiteral("Y"));
            QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
            typeValidRecord(screen.get(), QStringLiteral("ABCPN1234N"), QStringLiteral("NEW EMPLOYEE"), 2023,
                            untouched ? QStringList { QStringLiteral("cmbNewTaxRegime") } : QStringList());
            expectBox(kSaved);
            QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
            AMD_VERIFY_BOXES();
        }
        // The stored letter is the reverse of the one in the box, so "Y" here is the old regime,
        // the same as a box set to "N".
        QCOMPARE(salaryRow(2).value(QStringLiteral("newtaxregime")).toString(), QStringLiteral("Y"));
        // The two rows were added one after the other and must differ in line and record number.
        // Those two columns are dropped before the comparison, and any other difference fails it.
        const auto withoutNumbers = [](QStringList row) {
            row.removeIf([](const QString &c) { return c.startsWith(u"lineno=") || c.startsWith(u"salrecno="); });
            return row;
        };
        QCOMPARE(withoutNumbers(storedRow(2)), withoutNumbers(storedRow(3)));
        const QStringList sd = sdRecords();
        // The two added records give one SD line each. Record 1 has no mark and adds none, so the
        // comparison below is between the new records alone.
        QCOMPARE(sd.size(), 2);
        // Apart from the line and record numbers, the two SD records say the same, the regime included.
        const auto withoutSerials = [](const QString &line) {
            // The fields are blanked and not removed, so the others keep their positions and a
            // field that moved would still be noticed.
            QStringList fields = line.split(u'^');
            fields[0].clear();
            fields[3].clear();
            return fields;
        };
        QCOMPARE(withoutSerials(sd.at(0)), withoutSerials(sd.at(1)));
    }

    // A record whose taxable amount was stored without its break-up is opened, modified and saved as shown:
    // only the name changes in the row and in its SD record.
    void recordWithoutBreakUpSavesAsShown()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertRecordWithoutBreakUp(1);
        // Taken with Null and 0 alike, because the record leaves out columns that the screen shows
        // as "0" and may store as 0. The SD lines are taken here too, before the screen has
        // touched the record.
        const QStringList rowBefore = storedRow(1, true);
        const QStringList sdBefore = sdRecords();
        auto screen = showScreen(salary::Layout::From1819);
        clickRow(screen.get(), 1);
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton);
        type(screen.get(), QStringLiteral("txtEmpName"), QStringLiteral("RENAMED"));
        expectBox(kSaved);
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        // replaceInStrings changes the list it is called on, so it works on a copy. The search
        // text includes the column name, and for the SD line the separators on both sides, so just
        // the name field is replaced.
        QCOMPARE(storedRow(1, true),
                 QStringList(rowBefore).replaceInStrings(QStringLiteral("empname=EMPLOYEE 1"),
                                                         QStringLiteral("empname=RENAMED")));
        QCOMPARE(sdRecords(),
                 QStringList(sdBefore).replaceInStrings(QStringLiteral("^EMPLOYEE 1^"), QStringLiteral("^RENAMED^")));

        // An amount the user changes still forms the totals it feeds, and only those.
        clickRow(screen.get(), 1);
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton);
        // Raising the professional tax from 2500 to 3500 makes the charge 3500 + 50000 = 53500 and
        // the income from salary 900000 - 53500 = 846500. The taxable amount is not fed by this
        // box and must stay at 900000; forming it again from its empty break-up would lose it.
        type(screen.get(), QStringLiteral("txtPtax"), QStringLiteral("3500"));
        expectBox(kSaved);
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        const Row row = salaryRow(1);
        QCOMPARE(row.value(QStringLiteral("incomefromsalary")), amt("846500"));
        QCOMPARE(row.value(QStringLiteral("incomecharge")), amt("53500"));
        QCOMPARE(row.value(QStringLiteral("taxableamt")), amt("900000"));
        QCOMPARE(row.value(QStringLiteral("tolsalary")), amt("900000"));
    }

    // Esc while adding or modifying keeps the screen and what was typed; in view mode it closes the screen.
    // Each date box of the screen takes a date typed after a click in the middle of the empty box, where a
    // click lands past the box's blanks, as a user types it.
    void dateBoxesTakeTypingWhereClicked()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        auto screen = showScreen(salary::Layout::From1819);
        QTest::mouseClick(button(screen.get(), "cmdAdd"), Qt::LeftButton);
        QTest::mouseClick(button(screen.get(), "cmdAdditionalDetails"), Qt::LeftButton);
        QTest::mouseClick(button(screen.get(), "cmdOK"), Qt::LeftButton);
        const struct
        {
            const char *box;
            const char *keys;
            const char *date;
        } dates[] = {
            { "mskFromDate", "01042023", "01/04/2023" },
            { "mskToDate", "31032024", "31/03/2024" },
            { "mskFrom", "01042023", "01/04/2023" },
            { "mskTo", "30092023", "30/09/2023" },
        };
        for (const auto &d : dates) {
            auto *box = child<ui::DateBox>(screen.get(), QLatin1String(d.box));
            // Date boxes that are not on the details frame are reached through the additional
            // details panel. Once opened, the panel stays open, so the button is pressed just for
            // the first box that is not visible.
            if (!box->isVisible())
                QTest::mouseClick(button(screen.get(), "cmdAdditionalDetails"), Qt::LeftButton);
            // The box must be empty before the click, otherwise the typing would start in a filled
            // box and test something else. The box name is the message, as the loop would not show
            // which one failed.
            QVERIFY2(box->isVisible() && box->isEnabled() && box->isEmpty(), d.box);
            // The centre of an empty box lies behind its first blank. If the cursor stayed where
            // the click landed, the first digits would be lost or go into the wrong part of the
            // date.
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            QTest::keyClicks(box, QLatin1String(d.keys));
            QCOMPARE(box->dateText(), QLatin1String(d.date));
        }
        savePicture(screen.get(), QStringLiteral("frmSalary1819-superannuation-dates-typed"));
        QTest::mouseClick(button(screen.get(), "cmdOK"), Qt::LeftButton);
        savePicture(screen.get(), QStringLiteral("frmSalary1819-period-typed"));
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton); // Cancel
    }

    // The highlighted row of the list is the record the details frame shows, or no row is highlighted: after
    // Cancel, after a delete, when a row is chosen with the keys, and when the screen is shown again after Exit.
    void highlightedRowIsTheRecordShown()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(6, 1, QVariant());
        insertSalary(11, 2, QStringLiteral("A"));
        insertSalary(16, 3, QStringLiteral("A"));
        auto screen = showScreen(salary::Layout::From1819);
        auto *list = child<QTreeView>(screen.get(), QStringLiteral("lstSalary"));
        // Reads the selection and not the current index, because a view can have a current row
        // that is not highlighted. Each row is given as the text of its first column, the record
        // number.
        const auto highlighted = [list] {
            QStringList rows;
            for (const QModelIndex &index : list->selectionModel()->selectedRows())
                rows << index.data().toString();
            return rows;
        };

        clickRow(screen.get(), 2);
        QCOMPARE(highlighted(), QStringList { QStringLiteral("2") });
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("EMPLOYEE 2"));
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton);
        // The first click on this button starts the edit and the second one cancels it. Cancel
        // empties the details frame, so the highlight has to go too.
        QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton); // Cancel
        QCOMPARE(text(screen.get(), "txtEmpName"), QString());
        QCOMPARE(highlighted(), QStringList());

        clickRow(screen.get(), 2);
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        QTest::mouseClick(button(screen.get(), "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(text(screen.get(), "txtEmpName"), QString());
        QCOMPARE(highlighted(), QStringList());
        // After a delete no record is shown and the three commands are off. This differs from a
        // freshly shown screen, where delete entry is on.
        QCOMPARE(commands(screen.get()), QStringLiteral("- - -&Delete Entry "));

        // Rows chosen with the keys are shown as they are chosen.
        clickRow(screen.get(), 1);
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("EMPLOYEE 1"));
        // Record 2 was deleted above, so the row below record 1 is record 3. The move must load
        // the record and set the commands as a click does. The caption stays "&Delete" from record
        // 1, because an added row leaves it alone.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(highlighted(), QStringList { QStringLiteral("3") });
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("EMPLOYEE 3"));
        QCOMPARE(commands(screen.get()), QStringLiteral("+ + -&Delete"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("EMPLOYEE 1"));
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete"));
        QTest::mouseClick(button(screen.get(), "cmdExit"), Qt::LeftButton);
        // Showing the screen again brings back the state of a first load: no highlight, empty
        // boxes, delete entry enabled, and the caption back to "&Delete Entry " although it was
        // "&Delete" before Exit.
        screen->show();
        QCOMPARE(highlighted(), QStringList());
        QCOMPARE(text(screen.get(), "txtEmpName"), QString());
        QCOMPARE(commands(screen.get()), QStringLiteral("- - +&Delete Entry "));
        savePicture(screen.get(), QStringLiteral("frmSalary1819-shown-again"));
    }

    void escapeKeepsAnEdit()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        // The record has the mark A because Modify is enabled for an added row, and the loop below
        // needs both Add and Modify to start an edit.
        insertSalary(1, 1, QStringLiteral("A"));
        auto screen = showScreen(salary::Layout::From1819);
        for (const char *command : { "cmdAdd", "cmdModify" }) {
            clickRow(screen.get(), 1);
            QTest::mouseClick(button(screen.get(), command), Qt::LeftButton);
            type(screen.get(), QStringLiteral("txtEmpName"), QStringLiteral("TYPED"));
            // The key goes to the text box, where the focus is while a user types, so it must not
            // reach the screen as a request to close.
            QTest::keyClick(edit(screen.get(), QStringLiteral("txtEmpName")), Qt::Key_Escape);
            QVERIFY(screen->isVisible());
            QVERIFY(screen->state() != SalaryScreen::State::Viewing);
            QCOMPARE(text(screen.get(), "txtEmpName"), QStringLiteral("TYPED"));
            // Returns to view mode, since the list takes no clicks while editing and the next pass
            // begins with one. It also leaves the screen viewing for the last check, where Esc
            // must close it.
            QTest::mouseClick(button(screen.get(), "cmdModify"), Qt::LeftButton); // Cancel
        }
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(!screen->isVisible());
    }
};

// The test class is declared in this source file and not in a header, so the code that moc
// generates for it has to be included at the end, after the class.
AMENDARA_TEST(TestSalaryScreen)
#include "tst_salaryscreen.moc"
