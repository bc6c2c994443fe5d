/*
 * Drives the main window frmRMain through its own widgets and checks what it shows, which screens
 * it opens and what it leaves in the database. Message boxes and modal screens are scripted with
 * expectBox() and answerNextModal() before the action that raises them, and a ModalSeen then tells
 * what came up. The statement settings and the database gDb are globals shared by the window and
 * the tests, so the settings are reset around each test. A typical test opens a statement from SQL
 * rows, builds the window, calls Activate() or clicks a button, and compares labels or screens.
 */
#include "controls.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "window/frmRMain.h"
#include "windowfixture.h"

#include <QDir>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

// The main window as it stands after a statement was loaded: boxes filled, command frame shown.
std::unique_ptr<frmRMain> loadedWindow(const QString &form, const QString &year, const QString &quarter)
{
    // Filling the form, year and quarter boxes also derives the global period settings, so callers
    // need not set them by hand.
    auto w = std::make_unique<frmRMain>();
    w->show();
    control<QLineEdit>(w, "txtTan")->setText(QStringLiteral("ABCD12345E"));
    control<QLineEdit>(w, "txtFormNo")->setText(form);
    control<QLineEdit>(w, "txtFYear")->setText(year);
    control<QLineEdit>(w, "txtQuarter")->setText(quarter);
    // The frame starts hidden, as loadState() checks, and a widget inside a hidden group box stays
    // invisible whatever its own flag says.
    control<QGroupBox>(w, "fmMain")->setVisible(true);
    return w;
}

// Reads the eleven counter labels in a fixed order. The expected lists in counters_data() go by
// position, so a label added or moved here shifts all of them, and the blank lists of eleven must
// change too.
QStringList counterTexts(frmRMain &w)
{
    QStringList texts;
    for (const char *name : { "lblDeductor", "lblChlnAdded", "lblChlnMOd", "lblDedAdd", "lblDedMod", "lblDedDel",
                              "LblDedReasonMod", "lblPanMod", "lblPanSal", "LblSalAdd", "LblSalDel" })
        texts << control<QLabel>(&w, name)->text();
    return texts;
}

const QString kOldCategoryMessage = QStringLiteral("Please select new deductor type before proceeding");

} // namespace

// A slot ending in _data fills the table for the slot it is named after, which then runs once per
// row. init() and cleanup() run around each row, not only around each slot.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The help page and the statement databases are located through ProgramFolder, so it is
        // set up before any test. If this check fails, Qt Test runs none of the test slots.
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
    }

    // The boxes and buttons of the window write these globals; without a reset a test would depend
    // on the one that ran before it.
    void init() { resetStatementSettings(); }

    // Runs after each test, failed or not. A message box answer that was queued but not used up
    // counts as a failure, so a box that did not appear is noticed even if the test itself forgot
    // to check.
    void cleanup()
    {
        // The reset comes first because a failing QCOMPARE leaves the function at once.
        resetStatementSettings();
        QCOMPARE(ui::testing::pendingAnswers(), 0);
    }

    void loadState()
    {
        // The clock is fixed before the window is built, since the window takes its date box from
        // it.
        platform::clock::setNow(QDateTime(QDate(2024, 7, 15), QTime(10, 30)));
        frmRMain w;
        // isVisible() is false for every child of a window not yet shown, so without this call the
        // checks for hidden widgets would pass whatever the form does.
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Correction Statement"));
        QCOMPARE(control<QLabel>(&w, "lblVersion")->text(), QStringLiteral("Version: 3.66 Dated 29-06-2024"));
        QCOMPARE(control<platform::ui::DateBox>(&w, "mskDate")->date(), QDate(2024, 7, 15));
        QVERIFY(control<QCheckBox>(&w, "chkDownloadedFVU")->isChecked());
        QVERIFY(!control<QCheckBox>(&w, "chkDownloadedFVU")->isVisible());
        QVERIFY(control<platform::ui::DateBox>(&w, "mskCorrectionDate")->isReadOnly());
        for (QWidget *hidden :
             std::initializer_list<QWidget *> { control<QGroupBox>(&w, "fmMain"), control<QPushButton>(&w, "cmdDelete"),
                                                control<QProgressBar>(&w, "pb1"), control<QCheckBox>(&w, "chkCancel"),
                                                control<QLabel>(&w, "lblFVUVersion") })
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        QVERIFY(control<QPushButton>(&w, "CmdOrg")->isVisible() && control<QPushButton>(&w, "CmdOrg")->isEnabled());
        // The TAN and year boxes are disabled for the user but can still be filled by code:
        // setText() works on a disabled box. The receipt number is left open for typing.
        QVERIFY(!control<QLineEdit>(&w, "txtTan")->isEnabled() && !control<QLineEdit>(&w, "txtFYear")->isEnabled()
                && control<QLineEdit>(&w, "txtRRRNo")->isEnabled());
        QVERIFY(w.mAskBeforeReset);
        QVERIFY(!w.mHasCorrections);
        QVERIFY(!w.mFileAccepted);
        // The help notes lie just below the client area.
        QCOMPARE(control<QFrame>(&w, "fmHelp")->y(), w.height() + 1);
    }

    // The boxes that the loader fills derive the period settings as they change.
    void yearAndQuarterBoxes()
    {
        frmRMain w;
        control<QLineEdit>(&w, "txtFormNo")->setText(QStringLiteral("24Q"));
        control<QLineEdit>(&w, "txtFYear")->setText(QStringLiteral("2023-2024"));
        control<QLineEdit>(&w, "txtQuarter")->setText(QStringLiteral("Q4"));
        QCOMPARE(gFormNo, QStringLiteral("24Q"));
        // "2023-2024" gives the code 202324, the first year in full and the last two digits of the
        // second. The assessment year is one year later, 202425, and the financial year starts on
        // 1 April 2023.
        QCOMPARE(gFinYearCode, QStringLiteral("202324"));
        QCOMPARE(gAssessYearCode, QStringLiteral("202425"));
        QCOMPARE(gFinYearStart, QDate(2023, 4, 1));
        // Q4 is January to March, so it falls in the second calendar year of "2023-2024": 1
        // January to 31 March 2024.
        QCOMPARE(gQuarterStart, QDate(2024, 1, 1));
        QCOMPARE(gPeriodEnd, QDate(2024, 3, 31));
        // Clearing the year empties its code but leaves the quarter dates as they were. They go
        // back to a null date only when the quarter box itself is cleared.
        control<QLineEdit>(&w, "txtFYear")->clear();
        QCOMPARE(gFinYearCode, QString());
        QCOMPARE(gQuarterEnd, QDate(2024, 3, 31));
        control<QLineEdit>(&w, "txtQuarter")->clear();
        QCOMPARE(gQuarterEnd, QDate());
    }

    void receiptNumberBoxesTakeDigitsOnly()
    {
        frmRMain w;
        w.show();
        for (QLineEdit *box : { control<QLineEdit>(&w, "txtRRRNo"), control<QLineEdit>(&w, "txtPrevRRRNo") }) {
            box->setFocus();
            // Of the seven keys typed only 1, 2 and 3 are taken; the letter, the dot, the space
            // and the dash are dropped. Esc must add nothing either, while Backspace has to get
            // through the filter and shorten 123 to 12.
            QTest::keyClicks(box, QStringLiteral("12a.3 -"));
            QTest::keyClick(box, Qt::Key_Escape);
            QCOMPARE(box->text(), QStringLiteral("123"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->text(), QStringLiteral("12"));
        }
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->maxLength(), 15);
    }

    // Help opens the help page; without help pages, or when the desktop cannot show the page, it says so in a
    // window. A right click enters a receipt number for trying the program out.
    void helpAndVerifyLinks()
    {
        frmRMain w;
        w.show();
        // A text of three characters makes the effect of the right click visible, as the number it
        // enters has 15, the most the box takes.
        control<QLineEdit>(&w, "txtRRRNo")->setText(QStringLiteral("111"));
        QTest::mouseClick(control<QPushButton>(&w, "cmdHelp"), Qt::RightButton);
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text().size(), 15);
        QVERIFY(platform::shell::testing::calls().isEmpty());

        control<QLineEdit>(&w, "txtRRRNo")->setText(QStringLiteral("111"));
        const QString page = platform::ProgramFolder::file(QStringLiteral("help/RConcepts.html"));
        const QString where = QDir::toNativeSeparators(page);
        // The first part of the test needs the page to be absent; a leftover file would open
        // instead of bringing the message.
        QVERIFY(!QFile::exists(page));
        // The box appears inside the click, so its answer has to be queued before the click is
        // sent.
        expectBox(
            { QStringLiteral("The help page %1 is not there: help pages are not shipped with Amendara.").arg(where),
              ui::Ok, ui::Information, QStringLiteral("Amendara") });
        QTest::mouseClick(control<QPushButton>(&w, "cmdHelp"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(platform::shell::testing::calls().isEmpty());
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), QStringLiteral("111"));

        // An empty file is enough, since the window only needs the page to exist before it asks
        // the desktop to open it. The first click then succeeds, and the second is made to fail.
        QVERIFY(QDir().mkpath(QFileInfo(page).path()));
        QFile html(page);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.close();
        QTest::mouseClick(control<QPushButton>(&w, "cmdHelp"), Qt::LeftButton);
        platform::shell::testing::failNext(true);
        expectBox({ QStringLiteral("The help page %1 could not be shown.").arg(where), ui::Ok, ui::Exclamation,
                    QStringLiteral("Amendara") });
        QTest::mouseClick(control<QPushButton>(&w, "cmdHelp"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        // The folder goes before the recorded calls are compared, so a failed comparison below
        // cannot leave the page behind.
        QVERIFY(QDir(QFileInfo(page).path()).removeRecursively());

        QTest::mouseClick(control<QLabel>(&w, "Label5"), Qt::LeftButton);
        const auto calls = platform::shell::testing::calls();
        // Three calls are expected: the successful help click, the one that was made to fail,
        // which is recorded as well, and the click on the label. The right click and the click
        // without a page added none.
        QCOMPARE(calls.size(), 3);
        for (int i : { 0, 1 }) {
            QCOMPARE(calls.at(i).kind, platform::shell::testing::Call::OpenPath);
            QCOMPARE(QDir::cleanPath(calls.at(i).target), QDir::cleanPath(page));
        }
        QCOMPARE(calls.at(2).kind, platform::shell::testing::Call::OpenUrl);
        // Only the scheme and the end of the address are compared, so the host is not pinned by
        // this test.
        QVERIFY(calls.at(2).target.startsWith(QLatin1String("https://")));
        QVERIFY(calls.at(2).target.endsWith(QLatin1String("/TIN/JSP/tds/linktoUnAuthorizedInput.jsp")));

        // Esc presses the blog button, wherever the focus is.
        w.activateWindow();
        // A key press reaches a window's shortcut only while that window is active, and activation
        // by the desktop may take some time.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QLineEdit>(&w, "txtRRRNo")->setFocus();
        QTest::keyClick(control<QLineEdit>(&w, "txtRRRNo"), Qt::Key_Escape);
        QCOMPARE(platform::shell::testing::calls().size(), 4);
        QCOMPARE(platform::shell::testing::calls().at(3).kind, platform::shell::testing::Call::OpenUrl);
        // The focus was in the receipt number box, so this also shows that Esc did not change its
        // text.
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), QStringLiteral("111"));
    }

    // The three expected columns describe the state after the box is unticked again. Only 24Q
    // together with Q4 brings the salary caption and the PAN button for salary; each of the other
    // two rows breaks one half of that condition.
    void cancellationBox_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("salaryEnabled");
        QTest::addColumn<bool>("panSalaryEnabled");
        QTest::newRow("24Q Q4") << "24Q"
                                << "Q4"
                                << "Salary Details" << true << true;
        QTest::newRow("24Q Q2") << "24Q"
                                << "Q2"
                                << "Reasons For Deduction" << true << false;
        QTest::newRow("26Q Q4") << "26Q"
                                << "Q4"
                                << "Reasons For Deduction" << true << false;
    }

    void cancellationBox()
    {
        QFETCH(QString, form);
        QFETCH(QString, quarter);
        QFETCH(QString, caption);
        QFETCH(bool, salaryEnabled);
        QFETCH(bool, panSalaryEnabled);
        auto w = loadedWindow(form, QStringLiteral("2023-2024"), quarter);
        control<QCheckBox>(w, "chkCancel")->setVisible(true); // hidden in use; shown here only so a click reaches it
        // The first click ticks the box, which turns off all six buttons and puts the reasons
        // caption on cmdSalaryDetails, even for 24Q in Q4, where it reads "Salary Details"
        // otherwise.
        QTest::mouseClick(control<QCheckBox>(w, "chkCancel"), Qt::LeftButton);
        for (QPushButton *b : { control<QPushButton>(w, "cmdDeductor"), control<QPushButton>(w, "cmdDeductee"),
                                control<QPushButton>(w, "cmdChallan"), control<QPushButton>(w, "cmdPan"),
                                control<QPushButton>(w, "cmdPanSalary"), control<QPushButton>(w, "cmdSalaryDetails") })
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(control<QPushButton>(w, "cmdSalaryDetails")->text(), QStringLiteral("Reasons For Deduction"));

        // The second click unticks it. The buttons come back by form and quarter and not simply
        // all enabled: for 26Q, cmdPanSalary stays off.
        QTest::mouseClick(control<QCheckBox>(w, "chkCancel"), Qt::LeftButton);
        for (QPushButton *b : { control<QPushButton>(w, "cmdDeductor"), control<QPushButton>(w, "cmdDeductee"),
                                control<QPushButton>(w, "cmdChallan"), control<QPushButton>(w, "cmdPan") })
            QVERIFY(b->isEnabled());
        QCOMPARE(control<QPushButton>(w, "cmdSalaryDetails")->text(), caption);
        QCOMPARE(control<QPushButton>(w, "cmdSalaryDetails")->isEnabled(), salaryEnabled);
        QCOMPARE(control<QPushButton>(w, "cmdPanSalary")->isEnabled(), panSalaryEnabled);
    }

    void counters_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("hasCorrections");

        QTest::newRow("no corrections") << "INSERT INTO Parameter VALUES('A','2023-2024');"
                                        << QStringList(11, QString()) << false;
        // The challan marks M, M, A and NULL give "Added: 1" and "Modified: 2". Three deductee
        // rows are marked U, two of them with a reason, hence "Modified: 3" and "Modified: 2". Two
        // Tran rows and one Salary row have a new PAN. The salary mark F and rows without a mark
        // are not counted as added or deleted.
        QTest::newRow("every mark")
            << "INSERT INTO Parameter VALUES('A','2023-2024'); INSERT INTO RParameter VALUES('K');"
               "INSERT INTO RChallan VALUES('1','M'),('2','M'),('3','A'),('4',NULL);"
               "INSERT INTO RTran VALUES(1,'A',NULL),(2,'U','206AB'),(3,'U','194C'),(4,'U',NULL),(5,'D',NULL);"
               "INSERT INTO Tran VALUES(1,'NEWPAN'),(2,NULL),(3,'OTHER');"
               "INSERT INTO Salary(SalRecNo, Mode, NewPan) "
               "VALUES(1,'A',NULL),(2,'A',NULL),(3,'D',NULL),(4,NULL,'AAAPA1234A'),(5,'F',NULL);"
            << QStringList { "Modified",    "Added: 1",    "Modified: 2", "Added: 1", "Modified: 3", "Deleted: 1",
                             "Modified: 2", "Modified: 2", "Modified: 1", "Added: 2", "Deleted: 1" }
            << true;
        // A corrected deductor row changes its label but does not set mHasCorrections by itself.
        QTest::newRow("deductor only") << "INSERT INTO Parameter VALUES('A','2023-2024');"
                                          "INSERT INTO RParameter VALUES('A');"
                                       << QStringList { "Modified", "", "", "", "", "", "", "", "", "", "" } << false;
        // Added and deleted salary rows likewise show in the labels while the flag stays false.
        QTest::newRow("salary rows only")
            << "INSERT INTO Salary(SalRecNo, Mode, NewPan) VALUES(1,'A',NULL),(2,'A',NULL),(3,'D',NULL);"
            << QStringList { "", "", "", "", "", "", "", "", "", "Added: 2", "Deleted: 1" } << false;
        // One row counts twice here: as a modified deductee and, because it has a reason, as a
        // modified reason.
        QTest::newRow("one reason for deduction")
            << "INSERT INTO RTran VALUES(1,'U','206AB');"
            << QStringList { "", "", "", "", "Modified: 1", "", "Modified: 1", "", "", "", "" } << true;
        // A table that cannot be read ends the refresh quietly; what was counted before it stays.
        QTest::newRow("table missing") << "INSERT INTO RChallan VALUES('1','M'); DROP TABLE RTran;"
                                       << QStringList { "", "", "Modified: 1", "", "", "", "", "", "", "", "" } << true;
    }

    // The row with the dropped table depends on the order of counting. Challans come before
    // deductees, so "Modified: 1" and the flag are already set when the read of RTran fails.
    void counters()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, texts);
        QFETCH(bool, hasCorrections);
        frmRMain w;
        w.show();
        // Leftover texts make a blank result meaningful: it shows that the refresh cleared the
        // label, not merely that nothing was ever written to it.
        for (QLabel *l :
             { control<QLabel>(&w, "lblDeductor"), control<QLabel>(&w, "LblSalDel"), control<QLabel>(&w, "lblPanMod") })
            l->setText(QStringLiteral("stale"));
        openStatement(rows);
        w.Activate();
        QCOMPARE(counterTexts(w), texts);
        QCOMPARE(w.mHasCorrections, hasCorrections);
    }

    void countersWithoutDatabase()
    {
        frmRMain w;
        w.show();
        openStatement(QStringLiteral("INSERT INTO RTran VALUES(1,'A',NULL);"));
        w.Activate();
        QCOMPARE(control<QLabel>(&w, "lblDedAdd")->text(), QStringLiteral("Added: 1"));
        // Closing after a successful count tells clearing apart from never filling: "Added: 1"
        // must disappear, not stay on show for a database that is gone.
        gDb.close();
        w.Activate();
        QCOMPARE(counterTexts(w), QStringList(11, QString()));
        // Once a correction was counted the flag stays set.
        QVERIFY(w.mHasCorrections);
    }

    // An old deductor category brings the message and the deductor screen at every refresh until a new
    // category is saved; the corrected row wins over the submitted one.
    void oldCategoryLoop()
    {
        // There is no RParameter row, so the submitted category C is in force. The RTran row shows
        // that counting goes on despite the message.
        openStatement(QStringLiteral("INSERT INTO Parameter VALUES('C','2023-2024');"
                                     "INSERT INTO RTran VALUES(1,'A',NULL);"));
        auto w = loadedWindow(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q1"));
        // One record serves all rounds, and its count adds up: 1, 2, then 3 after the round that
        // saves.
        ModalSeen seen;
        for (int round = 1; round <= 2; ++round) {
            expectBox({ kOldCategoryMessage, ui::Ok, ui::NoIcon, QStringLiteral("Narvelo") });
            answerNextModal(&seen);
            w->Activate();
            AMD_VERIFY_BOXES();
            QCOMPARE(seen.count, round);
            QCOMPARE(seen.objectName, QStringLiteral("frmDeductor"));
            QCOMPARE(seen.title, QStringLiteral("Deductor Details"));
            QCOMPARE(gTan, QStringLiteral("ABCD12345E"));
            // Still 1 in the second round: each refresh counts afresh and does not add to the last
            // figure.
            QCOMPARE(control<QLabel>(w, "lblDedAdd")->text(), QStringLiteral("Added: 1"));
        }
        // The deductor screen saves a new category.
        expectBox(kOldCategoryMessage);
        // The insert runs while the deductor screen is up, in place of a user saving. The message
        // still comes in this round, because the old category was found before the screen opened.
        answerNextModal(&seen, [] { gDb.exec(QStringLiteral("INSERT INTO RParameter VALUES('A')")); });
        w->Activate();
        AMD_VERIFY_BOXES();
        QCOMPARE(seen.count, 3);
        // Nothing is queued for this refresh: category A is now in force, so neither the message
        // nor the screen may appear and the count stays at 3.
        w->Activate();
        AMD_VERIFY_BOXES();
        QCOMPARE(seen.count, 3);
        QCOMPARE(control<QLabel>(w, "lblDeductor")->text(), QStringLiteral("Modified"));
    }

    // O and C count as old, whichever table the category in force comes from. A new category in
    // RParameter silences an old submitted one, as in the row with A over O.
    void oldCategoryOnlyWhenInForce_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("asks");
        QTest::newRow("O submitted") << "INSERT INTO Parameter VALUES('O','2023-2024');" << true;
        QTest::newRow("C corrected") << "INSERT INTO Parameter VALUES('A','x'); INSERT INTO RParameter VALUES('C');"
                                     << true;
        QTest::newRow("A corrected over O") << "INSERT INTO Parameter VALUES('O','x');"
                                               "INSERT INTO RParameter VALUES('A');"
                                            << false;
        // A missing category is not an old one, so NULL brings no message.
        QTest::newRow("empty category") << "INSERT INTO Parameter VALUES(NULL,'x');" << false;
        // The comparison goes by case: O asks, o does not.
        QTest::newRow("small o") << "INSERT INTO Parameter VALUES('o','x');" << false;
    }

    void oldCategoryOnlyWhenInForce()
    {
        QFETCH(QString, rows);
        QFETCH(bool, asks);
        openStatement(rows);
        frmRMain w;
        w.show();
        ModalSeen seen;
        // Answers are queued only where the message is due; an unused one would make cleanup()
        // fail the row.
        if (asks) {
            expectBox(kOldCategoryMessage);
            answerNextModal(&seen);
        }
        w.Activate();
        AMD_VERIFY_BOXES();
        QCOMPARE(seen.count, asks ? 1 : 0);
    }

    // The years lie on both sides of each change of screen: 2009/2010 for challans and deductees,
    // 2012/2013 and 2017/2018 for salary. The last two columns are the mode flags expected after
    // the click; for the challan, deductee and deductor buttons they are simply values that must
    // survive it.
    void screenChoice_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("reasonsMode");
        QTest::addColumn<bool>("panForSalary");

        QTest::newRow("challan 2009") << "26Q"
                                      << "2009-2010"
                                      << "cmdChallan"
                                      << "frmChallanDetails"
                                      << "Challan Details" << true << true << true;
        QTest::newRow("challan 2010") << "26Q"
                                      << "2010-2011"
                                      << "cmdChallan"
                                      << "frmChallanDetailsFVU3"
                                      << "Challan Details" << true << true << true;
        // A first year that is not a number selects the older screen, as 2009 does; the valid 2011
        // after the dash does not matter.
        QTest::newRow("challan, year not a number") << "26Q"
                                                    << "abcd-2011"
                                                    << "cmdChallan"
                                                    << "frmChallanDetails"
                                                    << "Challan Details" << true << true << true;
        QTest::newRow("deductee 2009") << "24Q"
                                       << "2009-2010"
                                       << "cmdDeductee"
                                       << "frmTrans"
                                       << "Deductee Details" << true << true << true;
        // The space at the end of the title is part of the text compared.
        QTest::newRow("deductee 2010") << "24Q"
                                       << "2010-2011"
                                       << "cmdDeductee"
                                       << "frmTransFVU3"
                                       << "Deductee Details " << true << true << true;
        QTest::newRow("deductor") << "27Q"
                                  << "2023-2024"
                                  << "cmdDeductor"
                                  << "frmDeductor"
                                  << "Deductor Details" << true << true << true;
        // The salary screens are the modeless ones, and the button clears both mode flags before
        // opening them.
        QTest::newRow("salary 2012") << "24Q"
                                     << "2012-2013"
                                     << "cmdSalaryDetails"
                                     << "frmSalary"
                                     << "Salary Details" << false << false << false;
        QTest::newRow("salary 2013") << "24Q"
                                     << "2013-2014"
                                     << "cmdSalaryDetails"
                                     << "frmSalary1314"
                                     << "Salary Details" << false << false << false;
        QTest::newRow("salary 2017") << "24Q"
                                     << "2017-2018"
                                     << "cmdSalaryDetails"
                                     << "frmSalary1314"
                                     << "Salary Details" << false << false << false;
        QTest::newRow("salary 2018") << "24Q"
                                     << "2018-2019"
                                     << "cmdSalaryDetails"
                                     << "frmSalary1819"
                                     << "Salary Details" << false << false << false;
        // For forms other than 24Q the same button opens frmPan in reasons mode, and no salary
        // screen.
        for (const char *form : { "26Q", "27Q", "27EQ" })
            QTest::addRow("reasons %s", form) << form << "2009-2010"
                                              << "cmdSalaryDetails"
                                              << "frmPan"
                                              << "Update reason for deduction" << true << true << false;
        // frmPan serves three uses told apart by the two flags: reasons (true, false), PAN for
        // deduction (false, false) and PAN for salary (false, true).
        QTest::newRow("PAN - Deduction") << "24Q"
                                         << "2023-2024"
                                         << "cmdPan"
                                         << "frmPan"
                                         << "Update PAN" << true << false << false;
        QTest::newRow("PAN - Salary") << "24Q"
                                      << "2023-2024"
                                      << "cmdPanSalary"
                                      << "frmPan"
                                      << "Update PAN" << true << false << true;
    }

    // Each button opens the screen of the statement's year and form; both mode flags are set by every button
    // (they start here opposite to what the 24Q/26Q screens expect, as a statement loaded before may leave them).
    void screenChoice()
    {
        QFETCH(QString, form);
        QFETCH(QString, year);
        QFETCH(QString, button);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(bool, modal);
        QFETCH(bool, reasonsMode);
        QFETCH(bool, panForSalary);

        // The deductor, challan and PAN screens read the open statement when they open.
        if (screen == QLatin1String("frmDeductor"))
            openStatement(QStringLiteral("INSERT INTO Parameter VALUES('A','2023-2024');"));
        // The prefix matches both challan screens. gDb may still be open from an earlier row that
        // used the same file name, so it is closed before that file is created again.
        if (screen.startsWith(QLatin1String("frmChallanDetails")) || screen == QLatin1String("frmPan")) {
            gDb.close();
            const QString name = QStringLiteral("AAAA00000A26QQ1-1011-C.data");
            amendara::test::createStatementDatabase(name);
            amendara::test::openStatementDatabase(gDb, name);
        }
        auto w = loadedWindow(form, year, QStringLiteral("Q4"));
        // Starting from the opposite values means a button that forgets to set a flag fails the
        // comparison after the click.
        gReasonsMode = !reasonsMode;
        gPanForSalary = !panForSalary;
        if (button != QLatin1String("cmdSalaryDetails") && button != QLatin1String("cmdPan")
            && button != QLatin1String("cmdPanSalary")) {
            gReasonsMode = reasonsMode; // these buttons leave the flags alone
            gPanForSalary = panForSalary;
        }
        auto *b = w->findChild<QPushButton *>(button);
        QVERIFY(b);
        ModalSeen seen;
        // A modal screen keeps the click from returning until it is closed, so its answer must be
        // waiting beforehand. A modeless one returns at once and needs none.
        if (modal)
            answerNextModal(&seen);
        // click() does nothing on a disabled button, so the checks below also prove that the
        // button was enabled for this form and quarter.
        b->click();
        QCOMPARE(gReasonsMode, reasonsMode);
        QCOMPARE(gPanForSalary, panForSalary);
        if (modal) {
            QCOMPARE(seen.count, 1);
            QCOMPARE(seen.objectName, screen);
            QCOMPARE(seen.title, title);
            return;
        }
        // The modeless screen is a child object of the main window, which is how it is found here,
        // yet it is a window of its own.
        QWidget *opened = w->findChild<QWidget *>(screen);
        QVERIFY(opened && opened->isVisible() && opened->isWindow());
        QVERIFY(!opened->isModal());
        QCOMPARE(opened->windowTitle(), title);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The rules by form and year follow the statement the window shows: another statement shown brings its
    // own choice of screens.
    void screenChoiceFollowsTheStatementShown()
    {
        gDb.close();
        const QString name = QStringLiteral("AAAA00000A26QQ1-1011-C.data");
        amendara::test::createStatementDatabase(name);
        amendara::test::openStatementDatabase(gDb, name);
        auto w = loadedWindow(QStringLiteral("26Q"), QStringLiteral("2009-2010"), QStringLiteral("Q4"));
        ModalSeen seen;
        answerNextModal(&seen);
        control<QPushButton>(w, "cmdChallan")->click();
        QCOMPARE(seen.objectName, QStringLiteral("frmChallanDetails"));

        // Only the year changes, from 2009-2010 to 2010-2011, which crosses the border between the
        // two challan screens; the form and the other values stay as shown.
        loader::StatementIdentity shown = w->shownIdentity();
        shown.finYear = QStringLiteral("2010-2011");
        w->showIdentity(shown);
        answerNextModal(&seen);
        control<QPushButton>(w, "cmdChallan")->click();
        // The record was used for both screens, so the second one makes the count 2.
        QCOMPARE(seen.count, 2);
        QCOMPARE(seen.objectName, QStringLiteral("frmChallanDetailsFVU3"));
    }

    // Coming back from a screen refreshes the counters: modal screens when exec returns, modeless ones when
    // they close.
    void returnFromScreenRefreshes()
    {
        // The deductee screen lists the statement's challans: it needs the whole schema.
        createSchemaDatabase(gDb, platform::ProgramFolder::file(QStringLiteral("AAAA00000A26QQ1-2324-C.data")));
        auto w = loadedWindow(QStringLiteral("24Q"), QStringLiteral("2023-2024"), QStringLiteral("Q4"));
        ModalSeen seen;
        // The row is added while the screen is open. It can show up in the label only if the
        // refresh comes after the screen has closed.
        answerNextModal(&seen, [] { gDb.exec(QStringLiteral("INSERT INTO RTran (DocNo, Mode) VALUES ('1', 'U')")); });
        control<QPushButton>(w, "cmdDeductee")->click();
        QCOMPARE(control<QLabel>(w, "lblDedMod")->text(), QStringLiteral("Modified: 1"));

        openStatement(); // the main window's small tables from here on

        // Form 24Q with year 2023-2024 leads to frmSalary1819, the screen for 2018 and later.
        control<QPushButton>(w, "cmdSalaryDetails")->click();
        QWidget *salary = w->findChild<QWidget *>(QStringLiteral("frmSalary1819"));
        QVERIFY(salary && salary->isVisible());
        gDb.exec(QStringLiteral("INSERT INTO Salary(SalRecNo, Mode, NewPan) VALUES(9,'A',NULL)"));
        // The new row is in the table, but the label stays blank while the modeless screen is
        // open: inserting alone triggers no refresh.
        QCOMPARE(control<QLabel>(w, "LblSalAdd")->text(), QString());
        salary->close();
        // The refresh need not be finished when close() returns, so the comparison is retried
        // while events are processed.
        QTRY_COMPARE(control<QLabel>(w, "LblSalAdd")->text(), QStringLiteral("Added: 1"));
        // The same window each time.
        control<QPushButton>(w, "cmdSalaryDetails")->click();
        QCOMPARE(w->findChildren<QWidget *>(QStringLiteral("frmSalary1819")).size(), 1);
        // The pointer from before the close is used again, which relies on closing the screen only
        // hiding it and not deleting it.
        QVERIFY(salary->isVisible());
    }

    void closingBeforeAnyLoadWritesNothing()
    {
        // Only the names of the files are compared, so this catches a file created or removed on
        // closing, not a change of contents.
        const QStringList before = QDir(platform::ProgramFolder::path()).entryList(QDir::Files);
        // The window is on the heap because WA_DeleteOnClose deletes it after closing; an object
        // on the stack would be destroyed twice.
        auto *w = new frmRMain;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->Activate();
        QVERIFY(w->close());
        QCOMPARE(QDir(platform::ProgramFolder::path()).entryList(QDir::Files), before);
        QVERIFY(!gDb.isOpen());
        QVERIFY(ui::testing::shown().isEmpty());
    }

    // The two rows cover both ways to store the date: a VersionInfo row has to be created, or the
    // one already there is updated.
    void closingStampsTheCorrectionDate_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::newRow("no VersionInfo row") << "";
        QTest::newRow("VersionInfo row")
            << "INSERT INTO VersionInfo VALUES('123','456','01012024','2024-01-02 00:00:00',NULL);";
    }

    void closingStampsTheCorrectionDate()
    {
        QFETCH(QString, rows);
        // The minute and second have one digit each, so the expected 16:05:09 also checks the
        // padding with zeros.
        platform::clock::setNow(QDateTime(QDate(2024, 7, 15), QTime(16, 5, 9)));
        openStatement(rows);
        // The path is kept now because the window closes gDb, and the file is opened again
        // afterwards.
        const QString path = gDb.path();
        auto w = loadedWindow(QStringLiteral("24Q"), QStringLiteral("2023-2024"), QStringLiteral("Q4"));
        control<QPushButton>(w, "cmdSalaryDetails")->click(); // a salary screen open beside the window closes with it
        QWidget *salary = w->findChild<QWidget *>(QStringLiteral("frmSalary1819"));
        QVERIFY(salary && salary->isVisible());
        QTest::mouseClick(control<QPushButton>(w, "cmdExit"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(!salary->isVisible());
        QVERIFY(!gDb.isOpen());
        QVERIFY(ui::testing::shown().isEmpty());

        // A connection of its own reads what reached the file, independent of the state gDb was
        // left in.
        platform::db::Database db;
        db.open(path, platform::ProgramFolder::databasePassword());
        auto st = db.prepare(QStringLiteral("SELECT OrgRRRNo, CorrectionsMadeDate FROM VersionInfo"));
        QVERIFY(st.next());
        // An existing receipt number survives the stamping, while a newly created row has none.
        QCOMPARE(st.text(0), rows.isEmpty() ? QString() : QStringLiteral("123"));
        QCOMPARE(st.text(1), QStringLiteral("2024-07-15 16:05:09"));
        // Exactly one row may exist: the stamp must not add a second beside the one that was
        // there.
        QVERIFY(!st.next());
    }
};

// The class is defined in a .cpp file, so the output of moc is included below, after the class it
// refers to is complete.
AMENDARA_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
